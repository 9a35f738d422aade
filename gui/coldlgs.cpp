// The colour dialogs of the window, the pattern plot and the structure
// drawing.
//
// Colours are palette indices. The base colours 0 to 15 are entries 1 to
// 16 of a set's palette; palshades derives the shades and tints of the
// other entries from them and loads all 256, so every pixel of the screen
// takes a changed base colour at once. The dialogs work on the live palette,
// the live window schemes and plotcolours, and store into colschemes only on
// Save and OK.

#include "gui/coldlgs.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/buttons.hpp"
#include "gui/colours.hpp"
#include "gui/drawwrap.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/palfile.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/palette.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Set = Colschemes::Set;

Set& setof(int n) { return colschemes.set[static_cast<std::size_t>(std::clamp(n, 1, Colschemes::kSets))]; }

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Schemes 1 and 2 of winscheme from the current window colours of set n.
void liveschemes(int n)
{
    const Set& s = setof(n);
    for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
        winscheme[1][e] = s.curmain[e];
        winscheme[2][e] = s.curdialog[e];
    }
}

// The live palette from the base colours of pal (entries 17 to 256 left to
// palshades).
void shadeswith(const std::array<int, 256>& pal)
{
    std::array<int, 256> work{};
    std::copy_n(pal.begin(), 16, work.begin());
    palshades(work);
}

// The geometry of the level a dialog opens on.
struct Frame {
    int lh = 0, th = 0, b = 0;
    double cw = 0;
    static Frame now()
    {
        return {lineheight, winstack.titleheight[winlevel], winstack.border[winlevel], fontcell.width};
    }
};

// "Palette" and the set number as (I2).
std::string palettelabel(int n) { return "Palette" + std::string(n < 10 ? " " : "") + std::to_string(n); }

// The four set buttons, sets 1 and 2 at x, 3 and 4 at x + dx, rows dy apart.
void setbuttons(int x, int y, int dx, int dy, int xoff, int& last)
{
    sethilite(wincolour(kBodyFore));
    for (int n = 1; n <= 4; ++n)
        optionbtn(x + (n - 1) / 2 * dx, y + (n - 1) % 2 * dy, palettelabel(n), 9, xoff, n == colset ? 1 : 0, 1, last);
}

// The mark of an option button (absolute entry k) drawn or erased.
void optionmark(int k, bool on)
{
    const Ctrlentry& e = ctrltable[k];
    const int c = wincolour(on ? kBodyFore : kBodyBack);
    graphx[1] = e.x1 + 2;
    graphy[1] = e.y1 + 4;
    Graphs(5, kGopDisc, "", c, c);
}

// A row of 70-pixel buttons one lineheight high at the bottom of the window
// (x1..x2, bottom y2) with equal gaps; the first is the default control
// when the level has none.
void buttonrow(int x1, int x2, int y2, std::initializer_list<std::string_view> caps, int& last)
{
    const Frame f = Frame::now();
    Form form(last);
    form.buttonrow(x1 + f.b, x2 - f.b, static_cast<int>(y2 - f.b - 1.5 * f.lh), 70, caps);
    last = form.last();
}

// A colour cell of colour index c: filled, framed in colour 0, with the
// darkest shade of c in its upper square of side `shade` (0: none); an
// active focus control unless inactive.
void colourcell(int x1, int y1, int x2, int y2, int c, int shade, bool active, int& last)
{
    fillbox(x1, y1, x2, y2, 0, c);
    if (shade > 0) fillbox(x1, y1, x2, y1 + shade, 0, c + 16);
    regcontrol(last, x1, y1, x2, y2, active ? 1 : 0, 0, 0, active ? 1 : 0);
}

// The focus on the cell of colour index c (cells from entry first, colour
// 0 first); no focus when c is no base colour or its cell is inactive.
void cellfocus(int first, int c)
{
    if (c >= 0 && c <= 15 && ctrltable[first + c].focus != 0)
        focusctl(first + c);
    else
        clearfocus();
}

// A key with a code below -99 closes a dialog without storing: the screen
// shows the set in use as colschemes holds it.
void showstored() { paluse(); }

// The next event of a colour dialog, skipping -1 (nothing happened); a
// closing key shows the stored colours before it is returned.
int nextevent()
{
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl < -99) showstored();
        if (ctl != kEvHelp) return ctl;
    }
}

// OK of a colour dialog: the palette file written; the level keeps no
// default control. Returns wrpalette's status.
int storecolours()
{
    int st = 0;
    wrpalette(st);
    winstack.deffocus[winlevel] = 0;
    return st;
}

