// The structure viewer's entry and command loop: set-up and orientation of
// the scene, the viewer's level 1 with its title bar and command column,
// the commands Exit, Settings, Rotate, Shift, Help and Save image, the
// maximised states and refresh, and the view tools behind them (step
// dialog, pair centring, drag rotation, view shift, atom pick).
//
// Sections: menus, level 1, entry, loop, commands, tools.

#include "viewer/viewloop.hpp"

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/files.hpp"
#include "gui/fontdlg.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/help.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/savebmp.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "gui/winbusy.hpp"
#include "gui/winstart.hpp"
#include "platform/input.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/viewproj.hpp"
#include "viewer/viewscene.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// ------------------------------------------------------------------ menus

// The viewer's menus, swapped into the menu tree while it runs: menu 1 the
// command column (codes 1 to 19, blank captions are spacers), menu 21 the
// Settings pop-up. Items 120 to 150 are free in the shipped tree.
constexpr int kColumnMenu = 1, kSettingsMenu = 21;
// Code c of the column sits at menu item kColumnFirst + c - 1, so the 19 codes take items 120 to
// 138. The five settings start at 140; a longer column would run into them.
constexpr int kColumnFirst = 120, kSettingsFirst = 140;
constexpr int kCaptionWidth = 84;
// The position in this table is the command code, from 1. viewloop tests the codes as plain
// numbers and viewhooks.command is indexed by them, so a caption moved here has to be moved in
// both places as well.
const char* const kColumn[19] = {"Exit",   "Settings", "Plot Type", "Options", "Rotate", "Shift",      "Polygon",
                                 "Orient", "Info",     "Geometry",  "Edit",    "",       "",           "Help",
                                 "Save Image", "",     "Save",      "Restore", ""};
// Entries 1 to 4 follow the index of viewhooks.settings; entry 5 has no hook and is handled inside
// settingscommand.
const char* const kSettings[5] = {"Palette", "Window Colours", "Drawing Colours", "Fonts", "Window Size"};

// Codes outside 1 to 19 give false, so the table is not read past its ends.
bool spacer(int code) { return code >= 1 && code <= 19 && kColumn[code - 1][0] == '\0'; }

// Overwrites entries of the shared menu tree, so viewstart calls it only after saveworkflow has
// copied the tree. It must also precede openlevel1, because viewcolumn takes its labels and widths
// from there.
void viewmenus()
{
    putmenu(kColumnMenu, kColumnFirst, kColumn, kCaptionWidth);
    putmenu(kSettingsMenu, kSettingsFirst, kSettings, 130);
    toolmenus();
    orientmenus();
    styledlgmenus();
    geommenus();
}

// ---------------------------------------------------------------- level 1

std::string viewertitle()
{
    std::string t = jobtitle;
    // For a title of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
    // string is erased.
    t.erase(t.find_last_not_of(' ') + 1);
    return " Structure Viewer: " + t;
}

int columnx() { return winstack.outer[1][0] + (viewloopstate.maxstate == 0 ? winstack.border[1] : 0); }
// With the outer edge at 0, a title of 20 and a border of 5, the column starts at y = 26; without
// the border it starts at 21.
int columny() { return winstack.outer[1][1] + winstack.titleheight[1] + winstack.border[1] + 1; }

// The command column: a panel and one button per code; spacers are
// inactive controls without a button, a third of a button high, so that the
// codes keep their places and the column fits the window.
int spacerheight() { return (lineheight + 4) / 3; }

