// The program's own menu bar and its pull-down menus.
//
// Sections, in this order:
//   1. menuenable: the enabled items of every workflow stage
//   2. the bar, its pull-downs and the tracker; button and caption
//      columns; the pop-up menu; the script step "menu"

#include "gui/menus.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrsave.hpp"
#include "platform/input.hpp"
#include "gui/palette.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// 1. menuenable
// ---------------------------------------------------------------------------

namespace {

// The state a command's stage rule gives at the stage: 1, 0, or -1 for
// "unchanged". A condition narrows an enabling mark: it enables only while
// the condition holds and leaves the item alone otherwise; Plot Options at
// stage 2 is enabled after a refinement and disabled before it.
int rulestate(const Command& c, int stage)
{
    // A stage string shorter than the stage number leaves the item as it was.
    if (static_cast<std::size_t>(stage) >= c.stages.size()) return -1;
    const char mark = c.stages[static_cast<std::size_t>(stage)];
    if (mark == '-') return 0;
    if (mark == '+') return 1;
    if (mark != '?') return -1;
    switch (c.cond) {
    case Menucond::winflag1: return winflag == 1 ? 1 : -1;
    // Unlike the other conditions, this one also disables: a false answer gives 0 and not -1.
    case Menucond::refined: return guisvc.menucond(c.cond) ? 1 : 0;
    default: return guisvc.menucond(c.cond) ? 1 : -1;
    }
}

bool isseparator(const std::string& label)
{
    const std::size_t k = label.find_first_not_of(' ');
    return k != std::string::npos && label[k] == '-';
}

} // namespace

void menuenable(int menu)
{
    // menusaved keeps its values between calls, so an item whose rule says "unchanged" carries its
    // state over from earlier stages. The order matters: the clearing at stage 0 comes before the
    // rules, which may enable items again, and the copy to ctrltable comes last.
    const int stage = guisvc.menustage();
    if (stage == 0 && menu >= 1 && menu <= Menutree::kMenus)
        for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i) menusaved[i] = 0;
    if (stage >= 0 && stage <= 7)
        for (const Command& c : commands())
            if (const int state = rulestate(c, stage); state >= 0) menusaved[static_cast<std::size_t>(c.item)] = state;
    // Running after the rules, this overrides a rule that has just enabled a separator.
    for (int i = 1; i <= Menutree::kItems; ++i)
        if (isseparator(menutree.label[i])) menusaved[i] = 0;
    for (int i = 1; i <= Menutree::kItems; ++i) ctrltable[i].active = menusaved[i];
}

// ---------------------------------------------------------------------------
// 2. the bar, its pull-downs and the tracker
// ---------------------------------------------------------------------------

namespace {

bool windowshown() { return winmode != 0 && grafopen != 0; }
int iround(double v) { return static_cast<int>(std::lround(v)); }
int colour(int element) { return wincolour(element); }
int colourof(int scheme, int element) { return wincolour(scheme, element); }

// Where the label of an item was drawn, to redraw it highlighted.
std::array<std::array<int, 2>, Menutree::kItems + 1> labelat{};

std::string_view labelof(int item)
{
    std::string_view l = rtrim(menutree.label[static_cast<std::size_t>(item)]);
    const std::size_t k = l.find_first_not_of(' ');
    return k == std::string_view::npos ? std::string_view() : l.substr(k);
}

bool isseparatoritem(int item)
{
    const std::string_view l = labelof(item);
    return !l.empty() && l[0] == '-';
}

void writetext(std::string_view text, int x, int y, int c)
{
    graphx[1] = x;
    graphy[1] = y;
    Graphs(static_cast<int>(text.size()), kGopText, text, c, c);
}

bool inpulldown(int x, int y)
{
    // Depth 1 is the bar, which has no box, so the search starts at 2. The edges count as inside,
    // and so do the margins and greyed rows that menuhit does not report.
    for (int d = 2; d <= menustate.depth; ++d) {
        const auto& b = menustate.box[d];
        if (b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3]) return true;
    }
    return false;
}

