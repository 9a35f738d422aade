/*
 * Builds a modal window sized to the widest text, fills it with option buttons and a button row,
 * then loops on getevent until that row or a redraw request ends it. A click on an option repaints
 * the discs and moves sel at once, so the caller's variable changes while the dialog is still
 * open. The menu number is swapped for the wait and put back on the way out.
 */
#include "gui/choicedlg.hpp"

#include "base/listing.hpp"
#include "gui/codes.hpp"
#include "gui/drawwrap.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/smallctl.hpp"

#include <algorithm>
#include <string>
#include <vector>

void choicedlg(int x, int y, const std::vector<std::string>& text, int n, int& sel, int& result)
{
    Dialoglevel dlg;
    int wmax = 0;
    for (int i = 0; i < n; ++i) wmax = std::max(wmax, textwidth(text[static_cast<std::size_t>(i)]));
    const int p = lineheight + 4;
    const int b = winstack.border[winlevel], t = winstack.titleheight[winlevel];
    // The floor of 3 * p + 160 leaves room for two buttons of 80 and gaps of p, so short texts
    // cannot squeeze the button row.
    const int w = std::max(3 * p + 160, 2 * b + 3 * lineheight + wmax);
    const int y2 = y + (n + 2) * p + t + 2 * b;
    int last = 0;
    winopen(x, y, x + w, y2, "Make your choice ...", 0, last);
    const int base = levelbase(winlevel);
    for (int i = 1; i <= n; ++i) {
        const std::string& s = text[static_cast<std::size_t>(i - 1)];
        optionbtn(x + (w - p - wmax) / 2, y + b + t + p / 2 + (i - 1) * p, s, static_cast<int>(rtrim(s).size()), p, i == sel ? 1 : 0, 1,
                  last);
    }
    const int savedmenu = curmenu;
    curmenu = 14;
    Form form(last);
    form.buttonrow(x + b, x + w - b, static_cast<int>(y2 - b - 1.5 * lineheight), 80, {"OK", "Cancel"});
    form.end();
    waitflagon();
    const int entry = sel;
    result = 0;
    for (;;) {
        int px = 0, py = 0;
        getevent(px, py, result);
        if (result == kEvHelp) continue;
        if (result == kEvRedraw) break;
        // Option i reports i + 1, OK n + 2 and Cancel n + 3: with n = 3, events 2 to 4, 5 and 6.
        // The decrement after the loop turns 5 into 4 and 6 into 5.
        if (result >= 2 && result <= n + 1) {
            const int bb = wincolour(kBodyBack), fg = wincolour(kBodyFore);
            if (sel >= 1 && sel <= n) {
                const Ctrlentry& o = ctrltable[base + 1 + sel];
                graphx[1] = o.x1 + 2;
                graphy[1] = o.y1 + 4;
                Graphs(5, kGopDisc, "", bb, bb);
            }
            const Ctrlentry& e = ctrltable[base + result];
            graphx[1] = e.x1 + 2;
            graphy[1] = e.y1 + 4;
            Graphs(5, kGopDisc, "", fg, fg);
            sel = result - 1;
            continue;
        }
        if (result > n + 1) {
            if (result == n + 3) sel = entry;
            break;
        }
        gbeep(100, 100);
    }
    if (result != kEvRedraw) result -= 1;
    curmenu = savedmenu;
}
