// Dialog texts in the fonts the window starts with: with no font configured
// and with the font lines Load writes back, no text of a dialog that has a
// golden image runs out of its window or into the control after it; the
// structure viewer's dialogs are opened through its command loop.

#include "filehelp.hpp"
#include "starthelp.hpp"

#include "paramfix.hpp"
#include "plotfixture.hpp"
#include "viewhelp.hpp"

#include "base/cmdfile.hpp"
#include "app/workflow.hpp"
#include "datain/datadir.hpp"
#include "dialogs/databank.hpp"
#include "dialogs/distlimdlg.hpp"
#include "dialogs/globalpar.hpp"
#include "dialogs/modeldlg.hpp"
#include "dialogs/phasepar.hpp"
#include "dialogs/plotoptdlg.hpp"
#include "dialogs/prefordlg.hpp"
#include "dialogs/projdlg.hpp"
#include "dialogs/projload.hpp"
#include "dialogs/reflistdlg.hpp"
#include "dialogs/refineflag.hpp"
#include "dialogs/restrictdlg.hpp"
#include "gui/browser.hpp"
#include "gui/chooser.hpp"
#include "gui/coldlgs.hpp"
#include "gui/events.hpp"
#include "gui/fontdlg.hpp"
#include "gui/gwin.hpp"
#include "gui/hardcopy.hpp"
#include "gui/help.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/statusline.hpp"
#include "gui/files.hpp"
#include "platform/fonts.hpp"
#include "platform/input.hpp"
#include "plot/zoomtool.hpp"
#include "plot/patplot.hpp"
#include "plot/plottools.hpp"
#include "viewer/plottype.hpp"
#include "viewer/viewloop.hpp"
#include "viewer/scene.hpp"
#include "viewer/viewtools.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Span {
    int x = 0, y = 0;
    std::string text;
};

// The texts logged after the last one equal to marker.
std::vector<Span> textsafter(const std::string& marker)
{
    std::vector<Span> out;
    for (const std::string& l : platform::eventlog()) {
        if (l.rfind("text ", 0) != 0) continue;
        Span s;
        int colour = 0;
        std::istringstream in(l.substr(5));
        in >> s.x >> s.y >> colour;
        const std::size_t q = l.find('"');
        s.text = q == std::string::npos ? std::string() : l.substr(q + 1, l.size() - q - 2);
        if (s.text == marker)
            out.clear();
        else
            out.push_back(s);
    }
    return out;
}

// Texts of level lv that run out of its window or into a control to their
// right on the same row (a field or button drawn over their end).
std::vector<std::string> overlaps(const std::vector<Span>& spans, int lv)
{
    std::vector<std::string> out;
    const int ch = static_cast<int>(fontcell.height);
    const int* box = winstack.inner[lv];
    for (const Span& s : spans) {
        // Texts that start outside the level's frame belong to the window
        // beneath (the main bar drawn while the dialog opens).
        const int* frame = winstack.outer[lv];
        if (s.x < frame[0] || s.x >= frame[2] || s.y < frame[1] || s.y >= frame[3]) continue;
        // Leading and trailing blanks draw nothing (a field's number is
        // padded on the left).
        const std::string shown = s.text.substr(0, s.text.find_last_not_of(' ') + 1);
        const int x1 = s.x + platform::textwidth(shown.substr(0, shown.find_first_not_of(' ')));
        const int x2 = s.x + platform::textwidth(shown), my = s.y + ch / 2;
        if (x2 > box[2]) out.push_back("\"" + s.text + "\" leaves the window");
        for (int k = levelbase(lv) + 1; k <= winstack.lastentry[lv]; ++k) {
            const Ctrlentry& e = ctrltable[k];
            if (e.x2 <= e.x1 || my < e.y1 || my > e.y2) continue;
            if (x1 < e.x1 && x2 > e.x1)
                out.push_back("\"" + s.text + "\" at " + std::to_string(x1) + ".." + std::to_string(x2) + " runs into control " +
                              std::to_string(k) + " at " + std::to_string(e.x1) + ".." + std::to_string(e.x2));
        }
    }
    return out;
}