// The separator of an open pull-down under (x, y), or 0. Separators are
// never enabled and register no entry, so their rows are found by place.
int separatorat(int x, int y)
{
    // h here and row0 below must be computed exactly as in pulldown, or the rows found drift away
    // from the rows drawn.
    const int h = iround(1.45 * fontcell.height);
    for (int d = 2; d <= menustate.depth; ++d) {
        const auto& b = menustate.box[d];
        if (x < b[0] || x > b[2] || y < b[1] || y > b[3]) continue;
        const int m = menustate.menu[d];
        const int row0 = iround(b[1] - 0.8 * h - 2);
        if (y <= row0 + h) continue;
        // With h 29 and row0 100, y 130 to 158 gives 1 - 1 = 0, the first item, and y 159 gives
        // the second. Heights up to row0 + h lie above the first row and were passed over.
        const int item = menutree.first[m] + (y - row0 - 1) / h - 1;
        if (item <= menutree.last[m] && isseparatoritem(item)) return item;
    }
    return 0;
}

// The edges do not count as inside, so an entry whose rectangle is all zero contains no point.
bool inside(int item, int x, int y)
{
    const Ctrlentry& e = ctrltable[item];
    return e.x1 < x && x < e.x2 && e.y1 < y && y < e.y2;
}

// (x, y) on an item of the bar, enabled or not.
bool onbar(int bar, int x, int y)
{
    if (bar < 1 || bar > Menutree::kMenus) return false;
    for (int n = menutree.first[bar]; n <= menutree.last[bar]; ++n)
        if (inside(n, x, y)) return true;
    return false;
}

// Draws an item of the open menu at depth d highlighted or plain.
void markitem(int d, int item, bool on)
{
    const Ctrlentry& e = ctrltable[item];
    const int scheme = 2;
    // On the bar only edge lines are drawn and the label is left alone.
    if (d == 1) {
        if (on) {
            fillbox(e.x1, e.y1, e.x2, e.y2, colourof(scheme, kShadow), -1);
            drawline(e.x1, e.y1, e.x2, e.y1, colourof(scheme, kHighLight));
            drawline(e.x1, e.y1, e.x1, e.y2, colourof(scheme, kHighLight));
        } else {
            fillbox(e.x1, e.y1, e.x2, e.y2, colourof(scheme, kNormal), -1);
        }
        return;
    }
    const int bg = colourof(scheme, on ? kTitleBack : kNormal);
    // Filling the row wipes its label and submenu mark, so both are written again at the places
    // pulldown noted in labelat and markx.
    fillbox(e.x1, e.y1, e.x2, e.y2, bg, bg);
    writetext(labelof(item), labelat[item][0], labelat[item][1], colourof(scheme, on ? kTitleFore : kButtonFore));
    if (menutree.submenu[item] != 0)
        writetext(">", menustate.markx[d], labelat[item][1], colourof(scheme, on ? kTitleFore : kBodyFore));
}

} // namespace

int menuwidth(int menu)
{
    int w = 0;
    for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i) w = std::max(w, textwidth(labelof(i)));
    return w;
}

void menuclose()
{
    keepimage(0, 0, 0, 0, 0);
    scrfree();
    // The bar's menu and the armed word outlive the reset: menutracker reads menu[1] right after
    // closing, and menubar carries armed from one call to the next.
    const int bar = menustate.menu[1], armed = menustate.armed;
    menustate = Menustate{};
    menustate.menu[1] = bar;
    menustate.armed = armed;
}

void menucloseto(int d)
{
    // Levels go deepest first, the reverse of the order in which pulldown saved the screen. The
    // saved flag keeps the scrsave calls paired, so a level whose save failed gets no closing
    // call.
    while (menustate.depth > d) {
        if (menustate.saved[static_cast<std::size_t>(menustate.depth)]) scrsave(0, 0, 0, 0, 0);
        menustate.saved[static_cast<std::size_t>(menustate.depth)] = false;
        menustate.menu[menustate.depth] = 0;
        menustate.hilite[menustate.depth] = 0;
        menustate.hit[menustate.depth] = 0;
        --menustate.depth;
    }
}

