// The workflow controller: stage set-up of the plot, the prompts, the wait
// on the menu bar and every item of the main menu.
#include "app/workflow.hpp"

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "app/sibplot.hpp"
#include "base/sysdir.hpp"
#include "base/text.hpp"
#include "gui/winbusy.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "rietveld/rietrefine.hpp"
#include "gui/files.hpp"
#include "gui/browser.hpp"
#include "gui/crosshair.hpp"
#include "gui/guisvc.hpp"
#include "gui/fontdlg.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/events.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/resize.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "platform/display.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "rietveld/distang.hpp"
#include "records/results.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>
#include <string>
#include <vector>

namespace {

// The controller's own words between calls.
struct Ctlstate {
    std::string prompt = std::string(80, ' ');
    std::array<int, 8> plotopt{}; // observed, calculated, background, difference, x axis, marks, bkg points, intervals
    // Same order as plotopt; plotoptcmd fills it anew for each dialog, with 0 for the curves that
    // the current step cannot offer.
    std::array<int, 8> avail{};
};
Ctlstate ctl;

const std::string kPromptRange = "Press \"Pattern > 2-Theta Range\" to modify 2-theta range or \"Continue\" to go on";
const std::string kPromptStart = "Press \"Parameters\" to supply your starting values or \"Continue\" to go on";
const std::string kPromptBkg = "Press \"Pattern > Background\" to modify the default or \"Continue\" to go on";
const std::string kPromptGoOn = "Press \"Continue\" to go on ";
const std::string kPromptRiet = "Press \"Refinement\" to set your own strategy, or \"Continue\" to go on";
const std::string kPromptExit = "Press \"Refinement\" to set your own strategy, or \"Exit\" to stop ";
const std::string kPromptSingle = "Press \"Pattern > Single\" to modify Single peaks or \"Continue\" to go on";

// The angle of point i, from column 7 of the pattern. The index is clamped to the capacity of the
// table and not to the number of points read, so a stray index stays inside the storage but may
// return a value that is no measured angle.
double T(int i) { return obspattern.at(std::clamp(i, 0, kMaxPatPoints), 7); }

void showprompt() { statusbar(padto(ctl.prompt, 80), 0, -1); }

// The action code after a dialog changed the refinement flags (10) or the
// parameters (11): once both have changed in this wait the code stays 12,
// whatever dialogs follow, so that neither change is lost.
int joinchange(int action, int change)
{
    // With flags first and parameters second the result is wa_both, and a further flags change
    // keeps it through the first test. The same change twice stays that change, and an action such
    // as wa_goon is simply replaced.
    const bool both = action == wa_both || (action == wa_flags && change == wa_params) ||
                      (action == wa_params && change == wa_flags);
    return both ? wa_both : change;
}

// The prompt text and menu stage of a prompt step.
void setprompt(int step)
{
    // Sets text and menu stage together, so that the prompt on the status line and the items
    // enabled in the menus cannot disagree. The stage is not the step: step 4 gives stage 7 or 5.
    auto set = [](const std::string& text, int stage) {
        ctl.prompt = padto(text, 80);
        menustage = stage;
    };
    switch (step) {
    case 1: set(kPromptRange, 1); break;
    case 2: set(kPromptStart, 2); break;
    case 3: set(kPromptBkg, 3); break;
    // Step 4 depends on which of the two calculations is switched on. If both or neither are, the
    // earlier prompt and menu stage are left standing.
    case 4:
        if (steprun.prelim == 1 && steprun.rietveld == 0) set(kPromptGoOn, 7);
        else if (steprun.prelim == 0 && steprun.rietveld == 1) set(kPromptRiet, 5);
        break;
    case 5: set(kPromptExit, 5); break;
    case 6: set(kPromptSingle, 6); break;
    default: break;
    }
    promptstep = step;
}

void copyplotopt()
{
    // The order here is the one plotoptcmd uses when it writes c[0] to c[7] back, and the one of
    // the labels it takes from the menu tree. Change all of them together.
    const Plotswitch& s = plotswitch;
    ctl.plotopt = {s.observed, s.calculated, s.background, s.difference, s.xaxis, s.reflmarks, s.bkgmarks, s.intervals};
}

void wholerange()
{
    // The angles are stored as float. stagewait tests whether the whole range is on view by
    // comparing them with T() cast the same way, so both places must keep the same cast for the
    // equality to hold.
    plotwin.first = obspattern.first;
    plotwin.last = obspattern.last;
    plotwin.tthmin = static_cast<float>(T(obspattern.first));
    plotwin.tthmax = static_cast<float>(T(obspattern.last));
}

void callpatplot(int mode)
{
    // patplot takes the upper limit as a double it may change, while plotwin keeps a float; the
    // detour through a local brings the new limit back for later zooms and dialogs.
    double ymax = plotwin.ymax;
    guisvc.patplot(mode, plotwin.first, plotwin.last, plotwin.tthmin, plotwin.tthmax, ymax, plotwin.yaxis);
    plotwin.ymax = static_cast<float>(ymax);
}

// Step 7: the drawing area cleared and, for the plot stages, the plot.
void redraw(int stage, int plotmode)
{
    // Clearing and plotting are clipped to the inner rectangle of the window, so that the frame
    // and the bars around it survive. The clip is widened to the outer rectangle afterwards,
    // because the menus and the status line are drawn there.
    const int* in = winstack.inner[winlevel];
    setclip(in[0], in[1], in[2], in[3]);
    cleararea();
    // At the other stages there is no pattern plot, and the area is left blank.
    if (stage == 2 || stage == 3 || stage == 5) callpatplot(plotmode);
    const int* out = winstack.outer[winlevel];
    setclip(out[0], out[1], out[2], out[3]);
    selwindow(0);
    curmenu = kMainBar;
}

// A 2-theta window as points of the pattern, clamped to the processing range.
void pointsof(double tmin, double tmax)
{
    // A step of 0 is replaced by 1, so that the divisions below stay defined.
    const double step = tthrange.step != 0 ? tthrange.step : 1.0;
    // Adding 1.5 before the cut rounds to the nearest point and makes the number start at 1. With
    // T(1) = 10 and a step of 0.02, 10.5 lies 25 steps on, 26.5 is cut to 26, and point 26 is
    // indeed at 10.5.
    int first = static_cast<int>((tmin - T(1)) / step + 1.5);
    int last = static_cast<int>((tmax - T(1)) / step + 1.5);
    // When an end is clamped its angle is replaced as well, so that the points and the angles in
    // plotwin go on describing the same window.
    if (first <= 0) {
        first = 1;
        tmin = T(1);
    }
    if (last > obspattern.last) {
        last = obspattern.last;
        tmax = T(obspattern.last);
    }
    plotwin.first = first;
    plotwin.last = last;
    plotwin.tthmin = static_cast<float>(tmin);
    plotwin.tthmax = static_cast<float>(tmax);
}

// ---- the commands --------------------------------------------------------

Cmdnext exitcmd(Cmdcall& c)
{
    menudraw(kMainBar, 0);
    int result = 0;
    msgbox("Message Window: EXIT ...", "Do you really want to stop the program?", msg_yesno, result);
    // Only a plain yes ends the wait. The waitflag of -1 travels back to the caller of stagewait
    // along with the return; any other answer goes back to the prompt, with menutrack set for the
    // next pass through the menu bar.
    if (result == 1) {
        c.waitflag = -1;
        statusbar(padto("Please wait .... ", 80), 0, -1);
        selwindow(1);
        return Cmdnext::leave;
    }
    menutrack = 1;
    return Cmdnext::prompt;
}

// Load (old false) or Old Project (old true).
Cmdnext loaditem(bool old, int step, int& action)
{
    plotswitch.autoscale = 1;
    std::string n1(256, ' '), n2(256, ' '), n3(256, ' ');
    int status = 2;
    // The three names live outside the loop, so when the dialog comes up again after a blank name
    // it starts from what the user had already entered.
    for (;;) {
        status = 2;
        menudraw(kMainBar, 0);
        (old ? guisvc.oldprojdlg : guisvc.loaddlg)(160, 60, n1, n2, n3, status);
        std::string name = n1;
        int n = 0;
        squeeze(name, static_cast<int>(name.size()), n);
        // OK with a blank name is refused with a beep and the dialog is shown again. Cancel leaves
        // the loop even when the name is blank.
        if (status == 1 && n == 0) {
            gbeep(100, 100);
            continue;
        }
        break;
    }
    if (status == 1) {
        action = old ? wa_oldproject : wa_runproject;
        // A project to run goes to slot 14, the one cmdargs fills from the command line, and an
        // old project to slot 1. The listing name is in slot 15 both ways.
        jobfiles[old ? 1 : 14] = std::string(rtrim(n2));
        jobfiles[15] = std::string(rtrim(n3));
        return Cmdnext::leave;
    }
    // Cancelled at step 0, the wait cannot simply go on: it is left with wa_again. At later steps
    // the plot and prompt on the screen still hold, and the wait continues.
    if (step == 0) {
        action = wa_again;
        return Cmdnext::leave;
    }
    return Cmdnext::wait;
}

Cmdnext plotoptcmd(Cmdcall& call)
{
    const int step = call.step;
    const int savedmenu = curmenu;
    statusbar(padto("Set options ...", 80), 0, -1);
    curmenu = kMenuCurves;
    // All eight options are offered at first, then those without data are taken out. At step 1
    // this leaves observed, x axis and marks; step 2 adds the intervals; step 3 lacks only the
    // calculated and difference curves.
    ctl.avail.fill(1);
    if (step >= 1 && step <= 3) ctl.avail[1] = ctl.avail[3] = 0;
    if (step >= 1 && step <= 2) ctl.avail[2] = ctl.avail[6] = 0;
    if (step == 1) ctl.avail[7] = 0;
    std::vector<std::string> labels;
    const int first = menutree.first[kMenuCurves];
    for (int i = 0; i < 8; ++i) labels.push_back(padto(menutree.label[static_cast<std::size_t>(first + i)], 30));

    // Set before the dialog opens: on once a refinement has been done or the step is past 2, off
    // otherwise.
    profilecolumn = refinedone != 0 || step > 2 ? 1 : 0;
    // The dialog edits the kept copies of the per-phase switches.
    phaseswitch.keptprofile = phaseswitch.profile;
    phaseswitch.keptsticks = phaseswitch.sticks;
    int status = 0;
    std::array<int, 8> kept{};
    int keptunit = 0;
    for (;;) {
        kept = ctl.plotopt;
        keptunit = plotswitch.xunit;
        guisvc.plotoptdlg(40, 70, labels, 8, ctl.plotopt, ctl.avail, status);
        if (status != kEvRedraw) break;
        keepimage(0, 0, 0, 0, 0);
    }
    // Every ending but OK puts back the options and the x unit, since the dialog works directly on
    // ctl.plotopt and plotswitch.xunit. The phase switches need no such step, because only their
    // kept copies were edited.
    if (status != 1) {
        ctl.plotopt = kept;
        plotswitch.xunit = keptunit;
        curmenu = savedmenu;
        return Cmdnext::prompt;
    }
    Plotswitch& s = plotswitch;
    const auto& c = ctl.plotopt;
    s.observed = c[0];
    s.calculated = c[1];
    s.background = c[2];
    s.difference = c[3];
    s.xaxis = c[4];
    s.reflmarks = c[5];
    s.bkgmarks = c[6];
    s.intervals = c[7];
    curmenu = savedmenu;
    // The comparison has to come before the two assignments below; after them the kept copies and
    // the live switches are equal and a change could no longer be seen.
    const bool phases = phaseswitch.keptprofile != phaseswitch.profile || phaseswitch.keptsticks != phaseswitch.sticks;
    phaseswitch.profile = phaseswitch.keptprofile;
    phaseswitch.sticks = phaseswitch.keptsticks;
    // The plot is drawn again only when an option, the x unit or a phase switch has changed; an OK
    // without changes just returns to the prompt.
    if (c != kept || s.xunit != keptunit || phases) {
        selwindow(1);
        return Cmdnext::redraw;
    }
    return Cmdnext::prompt;
}

// A colour dialog shown again while it asks for a refresh.
int colourdialog(void (*dlg)(int&))
{
    int status = 0;
    do {
        // Cleared for each round, so that a dialog which leaves status alone does not repeat on an
        // old refresh code.
        status = 0;
        dlg(status);
    } while (status == kEvRedraw);
    return status;
}

Cmdnext drawcolourcmd(Cmdcall&)
{
    std::vector<std::string> names;
    const int first = menutree.first[kMenuCurves];
    for (int i = 0; i < 8; ++i) names.push_back(padto(menutree.label[static_cast<std::size_t>(first + i)], 17));
    // The dialog gets a list of exactly 20 names: 8 curves, then at most 12 phases, then fillers.
    // With 3 phases that makes 11 real names and 9 times "~". Phases beyond the twelfth get no
    // entry.
    for (int p = 1; p <= phasefiles.count && names.size() < 20; ++p) {
        std::string n = padto("Phase #", 17);
        // Puts the number in three columns right after the "#", so phase 1 reads "Phase #  1" and
        // the name keeps its 17 characters.
        n.replace(7, 3, fmti(p, 3));
        names.push_back(n);
    }
    while (names.size() < 20) names.push_back(padto("~", 17));
    const int savedmenu = curmenu;
    curmenu = kMenuColours;
    int status = 0;
    do {
        status = 0;
        guisvc.drawcoldlg(240, 140, 600, 380, names, status);
    } while (status == kEvRedraw);
    curmenu = savedmenu;
    if (status == kEvEnter) {
        selwindow(1);
        return Cmdnext::redraw;
    }
    return Cmdnext::prompt;
}

Cmdnext twothetacmd(Cmdcall&)
{
    statusbar(padto("Set new values for two theta range", 80), 0, -1);
    const int keptfirst = obspattern.first, keptlast = obspattern.last;
    // The current processing range is plotted in full first, whatever zoom was on, so that the new
    // limits are chosen against all of it. The dialog then starts from these limits.
    wholerange();
    plotswitch.autoscale = 1;
    callpatplot(200);
    double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
    // A copy: what the dialog does to these switches is dropped and does not reach the plot
    // options.
    std::array<int, 8> sw = ctl.plotopt;
    int status = 5;
    guisvc.rangedlg(tmin, tmax, ymax, sw, status);
    curmenu = kMainBar;
    // Status 3 goes back to all points read and status 4 takes the entered angles. Any other
    // ending restores the limits noted at the start.
    if (status == 3) {
        obspattern.first = 1;
        obspattern.last = obspattern.npts;
    } else if (status == 4) {
        int nf = 0, nl = 0;
        // Finds the last point at or below each limit, which relies on the angles rising with i.
        // With points at 10.00, 10.02 and 10.04, limits of 10.01 and 10.03 give points 1 and 2. A
        // limit below the first point finds none, and the old end is kept.
        for (int i = 1; i <= obspattern.npts; ++i) {
            if (T(i) <= tmin) nf = i;
            if (T(i) <= tmax) nl = i;
        }
        if (nf > 0) obspattern.first = nf;
        if (nl > 0) obspattern.last = nl;
    } else {
        obspattern.first = keptfirst;
        obspattern.last = keptlast;
    }
    // The processing range may have moved, so the plot window is taken from it again before the
    // redraw.
    wholerange();
    selwindow(1);
    return Cmdnext::redraw;
}

Cmdnext zoomincmd(Cmdcall&)
{
    const double kepty = plotwin.ymax;
    double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
    int status = 3;
    guisvc.zoomtool(tmin, tmax, ymax, status);
    statmsg = Statmsg{};
    // Status 1 shows the whole processing range with automatic scaling again, and status 2 takes
    // the marked window. Any other ending leaves the window alone, but the plot is still drawn
    // again.
    if (status == 1) {
        wholerange();
        plotswitch.ymaxfixed = 0;
        plotswitch.autoscale = 1;
    } else if (status == 2) {
        pointsof(tmin, tmax);
        plotwin.ymax = static_cast<float>(ymax);
        if (std::fabs(ymax - kepty) < 0.001) plotswitch.ymaxfixed = static_cast<float>(ymax);
    }
    return Cmdnext::redraw;
}

// The browser in mode 5 (the listing) or 8 (the file open on unit).
Cmdnext browse(int mode, int unit, std::string_view title)
{
    // The help switch is turned off while the browser is open and gets its former value back, not
    // simply on. The mode has to be in brwmode before the call, since Browser receives only the
    // unit and the title.
    const int savedhelp = helpon;
    helpon = 0;
    brwmode = mode;
    guisvc.Browser(unit, title);
    helpon = savedhelp;
    return Cmdnext::redraw;
}

Cmdnext distanglecmd(Cmdcall&)
{
    // The limits start from the same defaults each time the command is chosen, but they are not
    // reset between the rounds of the loop below, so a second report can build on the values of
    // the first.
    distlimits = Distlimits{1.0, 3.0, 70.0, 170.0};
    int dsw = 0, asw = 0, phase = 0, status = 2;
    guisvc.distlimdlg(120, 70, dsw, asw, phase, status);
    // Report, view, and dialog again, until the dialog is not closed with OK or neither distances
    // nor angles are asked for. The report is read back through unit 90, so distangreport has to
    // finish before browse is called.
    while (status == 1 && (dsw == 1 || asw == 1)) {
        guisvc.distangreport(phase, dsw, asw);
        browse(8, 90, " Dist. & Angles ");
        status = 2;
        guisvc.distlimdlg(120, 70, dsw, asw, phase, status);
    }
    return Cmdnext::redraw;
}

Cmdnext loadcmd(Cmdcall& c) { return loaditem(false, c.step, c.action); }
Cmdnext oldprojectcmd(Cmdcall& c) { return loaditem(true, c.step, c.action); }

Cmdnext newcmd(Cmdcall& c)
{
    std::string name(256, ' ');
    int status = 2;
    guisvc.newproject(0, name, status);
    // A negative status carries the action code with its sign turned: -3 leaves the wait with
    // action 3. The other endings are sorted out by the lines below.
    if (status < 0) {
        c.action = -status;
        return Cmdnext::leave;
    }
    if (status != 2) return Cmdnext::prompt;
    // As in loaditem: a cancelled dialog at step 0 leaves with wa_again, while at later steps the
    // wait goes on with the screen as it is.
    if (c.step != 0) return Cmdnext::wait;
    c.action = wa_again;
    return Cmdnext::leave;
}

// Save and Restore hand the refinement state to the step.
template <int Runflags::*flag, int code>
Cmdnext statecmd(Cmdcall& c)
{
    // The flag serves one step only: stagewait clears both save and restore when it next sets up a
    // stage.
    runflags.*flag = 1;
    c.action = code;
    return Cmdnext::leave;
}

// Restart from the preliminary (1) or the Rietveld step (2).
template <int from>
Cmdnext restartcmd(Cmdcall&)
{
    // Unlike save and restore, this word is not cleared by stagewait, and the action keeps the
    // value it had.
    runflags.restart = from;
    return Cmdnext::leave;
}

// A dialog at (x, y): an entry of the service table (where tests put their
// doubles) or the dialog's own routine. It returns its status.
template <auto entry, int x, int y>
int opendialog()
{
    int status = 0;
    // The choice must be made at compile time: the member access would not compile for a plain
    // function, nor the direct call for a member pointer. The table is read at each call, so an
    // entry replaced later takes effect.
    if constexpr (std::is_member_object_pointer_v<decltype(entry)>) (guisvc.*entry)(x, y, status);
    else entry(x, y, status);
    return status;
}

// A dialog whose outcome the wait does not read.
template <auto entry, int x, int y>
Cmdnext dialogcmd(Cmdcall&)
{
    opendialog<entry, x, y>();
    return Cmdnext::prompt;
}

Cmdnext continuecmd(Cmdcall&)
{
    statusbar(std::string(80, ' '), 0, -1);
    selwindow(1);
    return Cmdnext::leave;
}

Cmdnext backgroundcmd(Cmdcall&)
{
    const Plotxform& f = plotxform;
    // The width on the screen, in pixels, of 0.2 units along the x axis, held between 5 and 10.
    // With an offset of 0, a scale of 40 gives 8, a scale of 10 gives 2 and so 5, and a scale of
    // 100 gives 20 and so 10.
    int pick = std::abs(static_cast<int>(std::lround((0.2 + f.xoffset) * f.xscale)) -
                        static_cast<int>(std::lround(f.xoffset * f.xscale)));
    pick = std::clamp(pick, 5, 10);
    const int savedmenu = curmenu;
    double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
    guisvc.bkgeditor(tmin, tmax, ymax, pick);
    // The editor may change the visible window while it is open. Its limits are copied back
    // because plotwin is what the later plots, zooms and dialogs start from.
    plotwin.tthmin = static_cast<float>(tmin);
    plotwin.tthmax = static_cast<float>(tmax);
    plotwin.ymax = static_cast<float>(ymax);
    curmenu = savedmenu;
    return Cmdnext::prompt;
}

Cmdnext hklcmd(Cmdcall&)
{
    const int savedmenu = curmenu;
    plotcursor.pinfoflag = 1;
    guisvc.hklpick(1);
    curmenu = savedmenu;
    return Cmdnext::prompt;
}

// The half widths (kind 2) or the mixing parameters (1) over the plot.
template <int kind>
Cmdnext fwhmcmd(Cmdcall&)
{
    guisvc.fwhmplot(kind);
    // The curve was drawn over the pattern plot; the scale is set once more from plotwin, with the
    // lower limit at 0, for whatever works on the plot next.
    plotwin.ymin = 0;
    guisvc.plotscale(plotwin.tthmin, plotwin.ymin, plotwin.tthmax, plotwin.ymax, plotwin.yaxis);
    return Cmdnext::prompt;
}

Cmdnext zoomoutcmd(Cmdcall&)
{
    wholerange();
    // A limit fixed by an earlier zoom or by the position bar has to be dropped too, or the whole
    // range would keep the height chosen for a part of it.
    plotswitch.ymaxfixed = 0;
    plotswitch.autoscale = 1;
    return Cmdnext::redraw;
}

Cmdnext palettecmd(Cmdcall&)
{
    curmenu = kMenuColours;
    if (colourdialog(guisvc.palettedlg) != kEvEnter) return Cmdnext::prompt;
    const auto& set = colschemes.set[static_cast<std::size_t>(colset)];
    // Only after Enter do the colours of the chosen scheme reach the plot. Both tables are used
    // from index 1, and entry 0 is left alone.
    for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = set.curdraw[i];
    selwindow(1);
    curmenu = kMainBar;
    return Cmdnext::redraw;
}

Cmdnext wincolourcmd(Cmdcall&)
{
    curmenu = kMenuColours;
    return colourdialog(guisvc.wincoldlg) == kEvEnter ? Cmdnext::redraw : Cmdnext::prompt;
}

Cmdnext fontcmd(Cmdcall&)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    fontdlgrect(x1, y1, x2, y2);
    const int savedhelp = helpon;
    helpon = 0;
    guisvc.fontdlg(x1, y1, x2, y2);
    helpon = savedhelp;
    selwindow(1);
    return Cmdnext::redraw;
}