// Registers one control per code, spacers included, straight after those of the title bar. That
// keeps code c at control titlecount + c, the relation on which viewcaps and the event loop both
// depend.
void viewcolumn()
{
    const int x = columnx(), y = columny();
    const int c = wincolour(1, kNormal);
    fillbox(x, y, x + statusgeom.colwidth - 1, winstack.outer[1][3] - winstack.border[1] - statusgeom.stripheight - 1, c, c);
    int last = winstack.lastentry[1];
    int yy = y + 2;
    for (int code = 1; code <= 19; ++code) {
        const int i = kColumnFirst + code - 1;
        const int wd = menutree.width[std::size_t(i)];
        if (spacer(code)) {
            // With a line height of 20 a spacer advances y by 8, a button by 24.
            regcontrol(last, x + 2, yy + 1, x + 2 + wd, yy + spacerheight() - 4, 0, 0, 0, 0);
            yy += spacerheight();
            continue;
        }
        regcontrol(last, x + 2, yy + 1, x + 2 + wd, yy + lineheight, 1, 1, 0, 1);
        drawbutton(last, code == 1 ? 2 : 0, menutree.label[std::size_t(i)]);
        yy += lineheight + 4;
    }
    winstack.lastentry[1] = last;
    // The focus starts on Exit, the first control after the title's: number 5 when the title has
    // four.
    winstack.deffocus[1] = viewloopstate.titlecount + 1;
}

// The captions of the column, pressed (k 0) or normal (k 1).
void viewcaps(int k)
{
    // In maximised state 2 there is no column, and the entries looked up below would not be its
    // buttons.
    if (viewloopstate.titlecount == 0) return;
    waitflagoff();
    const int base = levelbase(1) + viewloopstate.titlecount;
    for (int code = 1; code <= 19; ++code) {
        if (spacer(code)) continue;
        const Ctrlentry& e = ctrltable[base + code];
        captext(k, e.x1, e.y1, e.x2, menutree.label[std::size_t(kColumnFirst + code - 1)]);
    }
    waitflagon();
}

// Level 1 as the viewer shows it: the title bar with its three boxes and
// the command column (maximised state 0 or 1, without the border in 1), or
// the drawing over the whole window (state 2).
void openlevel1()
{
    // The maximised state decides the layout. Title count, title height and border are set before
    // winopen and viewcolumn, since the column's position and its default focus are computed from
    // them.
    waitflagoff();
    winlevel = 1;
    curscheme = 1;
    winstack.scheme[1] = 1;
    winstack.frametype[1] = 0;
    const int w = graphwin.width, h = graphwin.height;
    if (viewloopstate.maxstate >= 2) {
        viewloopstate.titlecount = 0;
        Graphs(2, kGopClear, "", wincolour(1, kBodyBack), wincolour(1, kBodyBack));
        winstack.titleheight[1] = 0;
        winstack.border[1] = 0;
        const int r[4] = {0, 0, w, h};
        // winopen is not called in this state, so both rectangles are set by hand to the full
        // window, and the entry count below is set to 0.
        for (int k = 0; k < 4; ++k) winstack.outer[1][k] = winstack.inner[1][k] = r[k];
        winstack.lastentry[1] = 0;
        winstack.deffocus[1] = 0;
    } else {
        viewloopstate.titlecount = 4;
        winstack.titleheight[1] = 20;
        winstack.border[1] = viewloopstate.maxstate == 0 ? 5 : 0;
        int last = 0;
        winopen(0, 0, w, h, viewertitle(), 111, last);
        viewcolumn();
    }
    waitflagon();
}

// The workflow's level 1 and the words the viewer changed, as at entry.
struct Saved {
    int outer[4], inner[4], titleheight, border, frametype, scheme, lastentry, deffocus;
    double leftmargin, bottommargin;
    int curmenu, clearinner, dragmode, statwidth;
    // The whole tree is kept, as viewmenus and the menu set-ups it calls replace entries in it.
    Menutree tree;
};

// Hands each word the viewer changes with its copy in s to f.
template <typename F>
void workflowwords(Saved& s, F f)
{
    // Saving and restoring both run through this one list, so they cannot drift apart. A further
    // word that the viewer changes needs a member in Saved and a line here, or it keeps the
    // viewer's value after leaving.
    for (int k = 0; k < 4; ++k) {
        f(winstack.outer[1][k], s.outer[k]);
        f(winstack.inner[1][k], s.inner[k]);
    }
    f(winstack.titleheight[1], s.titleheight);
    f(winstack.border[1], s.border);
    f(winstack.frametype[1], s.frametype);
    f(winstack.scheme[1], s.scheme);
    f(winstack.lastentry[1], s.lastentry);
    f(winstack.deffocus[1], s.deffocus);
    f(plotxform.leftmargin, s.leftmargin);
    f(plotxform.bottommargin, s.bottommargin);
    f(curmenu, s.curmenu);
    f(clearinner, s.clearinner);
    f(dragmode, s.dragmode);
    f(statwidth, s.statwidth);
    f(menutree, s.tree);
}

