// The commands of the viewer's column that edit the scene and report on
// it: Polygon tools (7), Information (9) and Edit (11), with the captions
// of their button rows.

#include "viewer/atomtools.hpp"

#include "base/listing.hpp"
#include "gui/browser.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/inset.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/codes.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "gui/valuedlg.hpp"
#include "store/coords.hpp"
#include "viewer/viewloop.hpp"
#include "viewer/viewproj.hpp"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------ menus

namespace {

// The button rows of the commands, written into the menu tree while the
// viewer runs; a button comes back from the event wait as its place in the
// row, and the enums below name the places in the order of the labels.
enum Toolmenu : int { kPolygonRow = 5, kPolygonOkRow = 6, kInfoRow = 9, kEditRowA = 12, kEditRowB = 20 };
enum Polybutton : int { kPolyDelete = 1, kPolyHide, kPolyKeepOnly, kPolyShowAll, kPolyRecolour, kPolyDone };
enum Infobutton : int { kInfoList = 1, kInfoChart, kInfoFind, kInfoAtom, kInfoGeneral, kInfoListing, kInfoAbout, kInfoDone };
// Both pages of Edit end in Page and Done; their first six buttons are tools.
enum Editbutton : int { kEditTools = 6, kEditPage = 7, kEditDone = 8 };
enum Pageabutton : int { kEdDelete = 1, kEdUndelete, kEdRelabel, kEdRenumber, kEdAddBonds, kEdDelBonds };
// Places 3 and 6 differ from the labels in one way: kEdSpacer is the empty caption in kRows, kept
// so that the later tools hold their numbers.
enum Pagebbutton : int { kEdRing = 1, kEdRingFit, kEdSpacer, kEdComplete, kEdAddAtom, kEdTetrahedron };

// One row: its index in the menu tree, the label slot of its first button, and the captions in
// button order.
struct Rowmenu {
    int menu;
    int first;
    std::vector<const char*> labels;
};

// Each row fills consecutive slots from its first number: 150-155, 157-158, 160-167, 170-177 and
// 180-187. A row that grows must stay clear of the next one's slots, and its captions must stay in
// step with the enums above.
const Rowmenu kRows[] = {
    {kPolygonRow, 150, {"Delete", "Hide", "Keep Only", "Show All", "Recolour", "Done"}},
    {kPolygonOkRow, 157, {"OK", "Cancel"}},
    {kInfoRow, 160, {"Atom List", "Chart", "Find Atom", "Atom Info", "General", "Listing", "About", "Done"}},
    {kEditRowA, 170, {"Delete", "Undelete", "Relabel", "Renumber", "Add Bonds", "Del. Bonds", "Page B", "Done"}},
    {kEditRowB, 180, {"Ring", "Ring Fit", "", "Complete", "Add Atom", "Tetrahedron", "Page A", "Done"}},
};

} // namespace

// Writes the row into consecutive slots from first; the range is inclusive, so 6 labels from 150
// end at 155. Offsets and submenus are zeroed here, so a caller that wants other values sets them
// afterwards.
void putmenu(int menu, int first, std::span<const char* const> labels, int width, bool fit)
{
    const int n = int(labels.size());
    menutree.first[std::size_t(menu)] = first;
    menutree.last[std::size_t(menu)] = first + n - 1;
    for (int k = 0; k < n; ++k) {
        const std::size_t i = std::size_t(first + k);
        menutree.label[i] = labels[std::size_t(k)];
        menutree.label[i].resize(Menutree::kLabel, ' ');
        // The bare caption is measured, not the padded copy. With a width of 70, a caption of 64
        // pixels gets 76 and one of 50 stays at 70.
        menutree.width[i] = fit ? std::max(width, textwidth(labels[std::size_t(k)]) + 12) : width;
        menutree.offset[i] = 0;
        menutree.submenu[i] = 0;
    }
}

