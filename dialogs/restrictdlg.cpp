// The dialog "Restrictions on Phase Dependent Parameters".

#include "dialogs/restrictdlg.hpp"

#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "dialogs/fieldtext.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/textfield.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Controls: 1 title, 2 the phase choice (3 to 8 kept for its list), 9 to
// 18 the ten fields, 19 "OK", 20 "Cancel".
enum Ctl : int { kArrow = 2, kField1 = 9, kOK = 19, kCancel = 20 };
constexpr int kFields = 10;

const char* const kLabel[kFields + 1] = {"", "FWHM", "", "Mix Par", "", "a", "b", "c", "alf", "bet", "gam"};
// The names of the values in a refusal warning.
const char* const kName[kFields + 1] = {"",  "FWHM Min.", "FWHM Max.", "Mix Par Min.", "Mix Par Max.",
                                        "a", "b",         "c",         "alf",          "bet", "gam"};

double& value(int p, int f)
{
    const auto i = static_cast<std::size_t>(p);
    switch (f) {
    case 1: return phasesets.fwhmmin[i];
    case 2: return phasesets.fwhmmax[i];
    case 3: return phasesets.mixmin[i];
    case 4: return phasesets.mixmax[i];
    default: return phasesets.cellvar[i][static_cast<std::size_t>(f - 4)];
    }
}

} // namespace

std::vector<std::string> restricttexts(int p)
{
    std::vector<std::string> t(kFields + 1, std::string(kFieldLen, ' '));
    for (int f = 1; f <= kFields; ++f) {
        std::string s = f <= 4 ? ftext(value(p, f), 8, 5) : ftext(value(p, f), 9, 2);
        int sig = 0;
        leftjust(s, kFieldLen, sig);
        t[static_cast<std::size_t>(f)] = s;
    }
    return t;
}