Cmdnext windowsizecmd(Cmdcall& c)
{
    curmenu = kMenuWindowSize;
    int status = 0;
    resizewin(c.step, status);
    // The drawing area starts just below the status strip, whose height may be different after the
    // resize. stagewait does the same when the user drags the frame; keep the two alike.
    winstack.inner[1][1] = statusgeom.stripheight + 1;
    return status == 10 ? Cmdnext::redraw : Cmdnext::prompt;
}

Cmdnext lebailcmd(Cmdcall& c)
{
    int status = 0;
    guisvc.modeldialog(100, 100, status);
    c.action = wa_params;
    return Cmdnext::prompt;
}

Cmdnext singlecmd(Cmdcall& c)
{
    statusbar(padto("Select one interval and set the new values", 80), 0, -1);
    double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
    std::array<int, 8> sw = ctl.plotopt;
    int status = 0, changed = 0;
    guisvc.singlepkdlg(tmin, tmax, ymax, sw, status, changed);
    // The action changes only when the dialog reports a change, so opening and closing it does not
    // cause a new fit of the peaks. The redraw follows in either case.
    if (changed == 1) c.action = wa_peaks;
    curmenu = kMainBar;
    selwindow(1);
    return Cmdnext::redraw;
}

Cmdnext outputcmd(Cmdcall&) { return browse(5, 0, " "); }
Cmdnext shortrescmd(Cmdcall&) { return browse(8, 70, " Short Results "); }
Cmdnext corrmatrixcmd(Cmdcall&) { return browse(8, 99, " Correlation Matrix "); }