// A dialog with golden images: the script that snaps each golden page and
// cancels, and the dialog run over it with what it needs in storage.
struct Goldendialog {
    std::string script;
    std::function<void(const std::string& script)> run;
};

void twophases()
{
    phasefiles = Phasefiles{};
    phasefiles.count = 2;
    phasefiles.name[1] = "quartz.pha";
    phasefiles.name[2] = "corundum.pha";
}

// A snap of each page after clicks on its controls (a tab), then a click on
// cancel. The snaps are named apart from the goldens' own, which other test
// processes write and read at the same time.
std::string snaps(const std::vector<std::pair<std::string, std::vector<int>>>& pages, int cancel)
{
    std::string s;
    for (const auto& [name, clicks] : pages) {
        for (int c : clicks) s += "ctl " + std::to_string(c) + "\n";
        s += "snap labelfit_" + name + "\n";
    }
    return s + "ctl " + std::to_string(cancel) + "\n";
}

// The page list's row r of the plot options at (40, 70), clicked.
std::string plotoptpagerow(int r)
{
    const double ch = fontcell.height;
    const int y = static_cast<int>(70 + 2 * 20 + 0.2 * ch + (r - 1 + 0.5) * 1.4 * ch);
    return "click 90 " + std::to_string(y) + "\n";
}

// The fixture pattern plotted over tmin..tmax, as the controller leaves it
// before an interval editor; returns the y maximum.
double plotted(double tmin, double tmax)
{
    plotfixture::fill();
    plotlogo();
    int f = 0, l = 0;
    const double y = plotfixture::draw(tmin, tmax, &f, &l);
    plotwin.first = f;
    plotwin.last = l;
    plotwin.tthmin = static_cast<float>(tmin);
    plotwin.tthmax = static_cast<float>(tmax);
    plotwin.ymax = static_cast<float>(y);
    return y;
}

// A dialog of the structure viewer with its captions in the menu tree, as
// while the viewer runs; the tree is put back after.
std::function<void(int&)> withviewermenus(std::function<void(int&)> dialog)
{
    return [dialog](int& st) {
        const Menutree tree = menutree;
        styledlgmenus();
        dialog(st);
        menutree = tree;
        viewstate = Viewstate{};
    };
}