Saved saveworkflow()
{
    Saved s{};
    workflowwords(s, [](const auto& word, auto& copy) { copy = word; });
    return s;
}

void restoreworkflow(Saved& s)
{
    // The saved stack words are those of level 1, so that level is made current again. The current
    // scheme has no copy of its own and is taken from the level's saved one.
    winlevel = 1;
    workflowwords(s, [](auto& word, const auto& copy) { word = copy; });
    curscheme = s.scheme;
}

// A redraw of the loop: fitted first while auto-fit is on.
void redraw()
{
    int status = 0;
    viewredraw(viewstate.autofit != 0 ? 1 : 0, status);
}

// Unlike redraw, this fits whatever the auto-fit option says; it is used after a change of window
// layout, fonts or colours.
void fitdraw()
{
    viewfit();
    int status = 0;
    viewredraw(1, status);
}

void beep() { gbeep(100, 100); }

// The status text shown in the strip of level 1.
void showprompt(const std::string& text)
{
    statusbar(text, 0, -1);
}

// A row of one of the toolkit's common menus at the bottom, waiting for
// any of its buttons.
void rowwait(int menu)
{
    const Toolrow row(menu);
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        // Control 0, a click in the drawing area, is passed over; a button or Escape ends the
        // wait.
        if (ctl >= 1 || ctl == kEvEscape) break;
    }
}

// Def V of the rotate step: two atoms picked with clicks on a row of
// menu 14 define the vector V; a wrong pick leaves V as it was.
void definev()
{
    Viewloopstate& ls = viewloopstate;
    const Toolrow row(14);
    // Emptied first, so that the count tested below covers this selection alone.
    picklist.count = 0;
    statmsg.text = "Click on a couple of atoms ...";
    statmsg.text.resize(80, ' ');
    statmsg.count = 30;
    statprompt();
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == 0) {
            pickatom(x, y, 1);
        } else if (ctl == 1) {
            if (picklist.count != 2) {
                // Back to the step dialog, V as it was.
                showprompt(" Sorry ....   Wrong selection !");
                rowwait(15);
                break;
            }
            // The picture may still be centred on the old pair. stepcommand centres a pair only
            // when paircentred is off, so without this step the new V would be used with the old
            // pair's centre.
            if (ls.paircentred) recentre();
            ls.vatom[0] = picklist.atom[1];
            ls.vatom[1] = picklist.atom[2];
            ls.vdefined = 1;
            break;
        } else if (ctl == 2 || ctl == kEvEscape) {
            break;
        }
    }
}

// ---------------------------------------------------------------- entry

// The screen position of atom N (or of the first shown atom labelled
// LABEL) of the last projection: the script's "atom" step.
bool resolveatom(const std::string& arg, bool quoted, int& x, int& y)
{
    int k = 0;
    if (quoted) {
        // k doubles as the stop flag: the search ends at the first match, and 0 stands for not
        // found.
        for (int i = 1; i <= viewatoms.ndisp && k == 0; ++i) {
            std::string l = viewatoms.at(i).label;
            l.erase(l.find_last_not_of(' ') + 1);
            // A radius of zero or less marks an atom that is not shown, so a hidden atom with the
            // same label is passed over.
            if (l == arg && viewatoms.at(i).radius > 0) k = i;
        }
    } else {
        // Text that is no number gives 0, which the range check below turns down.
        k = std::atoi(arg.c_str());
    }
    if (k < 1 || k > viewatoms.ndisp) return false;
    x = viewatoms.at(k).px;
    y = viewatoms.at(k).py;
    return true;
}