// A reflection list of kind 80, 81 or 82 copied to its file.
template <int kind>
Cmdnext reflistcmd(Cmdcall&)
{
    static constexpr const char* kTitles[] = {" Reflections List : Structure Factors ",
                                              " Reflections List : Intensities ",
                                              " Reflections List : Corrections "};
    int status = 0;
    // The titles are indexed by kind - 80, so a new kind needs both a title here and a row in the
    // table below.
    guisvc.reflistdlg(kind, padto(kTitles[kind - 80], 80), status);
    return Cmdnext::redraw;
}

Cmdnext contentscmd(Cmdcall&)
{
    const std::string help(rtrim(instpaths.helpfile));
    msgpanel(padto("Starting the Internet Browser on " + help + " Please, wait...", 256));
    delayhs(300);
    helpbrowser(help);
    msgpanelclose();
    return Cmdnext::prompt;
}

Cmdnext hardcopycmd(Cmdcall&)
{
    // saveimage receives only a status, so the window now on view is put in imgredraw beforehand,
    // limits, height and axis together.
    imgredraw = Imgredraw{plotwin.first, plotwin.last, plotwin.tthmin, plotwin.tthmax, plotwin.ymax, plotwin.yaxis};
    int status = 0;
    guisvc.saveimage(status);
    return Cmdnext::prompt;
}