// Cancel of a colour dialog: the colours of the palette file come back
// (the set as colschemes holds it when the file cannot be read); the
// level keeps no default control.
void revertcolours()
{
    int st = 0;
    palreread(st);
    if (st != 0) showstored();
    winstack.deffocus[winlevel] = 0;
}

// Whether ctl closes a dialog unasked: a refresh request or a closing key.
bool closing(int ctl) { return ctl == kEvRedraw || ctl < -99; }

// The wait of a colour dialog: draws it, then hands each control chosen
// (less one) to act until act returns false (the dialog ends) or a closing
// event comes. Returns that closing event, or 0.
int colourwait(const std::function<void()>& draw, const std::function<bool(int ev)>& act)
{
    draw();
    for (;;) {
        const int ctl = nextevent();
        if (closing(ctl)) return ctl;
        if (!act(ctl - 1)) return 0;
    }
}

// plotcolours from the drawing colours stored for the set in use.
void storeddraw()
{
    for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = setof(colset).curdraw[i];
}

// The drawing colours in use stored for the set in use.
void keepdraw()
{
    for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) setof(colset).curdraw[i] = plotcolours[i];
}

// A name box: the text on Body Background, 3 pixels in from its top left.
void namebox(const Ctrlentry& e, std::string_view text)
{
    const int bb = wincolour(kBodyBack);
    fillbox(e.x1 + 2, e.y1 + 2, e.x2 - 2, e.y2 - 2, bb, bb);
    textlabel(text, 0, e.x1 + 3, e.y1 + 3, 0);
}

// How the cells of cellsandsets look: the side of their dark upper square
// (0: none), whether black and red (colours 0 and 3) can be chosen, and
// the set buttons' label offset.
struct Cells {
    int shade = 0;
    bool all = true;
    int setoff = 0;
};

// The sixteen colour cells in two rows of eight from gx to the right
// border of the window (x1..x2 from y1), and below them the box of the
// four set buttons.
void cellsandsets(int gx, int y1, int x2, const Frame& f, const Cells& c, int& last)
{
    const int right = x2 - f.b - f.lh / 2;
    const int w = right - gx;
    const int gy = y1 + f.b + f.th + (f.lh + 4) / 2;
    for (int k = 1; k <= 16; ++k) {
        const int m = (k - 1) % 8, r = (k - 1) / 8;
        const int cx = gx + static_cast<int>(m * 1.3 * w / 10.1);
        const int cy = static_cast<int>(gy + r * 2.3 * (f.lh + 4));
        colourcell(cx, cy, cx + static_cast<int>(w / 10.1), cy + 2 * (f.lh + 4), k - 1, c.shade,
                   c.all || (k != 1 && k != 4), last);
    }
    const int by = gy + 5 * (f.lh + 4);
    bevelbox(gx, by, right, by + 2 * f.lh, 1, 1);
    setbuttons(gx + f.lh / 2, by + 5, w / 2, f.lh, c.setoff, last);
}

} // namespace

// ---- palettedlg ----------------------------------------------------------------