void restrictdlg(int x, int y, int& status)
{
    status = kCancel;
    const int nph = std::clamp(phasefiles.count, 0, kMaxPhases);
    std::array<std::vector<std::string>, kMaxPhases + 1> text, orig;
    for (int p = 1; p <= nph; ++p) orig[static_cast<std::size_t>(p)] = text[static_cast<std::size_t>(p)] = restricttexts(p);

    Dialoglevel dlg;
    const int lv = dlg.level();

    const int L = lineheight;
    const int x2 = x + 460, y2 = y + 340;
    Rowtexts names;
    for (int p = 1; p <= nph; ++p) names.push_back("  " + phasefiles.name[static_cast<std::size_t>(p)].substr(0, 78));
    if (names.empty()) names.push_back("  ");
    int phase = 1;
    std::array<Fieldspot, kFields + 1> spot{};
    Fieldrects rects{};
    int active = 0, first = 1, editing = 0;

    auto cur = [&]() -> std::vector<std::string>& { return text[static_cast<std::size_t>(phase)]; };
    const std::string blank(kFieldLen, ' ');
    auto drawfields = [&] {
        const int m = winstack.border[lv] + L;
        const int bw = textwidth("0000.0000");
        const int cy = y + winstack.border[lv] + winstack.titleheight[lv] + 2 * L;
        const int hy = cy + L + 3 + L; // the headings, a line height under the choice field
        const int step = bw + 3 * L;
        int last = kField1 - 1;
        const int col0 = static_cast<int>(std::lround(x + m + 2.5 * L));
        const int rowh = L + 8;
        const int bb = wincolour(kBodyBack);
        const int ix2 = winstack.inner[lv][2];
        fillbox(winstack.inner[lv][0] + 1, hy - 2, ix2 - 1, hy + L + 4 * rowh + L + 8, bb, bb);
        textlabel("Min", 0, col0 + L / 2, hy, 0);
        textlabel("Max", 0, col0 + step + L / 2, hy, 0);
        auto field = [&](int f, int col, int fy) {
            const int fx = col0 + (col - 1) * step;
            const std::string& t = phase <= nph ? cur()[static_cast<std::size_t>(f)] : blank;
            editfield(fx, fy, bw, kLabel[f], t, last, rects, f);
            spot[static_cast<std::size_t>(f)] = fieldspot(fx, fy, bw);
        };
        const int r1 = hy + L + 4;
        field(1, 1, r1);
        field(2, 2, r1);
        field(3, 1, r1 + rowh);
        field(4, 2, r1 + rowh);
        // The group of the cell variations.
        const int gy1 = static_cast<int>(std::lround(r1 + 2 * rowh + 0.5 * L));
        const int gy2 = static_cast<int>(std::lround(gy1 + 3.5 * rowh));
        const int gx1 = x + m, gx2 = ix2 - L;
        bevelbox(gx1, gy1, gx2, gy2, 0, 1);
        bevelbox(gx1 + 3, gy1 + 3, gx2 - 3, gy2 - 3, 1, 1);
        textlabel("  Max % Variation : ", 0, gx1 + L, gy1 - static_cast<int>(fontcell.height / 2), 1);
        const int g1 = gy1 + L;
        for (int f = 5; f <= 10; ++f) field(f, (f - 5) % 3 + 1, g1 + ((f - 5) / 3) * rowh);
    };
    auto draw = [&] {
        int last = 0;
        winopen(x, y, x2, y2, "Restrictions on Phase Dependent Parameters", 0, last);
        const int ix1 = winstack.inner[lv][0], ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int m = winstack.border[lv] + L;
        const int cy = y + winstack.border[lv] + winstack.titleheight[lv] + 2 * L;
        int n = static_cast<int>(names.size()), nvis = 5, sel = -phase, krows = 0;
        choiceslots.slot = 1;
        choicelist(x + m, cy, x + m + 20 * L, n, names, nvis, last, sel, krows, 1);
        drawfields();
        last = kOK - 1;
        const int by = static_cast<int>(std::lround(iy2 - 1.5 * L));
        okcancelrow(last, ix1, ix2, by);
        winstack.lastentry[lv] = last;
        winstack.deffocus[lv] = kOK;
        active = 0;
        first = 1;
        editing = 0;
    };
    draw();
    rawenter = 1;
    waitflagon();

    auto startedit = [&](int f, int px) {
        if (phase > nph) return;
        editing = f;
        first = 1;
        int xpos = px;
        const Fieldspot& s = spot[static_cast<std::size_t>(f)];
        textfield(s.tx, s.ty, s.tw, cur()[static_cast<std::size_t>(f)], first, kFieldLen, 0, xpos, active, 1);
    };

    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvEnter) ctl = kOK;
        if (ctl == kOK || ctl == kCancel) {
            status = ctl;
            break;
        }
        if (ctl == kEvRedraw) {
            waitflagoff();
            draw();
            waitflagon();
            continue;
        }
        if (ctl == kEvTab) {
            const int k = winstack.deffocus[lv];
            if (k >= kField1 && k < kField1 + kFields) startedit(k - kField1 + 1, spot[static_cast<std::size_t>(k - kField1 + 1)].tx);
            continue;
        }
        if (ctl >= kField1 && ctl < kField1 + kFields) {
            startedit(ctl - kField1 + 1, px);
            continue;
        }
        if (ctl == kArrow) {
            int n = static_cast<int>(names.size()), nvis = 5, sel = phase, krows = 0;
            int arrowlast = kArrow;
            choiceslots.slot = 1;
            choicelist(0, 0, 0, n, names, nvis, arrowlast, sel, krows, 2);
            if (sel >= 1 && sel <= nph && sel != phase) {
                phase = sel;
                waitflagoff();
                drawfields();
                editing = 0;
                active = 0;
                winstack.lastentry[lv] = kCancel;
                waitflagon();
            }
            continue;
        }
        if (ctl < 0 && editing > 0 && numkey(ctl)) {
            const Fieldspot& s = spot[static_cast<std::size_t>(editing)];
            int xpos = s.tx;
            textfield(s.tx, s.ty, s.tw, cur()[static_cast<std::size_t>(editing)], first, kFieldLen, ctl, xpos, active, 1);
        }
    }

    rawenter = 0;
    if (status == kOK)
        for (int p = 1; p <= nph; ++p)
            for (int f = 1; f <= kFields; ++f) {
                const auto i = static_cast<std::size_t>(f);
                takefield(text[static_cast<std::size_t>(p)][i], orig[static_cast<std::size_t>(p)][i], value(p, f), p, kName[f]);
            }

    dlg.close();
}