Cmdnext aboutcmd(Cmdcall&)
{
    aboutbox();
    return Cmdnext::prompt;
}

// A parameter dialog whose OK (status ok) changed the parameters.
template <auto entry, int x, int y, int ok>
Cmdnext paramcmd(Cmdcall& c)
{
    // The code for OK differs between dialogs, 1 for the global and 9 for the phase parameters in
    // the table below, hence the template argument. joinchange keeps a change of the flags made
    // earlier in the same wait.
    if (opendialog<entry, x, y>() == ok) c.action = joinchange(c.action, wa_params);
    return Cmdnext::prompt;
}

Cmdnext refinecmd(Cmdcall& c)
{
    int status = 0;
    guisvc.refineflagdlg(status);
    // Here 0 is the ending that counts as a change; anything else goes back to waiting with the
    // prompt untouched.
    if (status != 0) return Cmdnext::wait;
    // The text is set and shown here, and the command returns wait rather than prompt, because the
    // prompt branch of stagewait calls setprompt, which would put the step's standard text back.
    ctl.prompt = padto(runflags.noauto == 0 ? kPromptRiet : kPromptExit, 80);
    showprompt();
    c.action = joinchange(c.action, wa_flags);
    return Cmdnext::wait;
}

using Gs = GuiServices;
using enum Menucond;

