// The dialog "Preferred Orientations".

#include "dialogs/prefordlg.hpp"

#include "records/datasettings.hpp"
#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "gui/fieldtext.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/codes.hpp"
#include "gui/events.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/fonts.hpp"
#include "prelim/pofactors.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Controls: 1 title, 2 the phase choice (3 to 8 kept for its list), 9 the
// candidate rows (10 to 14 their bar), 15 "Cancel".
enum Ctl : int { kArrow = 2, kRows = 9, kCancel = 15 };

} // namespace

// Candidates count from 1, but their three indices from 0.
std::string porow(int i)
{
    const auto k = static_cast<std::size_t>(i);
    std::string r = "  ";
    for (int j = 0; j < 3; ++j) r += itext(pocands.hkl[k][static_cast<std::size_t>(j)], 4, 0);
    r += "     " + ftext(pocands.g[k], 8, 4, 0);
    return r;
}

// Shows the candidates of one phase at a time and changes no orientation value itself. Rows can be
// scrolled, but a picked row is not passed on.
void prefordlg(int width, int height, int& status)
{
    status = kCancel;
    const int nph = std::clamp(phasefiles.count, 0, kMaxPhases);
    Rowtexts names;
    for (int p = 1; p <= nph; ++p) names.push_back("  " + phasefiles.name[static_cast<std::size_t>(p)].substr(0, 78));
    if (names.empty()) names.push_back("  ");
    Rowtexts rows;
    int phase = 1;
    // Sets the count to 0 first, so a phase outside the range gives an empty list and not the last
    // phase's candidates. posearch, when set, takes the place of polisting.
    auto search = [&] {
        pocands.count = 0;
        if (phase >= 1 && phase <= nph) (posearch != nullptr ? posearch : polisting)(phase);
        rows.clear();
        // Clamped so that a count above kMaxPoCands cannot read past the candidate table.
        for (int i = 1; i <= std::clamp(pocands.count, 0, kMaxPoCands); ++i) rows.push_back(porow(i));
    };
    search();

    Dialoglevel dlg;
    const int lv = dlg.level();
    Form form(dlg.base());
    // The single button is given for both roles, since there is nothing to confirm.
    form.keys(kCancel, kCancel, Form::kEscIgnored);

    const int L = lineheight;
    const int x = (winstack.inner[1][0] + winstack.inner[1][2] - width) / 2;
    const int y = (winstack.inner[1][1] + winstack.inner[1][3] - height) / 2;
    int first = 1, last = 0, nvis = 0;
    int lx1 = 0, ly1 = 0, lx2 = 0, ly2 = 0, hy = 0;

    // Headings and rows are drawn in the fixed font so that their columns line up; the normal font
    // is put back at the end. The list starts at its first row again, as a new search may have
    // fewer rows.
    auto drawlist = [&] {
        fixfont();
        const int bb = wincolour(kBodyBack);
        const double ch = fontcell.height;
        textlabel("        Plane           G", 0, lx1, hy, 1);
        textlabel("     Plane            G", 0, lx1, static_cast<int>(std::lround(hy + 1.2 * ch)), 1);
        fillbox(lx1, ly1, lx2, ly2, bb, bb);
        scrollstate.vslot = 1;
        form.restart(form.base() + kRows - 1);
        int roww = 0, sbbase = 0, k = 0;
        nvis = 0;
        first = 1;
        const int n = static_cast<int>(rows.size());
        // The loop below fills up with empty entries to control 14. "Cancel" thus stays 15 however
        // many controls the list registered.
        listbox(lx1, ly1, lx2, ly2, n, rows, roww, nvis, form.last(), sbbase, first, last, k);
        while (form.last() < form.base() + kRows + 5) regcontrol(form.last(), 0, 0, 0, 0, 0, 0, 0, 0);
        normfont();
    };
    auto draw = [&] {
        int lastctl = 0;
        winopen(x, y, x + width, y + height, "Preferred Orientations", 0, lastctl);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int cy = iy1 + L;
        int n = static_cast<int>(names.size()), nv = 5, sel = -phase, krows = 0;
        choiceslots.slot = 1;
        choicelist(ix1 + L / 2, cy, ix2 - L / 2, n, names, nv, lastctl, sel, krows, 1);
        lx1 = ix1 + L;
        hy = cy + L + 3 + L;
        fixfont();
        // Measured in the fixed font, because the two heading lines above the list are drawn in
        // it.
        ly1 = static_cast<int>(std::lround(hy + 2.4 * fontcell.height));
        normfont();
        lx2 = ix2 - L;
        ly2 = iy2 - 2 * L;
        drawlist();
        // Starts one below kCancel, so the button gets exactly that number.
        form.restart(form.base() + kCancel - 1);
        const int bw = 5 * L;
        form.button((ix1 + ix2 - bw) / 2, static_cast<int>(std::lround(iy2 - 1.5 * L)), bw, "Cancel", Form::kDefault);
        form.end();
    };
    draw();
    form.redraw(draw);
    waitflagon();

    for (;;) {
        int px = 0, py = 0;
        const int ctl = form.wait(px, py);
        if (ctl <= 0) continue;
        if (ctl == kArrow) {
            const int sel = form.dropdown(1, kArrow, names, phase);
            // Choosing the phase already shown skips the search and keeps the scroll position.
            if (sel >= 1 && sel <= nph && sel != phase) {
                phase = sel;
                search();
                waitflagoff();
                drawlist();
                waitflagon();
            }
            continue;
        }
        if (ctl >= kRows && ctl < kRows + 6) {
            waitflagoff();
            fixfont();
            scrollstate.vslot = 1;
            int sel = 0;
            const int k = form.base() + kRows;
            // Controls 9 to 14 become parts 1 to 6: the rows, then the five parts of the bar. The
            // call may move first and last, which the next scroll starts from, while sel is
            // dropped afterwards.
            listscroll(ctl - kRows + 1, first, last, nvis, static_cast<int>(rows.size()), k, rows, py, k, 0, 1, sel);
            normfont();
            waitflagon();
            continue;
        }
        if (ctl < kRows) continue; // the title and the choice's list
        status = ctl;
        break;
    }

    dlg.close();
    normfont();
}