// A stored orientation counts only when it is a proper rotation.
bool properrotation(const Mat3& v)
{
    double dev = 0;
    // Multiplies v by its transpose, which gives the unit matrix when the rows are orthonormal;
    // dev sums the squared differences from it.
    const Mat3 p = matmul3(v, {{{v[0][0], v[1][0], v[2][0]}, {v[0][1], v[1][1], v[2][1]}, {v[0][2], v[1][2], v[2][2]}}});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dev += (p[i][j] - (i == j)) * (p[i][j] - (i == j));
    int flag = 0;
    // The determinant shuts out reflections, which pass the first test with a value of -1. An
    // all-zero matrix has a deviation of sqrt(3), about 1.73, and fails too, so viewstart then
    // orients the scene afresh.
    return std::sqrt(dev) < 1e-3 && det3(v, flag) > 0.999;
}

} // namespace

// ------------------------------------------------------------------ entry

void viewstart(int mode)
{
    if (winmode == 0) return;
    sitesyminit(0);
    // Read before the reset, because the word also carries the loop's result; the request is put
    // back once the scene is set up.
    const int incoming = viewstate.viewret;
    viewstate.viewret = 0;
    viewstate.pi = 3.1415927;
    const bool clear = mode == 1 || mode == 2;
    if (clear) viewstate.style = mode;
    else if (viewstate.style == 0) viewstate.style = 2;
    viewstate.keepstyle = viewstate.style;
    // Any value from 1000 up counts as no limit: viewloop then shows option 7 as off.
    viewstate.distance = 9.0e33;

    // Has to come before viewmenus and openlevel1, which overwrite the words copied here.
    Saved saved = saveworkflow();
    viewmenus();
    platform::setatomresolver(resolveatom);
    if (clear) {
        const int* in = winstack.inner[winlevel];
        fillbox(in[0], in[1], in[2], in[3] - statusgeom.stripheight, 0, 0);
    }
    {
        const int* in = winstack.inner[winlevel];
        for (int k = 0; k < 4; ++k) viewstate.win[k] = in[k];
        // At least 1 in each direction, so that the aspect ratio below never divides by zero.
        viewstate.width = std::max(in[2] - in[0], 1);
        viewstate.height = std::max(in[3] - in[1], 1);
        viewstate.aspect = double(viewstate.width) / viewstate.height;
    }

    Mat3 view = kUnit3;
    bool setup = true;
    // Each pass orients the scene and runs the command loop. A result of 1 comes round again with
    // the same scene, 2 also repeats the axes and bonds, and anything else leaves the viewer.
    for (;;) {
        if (setup) {
            orthsetup();
            int count = 0;
            princaxes(count, 1);
            // A count of -1 selects automatic bonds; any other count, 0 included, goes to
            // listbonds.
            if (userbondlist.count == -1) autobonds(1);
            else listbonds(1);
            setup = false;
        }
        resetextent();
        if (incoming == 4) viewstate.viewret = 4;
        // An orientation left from earlier is kept if it is usable; otherwise the unit matrix
        // replaces it before autoorient chooses a view.
        if (properrotation(vieworient())) {
            posturn(vieworient(), 1);
            viewfit();
        } else {
            setvieworient(kUnit3);
            autoorient(view, 0, 1);
        }
        viewloop(view, viewstate.viewret);
        if (viewstate.viewret == 2) setup = true;
        else if (viewstate.viewret != 1) break;
    }

    platform::setatomresolver(nullptr);
    restoreworkflow(saved);
    drawtarget(1);
    selwindow(1);
}

// ------------------------------------------------------------------- loop