// An item of the bar, 90 pixels wide.
constexpr Command bar(int item, const char* label, int submenu, std::string_view stages,
                      Cmdnext (*run)(Cmdcall&) = nullptr, int offset = 0)
{
    return Command{kMainBar, item, label, submenu, stages, run, none, 90, offset};
}

// The main bar and its pull-downs, by menu and in item order: the menu, the
// item's number, its label, the submenu it opens, its state at the stages
// 01234567, its command and the condition of a '?'. A new command is one row
// here (a dialog at x, y: dialogcmd<its routine, x, y>).
constexpr Command kCommands[] = {
    bar(1, "File", 2, "++++++++"),
    bar(2, "Continue", 0, "-+++++++", continuecmd),
    bar(3, "Zoom", 3, "-+++++++"),
    bar(4, "Tools", 4, "-+++++++"),
    bar(5, "Pattern", 5, "-+-+--+-"),
    bar(6, "Parameters", 6, "--+-++--"),
    bar(7, "Refinement", 0, "-----+--", refinecmd),
    bar(8, "Results", 11, "- + ++  "),
    bar(9, "Restart", 19, "-   -+--"),
    bar(10, "Help", 7, "++      ", nullptr, 1),
    {2, 11, "New", 0, "++      ", newcmd},
    {2, 12, "Load", 0, "++      ", loadcmd},
    {2, 13, "Old Project", 0, "++      ", oldprojectcmd},
    {2, 14, "Save", 0, "  --++--", statecmd<&Runflags::save, wa_save>},
    {2, 15, "Restore", 0, "  --++--", statecmd<&Runflags::restore, wa_restore>},
    {2, 16, "Data Bank", 8, "+-      ", nullptr},
    {2, 17, "HardCopy", 0, "?       ", hardcopycmd, winflag1},
    {2, 18, "-", 0, "", nullptr},
    {2, 19, "Exit", 0, "++++++++", exitcmd},
    {3, 22, "Zoom In", 0, " +++++++", zoomincmd},
    {3, 23, "Zoom Out", 0, " +++++++", zoomoutcmd},
    {4, 26, "Plot Options", 0, " -?+++++", plotoptcmd, refined},
    {4, 27, "Info", 9, " +++++++", nullptr},
    {4, 28, "Presentation", 10, " ++  +  ", nullptr},
    {4, 29, "-", 0, "", nullptr},
    {4, 30, "Find P.O.", 0, " -  ++  ", dialogcmd<&Gs::prefordlg, 350, 280>},
    {4, 31, "Le Bail", 0, " -+-++--", lebailcmd},
    {5, 32, "2-Theta Range", 0, " + -- --", twothetacmd},
    {5, 33, "Single", 0, " - -- ++", singlecmd},
    {5, 34, "Background", 0, " --++---", backgroundcmd},
    {6, 36, "Global", 0, "  + ++  ", paramcmd<&Gs::globalpardlg, 150, 150, 1>},
    {6, 37, "Phase Dependent", 0, "  + ++  ", paramcmd<&Gs::phasepardlg, 80, 50, 9>},
    {6, 38, "Restrictions", 0, "  + ++  ", dialogcmd<&Gs::restrictdlg, 90, 50>},
    {7, 40, "Contents", 0, "++      ", contentscmd},
    {7, 41, "-", 0, "", nullptr},
    {7, 42, "About", 0, "++      ", aboutcmd},
    {8, 43, "Add Phase", 0, "+       ", dialogcmd<&Gs::addphase, 90, 50>},
    {8, 44, "Delete Phase", 0, "+       ", dialogcmd<&Gs::delphase, 90, 50>},
    {8, 45, "Edit", 0, "+       ", dialogcmd<&Gs::editphase, 90, 50>},
    {8, 46, "-", 0, "", nullptr},
    {8, 47, "Icsd", 0, "+       ", dialogcmd<&Gs::icsdimport, 90, 50>},
    {8, 48, "Cambridge", 0, "+       ", dialogcmd<&Gs::csdimport, 90, 50>},
    {9, 50, "HKL", 0, " +++++++", hklcmd},
    {9, 51, "FWHM", 0, " -++++++", fwhmcmd<2>},
    {9, 52, "Mixing Par.", 0, " -++++++", fwhmcmd<1>},
    {10, 56, "Drawing Colors", 0, " ++  +  ", drawcolourcmd},
    {10, 57, "-", 0, "", nullptr},
    {10, 58, "Color Palette", 0, " ++  +  ", palettecmd},
    {10, 59, "Windows Colors", 0, " ++  +  ", wincolourcmd},
    {10, 60, "Fonts", 0, " ++  +  ", fontcmd},
    {10, 61, "Window Size", 0, " ++  +  ", windowsizecmd},
    {11, 62, "Output File", 0, "  + ++  ", outputcmd},
    {11, 63, "Short Results", 0, "  ?  ?  ", shortrescmd, shortres},
    {11, 64, "Correlation Matrix", 0, "  ?  ?  ", corrmatrixcmd, corrmatrix},
    {11, 65, "Reflections List", 18, "  ? ??  ", nullptr, refllists},
    {11, 66, "Dist. & Angles", 0, "  + ++  ", distanglecmd, none, 130},
    {18, 110, "|F|", 0, "  ? ??  ", reflistcmd<80>, refllists},
    {18, 111, "Intensities", 0, "  ? ??  ", reflistcmd<81>, refllists},
    {18, 112, "Corrections", 0, "  ? ??  ", reflistcmd<82>, refllists},
    {19, 115, "Preliminary", 0, "     +  ", restartcmd<1>},
    {19, 116, "Rietveld", 0, "     +  ", restartcmd<2>},
};

