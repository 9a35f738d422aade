// Drop-down choice fields and the choice dialog.

#include "gui/choices.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/smallctl.hpp"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace {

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
    for (int k = ka + 1; k <= ka + 6; ++k) {
        ctrltable[k].active = 0;
        ctrltable[k].focus = 0;
        ctrltable[k].id = k;
    }
    ctrltable[ka].focus = 0;
}

int trimmed(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return static_cast<int>(s.size());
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
        lastctl = ka + 6;
        closefield(ka);
        return;
    }

    n = choiceslots.n[i];
    nvis = choiceslots.nvis[i];
    const int ka = choiceslots.arrow[i];
    const int fx1 = choiceslots.x1[i], fy1 = choiceslots.y1[i], fx2 = choiceslots.x2[i];
    lastctl = ka;
    for (int r = 0; r < n && r < static_cast<int>(text.size()); ++r)
        if (!text[static_cast<std::size_t>(r)].empty()) text[static_cast<std::size_t>(r)][0] = ' ';
    const int top = fy1 + lineheight + 1, right = fx2 - lineheight;
    const int bottom = static_cast<int>(top + 1.4 * fontcell.height * nvis);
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

void choicedlg(int x, int y, const std::vector<std::string>& text, int n, int& sel, int& result)
{
    Dialoglevel dlg;
    int wmax = 0;
    for (int i = 0; i < n; ++i) wmax = std::max(wmax, textwidth(text[static_cast<std::size_t>(i)]));
    const int p = lineheight + 4;
    const int b = winstack.border[winlevel], t = winstack.titleheight[winlevel];
    const int w = std::max(3 * p + 160, 2 * b + 3 * lineheight + wmax);
    const int y2 = y + (n + 2) * p + t + 2 * b;
    int last = 0;
    winopen(x, y, x + w, y2, "Make your choice ...", 0, last);
    const int base = levelbase(winlevel);
    for (int i = 1; i <= n; ++i) {
        const std::string& s = text[static_cast<std::size_t>(i - 1)];
        optionbtn(x + (w - p - wmax) / 2, y + b + t + p / 2 + (i - 1) * p, s, trimmed(s), p, i == sel ? 1 : 0, 1,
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