namespace {

// Shown by viewloop when Polygon, Geometry or Edit is chosen while the plot style is 7.
void refused()
{
    int result = 0;
    std::string text = "When polyhedra are on you cannot use this feature.Change Plot Style before.";
    text.resize(80, ' ');
    msgbox("W A R N I N G ...", text, 0, result);
}

void exitcommand(Mat3&, int& ret, bool& leave)
{
    // Repeats only when the box has to be drawn again. Yes stores and leaves, No leaves without
    // storing, and any other answer returns with leave unchanged, so the viewer goes on.
    for (;;) {
        winstack.deffocus[winlevel] = 4;
        int result = 0;
        msgbox("Message Window: EXIT ...", "Save changes to the molecule ?", 3, result);
        if (result == kEvRedraw) continue;
        if (result == 1) {
            if (viewhooks.store) viewhooks.store();
            ret = 0;
            leave = true;
        } else if (result == 2) {
            restrtab.count = 0;
            ret = 0;
            leave = true;
        }
        return;
    }
}

void settingscommand()
{
    int item = kEvRedraw;
    // Level 2 may have no border or title height set yet, hence the defaults 5 and 20. With them
    // and a line height of 20 the pop-up is 10 + 20 + 140 + 168 = 338 high.
    const int b = winstack.border[2] > 0 ? winstack.border[2] : 5, t = winstack.titleheight[2] > 0 ? winstack.titleheight[2] : 20;
    const int saved = curmenu;
    while (item == kEvRedraw) {
        curmenu = kSettingsMenu;
        popupmenu(140, 140, 300, 2 * b + t + 7 * lineheight + 168, "Set/choose ...", item);
    }
    curmenu = saved;
    if (item < 1 || item > 5) return;
    if (item == 5) {
        int status = 0;
        resizewin(0, status);
        openlevel1();
        fitdraw();
        return;
    }
    if (!viewhooks.settings[item]) {
        beep();
        return;
    }
    int status = kEvRedraw;
    while (status == kEvRedraw) viewhooks.settings[item](status);
    // Fonts come before the Enter test because viewfontdlg reports status 0, which that test would
    // take as nothing to apply. Level 1 is rebuilt as its layout depends on the line height.
    if (item == 4) {
        openlevel1();
        fitdraw();
        return;
    }
    if (status != kEvEnter) return;
    if (item == 3 && colset <= 2) viewstate.blackback = 0;
    // The clamp keeps the index within the stored sets, from 1 to kSets, whatever colset holds.
    const auto& set = colschemes.set[std::size_t(std::clamp(colset, 1, Colschemes::kSets))];
    for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = set.curdraw[i];
    speciescolours();
    openlevel1();
    fitdraw();
}

// Runs the step dialog for Rotate (1) or Shift (0) until Escape. Statuses 1 to 6 are the plain
// directions, 7 and 8 turn about the vector V, and 9 defines V.
void stepcommand(int rotate)
{
    Viewloopstate& ls = viewloopstate;
    const int* in = winstack.inner[winlevel];
    keepimage(in[0], in[1], in[2], in[3], 1);
    const int savedslot = scrollstate.hslot;
    // The dialog works on scroll slot 2; the slot in use before is put back at the end.
    scrollstate.hslot = 2;
    Scrollslot& slot = scrollstate.slot[2];
    slot.minimum = 0;
    slot.maximum = rotate ? 90 : 50;
    slot.value = rotate ? ls.rotstep : ls.shiftstep;
    // The expression gives 5.5 for the range of 90 degrees and 3.5 for the shift range of 50.
    slot.step = 0.05 * (slot.maximum - slot.minimum) + 1;
    slot.page = 10;
    // Asks stepdlg to draw itself. It is cleared after each call and set again wherever the dialog
    // was closed or covered.
    int draw = 1;
    for (;;) {
        int status = 0;
        stepdlg(rotate, rotate ? "Angle" : "Shift", draw, ls.vdefined, status);
        draw = 0;
        if (status == kEvRedraw) {
            stepclose();
            keepimage(in[0], in[1], in[2], in[3], 2);
            draw = 1;
            continue;
        }
        if (status == kEvEscape) break;
        if (!rotate) {
            ls.shiftstep = slot.value;
            if (ls.shiftstep != 0 && status >= 1 && status <= 6) {
                // With auto-fit on, the next redraw would fit the picture again and undo the
                // shift. options[3] mirrors the flag and has to change with it.
                viewstate.autofit = 0;
                ls.options[3] = 0;
                viewshift(status, ls.shiftstep);
                int st = 0;
                viewredraw(0, st);
            }
            continue;
        }
        if (status == 9) {
            // Def V: two atoms picked with clicks.
            definev();
            picklist.count = 0;
            int st = 0;
            viewredraw(0, st);
            // The rows took the strip: the step dialog comes back.
            stepclose();
            draw = 1;
            continue;
        }
        // Until definev succeeds, vatom holds no pair chosen in this run, so turns about V are
        // turned down before its atoms are looked up.
        if ((status == 7 || status == 8) && ls.vdefined == 0) {
            showprompt(" Sorry ... Vector not defined !");
            rowwait(15);
            stepclose();
            draw = 1;
            continue;
        }
        if (status < 1 || status > 8) continue;
        // Statuses pair up as axes: 1 and 2 give axis 1, 3 and 4 axis 2, 5 and 6 axis 3, 7 and 8
        // the vector V. The odd one of a pair turns backwards, so status 5 with a step of 5 is -5
        // degrees about axis 3.
        const int axis = (status + 1) / 2;
        // Turns about V use the pair as centre; going back to a plain axis first restores the
        // usual one.
        if (ls.paircentred && axis != 4) recentre();
        // The slider's value is rounded to whole degrees: 12.6 becomes 13.
        ls.rotstep = int(std::lround(slot.value));
        const int angle = status % 2 == 1 ? -ls.rotstep : ls.rotstep;
        if (axis == 4) {
            // Only the atom numbers of V are kept, so its direction is worked out from the
            // positions at each turn.
            const Vec3& p = viewatoms.at(ls.vatom[0]).pos;
            const Vec3& q = viewatoms.at(ls.vatom[1]).pos;
            viewstate.rvec[0] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            viewstate.vecno = 1;
            if (!ls.paircentred) pairmid(ls.vatom[0], ls.vatom[1]);
        }
        if (angle != 0) {
            Mat3 step = kUnit3;
            viewturn(angle, axis, step);
            redraw();
        }
    }
    // Escape is the only way out of the loop above, so the clean-up here covers every run of the
    // dialog.
    stepclose();
    keepimage(in[0], in[1], in[2], in[3], 2);
    scrollstate.hslot = savedslot;
}

} // namespace