void menuhit(int& menu, int x, int y, int& item, int& depth)
{
    item = 0;
    depth = 0;
    // The search runs from the bar downwards, so where boxes overlap the shallower menu wins. The
    // caller's menu changes only on a hit.
    for (int d = 1; d <= menustate.depth; ++d) {
        const int m = menustate.menu[d];
        for (int i = menutree.first[m]; i <= menutree.last[m]; ++i)
            if (ctrltable[i].active != 0 && inside(i, x, y)) {
                item = i;
                depth = d;
                menustate.hit[d] = 1;
                menu = m;
                return;
            }
    }
    // Parts of the plot bar come back negative with depth 0: part 3 gives -598, which
    // plotbarpartof turns back into 3. Their active column is not consulted.
    if (const int part = plotbarpart(x, y); part != 0) item = -(kPlotBar + part);
}

int plotbarpart(int x, int y)
{
    for (int part = 1; part <= kPlotBarParts; ++part)
        if (inside(kPlotBar + part, x, y)) return part;
    return 0;
}

void pulldown(int menu, int x, int y, int noreg)
{
    const double cw = fontcell.width, ch = fontcell.height;
    const int h = iround(1.45 * ch);
    waitflagoff();
    int top = y;
    // From the second depth on, x and y are the left and bottom edges of the parent's item. The
    // new box starts at about the right edge of the parent box (label width plus 5 cw), and going
    // up by h lines its top up with the item.
    if (menustate.depth > 1) {
        x = iround(x + menuwidth(menustate.menu[menustate.depth]) + 5 * cw - 3);
        top = y - h;
    }
    // The save must come before any drawing, so that it holds the screen without this pull-down.
    // Its result is stored under the new depth below, for menucloseto.
    const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
    const int n = menutree.last[menu] - menutree.first[menu] + 1;
    statusgeom.colwidth = iround(menuwidth(menu) + 5 * cw);
    const int cwid = statusgeom.colwidth;
    const int extent = iround(n * h + 0.2 * h);
    int bottom = top + extent;
    // A box that would run past the bottom is moved up whole and keeps its height; the next test
    // moves it left in the same way.
    if (bottom > winstack.inner[1][3]) {
        bottom = winstack.inner[1][3] - 1;
        top = bottom - extent;
    }
    if (x + cwid > winstack.inner[1][2]) x = winstack.inner[1][2] - cwid - 2;

    // The box is unrolled downwards in growing frames, with larger steps for longer menus: 1 pixel
    // for up to 4 items, 3 for up to 8, then 5.
    const int step = n < 5 ? 1 : n < 9 ? 3 : 5;
    for (int k = 0; top + k * step <= bottom; ++k) bevelbox(x, top, x + cwid, top + k * step, 0, 0);
    // The steps need not end on bottom: an extent of 122 in steps of 5 stops at 120, so the full
    // box is drawn once more.
    bevelbox(x, top, x + cwid, bottom, 0, 0);
    fillbox(x - 1, top - 1, x + cwid + 1, bottom + 1, colour(kShadow), -1);

    // menustate.depth still names the parent here; it is raised only after all rows are drawn.
    const int d = menustate.depth + 1;
    menustate.markx[d] = iround(x + cwid - 1.5 * cw - 2);
    menustate.box[d] = {x, top, x + cwid, bottom};
    // This starts one row early because the loop adds h first: with top 100 and h 29, 74.8 rounds
    // to 75 and the first row begins at 104.
    double row = iround(top - 0.8 * h - 2);
    for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i) {
        row += h;
        const int tx = iround(x + cw), ty = iround(row + 0.225 * ch);
        if (isseparatoritem(i)) {
            const int ly = iround(ty + 0.5 * ch);
            bevelbox(tx, ly, iround(tx + cwid - 2 * cw), ly + 1, 1, 0);
            continue;
        }
        writetext(labelof(i), tx, ty, colour(ctrltable[i].active == 1 ? kButtonFore : kHighLight));
        labelat[i] = {tx, ty};
        // An item's entry has the item's own number, which lets menuhit, markitem and menubar
        // index ctrltable by item. A nonzero noreg draws the menu and leaves the entries
        // untouched.
        if (noreg == 0) {
            Ctrlentry& e = ctrltable[i];
            e.x1 = iround(tx - cw + 2);
            e.y1 = iround(ty - 0.225 * ch + 1);
            e.x2 = iround(tx + cwid - cw - 3);
            e.y2 = ty + h - 3;
            e.frame = 0;
            e.repeat = 0;
            e.focus = 0;
            e.id = i;
        }
        if (menutree.submenu[i] != 0) writetext(">", menustate.markx[d], ty, colour(kBodyFore));
    }
    menustate.depth = d;
    menustate.saved[d] = saved;
    menustate.menu[d] = menu;
    menustate.hilite[d] = 0;
    menustate.hit[d] = 0;
    waitflagon();
}

