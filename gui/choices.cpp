// Drop-down choice fields and the choice dialog.

#include "gui/choices.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/smallctl.hpp"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace {

// A slot number outside 1 to 10 is pulled to the nearer end, which keeps the array indexing in
// range; element 0 of the arrays is not used here.
int slotno() { return std::clamp(choiceslots.slot, 1, Choiceslots::kSlots); }

// Characters 2 on of an item, cut to w pixels, drawn at (x, y).
void showitem(const std::string& item, int w, int x, int y)
{
    const std::string_view s = item.size() > 1 ? std::string_view(item).substr(1) : std::string_view{};
    const int m = fitlen(s, w);
    if (m > 0) textlabel(s, m, x, y, 0);
}

// The closed field answers only on its arrow.
void closefield(int ka)
{
    // The six entries behind the arrow stay reserved but inactive, each with its own number as id,
    // until listbox fills them at the next opening.
    for (int k = ka + 1; k <= ka + 6; ++k) {
        ctrltable[k].active = 0;
        ctrltable[k].focus = 0;
        ctrltable[k].id = k;
    }
    ctrltable[ka].focus = 0;
}

} // namespace

void choicelist(int x1, int y1, int x2, int& n, Rowtexts& text, int& nvis, int& lastctl, int& sel, int& krows,
                int mode)
{
    // The arrow and the rows are absolute entries compared with events.
    assert(levelbase(winlevel) == 0);
    const int s = slotno();
    const auto i = static_cast<std::size_t>(s);
    if (mode == 1) {
        // A negative sel asks for item -sel: -3 becomes 3, while 0 or a positive value becomes 1.
        sel = sel < 0 ? -sel : 1;
        choiceslots.arrow[i] = lastctl + 1;
        choiceslots.nvis[i] = nvis;
        choiceslots.x1[i] = x1;
        choiceslots.y1[i] = y1;
        choiceslots.x2[i] = x2;
        choiceslots.n[i] = n;
        bevelbox(x1, y1, x2, y1 + lineheight + 3, 1, 0);
        if (sel >= 1 && sel <= static_cast<int>(text.size()))
            showitem(text[static_cast<std::size_t>(sel - 1)], x2 - x1 - lineheight - 2, x1, y1 + 2);
        const int ka = lastctl + 1;
        arrowbtn(x2 - lineheight - 2, y1 + 2, x2 - 2, y1 + lineheight, kArrowDown, ka);
        ctrltable[ka].repeat = 0;
        // With lastctl 15 on entry the arrow is 16 and the list keeps 17 to 22, so the next
        // control registered is 23 whether or not the list is ever opened.
        lastctl = ka + 6;
        closefield(ka);
        return;
    }

    n = choiceslots.n[i];
    nvis = choiceslots.nvis[i];
    const int ka = choiceslots.arrow[i];
    const int fx1 = choiceslots.x1[i], fy1 = choiceslots.y1[i], fx2 = choiceslots.x2[i];
    // Counting restarts at the arrow so that listbox registers its controls in the six entries
    // reserved behind it.
    lastctl = ka;
    for (int r = 0; r < n && r < static_cast<int>(text.size()); ++r)
        if (!text[static_cast<std::size_t>(r)].empty()) text[static_cast<std::size_t>(r)][0] = ' ';
    const int top = fy1 + lineheight + 1, right = fx2 - lineheight;
    const int bottom = static_cast<int>(top + 1.4 * fontcell.height * nvis);
    // The area is saved with a pixel of margin and has to be restored with the same corners. If it
    // cannot be saved, the list stays shut and sel keeps its value.
    if (!scrsave(fx1 - 1, top - 1, right + 1, bottom + 1, 1)) return;
    int roww = 0, sbbase = 0, first = 1, last = 0;
    waitflagoff();
    listbox(fx1, top, right, bottom, n, text, roww, nvis, lastctl, sbbase, first, last, krows);
    waitflagon();
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        const int a = ctl - ka;
        if (a >= 1 && a <= 6) {
            int marked = 0;
            listscroll(a, first, last, nvis, n, krows, text, y, sbbase, 0, 0, marked);
            // No row was picked, as after a scroll, so the list stays open and the wait goes on.
            if (marked == 0) continue;
            scrsave(fx1 - 1, top - 1, right + 1, bottom + 1, 0);
            sel = marked;
            choiceslots.chosen[i] = marked;
            const int bb = wincolour(kBodyBack);
            fillbox(fx1 + 1, fy1 + 1, fx2 - lineheight - 4, fy1 + lineheight - 1, bb, bb);
            showitem(text[static_cast<std::size_t>(marked - 1)], fx2 - fx1 - lineheight - 2, fx1, fy1 + 3);
            break;
        }
        scrsave(fx1 - 1, top - 1, right + 1, bottom + 1, 0);
        break;
    }
    closefield(ka);
}