void palettedlg(int& status)
{
    Dialoglevel dlg;
    std::array<int, 256> work = setof(colset).curpal;
    int sel = 0; // the selected base colour, 1 to 16; none until a cell is chosen
    int base = 0;

    auto channels = [&] {
        for (int row = 0; row < 3; ++row) {
            const int k = base + 4 + 3 * row;
            if (sel == 0) {
                const Ctrlentry& e = ctrltable[k];
                const int bb = wincolour(kBodyBack);
                fillbox(e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1, bb, bb);
                continue;
            }
            int ch[3] = {};
            rgbunpack(work[at(sel - 1)], ch[0], ch[1], ch[2]);
            numfield(k, "(I3)", 3, 0.0, ch[row], 0);
        }
    };

    auto draw = [&] {
        const Frame f = Frame::now();
        const int a = static_cast<int>(f.b + textwidth("Green") + 2 * f.cw);
        const int x1 = 160, y1 = 60;
        const int x2 = x1 + f.b + a + 19 * f.lh;
        const int y2 = static_cast<int>(y1 + f.th + 2 * f.b + 11.5 * f.lh);
        int last = 0;
        winopen(x1, y1, x2, y2, " Define Palette ...", 0, last);
        base = levelbase(winlevel);
        const int y0 = y1 + f.th + f.b + f.lh;
        const char* labels[3] = {"Red", "Green", "Blue"};
        for (int row = 0; row < 3; ++row) {
            const int top = y0 + 3 * row * f.lh;
            textlabel(labels[row], 0, static_cast<int>(x1 + f.b + f.cw), top + f.lh / 2, 0);
            scrollarrows(x1 + a, top, last);
        }
        cellsandsets(x1 + a + 5 * f.lh, y1, x2, f, Cells{0, true, f.lh}, last);
        buttonrow(x1, x2, y2, {"   OK  ", " Cancel", "  Save ", "Default"}, last);
        winstack.lastentry[winlevel] = last;
        if (sel > 0) focusctl(base + 10 + sel);
        channels();
        waitflagon();
    };

    const auto act = [&](int ev) {
        if (ev == 1 || ev == 2 || ev == 4 || ev == 5 || ev == 7 || ev == 8) {
            if (sel < 5) return true;
            int ch[3] = {};
            rgbunpack(work[at(sel - 1)], ch[0], ch[1], ch[2]);
            int& v = ch[(ev - 1) / 3];
            v = (ev - 1) % 3 == 0 ? std::min(v + 1, 63) : std::max(v - 1, 0);
            work[at(sel - 1)] = rgbpack(ch[0], ch[1], ch[2]);
            shadeswith(work);
            channels();
        } else if (ev >= 10 && ev <= 25) {
            sel = ev - 9;
            channels();
        } else if (ev >= 26 && ev <= 29) {
            const int n = ev - 25;
            optionmark(base + 26 + colset, false);
            colset = n;
            optionmark(base + 26 + colset, true);
            work = setof(n).curpal;
            shadeswith(work);
            liveschemes(n);
            draw();
        } else if (ev == 30) {
            status = kEvEnter;
            setof(colset).curpal = work;
            if (storecolours() == 0) liveschemes(colset);
            return false;
        } else if (ev == 31) {
            status = kEvEscape;
            revertcolours();
            return false;
        } else if (ev == 32) {
            setof(colset).curpal = work;
            if (sel > 0) focusctl(base + 10 + sel);
        } else if (ev == 33) {
            Set& s = setof(colset);
            s.curpal = s.defpal;
            work.fill(0);
            std::copy_n(s.defpal.begin(), 16, work.begin());
            shadeswith(work);
            if (sel > 0) focusctl(base + 10 + sel);
            channels();
        } else {
            gbeep(100, 100);
        }
        return true;
    };
    if (colourwait(draw, act) == kEvRedraw) status = kEvRedraw;
}

// ---- wincoldlg -----------------------------------------------------------------

namespace {

const char* const kElementNames[12] = {"",
                                       "HighLight        ",
                                       "Normal           ",
                                       "Shadow           ",
                                       "Body Background  ",
                                       "Body Foreground  ",
                                       "Title Background ",
                                       "Title Foreground ",
                                       "Button HighLight ",
                                       "Button Face      ",
                                       "Button Shadow    ",
                                       "Button Foreground"};

// All four schemes from the current (or default) window colours of set n.
void workschemes(int n, bool defaults)
{
    const Set& s = setof(n);
    for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
        winscheme[1][e] = winscheme[3][e] = defaults ? s.defmain[e] : s.curmain[e];
        winscheme[2][e] = winscheme[4][e] = defaults ? s.defdialog[e] : s.curdialog[e];
    }
}

} // namespace

void colpreview(int which, int& x1, int& y1, int& x2, int& y2)
{
    // Drawn on a level of its own in the working scheme and left on the
    // screen when the level closes.
    Dialoglevel dlg(Dialoglevel::kNoSave);
    dlg.scheme(which == 1 ? 4 : 3);
    const Frame f = Frame::now();
    x1 = 210;
    x2 = 340;
    y1 = 428 - (f.th + 3 * f.lh + 2 * f.b);
    y2 = 440;
    int last = 0;
    winopen(x1, y1, x2, y2, "Example", 100, last);
    bevelbox(x1 + 20, y1 + 30, x1 + 80, y1 + 50, 1, 1);
    textlabel("Text", 0, x1 + 25, y1 + 33, 0);
    const int by1 = static_cast<int>(y2 - 1.5 * f.lh), by2 = y2 - f.lh / 2;
    // Entered as active so that its caption shows as a usable button's
    // does; the level is gone again before any wait could hit it.
    regcontrol(last, x1 + 20, by1, x1 + 80, by2, 1, 0, 0, 0);
    btnframe(x1 + 20, by1, x1 + 80, by2, 1, btndepth, 0);
    btncaption(last, "Button");
    winstack.lastentry[winlevel] = last;
}