// On return flag is 1 when the submenu now in menu is to be opened, the item number when a leaf or
// separator was chosen, and 0 when item holds an event code, a negated plot bar part or 0.
// Pull-downs are not opened here; menubar does that and calls again.
void menutracker(int& menu, int& x, int& y, int& item, int& flag)
{
    flag = 0;
    curscheme = 2;
    while (true) {
        menutrack = 1;
        dragmode = 0;
        int ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvRedraw || ctl == kEvResize) {
            // A redraw request or a resized frame ends the tracking;
            // menubar passes it on.
            item = ctl;
            return;
        }
        if (ctl != kEvMoved && ctl != kEvPress) continue;
        int hititem = 0, d = 0, hitmenu = menu;
        menuhit(hitmenu, x, y, hititem, d);
        if (ctl == kEvMoved) {
            // Off the enabled items, an open pull-down stays as it is. Only when the bar stands
            // alone is its highlight taken away.
            if (hititem <= 0) {
                if (menustate.depth == 1 && menustate.hilite[1] != 0) {
                    menuclose();
                }
                continue;
            }
            // Moves within the highlighted item end here, so it is not drawn again and its open
            // pull-down is not closed.
            if (menustate.hilite[d] == hititem) continue;
            menucloseto(d);
            if (menustate.hilite[d] != 0) markitem(d, menustate.hilite[d], false);
            markitem(d, hititem, true);
            menustate.hilite[d] = hititem;
            menustate.current = hititem;
            // Along an armed bar a move opens the next menu without a click,
            // at the bar and inside the pull-downs alike.
            if (menustate.armed == 1 && menutree.submenu[hititem] != 0) {
                menu = curmenu = menutree.submenu[hititem];
                item = hititem;
                flag = 1;
                return;
            }
            continue;
        }
        if (hititem == 0) {
            // A press on a separator chooses it like a leaf: the caller
            // finds no action for it and prompts again.
            if (const int sep = separatorat(x, y); sep != 0) {
                keepimage(0, 0, 0, 0, 0);
                item = sep;
                flag = sep;
                curscheme = 2;
                return;
            }
            // On a greyed item, of the bar or of an open pull-down, it does
            // nothing.
            if (inpulldown(x, y) || onbar(menustate.menu[1], x, y)) continue;
        }
        // This takes a press outside everything (0) and one on the plot bar (negative). menu can
        // be read back after menuclose because that keeps menu[1].
        if (hititem <= 0) {
            menuclose();
            menustate.armed = 0;
            menu = menustate.menu[1];
            item = hititem;
            return;
        }
        // Movement along an armed bar has already opened this item's pull-down, so the press that
        // follows would only close and reopen it.
        if (d < menustate.depth && menustate.armed == 1 && menustate.hilite[d] == hititem) continue;
        item = hititem;
        if (menutree.submenu[hititem] != 0) {
            menucloseto(d);
            if (menustate.hilite[d] != hititem) {
                if (menustate.hilite[d] != 0) markitem(d, menustate.hilite[d], false);
                markitem(d, hititem, true);
                menustate.hilite[d] = hititem;
            }
            menu = curmenu = menutree.submenu[hititem];
            flag = 1;
        } else {
            keepimage(0, 0, 0, 0, 0);
            flag = hititem;
        }
        curscheme = 2;
        return;
    }
}