// Step 12: the window moved along the pattern by a part of the position bar.
void positionbar(int part)
{
    // The length of the slider is the share of the range on view: a window of 20 degrees in a
    // range of 100 gives 0.2. An empty range counts as fully shown, which avoids a division by
    // zero.
    const double whole = T(obspattern.last) - T(obspattern.first);
    const double width = plotwin.tthmax - plotwin.tthmin;
    const double share = whole > 0 ? width / whole : 1.0;
    // Selects the slot that slider works on; the new left edge is read from slot 1 below, so the
    // two numbers have to agree.
    scrollstate.hslot = 1;
    slider(2, part, kPlotBar, ctrltable[kPlotBar + part].x1, "", 0, share);
    const double tmin = scrollstate.slot[1].value;
    pointsof(tmin, tmin + width);
    // The height is frozen at its present value and automatic scaling switched off, so that the
    // curves do not jump in scale while the window moves along the pattern.
    plotswitch.ymaxfixed = plotwin.ymax;
    plotswitch.autoscale = 0;
}

// A chosen item by its label: its command, or the prompt again for an item
// that runs none (a separator).
Cmdnext runitem(int item, Cmdcall call)
{
    // The link between menu and command is the label text, not the item number. A label in
    // kCommands must therefore match the one in the menu tree, and two commands must not share
    // one.
    const Command* c = commandnamed(menutree.label[static_cast<std::size_t>(item)]);
    return c != nullptr ? c->run(call) : Cmdnext::prompt;
}

} // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const Command> commands() { return kCommands; }

