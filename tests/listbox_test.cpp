// List boxes and scroll bars on a harness dialog at level 2: what they
// register and draw, the marks and the scroll position after clicks, steps,
// pages and thumb drags driven by scripts.

#include "guiharness.hpp"

#include "gui/listbox.hpp"
#include "gui/scrollbar.hpp"
#include "platform/images.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

void expectgolden(const std::string& name)
{
    const std::string golden = std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const platform::Imagediff d =
        platform::compareimage(platform::canvas().snapshot(), golden, fs::temp_directory_path().string(), name);
    EXPECT_TRUE(d.same) << name << ": " << d.text;
}

// The main window (texts logged) and an empty dialog on level 2; returns
// the dialog's last control (its title bar).
int opendialog()
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    raiselevel();
    waitflagoff();
    int last = 0;
    winopen(50, 50, 500, 420, "Lists", 0, last);
    winstack.lastentry[winlevel] = last;
    waitflagon();
    return last;
}

// n rows " row NN" of 30 characters, unmarked.
Rowtexts rows(int n)
{
    Rowtexts t;
    for (int i = 1; i <= n; ++i) {
        std::string s = std::string(" row ") + (i < 10 ? "0" : "") + std::to_string(i);
        s.resize(30, ' ');
        t.push_back(s);
    }
    return t;
}

int textcount()
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l.rfind("text ", 0) == 0) ++n;
    return n;
}

// A list box in (x1, y1)-(x2, y2) with its words.
struct List {
    int x1, y1, x2, y2, n;
    Rowtexts text;
    int roww = 0, nvis = 0, last = 0, sbbase = 0, first = 1, lastrow = 0, k = 0, sel = 0;
    void draw()
    {
        listbox(x1, y1, x2, y2, n, text, roww, nvis, last, sbbase, first, lastrow, k);
        winstack.lastentry[winlevel] = last;
    }
    void act(int action, int y = 0, int multi = 0)
    {
        listscroll(action, first, lastrow, nvis, n, k, text, y, sbbase, 0, multi, sel);
    }
};

List makelist(int x1, int y1, int x2, int y2, int n, int nvis)
{
    List l{x1, y1, x2, y2, n, rows(n < 0 ? -n : n)};
    l.last = opendialog();
    l.nvis = nvis;
    scrollstate.vslot = 5;
    l.draw();
    return l;
}

} // namespace

TEST(Listbox, RegistersRowsAndBar)
{
    struct Case {
        int n, nvis, y2;
        int wantnvis, roww, added;
    };
    const Case cases[] = {
        {5, 0, 300, 9, 190, 1},  // trunc(194 / 21) rows, no bar
        {12, 5, 300, 5, 170, 6}, // a bar after the rows control
        {-12, 5, 300, 5, 190, 1}, // display only: never a bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n));
        List l = makelist(100, 100, 300, c.y2, c.n, c.nvis);
        const int before = 1;
        EXPECT_EQ(l.nvis, c.wantnvis);
        EXPECT_EQ(l.roww, c.roww);
        EXPECT_EQ(l.last, before + c.added);
        EXPECT_EQ(l.k, before + 1);
        EXPECT_EQ(l.sbbase, l.k);
        EXPECT_EQ(ctrltable[l.k].x2 - ctrltable[l.k].x1, c.roww);
        if (c.added == 6) {
            EXPECT_EQ(ctrltable[l.k + 1].x1, 300 - 20 - 2); // the bar inside the box's right edge
            EXPECT_EQ(ctrltable[l.k + 1].y1, 102);
            EXPECT_EQ(ctrltable[l.k + 3].active, -1);
        } else {
            const Rowtexts t0 = l.text;
            for (int a = 2; a <= 6; ++a) {
                l.act(a, 250);
                EXPECT_EQ(l.first, 1) << "action " << a;
            }
            EXPECT_EQ(l.text, t0);
        }
    }
}

TEST(Listbox, RowBandsClicksAndMarks)
{
    List l = makelist(100, 100, 300, 300, 12, 5);
    const platform::Canvas& c = platform::canvas();
    const int fore = wincolour(kBodyFore), back = wincolour(kBodyBack);
    // Bands at 103, 124 and 145: mark three rows and probe the band tops.
    for (int y : {103, 124, 145}) l.act(1, y, 1);
    EXPECT_EQ(l.sel, 0); // multiple selection leaves SEL alone
    for (int y : {103, 124, 145}) {
        EXPECT_EQ(c.pixel(250, y), fore) << y;
        EXPECT_EQ(c.pixel(250, y - 1), back) << y;
    }
    EXPECT_EQ(l.text[1][0], '>');
    l.act(1, 124, 1); // toggles back
    EXPECT_EQ(l.text[1][0], ' ');
    for (Rowtexts::value_type& t : l.text) t[0] = ' ';

    // Single selection: a click moves the mark, drawing exactly two rows.
    l.act(1, 124);
    EXPECT_EQ(l.sel, 2);
    platform::clearlog();
    l.act(1, 166); // row 4
    EXPECT_EQ(l.sel, 4);
    EXPECT_EQ(textcount(), 2);
    EXPECT_EQ(l.text[1][0], ' ');
    EXPECT_EQ(l.text[3][0], '>');
    EXPECT_EQ(c.pixel(250, 124), back);
    l.act(1, 166); // the marked row again: unmarked
    EXPECT_EQ(l.sel, 0);
    EXPECT_EQ(l.text[3][0], ' ');
    platform::clearlog();
    l.act(6);
    EXPECT_EQ(l.first, 2);
    EXPECT_EQ(textcount(), 5);

    // A click below the last row changes nothing.
    List s = makelist(100, 100, 300, 300, 3, 0);
    const Rowtexts t0 = s.text;
    s.act(1, 103 + 21 * 4);
    EXPECT_EQ(s.sel, 0);
    EXPECT_EQ(s.text, t0);
}