void viewloop(Mat3& m, int& ret)
{
    // Steps, V and the pair centring start afresh at each entry, also when viewstart comes round
    // again. The options are copies of the scene's flags at that moment.
    Viewloopstate& ls = viewloopstate;
    ls.rotstep = 5;
    ls.shiftstep = 10.0;
    ls.options[1] = viewstate.labels;
    ls.options[2] = viewstate.celldraw;
    ls.options[3] = viewstate.autofit;
    ls.options[4] = viewstate.hydrogens;
    ls.options[5] = viewstate.peaks;
    ls.options[6] = viewstate.depthshade;
    ls.options[7] = viewstate.distance < 1000 ? 1 : 0;
    ls.vdefined = 0;
    ls.paircentred = 0;
    clearinner = 1;
    dragmode = 1;
    openlevel1();
    redraw();
    if (statmsg.show == 1) statusbar(statmsg.text, 0, -1);

    Dragturn drag;
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        ls.cmd = 0;
        if (ctl == 0) {
            // The drawing area: a drag turns the view.
            if (!viewstate.polyon) drag.follow(x, y);
            continue;
        }
        // Turns a control number into a command code: with four title controls, control 9 is
        // command 5, Rotate. The key events tested below must not exceed titlecount, or they would
        // be taken for commands here.
        if (ctl > ls.titlecount) {
            ls.cmd = ctl - ls.titlecount;
        } else if (ctl == kEvHelp || ctl == kEvTab) {
            continue;
        } else if (ctl == kEvBackspace) {
            const int* in = winstack.inner[1];
            // There is no continue after the save: the code is still 0, so the range check below
            // ends the pass with a beep.
            savebmp(jobfiles[9], in[0], in[1], in[2], in[3]);
        } else if (ctl == kEvRedraw) {
            ls.maxstate = 0;
            openlevel1();
            fitdraw();
            continue;
        } else if (ctl == 4 && ls.titlecount == 4) {
            // Title box 4 goes from state 0 to 1 to 2. In state 2 the title is gone and titlecount
            // is 0, so Escape is the key that steps back from there.
            ls.maxstate = std::min(ls.maxstate + 1, 2);
            openlevel1();
            fitdraw();
            continue;
        } else if ((ctl == kEvEscape || (ctl == 3 && ls.titlecount == 4)) && ls.maxstate > 0) {
            --ls.maxstate;
            openlevel1();
            fitdraw();
            continue;
        }
        const int cmd = ls.cmd;
        if (cmd < 1 || cmd > 19) {
            beep();
            continue;
        }
        // The captions stay pressed while the command runs and are set back at the end of the
        // pass, provided that level 1 is still current.
        viewcaps(0);
        bool leave = false;
        if (viewstate.style == 7 && (cmd == 7 || cmd == 10 || cmd == 11)) {
            refused();
        } else if (cmd == 1) {
            exitcommand(m, ret, leave);
        } else if (cmd == 2) {
            settingscommand();
        } else if (cmd == 5 || cmd == 6) {
            stepcommand(cmd == 5 ? 1 : 0);
        } else if (cmd == 14) {
            // The column's topic: key 0 of the viewer's menu.
            const int savedhelp = helpon, savedmenu = curmenu;
            helpon = 1;
            // Both command words are cleared so that help is looked up for the menu as a whole and
            // not for the Help command itself; menu and help flag are then restored.
            ls.cmd = 0;
            viewcmd = 0;
            curmenu = kColumnMenu;
            guisvc.helpview();
            curmenu = savedmenu;
            helpon = savedhelp;
            redraw();
        } else if (cmd == 15) {
            int status = 0;
            guisvc.saveimage(status);
        } else if (!spacer(cmd)) {
            if (viewhooks.command[cmd]) {
                viewhooks.command[cmd](m, ret);
                // Results 0 and 4 stay in the loop. Others, such as 1 and 2, hand control back to
                // viewstart, which decides whether to set up the scene again.
                if (ret != 0 && ret != 4) leave = true;
            } else {
                beep();
            }
        }
        if (leave) {
            dragmode = 0;
            return;
        }
        if (winlevel == 1) viewcaps(1);
    }
}

