// The event wait.
//
//   1. The stop of Ctrl-C and the close button
//   2. getinput: one raw event into an event code
//   3. getevent: auto-continue, press tracking, repeats, drags, hit test
//   4. Script support: controls by number, the text of an exhausted script

#include "gui/events.hpp"

#include "base/runctl.hpp"
#include "gui/crosshair.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "base/texthelp.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "store/bsfile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// clock100 runs through the hour and starts again: elapsed times are taken
// modulo its period, so a time-out that spans the full hour still expires.
constexpr int kHour = 360000;

int elapsed(int now, int since) { return ((now - since) % kHour + kHour) % kHour; }

// ---------------------------------------------------------------------------
// 1. The stop of Ctrl-C and the close button

// The user ends the run from the window: the structure file's page still in
// memory is written, then every unit is flushed and closed and the platform
// shut down. No stop text; status 1, as for every end that is not "OK".
[[noreturn]] void userstop()
{
    bsfflush();
    recio::stopwith("");
}

// ---------------------------------------------------------------------------
// 2. getinput

// What getinput keeps between polls: the button word of the last press or
// release it delivered (a move reports the button still held), the last
// pointer position, and a key taken from the queue while looking for a
// mouse event behind a Tab or Ctrl-A, which the next poll delivers first.
struct Inputwords {
    int button = 0;
    int x = 0, y = 0;
    bool held = false;
    platform::RawEvent key;
};
Inputwords inputwords;