namespace {

// The script step "menu": the centre of the last label of path, each label
// looked up in the menu the one before it opens, from the tracked bar.
bool menuresolve(const std::vector<std::string>& path, int& x, int& y)
{
    int menu = menustate.menu[1] != 0 ? menustate.menu[1] : curmenu;
    int item = 0;
    for (const std::string& label : path) {
        if (menu == 0) return false;
        item = menuitem(label, menu);
        if (item == 0) return false;
        menu = menutree.submenu[static_cast<std::size_t>(item)];
    }
    const Ctrlentry& e = ctrltable[item];
    x = (e.x1 + e.x2) / 2;
    y = (e.y1 + e.y2) / 2;
    return true;
}

} // namespace

void menubar(int menu, int& item)
{
    item = kEvHelp; // the window is closed
    if (!windowshown()) return;
    platform::setmenuresolver(menuresolve);
    waitflagoff();
    curmenu = menu;
    const int w = graphwin.width;
    const int strip = statusgeom.stripheight;
    fillbox(0, 0, w, strip, colour(kNormal), colour(kNormal));
    const double cw = fontcell.width, ch = fontcell.height;
    const int y = iround((strip - ch) / 2);
    int x = iround(cw);
    const int gap = textwidth("t");
    // The active column must be up to date before the loop, which picks each label's colour from
    // it.
    menuenable(menu);
    for (int n = menutree.first[menu]; n <= menutree.last[menu]; ++n) {
        const std::string_view label = labelof(n);
        const int lw = textwidth(label);
        // A nonzero offset places the label at the right end of the strip; its amount is not used
        // here.
        const int lx = menutree.offset[n] != 0 ? w - lw - gap - 2 : x;
        writetext(label, lx, y, colour(ctrltable[n].active == 1 ? kButtonFore : kHighLight));
        labelat[n] = {lx, y};
        Ctrlentry& e = ctrltable[n];
        // Neighbouring entries meet without overlapping: with gap 6, a label 40 wide at 10 spans 5
        // to 56, the next label is written at 62 and its entry starts at 57.
        e.x1 = lx - gap + 1;
        e.y1 = 3;
        e.x2 = lx + lw + gap;
        e.y2 = strip - 3;
        e.frame = 0;
        e.repeat = 0;
        e.focus = 1;
        e.id = n;
        x += lw + 2 * gap;
    }
    winstack.inner[1][1] = strip + 1;
    keepimage(0, 0, w, graphwin.height, 1);
    waitflagon();

    int it = 0, flag = 0, px = 0, py = 0;
    const int armed = menustate.armed;
    menustate = Menustate{};
    menustate.menu[1] = menu;
    menustate.armed = armed;
    menutrack = 1;
    int m = menu;
    menutracker(m, px, py, it, flag);
    // The first call ran with the armed word left by the previous menubar call; the calls in the
    // loop start armed, so movement alone can switch menus.
    menustate.armed = 1;
    // The submenu test is needed as well as flag, because a leaf numbered 1 would also give flag
    // 1.
    while (flag == 1 && it > 0 && menutree.submenu[it] != 0) {
        const Ctrlentry& e = ctrltable[it];
        pulldown(m, e.x1, e.y2, 0);
        menutracker(m, px, py, it, flag);
    }
    // A press outside every menu and plot region gives 0: the caller beeps
    // and calls again, and the bar goes on tracking.
    item = it < 0 ? it : flag;
    menuclose();
}

void menudraw(int menu, int)
{
    if (!windowshown()) return;
    const int w = graphwin.width;
    const double cw = fontcell.width, ch = fontcell.height;
    // The layout repeats the one in menubar, so the labels land on the same pixels; a change of
    // spacing has to be made in both.
    const int y = iround((statusgeom.stripheight - ch) / 2);
    int x = iround(cw);
    const int gap = textwidth("t");
    for (int n = menutree.first[menu]; n <= menutree.last[menu]; ++n) {
        const std::string_view label = labelof(n);
        const int lw = textwidth(label);
        const int lx = menutree.offset[n] != 0 ? w - lw - gap - 2 : x;
        writetext(label, lx, y, colour(kHighLight));
        x += lw + 2 * gap;
    }
}