void wincoldlg(int& status)
{
    status = 0;
    Dialoglevel dlg;
    int edited = 4; // working scheme: 3 main window, 4 dialog windows
    int sel = 1;    // selected element
    int base = 0;

    auto example = [&] {
        int a = 0, b = 0, c = 0, d = 0;
        colpreview(edited == 4 ? 1 : 0, a, b, c, d);
    };
    auto focuselement = [&] { cellfocus(base + 5, winscheme[at(edited)][at(sel)]); };

    auto draw = [&] {
        workschemes(colset, false);
        const Frame f = Frame::now();
        const int x1 = 160, y1 = 40;
        const int x2 = static_cast<int>(x1 + 18.5 * (f.lh + 4));
        const int y2 = static_cast<int>(y1 + 2 * f.b + f.th + 11.5 * f.lh);
        const int bh = f.lh + 4;
        int last = 0;
        winopen(x1, y1, x2, y2, " Define Window Colors ...", 0, last);
        base = levelbase(winlevel);
        const int ex1 = x1 + 10, ey1 = y1 + f.th + f.b + f.lh;
        const int ex2 = static_cast<int>(ex1 + textwidth("Button Foreground") + f.cw);
        bevelbox(ex1, ey1, ex2, ey1 + bh, 1, 1);
        regcontrol(last, ex1, ey1, ex2, ey1 + bh, 0, 0, 0, 0);
        namebox(ctrltable[last], kElementNames[sel]);
        const int ax = ex1 + (ex2 - ex1 - f.lh) / 2;
        arrowbtn(ax, ey1 + 2 * f.lh, ax + f.lh, ey1 + 3 * f.lh, kArrowUp, ++last);
        arrowbtn(ax, ey1 + 3 * f.lh + 3, ax + f.lh, ey1 + 4 * f.lh + 3, kArrowDown, ++last);
        const int gx = ex2 + f.lh / 2;
        const int pitch = static_cast<int>((x2 - f.b - f.lh / 2 - gx) / 10.1 * 1.3);
        for (int k = 1; k <= 16; ++k) {
            const int m = (k - 1) % 8, r = (k - 1) / 8;
            const int cx = gx + m * pitch, cy = static_cast<int>(ey1 + r * 2.3 * bh);
            colourcell(cx, cy, cx + bh, cy + 2 * bh, k - 1, bh, true, last);
        }
        const int by = ey1 + 5 * bh;
        bevelbox(ex1, by, ex2, by + 2 * bh, 1, 1);
        sethilite(wincolour(kBodyFore));
        optionbtn(ex1 + 5, by + 6, "Main window  ", 13, 20, edited == 3 ? 1 : 0, 1, last);
        optionbtn(ex1 + 5, by + 6 + bh, "Dialog window", 13, 20, edited == 4 ? 1 : 0, 1, last);
        bevelbox(gx, by, x2 - f.b - f.lh / 2, by + 2 * bh, 1, 1);
        setbuttons(gx + 5, by + 6, 5 * bh, bh, 20, last);
        buttonrow(x1, x2, y2, {"   OK  ", " Cancel", "  Save ", "Default"}, last);
        winstack.lastentry[winlevel] = last;
        focuselement();
        example();
        waitflagon();
    };

    const auto act = [&](int ev) {
        if (ev == 2 || ev == 3) {
            sel = ev == 2 ? sel % 11 + 1 : (sel + 9) % 11 + 1;
            namebox(ctrltable[base + 2], kElementNames[sel]);
            focuselement();
        } else if (ev >= 4 && ev <= 19) {
            winscheme[at(edited)][at(sel)] = ev - 4;
            example();
        } else if (ev == 20 || ev == 21) {
            optionmark(base + 18 + edited, false);
            edited = ev == 20 ? 3 : 4;
            optionmark(base + 18 + edited, true);
            focuselement();
            example();
        } else if (ev >= 22 && ev <= 25) {
            optionmark(base + 22 + colset, false);
            colset = ev - 21;
            optionmark(base + 22 + colset, true);
            shadeswith(setof(colset).curpal);
            draw();
        } else if (ev == 26 || ev == 28) {
            Set& s = setof(colset);
            for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
                s.curmain[e] = winscheme[1][e] = winscheme[3][e];
                s.curdialog[e] = winscheme[2][e] = winscheme[4][e];
            }
            if (ev == 28) return true;
            storecolours();
            status = kEvEnter;
            return false;
        } else if (ev == 27) {
            revertcolours();
            status = 27;
            return false;
        } else if (ev == 29) {
            workschemes(colset, true);
            focuselement();
            example();
        } else {
            gbeep(100, 100);
        }
        return true;
    };
    if (const int end = colourwait(draw, act); end != 0) status = end;
}