// Puts a button row on screen for the lifetime of the object. The old curmenu is kept for the
// destructor, so rows nest and must end in reverse order, as local variables do.
Toolrow::Toolrow(int menu) : saved(curmenu)
{
    curmenu = menu;
    pushbtnrow();
    if (menu == kEditRowB) {
        // The gap in page B was registered like a button: paint it over in the background colour
        // and switch the control off, so that it neither shows nor reacts.
        Ctrlentry& e = ctrltable[levelbase(winlevel) + kEdSpacer];
        fillbox(e.x1, e.y1, e.x2, e.y2, wincolour(kNormal), wincolour(kNormal));
        e.active = 0;
        e.focus = 0;
    }
}

Toolrow::~Toolrow()
{
    poplevel();
    curmenu = saved;
    // Read after poplevel, so the scheme is that of the level current once the row is gone.
    curscheme = winstack.scheme[winlevel];
}

void toolmenus()
{
    // 70 pixels, or what a longer caption needs.
    for (const Rowmenu& r : kRows) putmenu(r.menu, r.first, r.labels, 70, true);
    // OK and Cancel at the right, as the common rows have them.
    menutree.offset[157 + kBtnOk - 1] = 160;
    // The offsets follow the loop because putmenu writes 0 into them. The 157 here must equal the
    // first slot of kPolygonOkRow in kRows.
    menutree.offset[157 + kBtnCancel - 1] = 80;
}

namespace {

void beep() { gbeep(100, 100); }

} // namespace

void keepview(int mode)
{
    const int* in = winstack.inner[1];
    keepimage(in[0], in[1], in[2], in[3], mode);
}

// The text is padded or cut to 80 characters while count keeps the real length: "Click on ring
// atoms" gives 80 characters of text and a count of 19.
void viewprompt(const std::string& text)
{
    statmsg.text = text;
    statmsg.text.resize(80, ' ');
    statmsg.count = int(std::min<std::size_t>(text.size(), 80));
    statprompt();
}

// Collects picks through pickatom until the user decides. The list is not cleared here, so callers
// set picklist.count to 0 first. True means OK or Enter, even with nothing picked; the row goes
// away on either return.
bool pickuntil(const std::string& text, int mode)
{
    Toolrow row(kMenuOkCancel);
    viewprompt(text);
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvNone) {
            if (dragstate.active != 0) continue;
            pickatom(x, y, mode);
            if (statmsg.count > 0) statprompt();
        } else if (ctl == kBtnOk || ctl == kEvEnter) {
            return true;
        } else if (ctl == kBtnCancel || ctl == kEvEscape) {
            return false;
        }
    }
}

// Runs one page at a time: next keeps the row, turn swaps to the other page, done returns. Esc
// counts as done without reaching press.
void twopages(int first, int second, Toolgo (*press)(int page, int button))
{
    keepview(1);
    int page = first;
    // Declared outside the loop so that the drag state survives a change of page.
    Toolwait wait;
    for (;;) {
        // Built anew on each pass, so the old row is taken down before the other page's row goes
        // up.
        Toolrow row(page);
        Toolgo go = Toolgo::next;
        while (go == Toolgo::next) {
            const int ctl = wait.next();
            go = ctl == kEvEscape ? Toolgo::done : press(page, ctl);
        }
        if (go == Toolgo::done) return;
        page = page == first ? second : first;
    }
}

// Makes slot k the current horizontal one and resets it, so an earlier value is lost at each call.
// The caller saves and restores hslot, as bondlength does.
Scrollslot& bondslot(int k)
{
    scrollstate.hslot = k;
    Scrollslot& s = scrollstate.slot[static_cast<std::size_t>(k)];
    s.minimum = 1.3;
    s.maximum = 1.6;
    s.value = 1.39;
    s.step = 0.01;
    s.page = 0.1;
    return s;
}

namespace {

void redraw()
{
    int status = 0;
    viewredraw(viewstate.autofit != 0 ? 1 : 0, status);
}

// As redraw, but fits the view first when autofit is on, for use after the set of atoms has
// changed.
void fitredraw()
{
    if (viewstate.autofit != 0) viewfit();
    int status = 0;
    curscheme = winstack.scheme[1];
    viewredraw(viewstate.autofit != 0 ? 1 : 0, status);
}

// The status text a tool left, shown in the strip.
void showstatus()
{
    if (statmsg.count > 0) statusbar(statmsg.text.substr(0, std::size_t(statmsg.count)), 0, -1);
}

} // namespace