void menucolumn(int x, int y, int& lastctl)
{
    const int l = winlevel;
    const int base = l > 1 ? winstack.lastentry[l - 1] : 0;
    int bx = x;
    if (l == 1) {
        const int c = colourof(1, kNormal);
        fillbox(x, y, x + statusgeom.colwidth - 1,
                winstack.outer[1][3] - winstack.border[1] - statusgeom.stripheight - 1, c, c);
        bx = x + 2;
    }
    int yy = y + 2;
    // Focus numbers count from the level's own first entry. With base 20 and lastctl 23, the first
    // button becomes entry 24 and focus 4, and the comparison in the loop draws it in state 2.
    winstack.deffocus[l] = lastctl - base + 1;
    for (int i = menutree.first[curmenu]; i <= menutree.last[curmenu]; ++i) {
        const int wd = menutree.width[i];
        if (x < 0) bx = (winstack.inner[l][0] + winstack.inner[l][2] - wd) / 2;
        regcontrol(lastctl, bx, yy + 1, bx + wd, yy + lineheight, 1, 1, 0, 1);
        drawbutton(lastctl, lastctl - base == winstack.deffocus[l] ? 2 : 0, menutree.label[i]);
        yy += lineheight + 4;
    }
    // The next level takes this as its base, so it must include the buttons just added.
    winstack.lastentry[l] = lastctl;
}

void captext(int k, int x1, int y1, int x2, std::string_view text)
{
    std::string_view t = rtrim(text);
    const std::size_t lead = t.find_first_not_of(' ');
    t = lead == std::string_view::npos ? std::string_view() : t.substr(lead);
    // The text is cut until it leaves 10 pixels free in the width, but one character is kept
    // however narrow the button.
    int n = static_cast<int>(t.size());
    while (n > 1 && textwidthn(t, n) > x2 - x1 - 10) --n;
    const std::string_view shown = t.substr(0, static_cast<std::size_t>(n));
    int dy = iround((lineheight - fontcell.height) / 2 - 1);
    // With lineheight 24 and a font 16 high dy is 3; with 20 and 18 it would be 0, so 3 is used.
    if (dy < 1) dy = 3;
    writetext(shown, (x1 + x2 - textwidthn(shown, n)) / 2, y1 + dy, colour(k == 1 ? kButtonFore : kButtonHigh));
}

void menucaps(int k, int x, int y)
{
    waitflagoff();
    int yy = y + 2;
    // The offsets and the step of lineheight + 4 match menucolumn on level 1, so each caption
    // falls on its button.
    for (int i = menutree.first[curmenu]; i <= menutree.last[curmenu]; ++i) {
        captext(k, x + 2, yy + 1, x + 2 + menutree.width[i], menutree.label[i]);
        yy += lineheight + 4;
    }
    waitflagon();
}

void popupmenu(int x1, int y1, int x2, int y2, std::string_view title, int& item)
{
    item = kEvRedraw;
    if (!windowshown()) return;
    const Dialoglevel dlg;
    const int m = dlg.level();
    int last = 0;
    winopen(x1, y1, x2, y2, title, 0, last);
    // The negative x makes menucolumn centre each button. The items come from curmenu, which the
    // caller must have set.
    menucolumn(-1, iround(y1 + winstack.titleheight[m] + winstack.border[m] + 0.5 * lineheight), last);
    waitflagon();
    while (true) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvHelp) continue;
        if (ctl == kEvRedraw) {
            item = kEvRedraw;
            break;
        }
        // The buttons start at control 2, so control 4 is the third item. Control 1 and the
        // remaining events only beep, and the loop waits again.
        if (ctl > 1) {
            item = ctl - 1;
            break;
        }
        if (winmode == 1) gbeep(100, 100);
    }
}

