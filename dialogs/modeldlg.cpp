// The intensity-model dialog of the Rietveld prompts (see modeldlg.hpp).

#include "dialogs/modeldlg.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/smallctl.hpp"
#include "base/texthelp.hpp"
#include "records/workstore.hpp"

namespace {

constexpr int kWidth = 540, kHeight = 280;
constexpr int kRowsPerBlock = 5; // phases 6 to 10 in the right half

struct Rows {
    // column 1 (Le Bail): the model, 1 or 0 (2 kept for a stored table);
    // column 2 (structure factors): 1 when column 1 is 0
    std::array<int, kMaxPhases + 1> lebail{}, sfac{};
};

// The controls of one opening: the option pair of each phase, OK, Cancel.
struct Layout {
    std::array<int, kMaxPhases + 1> opt1{}, opt2{}; // level-relative numbers
    std::array<int, kMaxPhases + 1> x{}, y{};
    int ok = 0, cancel = 0;
};

std::string phasename(int p)
{
    std::string dir(256, ' '), name(256, ' ');
    splitpath(rtrim(phasefiles.name[std::size_t(p)]), dir, name);
    return std::string(rtrim(name));
}

void drawrow(const Rows& r, const Layout& l, int p, int& last)
{
    const auto u = std::size_t(p);
    const int enabled = r.lebail[u] == 2 ? 0 : 1;
    const int on1 = r.lebail[u] == 1 ? 1 : 0, on2 = r.lebail[u] == 2 ? 0 : r.sfac[u];
    optionbtn(l.x[u], l.y[u], "", 0, 20, on1, enabled, last);
    ctrltable[last].focus = enabled;
    ctrltable[last].active = enabled;
    const std::string name = phasename(p);
    const int x2 = l.x[u] + 5 * lineheight / 2;
    optionbtn(x2, l.y[u], name, int(name.size()), 20, on2, enabled, last);
    ctrltable[last].focus = enabled;
    ctrltable[last].active = enabled;
    if (enabled == 0) {
        // greyed, but the phase stays readable in its row
        const int grey = wincolour(kShadow);
        for (int x : {l.x[u], x2}) {
            graphx[1] = x;
            graphy[1] = l.y[u];
            Graphs(9, kGopCircle, "", grey, grey);
        }
        if (!name.empty()) {
            graphx[1] = x2 + 20;
            graphy[1] = l.y[u];
            Graphs(int(name.size()), kGopText, name, grey, grey);
        }
    }
}

// The dialog from its frame on; the controls get the numbers of layout.
void drawdialog(int x, int y, const Rows& r, Layout& l)
{
    const int lv = winlevel;
    int last = 0;
    winopen(x, y, x + kWidth, y + kHeight, "Structure Factor Calculation Procedure", 0, last);
    const int base = levelbase(lv);
    const int b = winstack.border[lv], t = winstack.titleheight[lv];
    const int bx1 = x + b + 4, by1 = y + b + t + 4, bx2 = x + kWidth - b - 4, by2 = y + kHeight - b - 2 * lineheight;
    bevelbox(bx1, by1, bx2, by2, 1, 1);
    const int mid = (bx1 + bx2) / 2;
    const int head = by1 + lineheight / 2;
    textlabel("Le Bail   Model", 0, bx1 + lineheight, head, 0);
    textlabel("Le Bail   Model", 0, mid + lineheight, head, 0);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const auto u = std::size_t(p);
        const int row = (p - 1) % kRowsPerBlock, block = (p - 1) / kRowsPerBlock;
        l.x[u] = (block == 0 ? bx1 : mid) + lineheight + 8;
        l.y[u] = head + (row + 2) * lineheight;
        drawrow(r, l, p, last);
        l.opt1[u] = last - 1 - base;
        l.opt2[u] = last - base;
    }
    const int by = y + kHeight - b - 3 * lineheight / 2;
    const int gap = (kWidth - 2 * b - 160) / 3;
    for (int k = 1; k <= 2; ++k) {
        const int bx = x + b + gap + (k - 1) * (gap + 80);
        regcontrol(last, bx, by, bx + 80, by + lineheight, 1, 1, 0, 1);
        drawbutton(last, k == 1 ? 2 : 0, k == 1 ? "   OK  " : " Cancel");
        (k == 1 ? l.ok : l.cancel) = last - base;
    }
    winstack.deffocus[lv] = l.ok;
    winstack.lastentry[lv] = last;
}

} // namespace

void modeldialog(int x, int y, int& status)
{
    const int nph = std::min(nphasework.nphase, kMaxPhases);
    Rows r;
    for (int p = 1; p <= nph; ++p) {
        const auto u = std::size_t(p);
        r.lebail[u] = phasesets.intmodel[u];
        r.sfac[u] = phasesets.intmodel[u] != 1 ? 1 : 0;
    }
    std::optional<Dialoglevel> level(std::in_place);
    Layout l;
    drawdialog(x, y, r, l);
    const int lv = winlevel;
    const int base = levelbase(lv);
    waitflagon();

    status = 2;
    for (;;) {
        int ex = 0, ey = 0, ctl = 0;
        getevent(ex, ey, ctl);
        if (ctl == kEvRedraw) { // redraw: the screen back and the dialog again
            level.reset();
            level.emplace();
            drawdialog(x, y, r, l);
            waitflagon();
            continue;
        }
        if (ctl == l.ok) {
            for (int p = 1; p <= nph; ++p) phasesets.intmodel[std::size_t(p)] = r.lebail[std::size_t(p)];
            status = 1;
            break;
        }
        if (ctl == l.cancel || ctl == kEvEscape) break;
        int row = 0, col = 0;
        for (int p = 1; p <= nph && row == 0; ++p) {
            if (ctl == l.opt1[std::size_t(p)]) row = p, col = 1;
            if (ctl == l.opt2[std::size_t(p)]) row = p, col = 2;
        }
        if (row == 0) continue; // no control, Tab, other keys
        const auto u = std::size_t(row);
        if (r.lebail[u] == 2) continue;
        const bool on = col == 1 ? r.lebail[u] == 1 : r.sfac[u] == 1;
        // an option that is off comes on and the other goes off; one that
        // is on goes off, leaving both off
        r.lebail[u] = col == 1 && !on ? 1 : 0;
        r.sfac[u] = col == 2 && !on ? 1 : 0;
        waitflagoff();
        int last = base + l.opt1[u] - 1;
        const int keep = winstack.lastentry[lv];
        drawrow(r, l, row, last);
        winstack.lastentry[lv] = keep;
        focusctl(base + ctl);
        waitflagon();
    }
}
