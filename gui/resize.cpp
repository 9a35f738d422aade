// The window-size dialog: minimum, maximum or a size of the user's own in
// steps of a fifth of the range between the limits.

#include "gui/resize.hpp"

#include "base/runctl.hpp"
#include "gui/colours.hpp"
#include "gui/drawwrap.hpp"
#include "gui/files.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrollbar.hpp"
#include "gui/scrsave.hpp"
#include "gui/smallctl.hpp"
#include "gui/statusline.hpp"
#include "gui/winstart.hpp"
#include "gui/palette.hpp"
#include "platform/display.hpp"
#include "platform/recio.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>
#include <array>
#include <string>

void optiongroup(int x1, int y1, int x2, int y2, int left, int choice, int count,
                 const std::vector<std::string>& labels, int& lastctl)
{
    bevelbox(x1, y1, x2, y2, 1, 1);
    const int row = lineheight + 4;
    for (int i = 1; i <= count; ++i) {
        const std::string& l = labels[static_cast<std::size_t>(i - 1)];
        optionbtn(x1 + left, y1 + 6 + (i - 1) * row, l, static_cast<int>(l.size()), 20, i == choice ? 1 : 0, 1,
                  lastctl);
    }
}

namespace {

// "Width  ( 720-1280)": the limits as I4 fields.
std::string limitlabel(std::string_view head, int lo, int hi)
{
    std::string a(4, ' '), b(4, ' ');
    recio::writestr(a, "(i4)", {lo});
    recio::writestr(b, "(i4)", {hi});
    return std::string(head) + "(" + a + "-" + b + ")";
}

void dot(const Ctrlentry& option, int colour)
{
    graphx[1] = option.x1 + 2;
    graphy[1] = option.y1 + 4;
    Graphs(5, kGopDisc, "", colour, colour);
}

// Within the limits; a maximum of 0 (none measured) bounds nothing, and no
// size below one pixel is ever asked for.
int within(int v, int lo, int hi) { return std::max({v < hi || hi <= 0 ? v : hi, lo, 1}); }

// Opens the window again at nw x nh within the limits when that is another
// size than the window has: the screen-save stack emptied (the saved screen
// is not restored), the palette shaded again and the status strip redrawn
// across the new width; the caller redraws the plot. False: no change.
bool reopen(int nw, int nh)
{
    nw = within(nw, winlimits.minw, winlimits.maxw);
    nh = within(nh, winlimits.minh, winlimits.maxh);
    if (nw == graphwin.width && nh == graphwin.height + 5) return false;
    graphwin.width = nw;
    graphwin.height = nh;
    gwinstart();
    drawtarget(0);
    scrfree();
    std::array<int, 256> pal{};
    const Colschemes::Set& inuse = colschemes.set[static_cast<std::size_t>(colset)];
    for (std::size_t k = 0; k < 16; ++k) pal[k] = inuse.curpal[k];
    palshades(pal);
    winlevel = 1;
    if (progmode % 10 == 3) {
        const std::string message = statmsg.text; // statusbar rewrites statmsg
        statusbar(message, 0, -1);
        drawtarget(1);
    }
    return true;
}

} // namespace