// Gives back the next button or key. Clicks and drags are dealt with here through dragfollow,
// whose state lives in the members between calls, and redraw requests are answered here too, so
// callers see neither.
int Toolwait::next()
{
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvNone) {
            // With polyon set the test stops early: dragfollow is not called and there is no beep.
            if (!viewstate.polyon && !dragfollow(x, y, dragging, turn, lastx, lasty)) beep();
        } else if (ctl == kEvRedraw) {
            keepview(2);
        } else {
            return ctl;
        }
    }
}

namespace {

// Clicks add the corners of a polygon on the row of menu 6; true for OK,
// with the polygon closed (the first corner again, then -1).
bool drawpolygon()
{
    Toolrow row(kPolygonOkRow);
    viewprompt("Draw a polygon around the atoms ...");
    int count = 0, lastx = 0, lasty = 0;
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvNone) {
            if (dragstate.active != 0) continue;
            int mode = 0;
            polystep(x, y, count, lastx, lasty, mode);
        } else if (ctl == kBtnOk || ctl == kEvEnter) {
            Viewpolygon& p = viewpolygon;
            // Corners count from 1. With three, index 4 repeats corner 1 and index 5 holds -1;
            // with none, indices 1 and 2 both hold -1.
            p.x[std::size_t(count + 1)] = count > 0 ? p.x[1] : -1;
            p.y[std::size_t(count + 1)] = count > 0 ? p.y[1] : -1;
            p.x[std::size_t(count + 2)] = -1;
            p.y[std::size_t(count + 2)] = -1;
            p.count = count;
            return true;
        } else if (ctl == kBtnCancel || ctl == kEvEscape) {
            return false;
        }
    }
}

// The bond length of slot 1: 1.3 to 1.6, from 1.39 in steps of 0.01.
bool bondlength(const std::string& label, double& bond)
{
    const int saved = scrollstate.hslot;
    Scrollslot& s = bondslot(1);
    const int b = winstack.border[1] > 0 ? winstack.border[1] : 5;
    int result = 0;
    do {
        result = 0;
        valuedialog(140, 140, 400, 5 * lineheight + 20 + 2 * b + 140, "Set Bond Length ...", label, result);
    } while (result == 0);
    scrollstate.hslot = saved;
    // Rounding to thousandths removes the drift of repeated 0.01 steps. The bond is written
    // whatever the result, so the caller must test the return value before using it.
    bond = std::round(s.value * 1000) / 1000;
    return result == 1;
}

} // namespace

// ---------------------------------------------------------------- polygon

void polycommand(Mat3&, int&)
{
    keepview(1);
    Toolrow row(kPolygonRow);
    Toolwait wait;
    int next = 0; // an action to run without waiting for a button
    for (;;) {
        int s = next;
        next = 0;
        if (s == 0) {
            const int ctl = wait.next();
            if (ctl == kPolyDone || ctl == kEvEscape) return;
            if (ctl < kPolyDelete || ctl > kPolyRecolour) continue;
            s = ctl;
        }
        // Only a follow-up action can be Done here, since the button itself was handled above.
        if (s == kPolyDone) return;
        if (s == kPolyShowAll) {
            int action = kPolyShowAll;
            polyaction(action);
            fitredraw();
            continue;
        }
        if (!drawpolygon()) {
            redraw();
            continue;
        }
        // polyaction answers through its argument: below zero asks for another action, zero means
        // a message to read and no change, above zero means the scene changed.
        int action = s;
        polyaction(action);
        if (action < 0) {
            redraw();
            // An answer of -4, for example, runs Show All on the next pass without a button press.
            next = -action;
        } else if (action == 0) {
            showstatus();
            {
                Toolrow more(kMenuMore);
                for (;;) {
                    int x = 0, y = 0, ctl = 0;
                    getevent(x, y, ctl);
                    if (ctl >= 1 || ctl == kEvEscape) break;
                }
            }
            redraw(); // the outline goes
        } else {
            viewstate.changed = 1;
            picklist.count = 0;
            fitredraw();
            showstatus();
        }
    }
}

// ------------------------------------------------------------ information