void viewfontdlg(int& status)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    fontdlgrect(x1, y1, x2, y2);
    fontdlg(x1, y1, x2, y2);
    // A dialog with nothing for the caller to apply: status is 0 whatever was chosen in it.
    status = 0;
}

void molcoldlg(int& status)
{
    std::array<std::string, 8> species;
    // The dialog takes eight rows; those beyond the number of species on view get "~" in place of
    // a name.
    for (int k = 1; k <= 8; ++k)
        species[std::size_t(k - 1)] =
            k <= vspecies.count ? "Specie: " + vspecies.sym[std::size_t(k)].substr(0, 2) : std::string("~");
    const auto peaks = [](int item, int colour) {
        if (item != 12) return;
        // Peaks are stored directly behind the displayed atoms: with 20 atoms and 3 peaks they are
        // entries 21 to 23. Dialog items other than 12 do not touch them.
        for (int p = 1; p <= viewatoms.npeak; ++p) viewatoms.at(viewatoms.ndisp + p).colour = colour;
    };
    structcoldlg(species, peaks, status);
}

// A nonzero phase starts a drag and switches to style 1; phase 0 ends it and brings the kept style
// back. The saved flag makes an end without a start harmless to the style.
void viewdrag(int phase)
{
    if (phase == 0) {
        if (dragstyle.saved != 0) viewstate.style = dragstyle.style;
        dragstyle.saved = 0;
        return;
    }
    dragstyle.style = viewstate.style;
    dragstyle.saved = 1;
    viewstate.style = 1;
    if (viewquick != 0) {
        // Hides the atoms after the first viewfixed by making their radii negative; with viewfixed
        // 5 and 12 atoms these are 6 to 12. Taking the absolute value first means that a second
        // call does not show them again.
        for (int i = std::max(viewfixed, 0) + 1; i <= std::min(viewatoms.ndisp, Viewatoms::kCap); ++i)
            viewatoms.at(i).radius = -std::abs(viewatoms.at(i).radius);
        guisvc.viewfit();
        guisvc.viewzoom(5);
        guisvc.viewproj();
    }
}