void resizewin(int, int& status)
{
    status = 0;
    const int wstep = (winlimits.maxw - winlimits.minw) / 5, hstep = (winlimits.maxh - winlimits.minh) / 5;
    const std::string wlabel = limitlabel("Width  ", winlimits.minw, winlimits.maxw);
    const std::string hlabel = limitlabel("Height ", winlimits.minh, winlimits.maxh);

    const int w0 = graphwin.width, h0 = graphwin.height;
    Dialoglevel dlg;
    const int lv = winlevel, b = winstack.border[lv], t = winstack.titleheight[lv];
    const int x1 = 140, y1 = 70;
    const int x2 = x1 + (progmode <= 10 ? 18 * lineheight + 72 : 20 * lineheight + 80);
    const int y2 = y1 + 8 * lineheight + 2 * b + t;
    int last = 0;
    winopen(x1, y1, x2, y2, "Resize graphic window", 0, last);
    const int base = levelbase(lv);
    const int mid = (x1 + x2) / 2;

    // Options 2 to 4.
    const int gy1 = y1 + b + t + lineheight + 4;
    int choice = 1;
    optiongroup(x1 + lineheight, gy1, mid - lineheight, gy1 + 3 * (lineheight + 4), lineheight / 2, choice, 3,
                {"Minimize", "Maximize", "User defined"}, last);
    // Width arrows 5, 6 and box 7; height arrows 8, 9 and box 10.
    const int lx = mid + lineheight / 2;
    const int ax = x2 - b - 4 * lineheight - 4;
    int wide = w0, high = h0;
    scrollarrows(ax, gy1, last);
    const int wbox = last;
    scrollarrows(ax, gy1 + 2 * lineheight + 10, last);
    const int hbox = last;
    auto labels = [&] {
        const int c = wincolour(choice == 3 ? kBodyFore : kShadow);
        for (auto [text, box] : {std::pair{&wlabel, wbox}, std::pair{&hlabel, hbox}}) {
            graphx[1] = lx;
            graphy[1] = ctrltable[box].y1 + 3;
            Graphs(static_cast<int>(text->size()), kGopText, *text, c, c);
        }
    };
    auto fields = [&] {
        numfield(wbox, "(i5)", 5, 0.0, wide, 2);
        numfield(hbox, "(i5)", 5, 0.0, high, 2);
    };
    labels();
    fields();

    // "   OK  " (11, the default) and " Cancel" (12).
    Form form(last);
    const int kok = form.buttonrow(x1 + b, x2 - b, static_cast<int>(y2 - b - 1.5 * lineheight), 80,
                                   {"   OK  ", " Cancel"});
    form.end();
    waitflagon();

    const int kopt = 2, kwup = 5, kwdown = 6, khup = 8, khdown = 9, kcancel = kok + 1;
    bool ok = false;
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvHelp) continue;
        if (ctl == kEvRedraw || ctl == kcancel) break;
        if (ctl == kok) {
            ok = true;
            break;
        }
        if (ctl >= kopt && ctl < kopt + 3) {
            waitflagoff();
            dot(ctrltable[base + kopt + choice - 1], wincolour(kBodyBack));
            choice = ctl - kopt + 1;
            dot(ctrltable[base + ctl], wincolour(kBodyFore));
            labels();
            waitflagon();
            continue;
        }
        if (ctl == kwup || ctl == kwdown || ctl == khup || ctl == khdown) {
            if (choice != 3) continue;
            if (ctl == kwup) wide = std::min(wide + wstep, winlimits.maxw);
            if (ctl == kwdown) wide = std::max(wide - wstep, winlimits.minw);
            if (ctl == khup) high = std::min(high + hstep, winlimits.maxh);
            if (ctl == khdown) high = std::max(high - hstep, winlimits.minh);
            waitflagoff();
            fields();
            waitflagon();
            continue;
        }
        gbeep(100, 100);
    }

    int nw = w0, nh = h0;
    if (ok) {
        if (choice == 1) nw = winlimits.minw, nh = winlimits.minh;
        if (choice == 2) nw = winlimits.maxw, nh = winlimits.maxh;
        if (choice == 3) nw = wide, nh = high;
    }
    // The window opening keeps 5 pixels of the height asked for: asking
    // again for the height it gave, or for that plus 5, is no change.
    if (nh == h0) nh = h0 + 5;
    if (ok && reopen(nw, nh)) {
        status = 10;
        dlg.drop();
    }
    dlg.close();
    gupdate();
}

bool framefollow(int w, int h)
{
    // The frame's client area is the size asked of the window opening
    // (which holds 5 pixels less height for the main window).
    const bool changed = reopen(w, h);
    if (graphwin.width != w || graphwin.height + 5 != h) platform::fitframe();
    return changed;
}