TEST(Listbox, PagesAndDragsEndOnTheLastFullPage)
{
    List l = makelist(100, 100, 300, 210, 12, 5);
    l.act(5);
    EXPECT_EQ(l.first, 6);
    l.act(5);
    EXPECT_EQ(l.first, 8); // 12 - 5 + 1: the last page is full
    EXPECT_EQ(l.lastrow, 12);
    l.act(3);
    EXPECT_EQ(l.first, 3);
    l.act(3);
    EXPECT_EQ(l.first, 1);

    // Drag the thumb far below the box: the last full page, never more.
    const Ctrlentry t = ctrltable[l.sbbase + 3];
    const int x = (t.x1 + t.x2) / 2, y = (t.y1 + t.y2) / 2;
    platform::loadscript("press " + std::to_string(x) + " " + std::to_string(y) + "\nmove " + std::to_string(x) +
                         " 400\nmove " + std::to_string(x) + " 470\nrelease " + std::to_string(x) + " 470\nkey <Esc>");
    int px = 0, py = 0, ctl = 0;
    getevent(px, py, ctl);
    ASSERT_EQ(ctl, l.sbbase + 3);
    l.act(ctl - l.k + 1, py);
    EXPECT_EQ(l.first, 8);
    EXPECT_EQ(ctrltable[l.sbbase + 3].y2, ctrltable[l.sbbase + 5].y1 - 2);
    getevent(px, py, ctl); // the next event is the key, not the release
    EXPECT_EQ(ctl, -27);
}

