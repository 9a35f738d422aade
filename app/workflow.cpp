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
#include <string>
#include <vector>

namespace {

enum class Way { redraw, prompt, wait, leave };

// The controller's own words between calls.
struct Ctlstate {
    std::string prompt = std::string(80, ' ');
    std::array<int, 8> plotopt{}; // observed, calculated, background, difference, x axis, marks, bkg points, intervals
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

double T(int i) { return obspattern.at(std::clamp(i, 0, kMaxPatPoints), 7); }

void showprompt() { statusbar(padto(ctl.prompt, 80), 0, -1); }

// The action code after a dialog changed the refinement flags (10) or the
// parameters (11): once both have changed in this wait the code stays 12,
// whatever dialogs follow, so that neither change is lost.
int joinchange(int action, int change)
{
    const bool both = action == wa_both || (action == wa_flags && change == wa_params) ||
                      (action == wa_params && change == wa_flags);
    return both ? wa_both : change;
}

// The prompt text and menu stage of a prompt step.
void setprompt(int step)
{
    auto set = [](const std::string& text, int stage) {
        ctl.prompt = padto(text, 80);
        menustage = stage;
    };
    switch (step) {
    case 1: set(kPromptRange, 1); break;
    case 2: set(kPromptStart, 2); break;
    case 3: set(kPromptBkg, 3); break;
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
    const Plotswitch& s = plotswitch;
    ctl.plotopt = {s.observed, s.calculated, s.background, s.difference, s.xaxis, s.reflmarks, s.bkgmarks, s.intervals};
}

void wholerange()
{
    plotwin.first = obspattern.first;
    plotwin.last = obspattern.last;
    plotwin.tthmin = static_cast<float>(T(obspattern.first));
    plotwin.tthmax = static_cast<float>(T(obspattern.last));
}

void callpatplot(int mode)
{
    double ymax = plotwin.ymax;
    guisvc.patplot(mode, plotwin.first, plotwin.last, plotwin.tthmin, plotwin.tthmax, ymax, plotwin.yaxis);
    plotwin.ymax = static_cast<float>(ymax);
}

// Step 7: the drawing area cleared and, for the plot stages, the plot.
void redraw(int stage, int plotmode)
{
    const int* in = winstack.inner[winlevel];
    setclip(in[0], in[1], in[2], in[3]);
    cleararea();
    if (stage == 2 || stage == 3 || stage == 5) callpatplot(plotmode);
    const int* out = winstack.outer[winlevel];
    setclip(out[0], out[1], out[2], out[3]);
    selwindow(0);
    curmenu = 41;
}

// A 2-theta window as points of the pattern, clamped to the processing range.
void pointsof(double tmin, double tmax)
{
    const double step = tthrange.step != 0 ? tthrange.step : 1.0;
    int first = static_cast<int>((tmin - T(1)) / step + 1.5);
    int last = static_cast<int>((tmax - T(1)) / step + 1.5);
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

bool labelis(const std::string& label, std::string_view key)
{
    return padto(label, 20).compare(0, key.size(), key) == 0;
}

// ---- the items ----------------------------------------------------------

Way exititem(int& waitflag)
{
    menudraw(41, 0);
    int result = 0;
    msgbox("Message Window: EXIT ...", "Do you really want to stop the program?", msg_yesno, result);
    if (result == 1) {
        waitflag = -1;
        statusbar(padto("Please wait .... ", 80), 0, -1);
        selwindow(1);
        return Way::leave;
    }
    menutrack = 1;
    return Way::prompt;
}

// Load (old false) or Old Project (old true).
Way loaditem(bool old, int step, int& action)
{
    plotswitch.autoscale = 1;
    std::string n1(256, ' '), n2(256, ' '), n3(256, ' ');
    int status = 2;
    for (;;) {
        status = 2;
        menudraw(41, 0);
        (old ? guisvc.oldprojdlg : guisvc.loaddlg)(160, 60, n1, n2, n3, status);
        std::string name = n1;
        int n = 0;
        squeeze(name, static_cast<int>(name.size()), n);
        if (status == 1 && n == 0) {
            gbeep(100, 100);
            continue;
        }
        break;
    }
    if (status == 1) {
        action = old ? wa_oldproject : wa_runproject;
        jobfiles[old ? 1 : 14] = std::string(rtrim(n2));
        jobfiles[15] = std::string(rtrim(n3));
        return Way::leave;
    }
    if (step == 0) {
        action = wa_again;
        return Way::leave;
    }
    return Way::wait;
}

Way plotoptions(int step)
{
    const int savedmenu = curmenu;
    statusbar(padto("Set options ...", 80), 0, -1);
    curmenu = 42;
    ctl.avail.fill(1);
    if (step >= 1 && step <= 3) ctl.avail[1] = ctl.avail[3] = 0;
    if (step >= 1 && step <= 2) ctl.avail[2] = ctl.avail[6] = 0;
    if (step == 1) ctl.avail[7] = 0;
    std::vector<std::string> labels;
    const int first = menutree.first[42];
    for (int i = 0; i < 8; ++i) labels.push_back(padto(menutree.label[static_cast<std::size_t>(first + i)], 30));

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
        if (status != -12) break;
        keepimage(0, 0, 0, 0, 0);
    }
    if (status != 1) {
        ctl.plotopt = kept;
        plotswitch.xunit = keptunit;
        curmenu = savedmenu;
        return Way::prompt;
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
    const bool phases = phaseswitch.keptprofile != phaseswitch.profile || phaseswitch.keptsticks != phaseswitch.sticks;
    phaseswitch.profile = phaseswitch.keptprofile;
    phaseswitch.sticks = phaseswitch.keptsticks;
    if (c != kept || s.xunit != keptunit || phases) {
        selwindow(1);
        return Way::redraw;
    }
    return Way::prompt;
}

// A colour dialog shown again while it asks for a refresh.
int colourdialog(void (*dlg)(int&))
{
    int status = 0;
    do {
        status = 0;
        dlg(status);
    } while (status == -12);
    return status;
}

Way drawcolours()
{
    std::vector<std::string> names;
    const int first = menutree.first[42];
    for (int i = 0; i < 8; ++i) names.push_back(padto(menutree.label[static_cast<std::size_t>(first + i)], 17));
    for (int p = 1; p <= phasefiles.count && names.size() < 20; ++p) {
        std::string n = padto("Phase #", 17);
        n.replace(7, 3, fmti(p, 3));
        names.push_back(n);
    }
    while (names.size() < 20) names.push_back(padto("~", 17));
    const int savedmenu = curmenu;
    curmenu = 60;
    int status = 0;
    do {
        status = 0;
        guisvc.drawcoldlg(240, 140, 600, 380, names, status);
    } while (status == -12);
    curmenu = savedmenu;
    if (status == -13) {
        selwindow(1);
        return Way::redraw;
    }
    return Way::prompt;
}

Way twotheta(int stage, int& action)
{
    (void)action;
    statusbar(padto("Set new values for two theta range", 80), 0, -1);
    const int keptfirst = obspattern.first, keptlast = obspattern.last;
    wholerange();
    plotswitch.autoscale = 1;
    callpatplot(200);
    (void)stage;
    double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
    std::array<int, 8> sw = ctl.plotopt;
    int status = 5;
    guisvc.rangedlg(tmin, tmax, ymax, sw, status);
    curmenu = 41;
    if (status == 3) {
        obspattern.first = 1;
        obspattern.last = obspattern.npts;
    } else if (status == 4) {
        int nf = 0, nl = 0;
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
    wholerange();
    selwindow(1);
    return Way::redraw;
}

Way zoomin()
{
    const double kepty = plotwin.ymax;
    double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
    int status = 3;
    guisvc.zoomtool(tmin, tmax, ymax, status);
    statmsg = Statmsg{};
    if (status == 1) {
        wholerange();
        plotswitch.ymaxfixed = 0;
        plotswitch.autoscale = 1;
    } else if (status == 2) {
        pointsof(tmin, tmax);
        plotwin.ymax = static_cast<float>(ymax);
        if (std::fabs(ymax - kepty) < 0.001) plotswitch.ymaxfixed = static_cast<float>(ymax);
    }
    return Way::redraw;
}

// The browser in mode 5 (the listing) or 8 (the file open on unit).
Way browse(int mode, int unit, std::string_view title)
{
    const int savedhelp = helpon;
    helpon = 0;
    brwmode = mode;
    guisvc.Browser(unit, title);
    helpon = savedhelp;
    return Way::redraw;
}

Way distangles()
{
    distlimits = Distlimits{1.0, 3.0, 70.0, 170.0};
    int dsw = 0, asw = 0, phase = 0, status = 2;
    guisvc.distlimdlg(120, 70, dsw, asw, phase, status);
    while (status == 1 && (dsw == 1 || asw == 1)) {
        guisvc.distangreport(phase, dsw, asw);
        browse(8, 90, " Dist. & Angles ");
        status = 2;
        guisvc.distlimdlg(120, 70, dsw, asw, phase, status);
    }
    return Way::redraw;
}

// One chosen item of the menu tree.
Way menuitemrun(int item, int stage, int step, int& waitflag, int& action)
{
    const std::string label = padto(menutree.label[static_cast<std::size_t>(item)], 20);
    auto is = [&](std::string_view key) { return labelis(label, key); };
    int status = 0;
    if (is("Exit")) return exititem(waitflag);
    if (is("New")) {
        std::string name(256, ' ');
        status = 2;
        guisvc.newproject(0, name, status);
        if (status < 0) {
            action = -status;
            return Way::leave;
        }
        if (status == 2) {
            if (step == 0) {
                action = wa_again;
                return Way::leave;
            }
            return Way::wait;
        }
        return Way::prompt;
    }
    if (is("Load")) return loaditem(false, step, action);
    if (is("Old Project")) return loaditem(true, step, action);
    if (is("Save")) {
        runflags.save = 1;
        action = wa_save;
        return Way::leave;
    }
    if (is("Restore")) {
        runflags.restore = 1;
        action = wa_restore;
        return Way::leave;
    }
    if (is("Add Phase")) return guisvc.addphase(90, 50, status), Way::prompt;
    if (is("Delete Phase")) return guisvc.delphase(90, 50, status), Way::prompt;
    if (is("Edit     ")) return guisvc.editphase(90, 50, status), Way::prompt;
    if (is("Icsd")) return guisvc.icsdimport(90, 50, status), Way::prompt;
    if (is("Cambridge")) return guisvc.csdimport(90, 50, status), Way::prompt;
    if (is("Continue")) {
        statusbar(std::string(80, ' '), 0, -1);
        selwindow(1);
        return Way::leave;
    }
    if (is("Plot Options")) return plotoptions(step);
    if (is("Background")) {
        const Plotxform& f = plotxform;
        int pick = std::abs(static_cast<int>(std::lround((0.2 + f.xoffset) * f.xscale)) -
                            static_cast<int>(std::lround(f.xoffset * f.xscale)));
        pick = std::clamp(pick, 5, 10);
        const int savedmenu = curmenu;
        double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
        guisvc.bkgeditor(tmin, tmax, ymax, pick);
        plotwin.tthmin = static_cast<float>(tmin);
        plotwin.tthmax = static_cast<float>(tmax);
        plotwin.ymax = static_cast<float>(ymax);
        curmenu = savedmenu;
        return Way::prompt;
    }
    if (is("HKL")) {
        const int savedmenu = curmenu;
        plotcursor.pinfoflag = 1;
        guisvc.hklpick(1);
        curmenu = savedmenu;
        return Way::prompt;
    }
    if (is("FWHM") || is("Mixing Par.")) {
        guisvc.fwhmplot(is("FWHM") ? 2 : 1);
        plotwin.ymin = 0;
        guisvc.plotscale(plotwin.tthmin, plotwin.ymin, plotwin.tthmax, plotwin.ymax, plotwin.yaxis);
        return Way::prompt;
    }
    if (is("Zoom In")) return zoomin();
    if (is("Zoom Out")) {
        wholerange();
        plotswitch.ymaxfixed = 0;
        plotswitch.autoscale = 1;
        return Way::redraw;
    }
    if (is("Color Palette")) {
        curmenu = 60;
        if (colourdialog(guisvc.palettedlg) == -13) {
            const auto& set = colschemes.set[static_cast<std::size_t>(colset)];
            for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = set.curdraw[i];
            selwindow(1);
            curmenu = 41;
            return Way::redraw;
        }
        return Way::prompt;
    }
    if (is("Windows Colors")) {
        curmenu = 60;
        return colourdialog(guisvc.wincoldlg) == -13 ? Way::redraw : Way::prompt;
    }
    if (is("Drawing Colors")) return drawcolours();
    if (is("Fonts")) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        fontdlgrect(x1, y1, x2, y2);
        const int savedhelp = helpon;
        helpon = 0;
        guisvc.fontdlg(x1, y1, x2, y2);
        helpon = savedhelp;
        selwindow(1);
        return Way::redraw;
    }
    if (is("Window Size")) {
        curmenu = 61;
        resizewin(step, status);
        winstack.inner[1][1] = statusgeom.stripheight + 1;
        return status == 10 ? Way::redraw : Way::prompt;
    }
    if (is("Find P.O.")) return guisvc.prefordlg(350, 280, status), Way::prompt;
    if (is("Le Bail")) {
        guisvc.modeldialog(100, 100, status);
        action = wa_params;
        return Way::prompt;
    }
    if (is("Single")) {
        statusbar(padto("Select one interval and set the new values", 80), 0, -1);
        double tmin = plotwin.tthmin, tmax = plotwin.tthmax, ymax = plotwin.ymax;
        std::array<int, 8> sw = ctl.plotopt;
        int changed = 0;
        guisvc.singlepkdlg(tmin, tmax, ymax, sw, status, changed);
        if (changed == 1) action = wa_peaks;
        curmenu = 41;
        selwindow(1);
        return Way::redraw;
    }
    if (is("2-Theta")) return twotheta(stage, action);
    if (is("Output File")) return browse(5, 0, " ");
    if (is("Short Results")) return browse(8, 70, " Short Results ");
    if (is("Dist. & Angles")) return distangles();
    if (is("Correlation Matrix")) return browse(8, 99, " Correlation Matrix ");
    const struct {
        std::string_view key;
        int kind;
        const char* title;
    } lists[] = {{"|F|", 80, " Reflections List : Structure Factors "},
                 {"Intensities", 81, " Reflections List : Intensities "},
                 {"Corrections       ", 82, " Reflections List : Corrections "}};
    for (const auto& l : lists)
        if (is(l.key)) {
            guisvc.reflistdlg(l.kind, padto(l.title, 80), status);
            return Way::redraw;
        }
    if (is("Contents")) {
        const std::string help(rtrim(instpaths.helpfile));
        msgpanel(padto("Starting the Internet Browser on " + help + " Please, wait...", 256));
        delayhs(300);
        helpbrowser(help);
        msgpanelclose();
        return Way::prompt;
    }
    if (is("HardCopy")) {
        imgredraw = Imgredraw{plotwin.first, plotwin.last, plotwin.tthmin, plotwin.tthmax, plotwin.ymax, plotwin.yaxis};
        guisvc.saveimage(status);
        return Way::prompt;
    }
    if (is("About")) return aboutbox(), Way::prompt;
    if (is("Global")) {
        guisvc.globalpardlg(150, 150, status);
        if (status == 1) action = joinchange(action, wa_params);
        return Way::prompt;
    }
    if (is("Phase Dependent")) {
        guisvc.phasepardlg(80, 50, status);
        if (status == 9) action = joinchange(action, wa_params);
        return Way::prompt;
    }
    if (is("Restrictions")) return guisvc.restrictdlg(90, 50, status), Way::prompt;
    if (is("Refine")) {
        guisvc.refineflagdlg(status);
        if (status != 0) return Way::wait;
        ctl.prompt = padto(runflags.noauto == 0 ? kPromptRiet : kPromptExit, 80);
        showprompt();
        action = joinchange(action, wa_flags);
        return Way::wait;
    }
    if (is("Preliminary")) {
        runflags.restart = 1;
        return Way::leave;
    }
    if (is("Rietveld")) {
        runflags.restart = 2;
        return Way::leave;
    }
    return Way::prompt;
}

// Step 12: the window moved along the pattern by the position bar.
void positionbar(int item)
{
    const int part = -595 - item;
    const double whole = T(obspattern.last) - T(obspattern.first);
    const double width = plotwin.tthmax - plotwin.tthmin;
    const double share = whole > 0 ? width / whole : 1.0;
    scrollstate.hslot = 1;
    slider(2, part, 595, ctrltable[595 + part].x1, "", 0, share);
    const double tmin = scrollstate.slot[1].value;
    pointsof(tmin, tmin + width);
    plotswitch.ymaxfixed = plotwin.ymax;
    plotswitch.autoscale = 0;
}

} // namespace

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
    Way way = Way::wait;
    bool keep = true; // the window image is stored before the first wait
    if (stage < 0) {
        menustage = 0;
    } else {
        runflags.save = 0;
        runflags.restore = 0;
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
        copyplotopt();
        wholerange();
        way = Way::redraw;
    }

    for (;;) {
        if (way == Way::redraw) {
            redraw(stage, plotmode);
            if (waitflag == 0) {
                selwindow(1);
                return;
            }
            way = Way::prompt;
        }
        if (way == Way::prompt) {
            setprompt(step);
            showprompt();
            keep = true;
        }
        if (keep) keepimage(0, 0, graphwin.width, graphwin.height, 1);
        keep = false;

        selwindow(0);
        int item = 0;
        menubar(41, item);
        menutrack = 0;
        if (item >= 1) {
            way = menuitemrun(item, stage, step, waitflag, action);
            if (way == Way::leave) return;
        } else if (item == -14) {
            // The user resized the frame: the window follows as after Window Size.
            const bool changed = framefollow(framesize.w, framesize.h);
            winstack.inner[1][1] = statusgeom.stripheight + 1;
            way = changed ? Way::redraw : Way::wait;
        } else if (item == -12) {
            waitflagon();
            keepimage(0, 0, 0, 0, 0);
            waitflagon();
            way = Way::wait;
        } else if (item < -595 && item >= -600 &&
                   (plotwin.tthmin != static_cast<float>(T(obspattern.first)) ||
                    plotwin.tthmax != static_cast<float>(T(obspattern.last)))) {
            positionbar(item);
            way = Way::redraw;
        } else {
            gbeep(100, 100);
            way = Way::wait;
        }
    }
}