// The dialogs of the golden images beside the project dialog, the chooser
// and the question box.
std::vector<Goldendialog> goldendialogs()
{
    auto status = [](auto dialog) {
        return [dialog](const std::string& script) {
            platform::loadscript(script);
            int st = 0;
            dialog(st);
        };
    };
    std::vector<Goldendialog> out;
    out.push_back({snaps({{"dialog_global", {}}}, 10), status([](int& st) { globalpardlg(150, 150, st); })});
    out.push_back({snaps({{"dialog_distlimits", {}}}, 16), status([](int& st) {
                       twophases();
                       int d = 0, a = 0, phase = 0;
                       distlimdlg(120, 70, d, a, phase, st);
                   })});
    out.push_back({snaps({{"dialog_prefor", {}}}, 15), status([](int& st) {
                       twophases();
                       posearch = [](int) {};
                       prefordlg(350, 280, st);
                       posearch = nullptr;
                   })});
    out.push_back({snaps({{"dialog_restrictions", {}}}, 20), status([](int& st) {
                       datadefaults();
                       twophases();
                       restrictdlg(90, 50, st);
                   })});
    out.push_back({snaps({{"dialog_refine_auto", {}}, {"dialog_refine_profile", {3, 18}}, {"dialog_refine_preforient", {19}},
                          {"dialog_refine_cell", {20}}, {"dialog_refine_anispeaks", {21}}, {"dialog_refine_structpar", {22}}},
                         17),
                   status([](int& st) {
                       paramfix::setphases();
                       runflags.noauto = 0; // the tabs wait for "Automatic Refinement" to go off
                       refineflagdlg(st);
                   })});
    out.push_back({snaps({{"dialog_phase_params", {11}}, {"dialog_phase_shape", {12}}, {"dialog_phase_fwhm", {13}},
                          {"dialog_phase_structure", {15}}, {"dialog_phase_mixing", {16}}},
                         10),
                   status([](int& st) {
                       paramfix::setphases();
                       phasepardlg(80, 50, st);
                   })});
    out.push_back({snaps({{"modeldlg_two", {}}}, 7), status([](int& st) {
                       twophases();
                       nphasework.nphase = 2;
                       phasesets.intmodel[1] = phasesets.intmodel[2] = 0;
                       modeldialog(100, 100, st);
                   })});
    out.push_back({snaps({{"wincolours_dialog", {}}}, 28), status([](int& st) { wincoldlg(st); })});
    out.push_back({snaps({{"palette_dialog", {}}}, 32), status([](int& st) { palettedlg(st); })});
    out.push_back({"snap labelfit_dialog_plotopt_general\n" + plotoptpagerow(2) + "snap labelfit_dialog_plotopt_phases\nctl 3\n",
                   status([](int& st) {
                       twophases();
                       std::vector<std::string> labels{"Observed Prof.",    " Computed Prof.",   "     Background",
                                                       "Difference Prof",   "         X Axis",   "Mark Reflections",
                                                       "Mark Back. Points", " Mark Intervals"};
                       for (auto& l : labels) l.resize(30, ' ');
                       std::array<int, 8> sw{1, 1, 1, 0, 1, 1, 0, 0}, enabled{1, 1, 1, 1, 1, 1, 1, 1};
                       plotoptdlg(40, 70, labels, 8, sw, enabled, st);
                   })});
    out.push_back({snaps({{"dialog_reflist", {}}}, 17), status([](int& st) {
                       twophases();
                       reflistdlg(81, " Reflections List : Intensities ", st);
                   })});
    out.push_back({snaps({{"drawcolours_dialog", {}}}, 26), status([](int& st) {
                       std::vector<std::string> names{"Observed Prof.",    " Computed Prof.",   "     Background",
                                                      "Difference Prof",   "         X Axis",   "Mark Reflections",
                                                      "Mark Back. Points", " Mark Intervals",   "Phase #  1",
                                                      "Phase #  2",        "Phase #  3"};
                       names.resize(20, "~");
                       keepimage(0, 0, graphwin.width, graphwin.height, 1);
                       drawcoldlg(240, 140, 600, 380, names, st);
                   })});
    out.push_back({snaps({{"molcolours_dialog", {}}}, 26), status([](int& st) {
                       vspecies = Vspecies{};
                       vspecies.count = 3;
                       vspecies.sym[1] = "Si";
                       vspecies.sym[2] = "O ";
                       vspecies.sym[3] = "Na";
                       viewatoms.ndisp = 4;
                       viewatoms.npeak = 2;
                       molcoldlg(st);
                       vspecies = Vspecies{};
                       viewatoms.ndisp = viewatoms.npeak = 0;
                   })});
    out.push_back({snaps({{"pickcolour_dialog", {7}}}, 19), status([](int&) {
                       int x2 = 0, y2 = 0, colour = 6, reset = 0;
                       pickcolour(240, 140, x2, y2, colour, reset);
                   })});
    // Load and Old Project show the names of the configuration file.
    for (auto dialog : {loaddlg, oldprojdlg})
        out.push_back({snaps({{dialog == loaddlg ? "load_dialog" : "oldproject_dialog", {}}}, 7), status([dialog](int& st) {
                           phasefiles = Phasefiles{}; // nothing loaded to discard
                           std::string work(256, ' '), input(256, ' '), listing(256, ' ');
                           dialog(160, 60, work, input, listing, st);
                       })});
    // The name prompt, then the background choice; OK keeps the proposal,
    // Cancel of the choice writes nothing.
    out.push_back({"snap labelfit_hardcopy_prompt\nctl 3\nsnap labelfit_hardcopy_choice\nctl 5\n", status([](int& st) {
                       jobfiles[9] = "t1.bmp";
                       saveimage(st);
                   })});
    out.push_back({snaps({{"resize_dialog", {}}}, 12), status([](int& st) {
                       winlimits.minw = 720;
                       winlimits.minh = 490;
                       resizewin(0, st);
                   })});
    out.push_back({snaps({{"rangedlg_open", {}}}, 13), status([](int& st) {
                       double tmin = 10.0, tmax = 30.0, ymax = plotted(tmin, tmax);
                       std::array<int, 8> sw{};
                       rangedlg(tmin, tmax, ymax, sw, st);
                   })});
    out.push_back({snaps({{"singlepk_open", {9}}}, 16), status([](int& st) {
                       nphasework.nphase = 3;
                       double tmin = 20.0, tmax = 35.0, ymax = plotted(tmin, tmax);
                       std::array<int, 8> sw{};
                       int changed = 0;
                       singlepkdlg(tmin, tmax, ymax, sw, st, changed);
                   })});
    out.push_back({snaps({{"bkgeditor_open", {}}}, 7), status([](int&) {
                       double tmin = 20.0, tmax = 60.0, ymax = plotted(tmin, tmax);
                       bkgeditor(tmin, tmax, ymax, 5);
                   })});
    // The text browser in its editing mode, the caret a line down.
    out.push_back({"key <Down>\nsnap labelfit_browser_edit\nctl 13\n", status([](int& st) {
                       brwstore.clear();
                       for (int k = 1; k <= 30; ++k) brwstore.push_back("  Line of the listing number " + std::to_string(k));
                       brwmode = 9;
                       rawenter = 1;
                       Browser(st, " Test text");
                       rawenter = 0;
                       brwstore.clear();
                   })});
    out.push_back({"snap labelfit_help_topic\nctl 1\n", status([](int&) {
                       instpaths.helpfile = std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/help/topics.htm";
                       viewcmd = 1;
                       curmenu = 1;
                       helpview();
                       curmenu = 41;
                   })});
    out.push_back({snaps({{"phaseeditor_blank", {}}, {"phaseeditor_structure", {6}}}, 4),
                   status([](int& st) { addphase(90, 50, st); })});
    out.push_back({snaps({{"zoom_controller", {}}}, 13), status([](int& st) {
                       double tmin = 20.0, tmax = 35.0, cmax = plotted(tmin, tmax);
                       zoomtool(tmin, tmax, cmax, st);
                   })});
    // The question before an import replaces phase files, at its longest.
    out.push_back({snaps({{"cifimport_replace", {}}}, 3), status([](int& st) {
                       msgbox(" Warning !",
                              "Replace the existing phase file(s) : quartz.pha corundum.pha rutile.pha anatase.pha "
                              "calcite.pha and 2 more ?",
                              20 + msg_yesno, st);
                   })});
    out.push_back({snaps({{"viewer_plottype_dlg", {}}}, 20), status(withviewermenus([](int& st) {
                       int type = 2, sub = 2;
                       curmenu = kPlotTypeMenu;
                       plottypedlg(120, 60, 540, 13 * lineheight + 20 + 10 + 112, 7, type, sub, st);
                       curmenu = 41;
                   }))});
    out.push_back({snaps({{"viewer_options_dlg", {}}}, 9), status(withviewermenus([](int& st) {
                       int values[10] = {1, 1, 1, 1, 0, 0, 1};
                       const int all[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
                       curmenu = kViewOptsMenu;
                       viewoptsdlg(140, 60, 360, 2 * 5 + 20 + 12 * lineheight + 108, 7, values, all, st);
                       curmenu = 41;
                   }))});
    out.push_back({snaps({{"font_dialog", {}}}, 9), status([](int&) {
                       int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                       fontdlgrect(x1, y1, x2, y2);
                       fontdlg(x1, y1, x2, y2);
                   })});
    return out;
}

// Every text of a dialog at each of its snaps, against the level shown
// then; the log starts afresh after each snap, as a page drawn later draws
// its own texts.
struct Snapwatch {
    std::vector<std::string> cut, snapped;
    void start()
    {
        platform::setsnapnote([this](const std::string& name) {
            snapped.push_back(name);
            for (const std::string& o : overlaps(textsafter(""), winlevel)) cut.push_back(name + ": " + o);
            platform::clearlog();
        });
    }
    ~Snapwatch() { platform::setsnapnote(nullptr); }
};

// The start fonts: the built-in cell font of the goldens and, where
// fontconfig finds fonts, the real fonts a user's window draws with; each
// with no font configured and with the font line Load writes back.
struct Startfont {
    bool real;
    const char* fontline;
};
const Startfont kStartfonts[] = {{false, "  0  0*"}, {false, " 15  6Arial"}, {true, "  0  0*"}, {true, " 15  6Arial"}};

std::string fontname(const Startfont& f) { return std::string(f.real ? "real fonts, " : "cell font, ") + f.fontline; }

// The window started from the start values with the font line f in the
// configuration, every text drawn logged; false when real fonts are asked
// for and none are to be found.
bool startwindow(const starthelp::Startdir& files, const Startfont& f)
{
    starthelp::startwords();
    files.use();
    setenv("VARDEL_LOG_TEXT", "1", 1); // read when the display is set
    platform::setdisplay(platform::Display::headless);
    unsetenv("VARDEL_LOG_TEXT");
    platform::usecellfont(!f.real);
    if (f.real && platform::cellfontonly()) return false;
    filehelp::writefile(instpaths.cfgpath, "h\nw\n*.vdl \n \n" + std::string(f.fontline) + "\n 16  8Courier\n");
    winflag = 1;
    gwinstart();
    return true;
}

// The structure viewer's command loop over each of its dialogs, opened,
// snapped and cancelled: the relabel pop-up, the renumbering dialog (two
// picks) and its label prompt (one pick), the ring fit's bond length, Find
// Atom's prompt, and the options and the cell dialog that switching the
// cell on opens.
const std::vector<std::string> kViewerdialogs = {"relabel", "renumber", "renumber_prompt", "ringfit", "find", "options", "cell"};
const char* const kViewerscript =
    // Edit; Relabel, a pick, OK; Cancel of the pop-up (title, C, O, Cancel).
    "ctl 15\nctl 3\natom 1\nctl 1\nsnap labelfit_viewer_relabel\nctl 4\n"
    // Renumber: two picks, Cancel; one pick, Cancel of the prompt.
    "ctl 4\natom 1\natom 2\nctl 1\nsnap labelfit_viewer_renumber\nctl 5\n"
    "ctl 4\natom 1\nctl 1\nsnap labelfit_viewer_renumber_prompt\nctl 4\n"
    // Page B, Ring Fit, the six corners, OK; Cancel; Done.
    "ctl 7\nctl 2\natom 1\natom 2\natom 3\natom 4\natom 5\natom 6\nctl 1\nsnap labelfit_viewer_ringfit\nctl 9\nctl 8\n"
    // Info, Find Atom, Cancel; Done.
    "ctl 13\nctl 3\nsnap labelfit_viewer_find\nctl 4\nctl 8\n"
    // Options, the cell on, OK; Cancel of the cell dialog, which opens
    // where the options were.
    "ctl 8\nsnap labelfit_viewer_options\nctl 3\nctl 9\nsnap labelfit_viewer_cell\nctl 22\n"
    // Exit without saving.
    "ctl 5\nctl 3\n";

// Six carbons at the corners of a regular hexagon of side 1.39 A in the
// plane z = 1/2 of a 12 A cube.
std::vector<phasehelp::Site> hexagon()
{
    std::vector<phasehelp::Site> out;
    for (int k = 0; k < 6; ++k) {
        const double t = k * std::acos(-1.0) / 3;
        out.push_back({"c", 0.5 + 1.39 * std::cos(t) / 12, 0.5 + 1.39 * std::sin(t) / 12, 0.5, 1.5, 1, 1});
    }
    return out;
}

struct Labelfit : starthelp::Started {
    Snapwatch watch;
    void TearDown() override
    {
        platform::setsnapnote(nullptr);
        platform::resetfonts();
        Started::TearDown();
    }
};

// The viewer over a phase as it finds it: the ring and an oxygen, so that
// the relabel pop-up offers two species.
class Viewerlabelfit : public viewhelp::ViewFixture {
protected:
    starthelp::Startdir files;
    Snapwatch watch;
    static void resetloop()
    {
        viewhelp::resetviewer();
        picklist = Picklist{};
        statmsg = Statmsg{};
        viewhooks = Viewhooks{};
        viewloopstate = Viewloopstate{};
    }
    void TearDown() override
    {
        platform::setsnapnote(nullptr);
        platform::resetfonts();
        starthelp::resetwords();
        platform::redecide();
        setclocksource(nullptr);
        resetloop();
        ViewFixture::TearDown();
    }
};

} // namespace