bool isinside(int x, int y, int x1, int y1, int x2, int y2)
{
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Tab moves the focus to the next control of the level after the default
// one that takes the focus, going round from the last control to the first.
void tabfocus(int first, int last, int base)
{
    const int d = winstack.deffocus[winlevel];
    if (d <= 0 || last < first) return;
    const int n = last - first + 1;
    for (int step = 1; step <= n; ++step) {
        const int k = first + (base + d - first + step) % n;
        if (k >= 1 && k <= Ctrltable::kEntries && ctrltable[k].focus != 0) {
            focusctl(k);
            return;
        }
    }
}

// " Livel=" with the level, the last entry of the level below (above level
// 1) and the last entry of the level, on standard output.
void printlevel()
{
    std::string line;
    std::vector<recio::OutItem> items{std::string_view(" Livel="), winlevel};
    if (winlevel > 1) items.push_back(winstack.lastentry[winlevel - 1]);
    items.push_back(winstack.lastentry[winlevel]);
    recio::writestr(line, "*", items);
    line.resize(static_cast<std::size_t>(std::max(0, trimlen(line))));
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The crosshair follows the pointer over the plot area while the plot tools
// track it; leaving the area erases it.
void followcrosshair(int event, int x, int y)
{
    plotcursor.x = x;
    plotcursor.y = y;
    if (pickmode == 0 || plotcursor.mode == 0) return;
    const int* in = winstack.inner[1];
    const int m = winstack.border[1] + 14;
    if (isinside(x, y, in[0] + m, in[1] + m, in[2] - m, in[3] - m)) {
        if (progmode == 3)
            crosshair(event);
        else
            guisvc.pointinfo(x, y, event);
    } else if (plotcursor.drawnx != 0 && plotcursor.drawny != 0) {
        if (progmode == 3) crosshairoff();
        plotcursor.state = 1;
        plotcursor.drawnx = 0;
        plotcursor.drawny = 0;
    }
}

// The next raw event: a key held back by the previous poll first.
bool nextraw(platform::RawEvent& e)
{
    if (inputwords.held) {
        e = inputwords.key;
        inputwords.held = false;
        return true;
    }
    return platform::poll(e);
}

// A mouse event already waiting behind a key (the queue gives keys first);
// a further key found there instead is held back for the next poll.
bool pendingmouse(platform::RawEvent& e)
{
    if (!platform::inputpending() || !platform::poll(e)) return false;
    if (e.kind == platform::RawEvent::Move || e.kind == platform::RawEvent::Press ||
        e.kind == platform::RawEvent::Release)
        return true;
    inputwords.key = e;
    inputwords.held = true;
    return false;
}

void installscripthooks();

} // namespace

void btnreset()
{
    btnstate = Btnstate{};
    inputwords = Inputwords{};
}

void dragstep(int& event, int& button, int& x, int& y)
{
    const int lv = winlevel, base = levelbase(lv);
    for (;;) {
        int ctl = 0;
        event = button = x = y = 0;
        getinput(event, button, x, y, ctl, base + 1, winstack.lastentry[lv], base);
        if (event == 0 && platform::display() != platform::Display::headless) platform::waitinput(10);
        if (event == 333 || event == 1 || event == 3) return;
    }
}

void btnup(bool release)
{
    btnstate.down = 0;
    btnstate.armed = 1;
    btnstate.presspass = 0;
    btnstate.releasepass = release ? 1 : 0;
}

void dragdone()
{
    btnup(false);
    btnstate.pressed = 0;
    btnstate.lasthit = 0;
    btnstate.framed = 0;
}

void getinput(int& event, int& button, int& x, int& y, int& ctl, int first, int last, int base)
{
    using platform::RawEvent;
    event = 0;
    button = inputwords.button;
    x = inputwords.x;
    y = inputwords.y;

    static bool hooked = false;
    if (!hooked) {
        installscripthooks();
        hooked = true;
    }

    RawEvent e;
    if (!nextraw(e)) return;

    if (e.kind == RawEvent::Nav) {
        event = -e.code;
        return;
    }
    if (e.kind == RawEvent::Close) userstop();
    if (e.kind == RawEvent::Resize) {
        // Only the menu bar's wait in the main window takes a new size (kEvResize);
        // any other wait puts the frame back around the window as it is.
        if (menutrack == 1 && winlevel == 1) {
            framesize = {e.x, e.y};
            event = kEvResize;
        } else {
            platform::fitframe();
        }
        return;
    }
    if (e.kind == RawEvent::Char) {
        const int ch = e.code & 255;
        if (ch == kKeyEscape) {
            event = 2;
            ctl = kEvEscape;
            return;
        }
        if (ch == kKeyEnter) {
            if (rawenter == 0) {
                event = 2;
                ctl = winstack.deffocus[winlevel];
            } else {
                event = kEvEnter;
            }
            return;
        }
        if (ch == kKeyCtrlC) userstop();
        if (ch == kKeyCtrlE) {
            Graphs(2, kGopClear, "", wincolour(1, kBodyBack), wincolour(1, kBodyBack));
            event = 2;
            return;
        }
        if (ch == kKeyCtrlL || ch == kKeyCtrlP || ch == kKeyBackspace || ch == kKeyCtrlY || evchar(-ch) != '\0') {
            event = -ch;
            return;
        }
        if (ch == kKeyCtrlA) printlevel();
        if (ch == kKeyTab) {
            event = kEvTab;
            ctl = kEvTab;
            tabfocus(first, last, base);
        }
        // Tab, Ctrl-A and the other control keys go on to the mouse.
        if (!pendingmouse(e)) return;
    }
    if (e.kind != RawEvent::Move && e.kind != RawEvent::Press && e.kind != RawEvent::Release) return;

    if (e.kind == RawEvent::Press) inputwords.button = e.button;
    if (e.kind == RawEvent::Release) inputwords.button = 0;
    inputwords.x = e.x;
    inputwords.y = e.y;
    button = inputwords.button;
    x = e.x;
    y = e.y;
    event = e.kind == RawEvent::Move ? 333 : button != 0 ? 1 : 3;

    if (menutrack == 1 && event == 333) {
        event = kEvMoved;
        return;
    }
    followcrosshair(event, x, y);
}

// ---------------------------------------------------------------------------
// 3. getevent

namespace {

// The level's inner rectangle shrunk by its border, bounds included: where a
// drag starts and where a release reports a point of the plot.
bool ininner(int level, int x, int y)
{
    const int* in = winstack.inner[level];
    const int b = winstack.border[level];
    return isinside(x, y, in[0] + b, in[1] + b, in[2] - b, in[3] - b);
}

// The start of a drag: the viewer draws fast while it lasts and, with its
// quick redraw on, hides the generated atoms and refits the picture.
void startdrag(int x, int y)
{
    dragstate.startx = x;
    dragstate.starty = y;
    dragstate.active = 1;
    dragstate.moved = 1;
    guisvc.drag(1);
}

// The press look goes; no control is pressed or was last hit.
void unpress()
{
    if (btnstate.framed != 0) focusframe(-btnstate.framed);
    btnstate.framed = 0;
    btnstate.pressed = 0;
    btnstate.lasthit = 0;
}

// The bookkeeping of a repeat that is due (or of an idle poll while the
// press lies outside every control): the next repeat comes 10 later.
void repeatdue(int now)
{
    btnstate.presspass = 0;
    btnstate.releasepass = 0;
    btnstate.interval = 10;
    btnstate.stamp = now;
}

bool autocontreached(int now)
{
    return elapsed(now, autocont.deadline - autocont.word) >= autocont.word;
}

// How long the wait may sleep before the next poll: until input, but not
// past the next repeat or time-out and then at most 10 hundredths.
int sleepbound(int now)
{
    int bound = 6000;
    auto due = [&](int left) { bound = std::min(bound, std::clamp(left, 1, 10)); };
    if (autocont.word != 0) due(autocont.word > 0 ? autocont.word - elapsed(now, autocont.deadline - autocont.word) : 1);
    if (btnstate.down != 0) {
        const int k = btnstate.pressed;
        if (k == 0)
            due(10);
        else if (ctrltable[k].repeat != 0)
            due(btnstate.interval - elapsed(now, btnstate.stamp));
    }
    return bound;
}

} // namespace

void getevent(int& x, int& y, int& ctl)
{
    if (grafopen == 0) {
        // No window: nothing can come.
        x = 0;
        y = 0;
        ctl = kEvHelp;
        return;
    }
    const int lv = winlevel;
    const int base = levelbase(lv);
    const int first = base + 1;
    const int last = winstack.lastentry[lv];
    ctl = 0;

    bool idle = false;
    for (;;) {
        // Nothing came: sleep until input or the next repeat or time-out.
        // The headless clock moves only at polls, so there the next poll
        // follows at once.
        if (idle && platform::display() != platform::Display::headless) platform::waitinput(sleepbound(clock100()));
        // The poll's time is taken as it begins: a time-out armed by a poll
        // that finds nothing runs from there.
        const int polled = clock100();
        int event = 0, button = 0;
        getinput(event, button, x, y, ctl, first, last, base);
        dragstate.moved = 0;
        idle = event == 0;
        const int now = clock100();

        if (event == 0) {
            if (autocont.word < 0) {
                autocont.word = -autocont.word;
                autocont.deadline = (polled + autocont.word) % kHour;
            } else if (autocont.word > 0) {
                if (!autocontreached(now)) continue;
                autocont.word = 0;
                if (btnstate.presspass == 0) {
                    ctl = winstack.deffocus[lv];
                    return;
                }
            }
            if (btnstate.down == 0) continue;
            const int k = btnstate.pressed;
            if (k != 0 && (ctrltable[k].repeat == 0 || elapsed(now, btnstate.stamp) < btnstate.interval))
                continue;
            repeatdue(now);
        } else {
            if (event == kEvCtrlP) {
                int status = 0;
                guisvc.saveimage(status);
                continue;
            }
            if (event == charev('?')) {
                if (helpon != 1 || helpbusy != 0) {
                    gbeep(100, 100);
                    if (helpon == 1) continue;
                } else {
                    helpbusy = 1;
                    const int tracking = pickmode;
                    pickmode = 0;
                    guisvc.helpview();
                    infoshown = 0;
                    pickmode = tracking;
                    helpbusy = 0;
                    event = kEvHelp;
                }
            }
            // A press under menu tracking is code 1, like control 1: only
            // the menu tracker waits with menutrack set, and it knows.
            if (menutrack == 1 && (event == kEvMoved || event == kEvPress)) {
                ctl = event;
                return;
            }
            if (event < 0) {
                ctl = event;
                return;
            }
            if (event == 2) return;

            // Mouse: a press, a release or a move.
            btnstate.lastdown = button != 0 ? 1 : 0;
            if (btnstate.down == 0 && event != 1) continue;
            if (button != 0 && btnstate.armed != 0) {
                btnstate.down = 1;
                btnstate.presspass = 1;
                btnstate.armed = 0;
                btnstate.releasepass = 0;
                btnstate.stamp = now;
                btnstate.interval = 20;
                if (dragmode != 0 && ininner(lv, x, y)) {
                    startdrag(x, y);
                    dragstate.button = button;
                }
            } else if (button != 0) {
                if (btnstate.down == 0) continue;
                const int k = btnstate.pressed;
                if (k != 0) {
                    if (ctrltable[k].repeat == 0 || elapsed(now, btnstate.stamp) < btnstate.interval)
                        continue;
                    repeatdue(now);
                } else {
                    if (dragstate.active != 0) dragstate.moved = 1;
                    btnstate.presspass = 0;
                    btnstate.releasepass = 0;
                }
            } else {
                infoshown = 0;
                if (ininner(lv, x, y) && pickmode != 0 && plotcursor.mode != 0) guisvc.pointinfo(x, y, event);
                guisvc.drag(0);
                dragstate.active = 0;
                dragstate.releasemark = 0;
                btnup(true);
                btnstate.interval = 10;
                btnstate.stamp = now;
            }
        }

        // Hit test of the level's controls, in number order.
        if (btnstate.releasepass == 0 && btnstate.lastdown == 0) continue;
        int hit = 0;
        for (int k = first; k <= last && k <= Ctrltable::kEntries; ++k) {
            const Ctrlentry& c = ctrltable[k];
            if (c.active != 0 && c.x1 < x && x < c.x2 && c.y1 < y && y < c.y2) {
                hit = k;
                break;
            }
        }

        if (hit != 0) {
            dragstate.moved = 0;
            if (hit != btnstate.lasthit || btnstate.releasepass != 0) {
                unpress();
            }
            const Ctrlentry& c = ctrltable[hit];
            if (btnstate.presspass != 0 || (btnstate.releasepass == 0 && btnstate.framed == 0)) {
                if (c.frame != 0) {
                    focusframe(hit);
                    btnstate.framed = hit;
                }
                if (c.focus != 0) focusctl(hit);
                btnstate.pressed = hit;
                btnstate.lasthit = hit;
            }
            ctl = hit - base;
            const bool report = btnstate.releasepass == 0 ? c.repeat != 0 || c.active < 0
                                                          : c.repeat == 0 || c.active < 0;
            if (report) return;
            continue;
        }

        unpress();
        if (btnstate.releasepass == 0 && dragstate.active == 0) continue;
        if (dragstate.active != 0) {
            if (x == btnstate.lastx && y == btnstate.lasty) continue;
            dragstate.moved = 1;
        }
        ctl = 0;
        btnstate.lastx = x;
        btnstate.lasty = y;
        return;
    }
}

// ---------------------------------------------------------------------------
// 4. Script support

namespace {

// "ctl N" clicks the centre of control N of the current level, "entry N"
// that of entry N of the table.
bool resolvecontrol(bool absolute, int n, int& x, int& y)
{
    const int base = levelbase(winlevel);
    const int k = absolute ? n : base + n;
    if (n < 1 || k > Ctrltable::kEntries) return false;
    if (!absolute && k > winstack.lastentry[winlevel]) return false;
    const Ctrlentry& c = ctrltable[k];
    x = (c.x1 + c.x2) / 2;
    y = (c.y1 + c.y2) / 2;
    return true;
}

// Where the program waited when the script ran out: the level, its
// controls (numbered within the level) and its default control.
std::string exhaustedat()
{
    const int base = levelbase(winlevel);
    return "at level " + std::to_string(winlevel) + ", controls 1-" +
           std::to_string(winstack.lastentry[winlevel] - base) + ", default " +
           std::to_string(winstack.deffocus[winlevel]);
}

void installscripthooks()
{
    platform::setctlresolver(resolvecontrol);
    platform::setexhaustnote(exhaustedat);
}

} // namespace