// ---- drawcoldlg and structcoldlg -----------------------------------------------

namespace {

// What tells the two drawing-colour dialogs apart.
struct Drawkind {
    int items = 20;   // items that can be chosen
    bool mol = false; // the structure drawing's dialog
    void (*recolour)(int item, int colour) = nullptr; // follows each chosen cell
};

// The shared part: the item box with its arrows, the cells, the set
// buttons and the buttons; controls 1 title, 2 item box, 3 and 4 arrows,
// 5 to 20 cells (colour index = control - 5), 21 to 24 sets, 25 to 28
// OK, Cancel, Save, Default.
void drawcolours(int x1, int y1, int x2, int y2, const std::vector<std::string>& names, const Drawkind& kind,
                 int& status)
{
    // The plot's dialog works on the image its caller kept; the viewer's
    // saves the screen itself.
    Dialoglevel dlg(kind.mol ? Dialoglevel::kSaveWindow : Dialoglevel::kNoSave);
    int item = 1;
    int base = 0;

    auto showitem = [&] {
        namebox(ctrltable[base + 2], names[at(item)]);
        cellfocus(base + 5, plotcolours[at(item)]);
    };

    auto draw = [&] {
        liveschemes(colset);
        storeddraw();
        item = 1;
        const Frame f = Frame::now();
        int last = 0;
        winopen(x1, y1, x2, y2, kind.mol ? " Define Drawing Colours ..." : " Define Drawing Colors ...", 0, last);
        base = levelbase(winlevel);
        int bx1 = x1 + 5, by1 = y1 + 40, bx2 = x1 + 145, by2 = y1 + 60, ax = x1 + 65, ay = y1 + 85;
        if (kind.mol) {
            bx1 = static_cast<int>(x1 + f.b + f.cw);
            by1 = y1 + f.th + f.b + f.lh;
            bx2 = bx1 + 130;
            by2 = by1 + f.lh;
            ay = by1 + 45;
        }
        bevelbox(bx1, by1, bx2, by2, 1, 1);
        regcontrol(last, bx1, by1, bx2, by2, 0, 0, 0, 0);
        arrowbtn(ax, ay, ax + f.lh, ay + f.lh, kArrowUp, ++last);
        arrowbtn(ax, ay + f.lh + 1, ax + f.lh, ay + 2 * f.lh + 1, kArrowDown, ++last);
        if (kind.mol) {
            cellsandsets(x1 + 10 * f.lh, y1, x2, f, Cells{f.lh + 4, false, 20}, last);
        } else {
            const int row = y1 + f.th + f.b + 10;
            for (int k = 1; k <= 16; ++k) {
                const int m = (k - 1) % 8, r = (k - 1) / 8;
                const int cx = x1 + 150 + 25 * m, cy = row + 45 * r;
                colourcell(cx, cy, cx + 20, cy + 40, k - 1, 0, k != 1 && k != 4, last);
            }
            bevelbox(x1 + 150, row + 100, x1 + 350, row + 140, 1, 1);
            setbuttons(x1 + 153, row + 105, 100, 20, 20, last);
        }
        if (kind.mol)
            buttonrow(x1, x2, y2, {"   OK  ", " Cancel", "  Save ", "Default"}, last);
        else
            buttonrow(x1, x2, y2, {"   OK  ", " CANCEL", "  SAVE ", "DEFAULT"}, last);
        winstack.lastentry[winlevel] = last;
        showitem();
        waitflagon();
    };

    // The next item in direction d (+1 or -1) whose name is not "~".
    auto step = [&](int d) {
        for (int i = 0; i < kind.items; ++i) {
            item = (item - 1 + d + kind.items) % kind.items + 1;
            if (std::string(rtrim(names[at(item)])) != "~") break;
        }
        showitem();
    };

    const auto act = [&](int ev) {
        if (ev == 2 || ev == 3) {
            step(ev == 2 ? 1 : -1);
        } else if (ev >= 4 && ev <= 19) {
            const int c = ev - 4;
            plotcolours[at(item)] = c;
            if (kind.recolour != nullptr) kind.recolour(item, c);
        } else if (ev >= 20 && ev <= 23) {
            optionmark(base + 20 + colset, false);
            colset = ev - 19;
            optionmark(base + 20 + colset, true);
            shadeswith(setof(colset).curpal);
            liveschemes(colset);
            dlg.restore();
            if (!kind.mol) keepimage(0, 0, graphwin.width, graphwin.height, 0);
            draw();
        } else if (ev == 24) {
            if (!kind.mol && progmode == 3) statusbar(" ", 0, -1);
            status = kEvEnter;
            keepdraw();
            storecolours();
            return false;
        } else if (ev == 25) {
            status = kEvEscape;
            revertcolours();
            storeddraw();
            return false;
        } else if (ev == 26) {
            keepdraw();
        } else if (ev == 27) {
            for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = setof(colset).defdraw[i];
            if (kind.mol) showitem();
        } else {
            gbeep(100, 100);
        }
        return true;
    };
    const int end = colourwait(draw, act);
    if (end == kEvRedraw) status = kEvRedraw;
    else if (end != 0) storeddraw();
    if (!kind.mol) {
        waitflagoff();
        keepimage(0, 0, graphwin.width, graphwin.height, 0);
    }
}

} // namespace