TEST(Listbox, LongRowsAndDisplayOnlyLists)
{
    // A row longer than the box is cut on the screen, not in the store.
    List l = makelist(100, 100, 200, 200, 1, 0);
    l.text[0] = " abcdefghijklmnopqrstuvwxyz";
    platform::clearlog();
    int last = 0;
    listrows(l.text, 1, 1, last, l.nvis, l.k);
    ASSERT_EQ(textcount(), 1);
    EXPECT_NE(platform::eventlog().back().find("\"abcdefghijklm\""), std::string::npos) << platform::eventlog().back();
    EXPECT_EQ(l.text[0], " abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(fitlen("abcdef", 17), 2);
    EXPECT_EQ(fitlen("abcdef", 0), 0);

    // Negative n: |n| rows with their marks, no bar, clicks mark nothing.
    Rowtexts t = rows(3);
    t[1][0] = '>';
    setenv("VARDEL_LOG_TEXT", "1", 1);
    List d = makelist(100, 100, 300, 300, -3, 0);
    unsetenv("VARDEL_LOG_TEXT");
    d.text = t;
    platform::clearlog();
    listrows(d.text, 1, -3, last, d.nvis, d.k);
    EXPECT_EQ(textcount(), 3);
    EXPECT_TRUE(logged("\">row 02\""));
    EXPECT_EQ(last, 3);
    d.act(1, 103);
    EXPECT_EQ(d.text, t);
    EXPECT_EQ(d.sel, 0);
}

TEST(Scrollbar, StepsPagesDragsAndGeometry)
{
    int last = opendialog();
    const int l0 = last;
    Scrollslot& s = scrollstate.slot[7];
    scrollstate.vslot = 7;
    s = Scrollslot{0.0, 10.0, 1.0, 0.0, 2.0, 3.0, 0.0};
    // Vertical bar at (400, 60) relative to the dialog, 20 thick, 300 long.
    vscrolldraw(400, 60, 20, 300, last, 0.1, 0.001);
    winstack.lastentry[winlevel] = last;
    EXPECT_EQ(last, l0 + 5);
    const int ya = 50 + 60, b = ya + 20 + 300 - 2 * 20 - 1;
    EXPECT_EQ(ctrltable[l0 + 5].y1, b + 1);
    EXPECT_EQ(ctrltable[l0 + 3].y2 - ctrltable[l0 + 3].y1, 5); // never shorter than 5 pixels
    struct Ctl {
        int k, active, repeat;
    };
    for (const Ctl& c : {Ctl{1, 1, 1}, Ctl{2, 1, 1}, Ctl{3, -1, 0}, Ctl{4, 1, 1}, Ctl{5, 1, 1}}) {
        EXPECT_EQ(ctrltable[l0 + c.k].active, c.active) << c.k;
        EXPECT_EQ(ctrltable[l0 + c.k].repeat, c.repeat) << c.k;
        EXPECT_EQ(ctrltable[l0 + c.k].x1, 450) << c.k;
    }
    vscrollbar(1, 0, l0, 0, 0.25);
    EXPECT_EQ(s.track, ctrltable[l0 + 5].y1 - ctrltable[l0 + 1].y2 - 4);

    struct Step {
        int action;
        double value;
    };
    // P = trunc(10 * 0.25) = 2: forward stops at 8.
    const Step steps[] = {{1, 0.0}, {1, 0.0}, {5, 2.0}, {4, 5.0}, {4, 8.0}, {5, 8.0}, {2, 5.0}, {2, 2.0}, {2, 0.0}};
    for (const Step& st : steps) {
        vscrollbar(2, st.action, l0, 0, 0.25);
        EXPECT_EQ(s.value, st.value) << "action " << st.action;
    }
    EXPECT_EQ(ctrltable[l0 + 2].y2, ctrltable[l0 + 3].y1 - 1);
    EXPECT_EQ(ctrltable[l0 + 4].y1, ctrltable[l0 + 3].y2 + 1);

    // A press and release on the thumb without a move draws nothing.
    const Ctrlentry t = ctrltable[l0 + 3];
    const std::string at = std::to_string((t.x1 + t.x2) / 2) + " " + std::to_string((t.y1 + t.y2) / 2);
    const platform::Rgb before = snap();
    platform::loadscript("press " + at + "\nrelease " + at + "\nkey <Esc>");
    int x = 0, y = 0, ctl = 0;
    getevent(x, y, ctl);
    ASSERT_EQ(ctl, l0 + 3);
    vscrollbar(2, 3, l0, y, 0.25);
    EXPECT_EQ(s.value, 0.0);
    EXPECT_TRUE(snap().px == before.px);
    getevent(x, y, ctl);
    EXPECT_EQ(ctl, -27);
}

TEST(Scrollbar, SliderValueBoxAndSpinArrows)
{
    int last = opendialog();
    // A value box, then a horizontal bar whose value it shows.
    regcontrol(last, 80, 330, 180, 350, 0, 0, 0, 0);
    const int vbox = last;
    const int l0 = last;
    scrollstate.hslot = 8;
    Scrollslot& s = scrollstate.slot[8];
    s = Scrollslot{0.0, 1.0, 1.5, 0.0, 0.1, 0.1, 0.0};
    platform::clearlog();
    numfield(vbox, "(f10.3)", 10, 1.5, 0, 1);
    EXPECT_TRUE(logged("text 85 333 " + std::to_string(wincolour(kBodyFore)) + " \"     1.500\""));
    numfield(vbox, "(i5)", 3, 0.0, 42, 2);
    EXPECT_TRUE(logged("\"   \""));

    s.value = 0.0;
    hscrolldraw(30, 240, 300, 20, last, 0.0, 0.1);
    winstack.lastentry[winlevel] = last;
    EXPECT_EQ(ctrltable[l0 + 5].x1, 80 + 300 - 20 + 1);
    slider(1, 0, l0, 0, "(f10.3)", vbox, 0.1);
    // Drag the thumb past the right end: the value stops at 1 - trunc(0.1) = 1.
    const Ctrlentry t = ctrltable[l0 + 3];
    const int cx = (t.x1 + t.x2) / 2, cy = (t.y1 + t.y2) / 2;
    platform::loadscript("press " + std::to_string(cx) + " " + std::to_string(cy) + "\nmove 600 " +
                         std::to_string(cy) + "\nrelease 600 " + std::to_string(cy));
    int x = 0, y = 0, ctl = 0;
    getevent(x, y, ctl);
    ASSERT_EQ(ctl, l0 + 3);
    platform::clearlog();
    slider(2, 3, l0, x, "(f10.3)", vbox, 0.1);
    EXPECT_EQ(s.value, 1.0);
    EXPECT_TRUE(logged("\"     1.000\""));
    EXPECT_EQ(ctrltable[l0 + 3].x2, ctrltable[l0 + 5].x1 - 2);

    // Spin arrows: two arrows and a passive value box.
    const int a0 = last;
    scrollarrows(300, 330, last);
    EXPECT_EQ(last, a0 + 3);
    EXPECT_EQ(ctrltable[a0 + 1].repeat, 1);
    EXPECT_EQ(ctrltable[a0 + 2].y1, 351);
    EXPECT_EQ(ctrltable[a0 + 3].active, 0);
    EXPECT_EQ(ctrltable[a0 + 3].x1, 330);

    // A list box beside them for the picture of the scroll widgets.
    Rowtexts r = rows(12);
    r[2][0] = '>';
    int roww = 0, nvis = 5, sb = 0, first = 2, lr = 0, k = 0;
    scrollstate.vslot = 5;
    listbox(80, 90, 280, 200, 12, r, roww, nvis, last, sb, first, lr, k);
    numfield(vbox, "(f10.3)", 10, s.value, 0, 1);
    expectgolden("widgets_scroll");
}
