// The value dialog.

#include "gui/valuedlg.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrollbar.hpp"

#include <algorithm>
#include <string>

// Draws the bar, the value box and the buttons, then loops on events until a button or a redraw
// report ends it. The slider works on the shared slot, so result alone tells whether the value was
// accepted.
void valuedialog(int x1, int y1, int x2, int y2, std::string_view title, std::string_view label, int& result)
{
    // An hslot outside 1 to 10 is pulled to the nearer end, so 0 uses slot 1.
    Scrollslot& s = scrollstate.slot[static_cast<std::size_t>(std::clamp(scrollstate.hslot, 1, 10))];
    const double frac = 0.05 * (s.maximum - s.minimum + 1.0);
    Dialoglevel dlg;
    int last = 0;
    winopen(x1, y1, x2, y2, title, 0, last);
    const int b = winstack.border[winlevel];
    // l0 is the last control number before the bar, and the bar's parts are addressed relative to
    // it below.
    const int w = x2 - x1, l0 = last;
    const int len = w - 2 * (b + lineheight);
    hscrolldraw(b + lineheight, y2 - b - 3 * lineheight - y1, len, lineheight, last,
                (s.value - s.minimum) / (s.maximum - s.minimum), frac);
    slider(1, 0, l0, 0, "(f10.3)", 0, frac);

    // The value box above the right end of the bar.
    const int bx2 = ctrltable[l0 + 5].x2, bx1 = bx2 - len / 2;
    // With a lineheight of 20 the box starts 30 pixels above that part and is 20 high, which
    // leaves a gap of 10.
    const int by1 = static_cast<int>(ctrltable[l0 + 3].y1 - 1.5 * lineheight), by2 = by1 + lineheight;
    bevelbox(bx1, by1, bx2, by2, 1, 1);
    regcontrol(last, bx1, by1, bx2, by2, 0, 0, 0, 0);
    const int vbox = last;
    numfield(vbox, "(f10.3)", 10, s.value, 0, 1);
    sethilite(wincolour(kBodyFore));
    textlabel(label, 0, ctrltable[l0 + 1].x1 + 5, by1 + 3, 0);

    Form form(last);
    const int ok = form.buttonrow(x1 + b, x2 - b, static_cast<int>(y2 - b - 1.5 * lineheight), 70, {"  OK", "Cancel"});
    form.end();
    waitflagon();

    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        // This exit leaves result untouched, so the caller has to preset it to recognise the case.
        if (ctl == kEvRedraw) break;
        if (ctl == kEvHelp) continue;
        if (ctl <= 1) {
            gbeep(100, 100);
            continue;
        }
        if (ctl >= 2 && ctl <= 6) {
            slider(2, ctl - 1, l0, x, "(f10.3)", vbox, frac);
            continue;
        }
        if (ctl == ok) {
            result = 1;
            break;
        }
        if (ctl == ok + 1) {
            result = 2;
            break;
        }
    }
}