namespace {

// A picked entry can be an image of a base atom, so label and parameters come from the base entry
// when there is one. The text puts occupancy (parameter 5) before height (parameter 4).
std::string atominfo(int entry)
{
    const int i = viewatoms.at(entry).base >= 1 ? viewatoms.at(entry).base : entry;
    std::string label = noparens(viewatoms.at(i).label);
    // For an all-blank label the search gives npos, and npos + 1 wraps to 0, so the label becomes
    // empty.
    label.erase(label.find_last_not_of(' ') + 1);
    return padto(label, 8) + "(x,y,z,Occ,Height,B)=(" + fmtf(atomtab.par(i, 1), 6, 3) + "," +
           fmtf(atomtab.par(i, 2), 6, 3) + "," + fmtf(atomtab.par(i, 3), 6, 3) + "," + fmtf(atomtab.par(i, 5), 5, 3) +
           "," + fmti(std::lround(atomtab.par(i, 4)), 5) + "," + fmtf(atomtab.b(i), 6, 2) + ")";
}

void browse(int mode)
{
    const int savedhelp = helpon;
    helpon = 0;
    brwmode = mode;
    int status = 0;
    guisvc.Browser(status, "");
    helpon = savedhelp;
    redraw();
}

} // namespace

// An event without a case of its own ends the command, Done and Esc among them. Help and Tab are
// therefore skipped before the switch, and a new button needs its own case.
void infocommand(Mat3&, int&)
{
    Toolrow row(kInfoRow);
    Toolwait wait;
    for (;;) {
        const int ctl = wait.next();
        if (ctl == kEvHelp || ctl == kEvTab) continue;
        switch (ctl) {
        case kInfoList: browse(3); break;
        case kInfoAtom: {
            Toolrow cancel(kMenuCancel);
            viewprompt("Click on atom(s) ...");
            picklist.count = 0;
            for (;;) {
                int px = 0, py = 0, c = 0;
                getevent(px, py, c);
                if (c != kEvNone) break;
                if (dragstate.active != 0) continue;
                pickatom(px, py, 0);
                if (picklist.count > 0) viewprompt(atominfo(picklist.atom[1]));
                // Emptied after each click, so atom[1] is the latest pick the next time round.
                picklist.count = 0;
            }
            break;
        }
        case kInfoGeneral: browse(4); break;
        case kInfoListing: browse(5); break;
        case kInfoAbout: {
            const int savedhelp = helpon;
            helpon = 0;
            emptyhook(0);
            guisvc.aboutbox();
            emptyhook(1);
            helpon = savedhelp;
            break;
        }
        case kInfoChart: {
            Toolrow cancel(kMenuCancel);
            const int savedhelp = helpon;
            helpon = 0;
            // Starts as a redraw request so that the chart is drawn at least once, then again for
            // as long as it asks for it.
            int chart = kEvRedraw;
            while (chart == kEvRedraw) heightchart(chart);
            helpon = savedhelp;
            redraw();
            break;
        }
        case kInfoFind: findatom(); break;
        default: return;
        }
    }
}

// ------------------------------------------------------------------- edit