// Sets up the plot for a stage and then loops: draw, prompt, wait on the menu bar, run the chosen
// command. What each command returns decides where the next pass starts. The caller reads the
// outcome from action and waitflag, and plotmode is set to 1 on every call.
void stagewait(int stage, int& plotmode, int& waitflag, int step, int& action)
{
    listflush();
    plotmode = 1;
    if (winmode == 0 || grafopen == 0) {
        // Without the window nobody can answer: every prompt is passed.
        action = wa_goon;
        return;
    }
    action = wa_goon;
    Cmdnext way = Cmdnext::wait;
    bool keep = true; // the window image is stored before the first wait
    // A negative stage means there is nothing to set up: the menus go to stage 0, and the loop
    // starts with the wait, without drawing or setting a prompt, on whatever the window shows.
    if (stage < 0) {
        menustage = 0;
    } else {
        runflags.save = 0;
        runflags.restore = 0;
        // An end of 0 or one beyond the points read, as after a shorter pattern, is replaced by
        // the last point; an end set by the user inside the pattern is kept.
        if (obspattern.last == 0 || obspattern.last > obspattern.npts) obspattern.last = obspattern.npts;
        Plotswitch& s = plotswitch;
        auto curves = [&](int obs, int calc, int bkg, int diff, int ax, int marks, int yaxis) {
            s.observed = obs;
            s.calculated = calc;
            s.background = bkg;
            s.difference = diff;
            s.xaxis = ax;
            s.reflmarks = marks;
            plotwin.yaxis = yaxis;
        };
        // Each plot stage starts with its own curves: observed only at 2, the background added at
        // 3, and calculated and difference as well at 5. Changes made under Plot Options therefore
        // last until the next set-up of such a stage.
        if (stage == 2) curves(1, 0, 0, 0, 1, 1, 0);
        if (stage == 3) curves(1, 0, 1, 0, 1, 1, 1);
        if (stage == 5) curves(1, 1, 1, 1, 1, 1, 1);
        if (step == 3) {
            s.bkgmarks = 1;
            s.intervals = 0;
        } else {
            s.intervals = step == 6 ? 1 : 0;
            s.bkgmarks = 0;
        }
        // Must follow all the switch settings above, since the Plot Options dialog starts from
        // this copy.
        copyplotopt();
        wholerange();
        way = Cmdnext::redraw;
    }

    for (;;) {
        if (way == Cmdnext::redraw) {
            redraw(stage, plotmode);
            // With a waitflag of 0 the caller only wants the picture: the plot is drawn and
            // control returns with the action still wa_goon.
            if (waitflag == 0) {
                selwindow(1);
                return;
            }
            // A redraw runs on into the prompt in the same pass, because clearing and plotting may
            // have disturbed what was shown before.
            way = Cmdnext::prompt;
        }
        if (way == Cmdnext::prompt) {
            setprompt(step);
            showprompt();
            keep = true;
        }
        // The image is stored after the plot and the prompt are on the screen, so that a later
        // refresh can use it without plotting again. Passes that only wait do not store it anew.
        if (keep) keepimage(0, 0, graphwin.width, graphwin.height, 1);
        keep = false;

        selwindow(0);
        int item = 0;
        menubar(kMainBar, item);
        // Cleared after the bar has used it, so a value set by exitcmd holds for one pass.
        menutrack = 0;
        // Numbers from 1 up are menu items and run a command; the event codes are handled by the
        // branches below.
        if (item >= 1) {
            way = runitem(item, Cmdcall{stage, step, waitflag, action});
            if (way == Cmdnext::leave) return;
        } else if (item == kEvResize) {
            // The user resized the frame: the window follows as after Window Size.
            const bool changed = framefollow(framesize.w, framesize.h);
            winstack.inner[1][1] = statusgeom.stripheight + 1;
            way = changed ? Cmdnext::redraw : Cmdnext::wait;
        } else if (item == kEvRedraw) {
            waitflagon();
            keepimage(0, 0, 0, 0, 0);
            waitflagon();
            // The position bar answers only while less than the whole range is on view; otherwise
            // there is nothing to move and the click ends in the beep. The exact comparison works
            // because wholerange stores the same float casts.
            way = Cmdnext::wait;
        } else if (plotbarpartof(item) != 0 && (plotwin.tthmin != static_cast<float>(T(obspattern.first)) ||
                                                plotwin.tthmax != static_cast<float>(T(obspattern.last)))) {
            positionbar(plotbarpartof(item));
            way = Cmdnext::redraw;
        } else {
            gbeep(100, 100);
            way = Cmdnext::wait;
        }
    }
}
