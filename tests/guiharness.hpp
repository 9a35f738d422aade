#pragma once
// The headless window of the window-level and event-wait tests: the main
// window opened by gwinstart at 720 x 490 (cell font), and a harness dialog
// on level 2 with five controls of different kinds after its title bar.

#include <gtest/gtest.h>

#include "base/runctl.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "platform/platform.hpp"
#include "viewer/viewscene.hpp"
#include "windowhelp.hpp"
#include "gui/guisvc.hpp"

#include <string>
#include <vector>

namespace guiharness {

// The harness dialog at (100, 100)-(400, 300), STYLE 0: the title bar is
// control 1, then (numbers within the level)
//   A 2 button            active 1, frame 1, focus 1
//   B 3 button            active 1, frame 1, focus 1
//   R 4 repeat arrow      active 1, repeat 1
//   N 5 press and release active -1
//   F 6 field             active 1, focus 1
// The free part of the body below them, (200..380, 240..285), is where a
// drag can start.
enum Ctl : int { kTitle = 1, kA = 2, kB = 3, kR = 4, kN = 5, kF = 6 };

struct Box {
    int x1, y1, x2, y2;
    int cx() const { return (x1 + x2) / 2; }
    int cy() const { return (y1 + y2) / 2; }
};
inline constexpr Box kBoxA{120, 140, 190, 160}, kBoxB{210, 140, 280, 160}, kBoxR{300, 140, 330, 160},
    kBoxN{120, 190, 190, 210}, kBoxF{210, 190, 330, 210};

inline std::string at(const Box& b) { return std::to_string(b.cx()) + " " + std::to_string(b.cy()); }

// Every word of the toolkit as a new run has it, then the window opened
// with the level geometry of the window start-up: level 1 over the whole
// window (its height 5 less than asked) with the status strip, dialog levels
// with a 20-pixel title and a 5-pixel border.
inline void mainlevel();
inline void openmain(int width = 720, int height = 490)
{
    windowhelp::openwindow(width, height);
    mainlevel();
}

// The words of openmain over a window that is open already.
inline void mainlevel()
{
    const int w = graphwin.width, h = graphwin.height - 5;
    graphwin.height = h;
    winstack = Winstack{};
    winlevel = 1;
    for (int l = 2; l <= Winstack::kLevels; ++l) {
        winstack.titleheight[l] = 20;
        winstack.border[l] = 5;
    }
    winstack.outer[1][2] = w;
    winstack.outer[1][3] = h;
    winstack.inner[1][2] = w;
    winstack.inner[1][3] = h - 26;
    winstack.scheme[1] = 1;
    statusgeom = Statusgeom{26, 88};
    lineheight = 20;
    btndepth = 2;
    statwidth = w - 4;
    curscheme = 1;
    winflag = -1;
    ctrltable = Ctrltable{};
    autocont = Autocont{};
    dragmode = 0;
    dragstate = Dragstate{};
    dragstyle = Dragstyle{};
    rawenter = 0;
    helpon = 0;
    helpbusy = 0;
    menutrack = 0;
    pickmode = 0;
    curmenu = 41;
    viewstate.style = 0;
    viewquick = 0;
    viewfixed = 0;
    viewatoms.ndisp = 0;
    btnreset();
}

// Opens the harness dialog on level 2 with the default (and focus) on A.
inline void openharness(int style = 0)
{
    raiselevel();
    waitflagoff();
    int last = 0;
    winopen(100, 100, 400, 300, "Harness", style, last);
    const int base = levelbase(winlevel);
    auto add = [&](const Box& b, int active, int frame, int repeat, int focus) {
        regcontrol(last, b.x1, b.y1, b.x2, b.y2, active, frame, repeat, focus);
    };
    add(kBoxA, 1, 1, 0, 1);
    drawbutton(last, 0, "A");
    add(kBoxB, 1, 1, 0, 1);
    drawbutton(last, 0, "B");
    add(kBoxR, 1, 0, 1, 0);
    drawbutton(last, 0, ">");
    add(kBoxN, -1, 0, 0, 0);
    drawbutton(last, 0, "N");
    add(kBoxF, 1, 0, 0, 1);
    fillbox(kBoxF.x1, kBoxF.y1, kBoxF.x2, kBoxF.y2, wincolour(kShadow), wincolour(kHighLight));
    winstack.lastentry[winlevel] = last;
    if (style == 0) focusctl(base + kA);
    waitflagon();
}

// One report of getevent: the virtual time since the script began, the
// control and the position.
struct Report {
    int t, ctl, x, y;
    bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Report& r)
{
    return os << "(t " << r.t << ", ctl " << r.ctl << ", " << r.x << ", " << r.y << ")";
}

// Runs the script and takes `count` reports from getevent.
inline std::vector<Report> run(const std::string& script, int count)
{
    platform::loadscript(script);
    const int t0 = clock100();
    std::vector<Report> out;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        out.push_back({((clock100() - t0) % 360000 + 360000) % 360000, ctl, x, y});
    }
    return out;
}

// The canvas as RGB, for before-and-after comparisons.
// A level-2 dialog of the given corner and title over a fresh main
// window (texts logged while it opens), with its log cleared; returns the
// dialog's last control entry.
inline int opendialog(int x2, int y2, const char* title)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    raiselevel();
    waitflagoff();
    int last = 0;
    winopen(50, 50, x2, y2, title, 0, last);
    winstack.lastentry[winlevel] = last;
    waitflagon();
    platform::clearlog();
    return last;
}

inline platform::Rgb snap() { return platform::canvas().snapshot(); }

inline bool logged(const std::string& text)
{
    for (const std::string& l : platform::eventlog())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

} // namespace guiharness