namespace {

// The end of every edit tool.
void toolend()
{
    viewstate.changed = 1;
    showstatus();
    picklist.count = 0;
    fitredraw();
    keepview(1);
}

// An edit tool on the atoms picked (mode as pickatom) until OK: act runs
// on them, nothing on Cancel.
template <class Act>
void picktool(const char* text, int mode, Act act)
{
    picklist.count = 0;
    if (pickuntil(text, mode)) act();
    toolend();
}

void pageA(int button)
{
    switch (button) {
    case kEdDelete: picktool("Click on atom(s) to delete", 1, delpicked); break;
    case kEdUndelete: {
        int status = 0;
        // Twelve rows and no bottom edge given: undeldlg derives the bottom from the title height
        // plus 16 lines. Status 3 stands for Cancel and also for no deleted atoms, and then
        // nothing needs redrawing.
        undeldlg(70, 141, 12, 60, 0, "Atoms to undelete ...", status);
        if (status != 3) {
            fitredraw();
            keepview(1);
        }
        break;
    }
    case kEdRelabel:
        picktool("Click on atom(s) to Relabel", 1, [] {
            int species = 0;
            relabelsp(species);
        });
        break;
    case kEdRenumber:
        picktool("Click on atom(s) to Renumber", 1, [] {
            int result = 0;
            renumber(result);
        });
        break;
    case kEdAddBonds:
    // The button number goes on to editbonds, which tells adding (5) from deleting (6) by it.
    case kEdDelBonds: picktool("Click on couples of atoms", 0, [button] { editbonds(button, nbase); }); break;
    default: beep(); break;
    }
}

void pageB(int button)
{
    switch (button) {
    case kEdRing: {
        picklist.count = 0;
        if (pickuntil("Click on ring atoms", 1)) {
            int kase = 0;
            std::vector<int> list;
            newcase(kase, list);
            double bond = 1.39;
            // The length is asked for only when newcase found a usable case; Cancel in the dialog
            // leaves the atoms alone.
            if (kase > 0 && bondlength("", bond)) {
                int status = 0;
                ringatoms(kase, list, bond, status);
                if (status == 1) statustext("Your choices do not match: redo !");
            }
        }
        toolend();
        break;
    }
    case kEdComplete: {
        picklist.count = 0;
        if (drawpolygon()) {
            // First pass of polysel: it gathers the atoms inside the polygon into picklist, and
            // turns mode to -1 when there is no polygon or no atom in it.
            int count = 0, mode = 1;
            polysel(count, mode);
            if (mode == 1) {
                // Copied because picklist is used again for the next pick; entries count from 1,
                // hence the + 1.
                std::vector<int> sel(picklist.atom.begin() + 1, picklist.atom.begin() + 1 + picklist.count);
                picklist.count = 0;
                const bool ok = pickuntil("Click on atom to minimize distances ...", 1);
                if (ok) {
                    const int anchor = picklist.count > 0 ? picklist.atom[1] : 0;
                    picklist.count = 0;
                    if (anchor > 0) {
                        // The anchor must come first, as the second pass of polysel starts its
                        // walk over the bonds at atom[1]. With 4, 7 and 9 selected and 7 clicked,
                        // the list becomes 7, 4, 9. Without an anchor the list stays empty, and
                        // polysel warns and moves nothing.
                        picklist.atom[std::size_t(++picklist.count)] = anchor;
                        for (int i : sel)
                            if (i != anchor && picklist.count < Picklist::kMax) picklist.atom[std::size_t(++picklist.count)] = i;
                    }
                    mode = 2;
                    polysel(count, mode);
                }
            }
        }
        toolend();
        break;
    }
    case kEdAddAtom: {
        picklist.count = 0;
        if (pickuntil("Click on three atoms", 1)) {
            // Three picks are the least thirdatom is called with; fewer give the warning and no
            // dialog.
            if (picklist.count > 2) {
                double bond = 1.39;
                if (bondlength("New Value :", bond)) {
                    int status = 0;
                    thirdatom(bond, status);
                    if (status == 1) statustext("Your choices do not match: redo !");
                }
            } else {
                int result = 0;
                msgbox("WARNING !", "At least three atoms must be selected!", 0, result);
            }
        }
        toolend();
        break;
    }
    case kEdTetrahedron: {
        int status = 0;
        tetraatoms(status);
        toolend();
        break;
    }
    case kEdRingFit: picktool("Click on ring atoms", 1, ringfit); break;
    // Taken silently, where an unknown number would beep.
    case kEdSpacer: break;
    default: beep(); break;
    }
}

} // namespace

void editcommand(Mat3&, int&)
{
    // The lambda captures nothing, which lets it pass as the plain function pointer twopages
    // takes. Events outside 1 to 8 fall through to next and leave the page as it is.
    twopages(kEditRowA, kEditRowB, [](int page, int button) {
        if (button == kEditDone) return Toolgo::done;
        if (button == kEditPage) return Toolgo::turn;
        if (button >= 1 && button <= kEditTools) {
            // Clears the previous tool's message before the new tool starts.
            statmsg.count = 0;
            if (page == kEditRowA) pageA(button);
            else pageB(button);
        }
        return Toolgo::next;
    });
}