void drawcoldlg(int x1, int y1, int x2, int y2, const std::vector<std::string>& names, int& status)
{
    // Items 1 to 20; a missing name counts as "~".
    std::vector<std::string> items(21, "~");
    for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), 20); ++i) items[i + 1] = names[i];
    drawcolours(x1, y1, x2, y2, items, Drawkind{20, false}, status);
}

void structcoldlg(const std::array<std::string, 8>& species, void (*recolour)(int item, int colour), int& status)
{
    int st = 0;
    palreread(st);
    std::vector<std::string> items(14);
    for (int k = 1; k <= 8; ++k) items[at(k)] = species[at(k - 1)];
    const char* rest[5] = {"Ghost atoms      ", "Bonds            ", "Labels           ", "Cell edges       ",
                           "Highlights       "};
    for (int k = 9; k <= 13; ++k) items[at(k)] = rest[k - 9];
    const Frame f{lineheight, winstack.titleheight[std::min(winlevel + 1, Winstack::kLevels)],
                  winstack.border[std::min(winlevel + 1, Winstack::kLevels)], fontcell.width};
    const int b = static_cast<int>(f.b + textwidth("Ghost") + 2 * f.cw);
    const int x2 = 160 + f.b + b + 19 * f.lh;
    const int y2 = static_cast<int>(100 + 2 * f.b + f.th + 11.5 * f.lh);
    drawcolours(160, 100, x2, y2, items, Drawkind{13, true, recolour}, status);
}

// ---- pickcolour ----------------------------------------------------------------

void pickcolour(int x1, int y1, int& x2, int& y2, int& colour, int& reset)
{
    reset = 0;
    Dialoglevel dlg;
    int chosen = colour;
    auto draw = [&] {
        const Frame f = Frame::now();
        const int bh = f.lh + 4;
        x2 = x1 + 2 * f.b + 9 * bh + 40;
        y2 = y1 + 2 * f.b + f.th + 6 * bh + 15;
        int last = 0;
        winopen(x1, y1, x2, y2, " Select a Colour ...", 0, last);
        const int cx0 = x1 + f.b + (f.lh + 9) / 2, cy0 = y1 + f.th + f.b + (f.lh + 9) / 2;
        for (int k = 1; k <= 16; ++k) {
            const int m = (k - 1) % 8, r = (k - 1) / 8;
            const int cx = cx0 + m * (f.lh + 9), cy = cy0 + r * (2 * bh + 5);
            colourcell(cx, cy, cx + bh, cy + 2 * bh, k - 1, bh, k != 1 && k != 4, last);
        }
        buttonrow(x1, x2, y2, {"   OK  ", " Cancel", "  Reset"}, last);
        winstack.lastentry[winlevel] = last;
        waitflagon();
    };
    draw();
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvHelp) continue;
        if (ctl < -99) break;
        if (ctl == kEvRedraw) {
            dlg.restore();
            draw();
        } else if (ctl >= 2 && ctl <= 17) {
            chosen = ctl - 2;
        } else if (ctl == 18) {
            colour = chosen;
            break;
        } else if (ctl == 19) {
            colour = -1;
            break;
        } else if (ctl == 20) {
            reset = 1;
            break;
        } else if (winmode != 0) {
            gbeep(100, 100);
        }
    }
    winstack.deffocus[winlevel] = 0;
}