// Each dialog in each start font.
TEST_F(Labelfit, DialogsInTheStartFonts)
{
    for (const Startfont& font : kStartfonts) {
        SCOPED_TRACE(fontname(font));
        if (!startwindow(files, font)) continue;
        ASSERT_EQ(grafopen, 1);
        for (int page = 1; page <= 5; ++page) {
            SCOPED_TRACE(page);
            Projrec rec;
            projnew(rec);
            platform::clearlog();
            platform::loadscript("ctl " + std::to_string(page + 3) + "\nctl 3\n"); // page, Cancel
            int st = 0;
            projdlg(80, 50, 1, rec, st);
            // The page drawn last follows the last row of the page list.
            const std::vector<Span> spans = textsafter("Corrections");
            EXPECT_GT(spans.size(), 3u);
            EXPECT_EQ(overlaps(spans, 2), std::vector<std::string>{});
        }
        platform::clearlog();
        platform::loadscript("ctl 24\n"); // Cancel
        Chooserreq req;
        req.dir = files.dir.string();
        req.mask = "*.pha";
        req.types = {"  Phase file: *.pha           ", "  All files: *.*              "};
        int st = 0;
        filechooser(req, st);
        EXPECT_GT(textsafter("").size(), 3u);
        EXPECT_EQ(overlaps(textsafter(""), 2), std::vector<std::string>{}) << "the file chooser";
        platform::clearlog();
        platform::loadscript("ctl 3\n"); // NO
        msgbox("Message Window: EXIT ...", "Do you really want to stop the program?", msg_yesno, st);
        EXPECT_GT(textsafter("").size(), 2u);
        EXPECT_EQ(overlaps(textsafter(""), 2), std::vector<std::string>{}) << "a question";

        watch.start();
        for (const Goldendialog& d : goldendialogs()) {
            SCOPED_TRACE(d.script);
            watch.cut.clear();
            ctrltable = Ctrltable{}; // entries a dialog keeps free stay empty, as at a start
            platform::clearlog();
            try {
                d.run(d.script);
            } catch (const recio::Stop& stop) {
                ADD_FAILURE() << stop.text;
            }
            EXPECT_EQ(watch.cut, std::vector<std::string>{});
        }
    }
}

TEST_F(Viewerlabelfit, ViewerDialogsInTheStartFonts)
{
    for (const Startfont& font : kStartfonts) {
        SCOPED_TRACE(fontname(font));
        if (!startwindow(files, font)) continue;
        ASSERT_EQ(grafopen, 1);
        // The start values hold no job directory and no form factor file.
        instpaths.jobdir = dir.string();
        instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
        resetloop();
        std::vector<phasehelp::Site> sites = hexagon();
        sites.push_back({"o", 0.2, 0.2, 0.2, 1, 1, 1});
        load("p 1", {12, 12, 12, 90, 90, 90}, {{"c", 6}, {"o", 1}}, sites);
        blanklabels();
        watch.cut.clear();
        watch.snapped.clear();
        watch.start();
        platform::loadscript(kViewerscript);
        try {
            viewstart(2);
        } catch (const recio::Stop& stop) {
            ADD_FAILURE() << stop.text;
        }
        std::vector<std::string> want;
        for (const std::string& d : kViewerdialogs) want.push_back("labelfit_viewer_" + d);
        EXPECT_EQ(watch.snapped, want);
        EXPECT_EQ(watch.cut, std::vector<std::string>{});
    }
}
