// The project dialog with New and Modify: complete projects entered through
// the pages against expected project files (read back by the command and
// DATA directive readers), the checks of "OK", the Phases page's lists,
// the Instrument and Corrections pages, the New flow with its questions and
// failures, the Modify round trip and its parse, and the five pages' look.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "listcapture.hpp"
#include "runhelp.hpp"
#include "tmpdir.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "datain/patread.hpp"
#include "records/phasenames.hpp"
#include "dialogs/newproject.hpp"
#include "records/projopts.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace guiharness;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, because the iterators of a
// failed stream are at their end from the start. Where a test must tell a missing file from an
// empty one it asks fs::exists, as newmix does.
std::string slurpfile(const fs::path& p)
{
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces what the file held. The unnamed stream is destroyed at the end of the statement, so the
// text is written out and the file closed before the next call reads it.
void writetext(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// Read by its path in the source tree, because the tests run in a scratch directory where a
// relative path would not find it.
std::string golden(const std::string& name) { return slurpfile(fs::path(VARDEL_SOURCE_DIR) / "tests/golden" / name); }

// What the chooser double answers, one reply per call: the status, the
// directory and name, and the list file's pairs (none: no list file).
struct Reply {
    // With 1 the double hands over the directory, the name and the list. With another status it
    // returns the status alone and leaves the request as it was.
    int status = 1;
    std::string dir, name;
    // Directory and name of each file chosen. When it is empty the dialog has just dir and name to
    // go by, the case of a single file.
    std::vector<std::pair<std::string, std::string>> list;
};
// Used from the front, so a test must queue the replies in the order in which its script presses
// Add or Browse.
std::deque<Reply> replies;
std::vector<std::string> asked; // the chooser titles asked

// Stands in for the file chooser through the projchooser hook. It notes the title, takes the next
// reply and, for a reply with a list, writes the pairs to belvoro.tmp in the current directory,
// where the dialog picks them up.
void chooserdouble(Chooserreq& req, int& status)
{
    asked.push_back(req.title);
    std::error_code ec;
    // A list left by an earlier call would otherwise be taken for the answer to this one. The
    // error code swallows the usual case that there is none.
    fs::remove("belvoro.tmp", ec);
    // With no reply queued the chooser answers 2, so a script that presses Add once too often gets
    // no file instead of reading past the end of the queue.
    if (replies.empty()) {
        status = 2;
        return;
    }
    // A copy, since pop_front destroys the element while its fields are still needed below.
    const Reply r = replies.front();
    replies.pop_front();
    status = r.status;
    if (status != 1) return;
    req.dir = r.dir;
    req.name = r.name;
    if (!r.list.empty()) {
        // Two lines for a file: the directory padded to 256 characters, then the name padded to
        // 254. The pair "/data/ph" and "fluorite.pha" thus takes one line of each length. The
        // stream closes at the end of this block, before the dialog reads the file.
        std::ofstream out("belvoro.tmp");
        for (const auto& [d, n] : r.list) out << padto(d, 256) << "\n" << padto(n, 254) << "\n";
    }
}

// Controls of the frame and of each page (numbers within the level).
namespace ctl {
// Whole script lines with their line ends, so that scripts are built by plain concatenation. In a
// message box the same numbers press the box's own buttons: 2 is OK or YES, 3 is NO.
const std::string ok = "ctl 2\n", cancel = "ctl 3\n";
const std::string general = "ctl 4\n", pattern = "ctl 5\n", phases = "ctl 6\n", instrument = "ctl 7\n",
                  corrections = "ctl 8\n";
// General: 10 working directory, 11 Browse, 12 name, 13 title.
// Pattern: 9 file, 10 Browse, 11-14 range and counts, 15 caption, 16 sigma,
// 17 free format, 18-20 file types, 21 user format, 22 its field.
// Phases: 9-11 selector, 12 Add, 13 Delete, 14 Standard, 15 list rows.
// Instrument: 9-11 source, 12-14 wavelengths, 15-18 geometry, 19 anomalous.
// Corrections: 9 polarization, 10-11 monochromator, 12 factor, 13
// absorption, 14 mut.
} // namespace ctl

// Clicks the control, then types the text. The text goes between quotes as it is: type(12, "mix")
// gives the lines ctl 12 and key "mix".
std::string type(int control, const std::string& text) { return "ctl " + std::to_string(control) + "\nkey \"" + text + "\"\n"; }
// Empties a field from its end with n backspaces. n may be larger than the text is long: the six
// characters of "1.5406" are cleared with 10. The field keeps the keyboard, so callers add a bare
// key line to type the new value.
std::string clear(int control, int n)
{
    std::string s = "ctl " + std::to_string(control) + "\nkey <End>\n";
    for (int i = 0; i < n; ++i) s += "key <BS>\n";
    return s;
}

// The standard-phase dialog at (120, 120): row r of its opened list chosen
// and the weight typed over "0.00".
std::string standard(int row, const std::string& weight)
{
    // Rows of the opened list start one line below the choice field, which
    // stands two lines below the title bar.
    const int top = 124 + 22 + 2 * lineheight + lineheight + 1;
    // The first row of the list is the blank one, so phase p stands in row p + 1. With a line
    // height of 20 and a cell height of 15, top is 207 and row 2, the first phase, gives 207 + 21
    // + 2 = 230. The last 2 moves the click off the row's upper edge.
    const int y = top + static_cast<int>((row - 1) * 1.4 * fontcell.height) + 2;
    // Control 14 of the Phases page opens the dialog with the keyboard in the weight field, so the
    // four backspaces take away "0.00" without a click. Control 2 then opens the list, the click
    // picks the row and control 10 is the dialog's OK.
    return "ctl 14\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey \"" + weight + "\"\nctl 2\nclick 200 " + std::to_string(y) +
           "\nctl 10\n";
}

// The script of check 1 up to the last page; tail finishes it.
std::string mixscript(const std::string& tail)
{
    // Starts on the General page, which is the one shown first, and ends on Corrections, so a tail
    // that edits another page has to switch to it. On the Phases page Add is pressed three times,
    // for phases, parameter files and intensity files; the "ctl 6" after the third accepts the
    // intensity file's dialog with its defaults. mixreplies must have queued the three replies
    // before.
    return type(12, "mix") + type(13, "Corundum, fluorite and zincite") + ctl::pattern + type(9, "cpd1a.xy") +
           type(11, "5") + type(12, "150") + type(13, "0.02") + type(14, "10") + "ctl 15\nctl 18\n" + ctl::phases +
           "ctl 12\nctl 10\nctl 12\nctl 11\nctl 12\nctl 6\n" + standard(2, "25.0") + ctl::instrument +
           type(12, "1.5406") + type(13, "1.5444") + type(14, "0.5") + "ctl 17\n" + ctl::corrections + "ctl 9\n" +
           type(12, "0.8") + type(14, "0.5") + tail;
}
void mixreplies()
{
    // In the order of the three Adds in mixscript. The first phase has no directory and stays a
    // bare name, the second gets "/data/ph/", so both forms reach the project file. The companions
    // find their phase by the root of the name: fluorite.par goes to phase 2, corundum.hkl to
    // phase 1.
    replies = {Reply{1, "", "", {{"", "corundum.pha"}, {"/data/ph", "fluorite.pha"}}},
               Reply{1, "", "", {{"/data/ph", "fluorite.par"}}}, Reply{1, "", "", {{"", "corundum.hkl"}}}};
}

// A fresh headless window, the chooser double and no running project.
struct Fresh {
    // A member, so it is built before the constructor's body and destroyed after the destructor's
    // body: the window is opened and the globals are reset with the scratch directory already
    // current.
    tmpdir::Here here;
    // Brings the globals that the dialog and the readers share to a known state. Tests with
    // several cases build one of these for each case, because a case leaves phases, job files and
    // options behind. The snapshot directory is set without overwriting, so a value given from
    // outside wins.
    Fresh()
    {
        // Snapshots go where the test started, not into the scratch directory.
        setenv("VARDEL_SNAPDIR", here.old.string().c_str(), 0);
        // Set around openmain and taken away again. The tests need drawn text in the event log:
        // they look there for page labels and for titles such as "Modify project".
        setenv("VARDEL_LOG_TEXT", "1", 1);
        openmain();
        unsetenv("VARDEL_LOG_TEXT");
        // Leaves in the log what the case itself does, without the lines from opening the window.
        platform::clearlog();
        scrfree();
        projchooser = chooserdouble;
        replies.clear();
        asked.clear();
        phasefiles = Phasefiles{};
        jobfiles = Jobfiles{};
        jobopen = 0;
        projopts = ProjOpts{};
    }
    // Puts the real chooser back, since the hook is a global that outlives the test, and drops
    // replies the script did not use.
    ~Fresh()
    {
        projchooser = filechooser;
        replies.clear();
    }
};

// Plays the script through newproject and returns its status: -2 when the project was written, 2
// when the user declined or cancelled. Mode 0 is New from the menu; mode 1 comes with the name of
// a file that was to be loaded. The name is padded to the 256 characters passed to newproject.
int runnew(const std::string& script, int mode = 0, const std::string& name = "")
{
    platform::loadscript(script);
    std::string n = padto(name, 256);
    int status = 0;
    try {
        // A Stop thrown by the program is recorded as a failure and turned into -99, a status the
        // tests do not expect, so the checks that follow still run and report.
        newproject(mode, n, status);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << s.text;
        status = -99;
    }
    return status;
}

// The file through the command reader and the DATA directive reader.
int readback(const std::string& projfile)
{
    // What the readers find goes into globals such as phasefiles, datasettings and wavecount,
    // which the tests examine afterwards. The return value is 0 when both readers accept the file,
    // and -99 when it cannot be opened.
    reclenprobe();
    // Catches the readers' listing output, which is shown if they stop.
    ListCapture cap;
    int ierr = 0;
    if (opnseq(unitnos.project, projfile, 0, 2, 1, ierr) != 0) return -99;
    std::string linebuf(256, ' ');
    int init = 0, st = 0;
    // winmode is a global that belongs to the caller, and the file read may hold %window or
    // %nowindow. It is set to 0 for the reading and put back before the return.
    const int wm = winmode;
    winmode = 0;
    try {
        rdcommands(linebuf, init, st);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << s.text << cap.text();
        throw;
    }
    // The command reader leaves the binary structure file open beside the project file. Both are
    // closed here so that the next reading, or the next case, can open them again.
    recio::closeunit(unitnos.project);
    recio::closeunit(unitnos.bsf);
    if (st == 0) {
        // Finds where the directives of %data begin. The directives of the whole file are numbered
        // in one sequence, so k adds up the counts of the commands before %data: with counts 0, 2
        // and 0 ahead of it, dircursor becomes 2. Commands count from 1.
        int k = 0;
        for (int p = 1; p <= cmdlist.count; ++p) {
            if (cmdlist.code(p) == cmd_data) {
                cmdlist.dispos = p;
                cmdlist.dircursor = k;
                break;
            }
            k += cmdlist.dircount.at(static_cast<std::size_t>(p));
        }
        // Places for what rddatadir returns through its arguments. They are dropped here, since
        // the tests look at the globals; st is what carries a refusal out.
        std::string patfile, patformat;
        int percount = 0, readmode = 0, caption = 0;
        double lowcut = 0;
        rddatadir(patfile, patformat, percount, readmode, caption, lowcut, st);
    }
    winmode = wm;
    return st;
}

} // namespace

// Drives a complete New through the five pages, compares the project file byte for byte, then
// reads it back and compares the settings. The second half shows that the text means to the
// readers what was typed.
TEST(Projdlg, CompleteNewWritesTheExpectedFile)
{
    Fresh f;
    datasettings.sigma = 1; // the previous project's sigma is not carried over
    mixreplies();
    const int st = runnew(mixscript(ctl::ok));
    // -2 is newproject's status for a project written.
    EXPECT_EQ(st, -2);
    EXPECT_EQ(slurpfile(f.here.root / "mix.vdl"), golden("projdlg_mix.vdl"));
    EXPECT_EQ(rtrim(jobfiles[14]), "mix.vdl");
    EXPECT_EQ(rtrim(jobfiles[15]), "mix.out");
    // The order of the titles shows that the selector decided what the Add button asks for.
    EXPECT_EQ(asked, (std::vector<std::string>{"Select phases :", "Select Parameter file(s)", "Select Intensities file(s)"}));
    EXPECT_TRUE(logged("Information on the file:  corundum.hkl"));
    // The dialog and the boxes above it have given back their window levels.
    EXPECT_EQ(winlevel, 1);

    // Read back by the readers to what was entered.
    EXPECT_EQ(readback("mix.vdl"), 0);
    EXPECT_EQ(phasefiles.count, 2);
    EXPECT_EQ(phasefiles.name[1], "corundum.pha");
    EXPECT_EQ(phasefiles.name[2], "/data/ph/fluorite.pha");
    EXPECT_EQ(phasefiles.param[2], "/data/ph/fluorite.par");
    EXPECT_EQ(phasefiles.ext[1], "corundum.hkl");
    // The intensity dialog was accepted with its defaults, so these are the words written for an
    // untouched dialog. The test of that dialog below changes them to 2, 1 and 2.
    EXPECT_EQ(phasesets.extwords[1], (std::array<int, 4>{0, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(tthrange.min, 5.0);
    EXPECT_DOUBLE_EQ(tthrange.max, 150.0);
    EXPECT_DOUBLE_EQ(tthrange.step, 0.02);
    // Two wavelengths count as 2. With one wavelength the reader leaves 0, as the one-wavelength
    // variant below shows.
    EXPECT_EQ(wavecount.count, 2);
    EXPECT_DOUBLE_EQ(wavecount.lambda2, 1.5444);
    const DataSettings& d = datasettings;
    EXPECT_EQ(d.percount, 10);
    EXPECT_EQ(d.caption, 1);
    EXPECT_EQ(d.sigma, 0);
    EXPECT_EQ(d.anomalous, 1);
    EXPECT_EQ(d.polcode, 1);
    EXPECT_DOUBLE_EQ(d.polfrac, 0.8);
    // Follows from Debye-Scherrer geometry together with the absorption correction; with the
    // correction switched off it reads back as 0, although the geometry is the same.
    EXPECT_EQ(d.debye, 1);
    EXPECT_DOUBLE_EQ(d.mut, 0.5);
    // Row 2 of the list in the standard-phase dialog, the one after the blank row, is phase 1.
    EXPECT_EQ(d.stdphase, 1);
    EXPECT_DOUBLE_EQ(d.stdweight, 25.0);
    EXPECT_EQ(projopts[kOptFileType], 1);
}

TEST(Projdlg, FivePagesInNewMode)
{
    Fresh f;
    // A fixed working directory keeps the pictures the same on every machine.
    fs::current_path("/");
    // General needs no click as it is the first page. The others are opened and then photographed,
    // and Cancel ends the run without a file.
    const std::string script = "snap projdlg_general\n" + ctl::pattern + "snap projdlg_pattern\n" + ctl::phases +
                               "snap projdlg_phases\n" + ctl::instrument + "snap projdlg_instrument\n" +
                               ctl::corrections + "snap projdlg_corrections\n" + ctl::cancel;
    EXPECT_EQ(runnew(script), 2);
    // Back to the scratch directory once the pictures are taken. The snapshot directory was given
    // as a full path, so neither change of directory moves the pictures.
    fs::current_path(f.here.root);
    for (const char* name : {"projdlg_general", "projdlg_pattern", "projdlg_phases", "projdlg_instrument", "projdlg_corrections"})
        expectdlgsnap(name);
}

namespace {

// What a run of the dialog leaves: its status, the project file (empty
// when none was written) and whether a box with the text was shown.
struct Outcome {
    int status;
    std::string file;
};
Outcome newmix(const std::string& tail)
{
    // Queues the chooser's replies itself, so a caller needs a Fresh and a tail and nothing else.
    // The tail must end the dialog, with OK or with Cancel.
    mixreplies();
    const int st = runnew(mixscript(tail));
    const fs::path p = fs::current_path() / "mix.vdl";
    return {st, fs::exists(p) ? slurpfile(p) : std::string()};
}

} // namespace

// Each case adds a few clicks to mixscript, so its expected file shows what that one choice
// changes in the project of the first test. The file is compared as text and then read back for
// the settings concerned.
TEST(Projdlg, VariantsWriteTheirExpectedFiles)
{
    struct Case {
        const char* golden;
        std::string tail; // steps before "OK"
        std::function<void()> check; // the settings read back
    };
    // Lambda 2 and the intensity ratio are cleared together, because OK refuses one without the
    // other. The 10 backspaces are more than the fields hold.
    const std::string lambda12 = ctl::instrument + clear(12, 10) + "key \"1.2\"\n" + clear(13, 10) + clear(14, 10);
    const std::vector<Case> cases = {
        {"projdlg_userformat.vdl", ctl::pattern + "ctl 21\nctl 22\nkey \"(8F8.0)\"\n",
         [] {
             // The format replaces the file type: the type reads back as 0 although the loop sets
             // it to 1 before the case.
             EXPECT_EQ(datasettings.patformat, "(8F8.0)");
             EXPECT_EQ(projopts[kOptFileType], 0);
         }},
        {"projdlg_onewave.vdl", lambda12,
         [] {
             EXPECT_DOUBLE_EQ(wavecount.lambda1, 1.2);
             // A single wavelength is recorded as 0, not as 1.
             EXPECT_EQ(wavecount.count, 0);
             EXPECT_EQ(datasettings.sfacfile, 1) << "no scattering-factor file in the working directory";
         }},
        {"projdlg_neutron.vdl", ctl::instrument + "ctl 11\n",
         [] {
             EXPECT_EQ(datasettings.neutron, 1);
             // mixscript has ticked the polarization correction; choosing neutrons takes it out of
             // the file.
             EXPECT_EQ(datasettings.polcode, 0);
         }},
        {"projdlg_synchrotron.vdl", ctl::instrument + "ctl 10\n", [] { EXPECT_EQ(datasettings.synchrotron, 1); }},
        {"projdlg_bbtrans.vdl", ctl::instrument + "ctl 16\n",
         [] {
             // Transmission has a switch of its own, and the Debye-Scherrer one must then be off,
             // although mixscript had chosen that geometry.
             EXPECT_EQ(datasettings.bbtrans, 1);
             EXPECT_EQ(datasettings.debye, 0);
         }},
        {"projdlg_guinier.vdl", ctl::instrument + "ctl 18\n",
         [] {
             // Guinier keeps the mut value typed in mixscript while the Debye-Scherrer switch is
             // off.
             EXPECT_EQ(datasettings.debye, 0);
             EXPECT_DOUBLE_EQ(datasettings.mut, 0.5);
         }},
        {"projdlg_bbreflection.vdl", ctl::instrument + "ctl 15\n" + ctl::corrections + "ctl 13\n",
         [] { EXPECT_EQ(datasettings.debye + datasettings.bbtrans, 0); }},
        {"projdlg_sigma.vdl", ctl::pattern + "ctl 16\n", [] { EXPECT_EQ(datasettings.sigma, 1); }},
        {"projdlg_noabsorption.vdl", ctl::corrections + "ctl 13\n", [] { EXPECT_EQ(datasettings.debye, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Built inside the loop: a new scratch directory means that the mix.vdl of the case before
        // is gone, and no overwrite question upsets the script.
        Fresh f;
        projopts[kOptFileType] = 1; // an earlier project's file type
        const Outcome o = newmix(c.tail + ctl::ok);
        EXPECT_EQ(o.status, -2);
        EXPECT_EQ(o.file, golden(c.golden));
        // On a mismatch the text is kept in the directory the test was started from, since the
        // scratch directory is not the place to look for it later. For the sigma case the file is
        // projdlg_sigma.vdl.actual.
        if (o.file != golden(c.golden)) writetext(f.here.old / (std::string(c.golden) + ".actual"), o.file);
        EXPECT_EQ(readback("mix.vdl"), 0);
        c.check();
    }
}

namespace {

// The page (1 to 5) whose own label a drawn-text log line shows, 0 for none.
int pageoflog(const std::string& line)
{
    // A label from each page in page order, so the index plus one is the page number. A page is
    // known by the text it draws.
    const char* marks[5] = {"Project Name", "Step", "Parameters files", "Anomalous Scattering", "Polarization Correction"};
    // Box lines are left out because a message may contain a page's label: "Not a number in Step!"
    // would otherwise count as the Pattern page.
    if (line.rfind("msgbox ", 0) == 0) return 0;
    for (int k = 0; k < 5; ++k)
        if (line.find(marks[k]) != std::string::npos) return k + 1;
    return 0;
}

// Around the first box whose line holds text: whether it is of kind 0, the
// page drawn last before it and the page drawn first after it.
struct Aroundbox {
    bool kind0 = false;
    // Page numbers as pageoflog gives them; 0 means that no page was seen on that side of the box.
    int before = 0, after = 0;
};
Aroundbox aroundbox(const std::string& text)
{
    // One pass through the log. Until the box is found, page follows the last page drawn; after
    // it, the first page drawn ends the search. Pattern, box, Pattern gives 2 and 2. Without a
    // matching box kind0 stays false and both pages stay 0.
    Aroundbox a;
    int page = 0;
    bool seen = false;
    // Taken by value, because the line is changed below and the log must stay as it is for later
    // checks.
    for (std::string l : platform::eventlog()) {
        // A box's text is broken into lines with "|" between them. With blanks in their place a
        // message is found even where it was broken.
        for (char& c : l)
            if (c == '|') c = ' ';
        if (!seen && l.rfind("msgbox ", 0) == 0 && l.find(text) != std::string::npos) {
            seen = true;
            a.kind0 = l.find(" kind 0 ") != std::string::npos;
            a.before = page;
            // The box's own line says nothing about a page, so the search goes on with the next
            // one.
            continue;
        }
        const int p = pageoflog(l);
        if (p == 0) continue;
        if (seen) {
            a.after = p;
            break;
        }
        page = p;
    }
    return a;
}

} // namespace

// Checks that OK refuses incomplete or unusable input with the right message, writes no file and
// returns to the page it was pressed on. The cases fall into two groups, told apart by their
// position in the table.
TEST(Projdlg, OkRefusesWhatTheReadersWouldRefuse)
{
    struct Case {
        std::string script;
        std::string message;
        // Replies needed on top of those for mixscript, empty for most cases.
        std::vector<Reply> replies = {};
    };
    const std::string name = type(12, "mix");
    const std::string patternfields =
        ctl::pattern + type(9, "a.xy") + type(11, "5") + type(12, "150") + type(13, "0.02") + type(14, "10");
    const std::string onephase = ctl::phases + "ctl 12\n";
    const std::vector<Reply> phase{Reply{1, "", "", {{"", "a.pha"}}}};
    // Opens the standard-phase dialog, deletes the four characters of "0.00" and accepts. No
    // standard phase is chosen here; in the case that uses this, mixscript has already chosen
    // phase 1.
    const std::string stdweightblank = ctl::phases + "ctl 14\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nctl 10\n";
    // The first four start from an empty record and fill one requirement more each time, which
    // also shows the order of the checks: name, pattern fields, phases, wavelength. The rest start
    // from the complete project of mixscript and spoil one entry, so the message can come from
    // that entry alone.
    const std::vector<Case> cases = {
        {ctl::ok, "You have to assign a name to the project!"},
        {name + ctl::ok, "Please fill all the necessary Pattern fields!"},
        {name + patternfields + ctl::ok, "No phases have been supplied!"},
        {name + patternfields + onephase + ctl::ok, "The wavelength has not been supplied!", phase},
        {ctl::general + clear(12, 5) + "key \"mi x\"\n" + ctl::ok, "The project name must not contain blanks!"},
        {ctl::pattern + clear(13, 5) + "key \"-0.02\"\n" + ctl::ok, "The 2-Theta range is not valid!"},
        {ctl::pattern + clear(12, 5) + "key \"4\"\n" + ctl::ok, "The 2-Theta range is not valid!"},
        {ctl::pattern + clear(14, 5) + "key \"11\"\n" + ctl::ok, "The # of counts per record must be between 1 and 10!"},
        {ctl::pattern + "ctl 21\nctl 22\nkey \"8F8.0\"\n" + ctl::ok, "The user format must contain '(' !"},
        {ctl::instrument + clear(14, 5) + ctl::ok, "Lambda 2 and the Intensity ratio 1/2 go together!"},
        {ctl::instrument + clear(14, 5) + "key \"1.5\"\n" + ctl::ok, "The Intensity ratio 1/2 must lie between 0 and 1!"},
        {ctl::corrections + clear(12, 5) + ctl::ok, "The Polarization Factor has not been supplied!"},
        {ctl::corrections + clear(14, 5) + ctl::ok, "The mut value has not been supplied!"},
        {stdweightblank + ctl::ok, "The weight of the standard phase has not been supplied!"},
        {ctl::pattern + clear(13, 5) + "key \"0.0.2\"\n" + ctl::ok, "Not a number in Step!"},
        {ctl::phases + "ctl 11\nctl 12\nctl 6\n" + ctl::ok, "Blanks are not allowed in the file name /data/my hkl/corundum.hkl",
         {Reply{1, "", "", {{"/data/my hkl", "corundum.hkl"}}}}},
        {ctl::general + type(13, "!") + ctl::ok, "The character '!' is not allowed in: Corundum, fluorite and zincite!"},
        {ctl::phases + "ctl 9\nctl 12\n" + ctl::ok, "Line longer than 256 characters: /" + std::string(240, 'd') + "/zincite.pha",
         {Reply{1, "", "", {{"/" + std::string(240, 'd'), "zincite.pha"}}}}},
        {ctl::instrument + clear(12, 8) + "key \"0\"\n" + ctl::ok, "The wavelength must be positive!"},
        {ctl::instrument + clear(13, 8) + "key \"0\"\n" + clear(14, 8) + "key \"0.5\"\n" + ctl::ok,
         "No wavelength or a negative value supplied"},
        {ctl::instrument + clear(12, 8) + "key \"3.5\"\n" + ctl::ok,
         "Error in DATA directive : wavelength  3.50000 A outside the X-ray range 0.1 - 3.0 A"},
        {ctl::phases + "ctl 9\nctl 12\n" + ctl::ok, "/data/ph/.zincite.pha - The full path is required",
         {Reply{1, "", "", {{"/data/ph", ".zincite.pha"}}}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.message);
        Fresh f;
        mixreplies();
        // The 4 is the number of cases at the head of the table that bring their whole script. A
        // case of that kind must be put among them and the number raised here and in the next
        // line.
        std::string script = i < 4 ? c.script : mixscript(c.script);
        // These scripts do not press mixscript's Adds. Left in the queue, the first of its replies
        // would answer the one Add of the wavelength case in place of the reply meant for it.
        if (i < 4) replies.clear();
        // Appended at the end, because the tail runs after the three Adds of mixscript have taken
        // their replies.
        for (const Reply& r : c.replies) replies.push_back(r);
        EXPECT_EQ(runnew(script + "ctl 2\n" + ctl::cancel), 2); // the box's OK, then Cancel
        // The title together with the start of the message, so that a box of another kind with the
        // same words does not pass.
        EXPECT_TRUE(loggedbox("\"W A R N I N G ...\" \"" + c.message.substr(0, 20)));
        EXPECT_TRUE(loggedbox(c.message.substr(0, 45)));
        EXPECT_FALSE(fs::exists("mix.vdl"));
        // A box to be acknowledged, and the page OK was pressed on comes back.
        const Aroundbox a = aroundbox(c.message.substr(0, 45));
        EXPECT_TRUE(a.kind0);
        // Without this the next check would also pass when no page was found at all, 0 being equal
        // to 0.
        EXPECT_NE(a.before, 0);
        EXPECT_EQ(a.after, a.before);
    }
}

// Each block is a separate run with its own Fresh: the question about the running project, the
// question about an existing file, a directory that cannot be entered, the name's extension, and
// the way in from the Load dialog.
TEST(Projdlg, NewFlowQuestionsAndFailures)
{
    {
        SCOPED_TRACE("discard? NO");
        Fresh f;
        // Phases in memory are what makes New ask whether the current project may be discarded.
        // With the count at 0, as Fresh leaves it, the script starts directly in the dialog.
        phasefiles.count = 2;
        phasefiles.name[1] = "keep.pha";
        EXPECT_EQ(runnew("ctl 3\n"), 2);
        EXPECT_TRUE(loggedbox("\"W A R N I N G ....\" \"Do you want to discard the current project?\""));
        EXPECT_EQ(phasefiles.count, 2);
    }
    {
        SCOPED_TRACE("discard? YES, then Cancel");
        Fresh f;
        // A running project in full: phases, job file names, the jobopen flag and both units
        // connected. Each of them is checked after the run.
        phasefiles.count = 1;
        phasefiles.name[1] = "keep.pha";
        jobfiles[14] = "run.vdl";
        jobfiles[15] = "run.out";
        jobopen = 1;
        recio::openunit(unitnos.project, "run.vdl", recio::Status::unknown, recio::Form::formatted);
        recio::openunit(unitnos.listing, "run.out", recio::Status::unknown, recio::Form::formatted);
        mixreplies();
        // YES to the question discards nothing yet. As the dialog is cancelled afterwards, the
        // running project must be found complete, with its units still connected.
        EXPECT_EQ(runnew("ctl 2\n" + mixscript(ctl::cancel)), 2);
        EXPECT_FALSE(fs::exists("mix.vdl"));
        EXPECT_EQ(phasefiles.count, 1);
        EXPECT_EQ(phasefiles.name[1], "keep.pha");
        EXPECT_EQ(jobfiles[14], "run.vdl");
        EXPECT_EQ(jobfiles[15], "run.out");
        EXPECT_EQ(jobopen, 1);
        EXPECT_TRUE(recio::isconnected(unitnos.project));
        EXPECT_TRUE(recio::isconnected(unitnos.listing));

        // The same New accepted: the file is written first, then the
        // running project's units close.
        mixreplies();
        EXPECT_EQ(runnew("ctl 2\n" + mixscript(ctl::ok)), -2);
        EXPECT_EQ(slurpfile(f.here.root / "mix.vdl"), golden("projdlg_mix.vdl"));
        EXPECT_EQ(jobopen, 0);
        EXPECT_FALSE(recio::isconnected(unitnos.project));
        EXPECT_FALSE(recio::isconnected(unitnos.listing));
        EXPECT_EQ(jobfiles[14], "mix.vdl");
    }
    {
        SCOPED_TRACE("overwrite? NO keeps the edits, YES writes");
        Fresh f;
        writetext("mix.vdl", "old\n");
        mixreplies();
        // OK, NO, OK, YES. After NO the second OK is pressed without typing again, so the expected
        // file can come out only if the entries were kept.
        const int st = runnew(mixscript(ctl::ok + "ctl 3\n" + ctl::ok + "ctl 2\n"));
        EXPECT_EQ(st, -2);
        EXPECT_TRUE(loggedbox("\"Warning !\" \"Do you agree to overwrite the file"));
        EXPECT_EQ(slurpfile("mix.vdl"), golden("projdlg_mix.vdl"));
    }
    {
        SCOPED_TRACE("overwrite? NO, then Cancel");
        Fresh f;
        writetext("mix.vdl", "old\n");
        mixreplies();
        EXPECT_EQ(runnew(mixscript(ctl::ok + "ctl 3\n" + ctl::cancel)), 2);
        EXPECT_EQ(slurpfile("mix.vdl"), "old\n");
    }
    {
        SCOPED_TRACE("a working directory that does not exist");
        Fresh f;
        // A name to recognise: had the failed change of directory come after the job files were
        // set, this would be gone.
        jobfiles[14] = "run.vdl";
        const std::string title = jobtitle;
        mixreplies();
        // Inside the scratch directory, which is new, so the directory surely does not exist.
        const std::string gone = (f.here.root / "gone").string();
        // 200 backspaces remove the working directory shown in the field before the new one is
        // typed. After the error box is acknowledged the dialog is open again, hence the Cancel.
        EXPECT_EQ(runnew(mixscript(ctl::general + clear(10, 200) + "key \"" + gone + "\"\n" + ctl::ok + "ctl 2\n" + ctl::cancel)), 2);
        EXPECT_TRUE(loggedbox("\"ERROR\" \" Cannot change to the working directory"));
        EXPECT_EQ(jobfiles[14], "run.vdl");
        EXPECT_EQ(jobtitle, title);
        EXPECT_EQ(fs::current_path(), f.here.root);
    }
    {
        SCOPED_TRACE("a name with two dots");
        Fresh f;
        mixreplies();
        // The name becomes "mix.a.b". The part after the last dot is taken as the extension and
        // replaced, which gives mix.a.vdl and mix.a.out, and %mixture carries "mix.a".
        EXPECT_EQ(runnew(mixscript(ctl::general + "ctl 12\nkey <End>\nkey \".a.b\"\n" + ctl::ok)), -2);
        EXPECT_TRUE(fs::exists("mix.a.vdl"));
        EXPECT_EQ(jobfiles[14], "mix.a.vdl");
        EXPECT_EQ(jobfiles[15], "mix.a.out");
        EXPECT_NE(slurpfile("mix.a.vdl").find("%mixture mix.a\n"), std::string::npos);
    }
    {
        SCOPED_TRACE("from the Load dialog for a missing file, declined");
        Fresh f;
        // Mode 1 with a name first asks whether the missing file is to be created; "ctl 3" answers
        // NO, and the status is the same 2 as for a cancelled dialog.
        EXPECT_EQ(runnew("ctl 3\n", 1, "nofile.vdl"), 2);
        EXPECT_TRUE(loggedbox("File nofile.vdl does not exist: do you want create it ?"));
    }
}

namespace {

// Plays the script through projreread, the way into Modify. The result is 0 when the file was
// written, 2 after Cancel and -1 when the readers refuse the file. Of dirs, element 1 is the
// working directory, 2 the project file and 3 the listing; the call may change them.
int reread(const std::string& name, const std::string& script, std::array<std::string, 4>& dirs)
{
    platform::loadscript(script);
    // A start value that is not among the expected results, so a call that failed to set its
    // status would show.
    int status = 9;
    try {
        projreread(name, dirs, status);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << s.text;
        status = -99;
    }
    return status;
}

// The text a reader refused with, or "" when it accepted: the command
// reader and the DATA directive reader as a run uses them, their messages
// caught.
std::string readertext(const std::string& file)
{
    // Static, so the lambda below can reach it without a capture. It keeps its text from one call
    // to the next and is therefore cleared first.
    static std::string caught;
    caught.clear();
    msgdivert = [](std::string_view text, int severity) {
        // Keeps the first message of severity 1 and ignores later ones, so the text compared is
        // the one that began the refusal.
        if (severity == 1 && caught.empty()) caught = std::string(text);
    };
    const int st = readback(file);
    // The diversion is a global hook; it is removed before the result is looked at, so that later
    // messages take their normal way.
    msgdivert = nullptr;
    if (st == 0) return "";
    // The reason recorded by the reader comes before the caught message, which serves when none
    // was recorded.
    if (!rtrim(rdfailure).empty()) return std::string(rtrim(rdfailure));
    if (caught.rfind("Wrong command", 0) == 0) {
        // The box of an unknown command shows the line once with its "%".
        std::ifstream in(file);
        // Looks for the line of the file that the message quotes, one beginning with "%", and
        // builds the box's text from it with wrongcommand. If no line fits, the caught message is
        // returned as it is.
        for (std::string l; std::getline(in, l);) {
            const std::string t = std::string(rtrim(l));
            if (!t.empty() && t[0] == '%' && caught.find(t) != std::string::npos) return wrongcommand(t);
        }
    }
    return caught;
}

} // namespace

// Modify followed by OK without an edit must give the file back unchanged, byte for byte. That
// holds just for texts laid out as the dialog writes them, so the cases are the expected files of
// New and small changes to them.
TEST(Projdlg, ModifyRoundTrip)
{
    struct Case {
        std::string name;
        std::string text;
    };
    std::string variant = golden("projdlg_mix.vdl");
    // "0.02" becomes "0.0125" and "1.5406" becomes "1.54056". Both must come back with all their
    // digits, so a number may not be rounded when it is loaded into its field.
    variant.replace(variant.find("0.02"), 4, "0.0125");
    variant.replace(variant.find("1.5406"), 6, "1.54056");
    // What the file says of anomalous scattering and of the scattering-factor
    // file stays, whatever New would start with.
    std::string asked = golden("projdlg_mix.vdl");
    // Both lines are put where the dialog writes them, since the whole text is compared. The local
    // name hides the list of chooser titles, which is not used in this test.
    asked.insert(asked.find("  polcorr"), "  outfile \n");
    asked.insert(asked.find("  jump"), "  noanomalous \n");
    const std::vector<Case> cases = {
        {"check 1", golden("projdlg_mix.vdl")},
        {"a finer step and five decimals", variant},
        {"noanomalous and outfile", asked},
        {"user format", golden("projdlg_userformat.vdl")},
        {"one wavelength", golden("projdlg_onewave.vdl")},
        {"neutron", golden("projdlg_neutron.vdl")},
        {"B.B. transmission", golden("projdlg_bbtrans.vdl")},
        {"sigma", golden("projdlg_sigma.vdl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh f;
        writetext("mix.vdl", c.text);
        const std::string wd = f.here.root.string();
        // Fixed fields of 80 characters, as projreread takes them.
        std::array<std::string, 4> dirs{padto("/home", 80), padto(wd, 80), padto("mix.vdl", 80), padto("mix.out", 80)};
        // The project file exists, so OK leads to the overwrite question; "ctl 2" answers YES.
        EXPECT_EQ(reread("mix.vdl", ctl::ok + "ctl 2\n", dirs), 0);
        EXPECT_TRUE(loggedbox("\"Warning !\" \"Do you agree to overwrite the file"));
        EXPECT_EQ(slurpfile(f.here.root / "mix.vdl"), c.text);
        EXPECT_EQ(rtrim(dirs[2]), "mix.vdl");
        EXPECT_EQ(rtrim(dirs[3]), "mix.out");
        EXPECT_EQ(jobfiles[14], "mix.vdl");
    }
    {
        SCOPED_TRACE("NO brings the dialog back with the edits");
        Fresh f;
        writetext("mix.vdl", golden("projdlg_mix.vdl"));
        std::array<std::string, 4> dirs{padto("", 80), padto(f.here.root.string(), 80), padto("mix.vdl", 80), padto("", 80)};
        const std::string edit = "ctl 13\nkey <End>\nkey \" 2\"\n";
        // The title's addition is typed once, before the first OK. NO returns to the dialog, and
        // the second OK with YES must still write it.
        EXPECT_EQ(reread("mix.vdl", edit + ctl::ok + "ctl 3\n" + ctl::ok + "ctl 2\n", dirs), 0);
        std::string expected = golden("projdlg_mix.vdl");
        // "zincite" stands in the title, so "fluorite and zincite" must read "fluorite and zincite
        // 2".
        expected.replace(expected.find("zincite"), 7, "zincite 2");
        EXPECT_EQ(slurpfile("mix.vdl"), expected);
    }
    {
        SCOPED_TRACE("Cancel writes nothing");
        Fresh f;
        writetext("mix.vdl", golden("projdlg_mix.vdl"));
        std::array<std::string, 4> dirs{padto("", 80), padto(f.here.root.string(), 80), padto("mix.vdl", 80), padto("", 80)};
        EXPECT_EQ(reread("mix.vdl", "ctl 13\nkey \"x\"\n" + ctl::cancel, dirs), 2);
        EXPECT_EQ(slurpfile("mix.vdl"), golden("projdlg_mix.vdl"));
        // Fresh left the job file names empty, and a cancelled Modify may not fill them.
        EXPECT_TRUE(rtrim(jobfiles[14]).empty());
    }
}

// The dialog has a parse of its own for Modify. It is compared here with the readers of a real
// run: for each text the two must accept alike or refuse with the same words, and the parse must
// leave files and units untouched.
TEST(Projdlg, ModifyParseAgreesWithTheReaders)
{
    const std::string head = "%window\n%job T\n%mixture mix\n%init\n%data\n";
    const std::string tail = "%prelim\n%rietveld\n%continue\n";
    // The smallest set of directives the readers accept. The cases add one line to it, or leave
    // one out.
    const std::string good = "  phase a.pha\n  pattern a.xy\n  range 5 150 0.02\n  wavelength 1.5406\n";
    struct Case {
        std::string name;
        std::string text;
        // Puts files and paths in place for a case. The default does nothing, so the loop can call
        // it without asking.
        std::function<void()> setup = [] {};
    };
    // A directive line of another step that begins with "cont" makes the
    // command reader check the form-factor file's release.
    const std::string cont = "%prelim\n  cont 1\n%rietveld\n%continue\n";
    // Makes a setup that points the program at the named form-factor file. The file is created
    // when there is text for it, or when it is the one meant to exist empty; nosuch.xen is
    // therefore not created. The inner lambda copies name and text, because it runs long after the
    // arguments are gone.
    auto formfile = [](const std::string& name, const std::string& text) {
        return [=] {
            if (!text.empty() || name == "empty.xen") writetext(name, text);
            instpaths.formfile = name;
        };
    };
    std::string many;
    // With the five commands of head and the closing %continue this makes 199 + 5 + 1 = 205
    // commands.
    for (int i = 0; i < 199; ++i) many += "%prelim\n";
    // Most refusals come from one changed line. The line of 257 characters is made of "  jump"
    // with 6, 250 blanks and an x, one more than the 256 that fit. The cases on the structure file
    // and on the form-factor file depend on the directory as well as on the text, which is what
    // their setup prepares.
    const std::vector<Case> cases = {
        {"check 1", golden("projdlg_mix.vdl")},
        {"user format", golden("projdlg_userformat.vdl")},
        {"neutron", golden("projdlg_neutron.vdl")},
        {"no phases", head + "  pattern a.xy\n  range 5 150 0.02\n  wavelength 1.5406\n" + tail},
        {"no range", head + "  phase a.pha\n  wavelength 1.5406\n" + tail},
        {"no wavelength", head + "  phase a.pha\n  range 5 150 0.02\n" + tail},
        {"a bad range", head + good + "  range 150 5 0.02\n" + tail},
        {"a format without (", head + good + "  Format 8F8.0\n" + tail},
        {"record 11", head + good + "  record 11\n" + tail},
        {"polcorr 3", head + good + "  polcorr 3\n" + tail},
        {"a ratio above 1", head + "  phase a.pha\n  range 5 150 0.02\n  wavelength 1.54 1.55 2\n" + tail},
        {"two wavelengths of three", head + "  phase a.pha\n  range 5 150 0.02\n  wavelength 1.54 1.55\n" + tail},
        {"neutron and synchrotron", head + good + "  neutron\n  synchrotron\n" + tail},
        {"refl without numbers", head + good + "  refl a.hkl\n" + tail},
        {"too many parameter files", head + good + "  param a.par\n  param b.par\n" + tail},
        {"a wavelength outside the X-ray range", head + "  phase a.pha\n  range 5 150 0.02\n  wavelength 5\n" + tail},
        {"a letter in a number", head + good + "  polfraction 0.8x\n" + tail},
        {"a line of 257 characters", head + good + "  jump" + std::string(250, ' ') + "x\n" + tail},
        {"a ! in a name", head + "  phase a!b.pha\n  pattern a.xy\n  range 5 150 0.02\n  wavelength 1.5406\n" + tail},
        {"an unknown command", head + good + "%frobnicate\n" + tail},
        {"no mixture", "%window\n%data\n" + good + tail},
        {"no end", head + good},
        {"a directive before any command", "  phase a.pha\n" + head + good + tail},
        {"more than 200 commands after %continue", head + good + many + "%continue\n"},
        // The binary structure file as the command reader opens it.
        {"a structure file in a missing directory",
         "%window\n%job T\n%mixture nodir/mix\n%init\n%data\n" + good + tail},
        {"a structure file that is a directory", head + good + tail, [] { fs::create_directory("mix.bin"); }},
        {"a structure file another run holds", head + good + tail,
         [] {
             // Unit 77 plays the other run: it holds mix.bin locked while the parse and the
             // readers try it.
             recio::openunit(77, "mix.bin", recio::Status::unknown, recio::Form::unformatted, recio::Access::direct);
             recio::lockunit(77);
         }},
        {"a structure file that exists", head + good + tail, [] { writetext("mix.bin", std::string(4096, 'x')); }},
        // The form-factor file's release.
        {"cont with the form-factor file missing", head + good + cont, formfile("nosuch.xen", "")},
        {"cont with an empty form-factor file", head + good + cont, formfile("empty.xen", "")},
        {"cont with another release", head + good + cont, formfile("old.xen", "12.95 form factors\n")},
        {"cont with the release read", head + good + cont, formfile("new.xen", "12.96 form factors\n")},
        {"no cont line, no form-factor file", head + good + tail, formfile("nosuch.xen", "")},
    };
    // The setups change this path and Fresh does not reset it, so it is put back after each case.
    const std::string formsaved = instpaths.formfile;
    // Every file of the directory with its contents ("/" for a directory).
    auto tree = [] {
        // Ordered by path, so two pictures of the same directory are equal whatever order the
        // iterator delivers.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator("."))
            out[e.path().string()] = e.is_directory() ? "/" : slurpfile(e.path());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh f;
        writetext("p.vdl", c.text);
        // After Fresh, so that its files land in this case's scratch directory, and before the
        // picture is taken, so that they do not count as changes.
        c.setup();
        Projrec rec;
        projnew(rec);
        const auto before = tree();
        const int units = recio::openunits();
        // An empty result means accepted; otherwise it is the text of the refusal.
        const std::string parsed = projparse("p.vdl", rec);
        // The parse creates, changes and leaves open no file.
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(recio::openunits(), units);
        // The readers come last because a real reading opens, and may create, the structure file,
        // which would spoil the comparison of the directory above.
        EXPECT_EQ(parsed, readertext("p.vdl"));
        // Released after both have met the lock; closing it earlier would let the readers succeed
        // where the parse had refused.
        recio::closeunit(77);
        instpaths.formfile = formsaved;
        // Agreement alone would also hold if both sides accepted the text. For these cases the
        // refusal itself is checked, and for some its wording.
        if (c.name.rfind("a structure file", 0) == 0 && c.name != "a structure file that exists") {
            EXPECT_EQ(parsed.rfind("Cannot open the structure file ", 0), 0u) << parsed;
        }
        if (c.name.rfind("cont with", 0) == 0 && c.name != "cont with the release read") {
            EXPECT_NE(parsed, "");
        }
        if (c.name.rfind("more than 200", 0) == 0) {
            EXPECT_NE(parsed, "");
        }
        if (c.name == "check 1") {
            EXPECT_EQ(parsed, "");
        }
        if (c.name == "no phases") {
            EXPECT_EQ(parsed, "No Phases supplied! ");
        }
    }
}

// Opens Modify while another project is running and cancels it. Units, job files, phases, window
// mode, listings and structure files must be as they were, for a second project and then for the
// running one.
TEST(Projdlg, ModifyLeavesTheRunningProjectAlone)
{
    Fresh f;
    // The running project at a prompt: its units, job files and phases.
    writetext("run.vdl", golden("projdlg_mix.vdl"));
    recio::openunit(unitnos.project, "run.vdl", recio::Status::old, recio::Form::formatted);
    recio::openunit(unitnos.listing, "run.out", recio::Status::unknown, recio::Form::formatted);
    recio::writeline(unitnos.listing, " listing of the running project");
    // Its structure file open and held, as the command reader leaves it.
    recio::openunit(unitnos.bsf, "run.bin", recio::Status::unknown, recio::Form::unformatted, recio::Access::direct);
    // The lock is what separates a structure file in use from one that just exists.
    recio::lockunit(unitnos.bsf);
    jobopen = 1;
    jobfiles[1] = "run.bin";
    jobfiles[14] = "run.vdl";
    jobfiles[15] = "run.out";
    phasefiles.count = 1;
    phasefiles.name[1] = "run.pha";
    winmode = 1;
    const Jobfiles jobs = jobfiles;
    // The other project: "%nowindow" and "%init", a listing and no .bin.
    std::string other = golden("projdlg_mix.vdl");
    // The expected file begins with the 7 characters of "%window". Read by the command reader,
    // "%nowindow" would change the window mode, so winmode still being 1 below shows that Modify
    // did not let it.
    other.replace(0, 7, "%nowindow");
    // With this mixture name the structure file would be oth.bin, which must not appear.
    other.replace(other.find("%mixture mix"), 12, "%mixture oth");
    writetext("oth.vdl", other);
    writetext("oth.out", "the other listing\n");
    std::array<std::string, 4> dirs{padto("", 80), padto(f.here.root.string(), 80), padto("oth.vdl", 80), padto("oth.out", 80)};
    EXPECT_EQ(reread("oth.vdl", ctl::cancel, dirs), 2);
    EXPECT_EQ(slurpfile("oth.out"), "the other listing\n");
    EXPECT_FALSE(fs::exists("oth.bin"));
    EXPECT_EQ(winmode, 1);
    EXPECT_EQ(jobopen, 1);
    EXPECT_TRUE(recio::isconnected(unitnos.project));
    EXPECT_TRUE(recio::isconnected(unitnos.listing));
    EXPECT_EQ(recio::unitname(unitnos.bsf), "run.bin");
    EXPECT_EQ(jobfiles.names, jobs.names);
    EXPECT_EQ(phasefiles.count, 1);
    EXPECT_EQ(phasefiles.name[1], "run.pha");

    // Modify of the running project itself: the structure file it holds
    // would be opened again by its own run, so the dialog opens.
    std::string self = golden("projdlg_mix.vdl");
    // Now the structure file is run.bin, the very one this program holds. The parse refuses a file
    // locked by another run, but this lock is the program's own and must not stop the dialog.
    self.replace(self.find("%mixture mix"), 12, "%mixture run");
    writetext("run.vdl", self);
    std::array<std::string, 4> selfdirs{padto("", 80), padto(f.here.root.string(), 80), padto("run.vdl", 80), padto("run.out", 80)};
    platform::clearlog();
    EXPECT_EQ(reread("run.vdl", ctl::cancel, selfdirs), 2);
    EXPECT_TRUE(logged("Modify project"));
    EXPECT_EQ(recio::unitname(unitnos.bsf), "run.bin");
    // Closed before the listing is compared, so that the line written through the unit is in the
    // file.
    recio::closeunit(unitnos.bsf);
    recio::closeunit(unitnos.project);
    recio::closeunit(unitnos.listing);
    jobopen = 0;
    EXPECT_EQ(slurpfile("run.out"), " listing of the running project\n");

    // A binary structure file that exists is left as it is.
    writetext("oth.bin", "structure file of the other project");
    EXPECT_EQ(reread("oth.vdl", ctl::cancel, dirs), 2);
    EXPECT_EQ(slurpfile("oth.bin"), "structure file of the other project");

    // A file the readers refuse: its message in a box, no dialog.
    platform::clearlog();
    // There is no range directive, so the readers refuse the file.
    writetext("bad.vdl", "%window\n%job T\n%mixture bad\n%data\n  phase a.pha\n%continue\n");
    EXPECT_EQ(reread("bad.vdl", "ctl 2\n", dirs), -1);
    EXPECT_TRUE(loggedbox("Range directive has not been supplied"));
    // The log was cleared before this call, so the title can only be missing because the dialog
    // did not open.
    EXPECT_FALSE(logged("Modify project"));
}

// Takes a project file that the dialog did not write, in a copy of the example's directory. The
// layout may change here, so the test looks at a few places in the text and at the settings read
// back, not at the whole file.
TEST(Projdlg, ModifyOfTheBundledExample)
{
    Fresh f;
    const fs::path ex = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";
    for (const auto& e : fs::directory_iterator(ex)) fs::copy_file(e.path(), f.here.root / e.path().filename());
    std::array<std::string, 4> dirs{padto("", 80), padto(f.here.root.string(), 80), padto("cfz.vdl", 80), padto("cfz.out", 80)};
    EXPECT_EQ(reread("cfz.vdl", ctl::ok + "ctl 2\n", dirs), 0);
    const std::string text = slurpfile("cfz.vdl");
    EXPECT_EQ(text.rfind("%window\n", 0), 0u);
    // The dialog closes the file with %continue, so the example's %end must not survive.
    EXPECT_EQ(text.find("%end"), std::string::npos);
    EXPECT_NE(text.find("%prelim   \n%rietveld \n%continue \n"), std::string::npos);
    EXPECT_EQ(readback("cfz.vdl"), 0);
    EXPECT_EQ(phasefiles.count, 3);
    EXPECT_EQ(phasefiles.name[3], "zincite.pha");
    EXPECT_EQ(phasefiles.param[2], "fluorite.par");
    EXPECT_EQ(datasettings.patfile, "cfz.xy");
    EXPECT_DOUBLE_EQ(tthrange.step, 0.02);
    // Six decimals must pass through the dialog's fields without loss.
    EXPECT_DOUBLE_EQ(wavecount.lambda1, 1.540593);
    EXPECT_DOUBLE_EQ(wavecount.lambda2, 1.544427);
}

// Tests the functions behind the Phases page directly, without a window or a script.
TEST(Projdlg, PhasesPageLists)
{
    Projrec rec;
    projnew(rec);
    // Builds the list a chooser would return, with the directory "/d" for each file.
    auto names = [](std::initializer_list<const char*> l) {
        std::vector<Chosenfile> v;
        for (const char* n : l) v.push_back({"/d", n});
        return v;
    };
    {
        SCOPED_TRACE("four phases added to eight");
        EXPECT_EQ(addphases(rec, names({"p1.pha", "p2.pha", "p3.pha", "p4.pha", "p5.pha", "p6.pha", "p7.pha", "p8.pha"})), 8);
        // The record holds ten phases. After eight there is room for q1 and q2, so the call
        // returns 2, the number added, and leaves out the other two.
        EXPECT_EQ(addphases(rec, names({"q1.pha", "q2.pha", "q3.pha", "q4.pha"})), 2);
        EXPECT_EQ(rec.nphases, 10);
        EXPECT_EQ(rec.phasename[10], "q2.pha");
    }
    {
        SCOPED_TRACE("companions go to the phase of their root");
        projnew(rec);
        addphases(rec, names({"quartz2.pha", "quartz.pha"}));
        // The root must agree as a whole: "quartz" goes to phase 2 and not to "quartz2". calcite
        // has no phase and "noroot" no extension, so both are passed over. The result lists the
        // phases that received a file.
        EXPECT_EQ(addcompanions(rec, 2, names({"quartz.par", "calcite.par", "noroot"})), std::vector<int>{2});
        EXPECT_EQ(rec.paramname[2], "quartz.par");
        EXPECT_EQ(rec.paramdir[2], "/d");
        EXPECT_EQ(rec.paramname[1], "");
    }
    struct Del {
        std::string name;
        // What is deleted: 1 the phases themselves, 2 their parameter files, 3 their intensity
        // files.
        int kind;
        std::vector<int> marked;
        // The columns expected afterwards, one entry for each phase that is left, with "" where it
        // has no such file.
        std::vector<std::string> phases, params, exts, ints;
        int standard;
    };
    // Start: a, b and c, with companions on b and the standard at phase 3. Deleting phase 1 moves
    // the rest up, so b's files follow it to place 1 and the standard becomes 2. Deleting phase 3
    // takes the standard away, which gives 0. Kinds 2 and 3 leave the phases and the standard
    // alone; kind 3 also clears the words that go with the file.
    const std::vector<Del> dels = {
        {"phase 1 goes, settings and standard move up", 1, {1}, {"b.pha", "c.pha"}, {"b.par", ""}, {"b.hkl", ""}, {"  2  1  2", ""}, 2},
        {"the standard phase goes", 1, {3}, {"a.pha", "b.pha"}, {"", "b.par"}, {"", "b.hkl"}, {"", "  2  1  2"}, 0},
        {"parameter files of the marked phases", 2, {2, 3}, {"a.pha", "b.pha", "c.pha"}, {"", "", ""}, {"", "b.hkl", ""}, {"", "  2  1  2", ""}, 3},
        {"intensity files of the marked phases", 3, {2}, {"a.pha", "b.pha", "c.pha"}, {"", "b.par", ""}, {"", "", ""}, {"", "", ""}, 3},
    };
    for (const Del& d : dels) {
        SCOPED_TRACE(d.name);
        projnew(rec);
        addphases(rec, names({"a.pha", "b.pha", "c.pha"}));
        rec.paramname[2] = "b.par";
        rec.extname[2] = "b.hkl";
        rec.extints[2] = "  2  1  2";
        rec.opts[3] = 3;
        deletephases(rec, d.kind, d.marked);
        // Stops here on a wrong count, because the loop below compares phase by phase.
        ASSERT_EQ(rec.nphases, static_cast<int>(d.phases.size()));
        for (std::size_t i = 0; i < d.phases.size(); ++i) {
            EXPECT_EQ(rec.phasename[i + 1], d.phases[i]);
            EXPECT_EQ(rec.paramname[i + 1], d.params[i]);
            EXPECT_EQ(rec.extname[i + 1], d.exts[i]);
            EXPECT_EQ(rec.extints[i + 1], d.ints[i]);
        }
        EXPECT_EQ(rec.opts.w[3], d.standard);
    }
}

TEST(Projdlg, PhasesPageButtonsAndWarnings)
{
    {
        SCOPED_TRACE("an empty list");
        Fresh f;
        EXPECT_EQ(runnew(ctl::phases + ctl::cancel), 2);
        // The page's controls as it left them: selectors 2 and 3, Delete
        // and Standard inactive.
        for (int k : {10, 11, 13, 14}) EXPECT_EQ(ctrltable[k].active, 0) << k;
        for (int k : {9, 12}) EXPECT_EQ(ctrltable[k].active, 1) << k;
    }
    {
        SCOPED_TRACE("Delete with nothing marked");
        Fresh f;
        replies = {Reply{1, "", "", {{"", "a.pha"}}}};
        // Adds one phase and presses Delete without marking it; "ctl 2" acknowledges the warning.
        EXPECT_EQ(runnew(ctl::phases + "ctl 12\nctl 13\nctl 2\n" + ctl::cancel), 2);
        EXPECT_TRUE(loggedbox("\"W A R N I N G ...\" \" You have to select the phase(s) to delete !\""));
        EXPECT_FALSE(fs::exists("belvoro.tmp")) << "the chooser's list file goes once read";
    }
    {
        SCOPED_TRACE("a marked row deleted, one file from a chooser without list file");
        Fresh f;
        // The second reply has no list, so the dialog must take the single file from the directory
        // and name of the request.
        replies = {Reply{1, "", "", {{"", "a.pha"}, {"", "b.pha"}}}, Reply{1, f.here.root.string(), "c.pha", {}}};
        Projrec rec;
        projnew(rec);
        // Row 1 of the list: its top is one line height below the option box.
        platform::loadscript(ctl::phases + "ctl 12\nctl 12\nclick 300 207\nctl 13\n" + ctl::cancel);
        int st = 0;
        // Called directly, not through runnew, because newproject does not hand out its record and
        // the phases left in it are what is checked.
        projdlg(80, 50, 1, rec, st);
        EXPECT_EQ(st, kProjCancel);
        ASSERT_EQ(rec.nphases, 2);
        EXPECT_EQ(rec.phasename[1], "b.pha");
        EXPECT_EQ(rec.phasename[2], "c.pha");
        EXPECT_EQ(rec.phasedir[2], f.here.root.string());
    }
}

TEST(Projdlg, EscCancelsEnterChoosesOk)
{
    // A fresh record is refused by OK: the warning shows that Enter chose it.
    struct Case {
        const char* what;
        std::string script;
        bool warned;
    };
    // The first Enter chooses OK, which is refused; the second acknowledges the warning, and Esc
    // then leaves the dialog. Esc alone must end it without a warning, even from inside a field.
    const Case cases[] = {
        {"Esc on the first page", "key <Esc>\n", false},
        {"Esc while a field is edited", type(12, "mix") + "key <Esc>\n", false},
        {"Enter while a field is edited", type(12, "mix") + "key <Enter>\nkey <Enter>\nkey <Esc>\n", true},
        {"Enter on the phases page", ctl::phases + "key <Enter>\nkey <Enter>\nkey <Esc>\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh f;
        Projrec rec;
        projnew(rec);
        platform::loadscript(c.script);
        int st = 0;
        projdlg(80, 50, 1, rec, st);
        EXPECT_EQ(st, kProjCancel);
        EXPECT_EQ(loggedbox("\"W A R N I N G ...\""), c.warned);
        // The dialog may treat Enter in its own way while it is open, but the setting is global
        // and must be back afterwards.
        EXPECT_EQ(rawenter, 0) << "the caller's Enter mode comes back";
        EXPECT_EQ(winlevel, 1);
    }
}

TEST(Projdlg, IntensityFileDialog)
{
    Fresh f;
    // Changes both options, then replaces the number in the field of control 2; control 6 is OK.
    // The field shows " 1", two characters, hence two backspaces before the 2 is typed.
    platform::loadscript("snap projdlg_reflinfo\nctl 4\nctl 5\nctl 2\nkey <End>\nkey <BS>\nkey <BS>\nkey \"2\"\nctl 6\n");
    int sigma = 0, perrec = 0, content = 0, st = 0;
    reflinfodlg(120, 120, "corundum.hkl", sigma, perrec, content, st);
    EXPECT_EQ(st, 1);
    // Three words, three columns each, in the order of the arguments: content, sigma, number per
    // record.
    EXPECT_EQ(reflwords(content, sigma, perrec), "  2  1  2");
    expectdlgsnap("projdlg_reflinfo");
    EXPECT_TRUE(logged("Information on the file:  corundum.hkl"));
    EXPECT_TRUE(logged("\" 1\""));
    EXPECT_EQ(winlevel, 1);
}

TEST(Projdlg, StandardPhaseDialog)
{
    Projrec rec;
    projnew(rec);
    // One record serves all the cases, so the loop sets the standard and the weight again before
    // each.
    rec.nphases = 2;
    rec.phasename[1] = "a.pha";
    rec.phasename[2] = "b.pha";
    struct Case {
        std::string name;
        int before;
        std::string script;
        int after;
        std::string weight;
    };
    // Without a click the standard stays. Phase 2 is the third row: 207 + 42 + 2 = 251. A click at
    // 209 meets the blank row, which keeps the standard already set. In the last case a backspace
    // and a 5 turn "0.00" into "0.05", and Cancel does not bring the old weight back.
    const std::vector<Case> cases = {
        {"no standard, OK keeps 0", 0, "snap projdlg_standard\nctl 10\n", 0, "0.00"},
        {"phase 2 chosen", 0, "ctl 2\nclick 200 " + std::to_string(124 + 22 + 3 * 20 + 1 + static_cast<int>(2 * 1.4 * 15) + 2) + "\nctl 10\n", 2, "0.00"},
        {"the blank row keeps the standard", 2, "ctl 2\nclick 200 " + std::to_string(124 + 22 + 3 * 20 + 1 + 2) + "\nctl 10\n", 2, "0.00"},
        {"typed weight stays after Cancel", 0, "key <BS>\nkey \"5\"\nctl 11\n", 0, "0.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh f;
        // The click positions in the table are worked out for this cell height; with another they
        // would meet the wrong row.
        ASSERT_EQ(fontcell.height, 15);
        rec.opts[3] = c.before;
        rec.stdweight = padto("0.00", 20);
        // The dialog normally opens on top of the project dialog. Here the test raises the window
        // level itself, and sets it back to 1 after the call.
        raiselevel();
        platform::loadscript(c.script);
        int st = 0;
        stdphdlg(120, 120, rec, st);
        EXPECT_EQ(rec.opts.w[3], c.after);
        EXPECT_EQ(rtrim(rec.stdweight), c.weight);
        winlevel = 1;
    }
    expectdlgsnap("projdlg_standard");
}

TEST(Projdlg, InstrumentCorrectionsGeneralAndPatternPages)
{
    // Runs the dialog on a record the test keeps. The record is changed in place, even by a run
    // that ends with Cancel, so a later run continues from what the earlier one left.
    auto rundlg = [](Projrec& rec, const std::string& script) {
        platform::loadscript(script);
        int st = 0;
        projdlg(80, 50, 2, rec, st);
        return st;
    };
    {
        SCOPED_TRACE("a source word of 7 is shown and stored as 1");
        Fresh f;
        Projrec rec;
        projnew(rec);
        rec.opts[4] = 7;
        EXPECT_EQ(rundlg(rec, ctl::instrument + ctl::cancel), kProjCancel);
        EXPECT_EQ(rec.opts.w[4], 1);
    }
    {
        SCOPED_TRACE("Debye-Scherrer ticks absorption, one click clears it; polarization off dims its controls");
        Fresh f;
        Projrec rec;
        projnew(rec);
        // Debye-Scherrer geometry. Opening the Corrections page is enough to switch on the
        // absorption word, without a click on its box.
        rec.opts[5] = 3;
        EXPECT_EQ(rundlg(rec, ctl::corrections + ctl::cancel), kProjCancel);
        EXPECT_EQ(rec.opts.w[8], 1);
        for (int k : {10, 11, 12}) EXPECT_EQ(ctrltable[k].active, 0) << k;
        EXPECT_EQ(ctrltable[14].active, 1);
        EXPECT_EQ(rundlg(rec, ctl::corrections + "ctl 13\n" + ctl::cancel), kProjCancel);
        // The click clears the tick, and the mut field goes inactive with it.
        EXPECT_EQ(rec.opts.w[8], 0);
        EXPECT_EQ(ctrltable[14].active, 0);
        // The dimmed monochromator options and factor take no clicks or keys.
        EXPECT_EQ(rundlg(rec, ctl::corrections + "ctl 10\nctl 11\n" + type(12, "0.8") + ctl::cancel), kProjCancel);
        EXPECT_EQ(rec.opts.w[7], 0);
        EXPECT_EQ(rtrim(rec.polfrac), "");
    }
    {
        SCOPED_TRACE("Browse for the pattern, keys of Step, the user format");
        Fresh f;
        Projrec rec;
        projnew(rec);
        replies = {Reply{1, "/data/pat", "cpd1a.xy", {}}};
        // The Step field takes the characters of a number, so the "a" is dropped and "0.02"
        // remains. Of the 45 letters typed as the user format 40 are kept, the length of that
        // field.
        const std::string script = ctl::pattern + "ctl 10\n" + type(13, "0.0a2") + "ctl 21\n" +
                                   type(22, std::string(45, 'F')) + ctl::cancel;
        EXPECT_EQ(rundlg(rec, script), kProjCancel);
        EXPECT_EQ(rtrim(rec.patfile), "/data/pat/cpd1a.xy");
        EXPECT_EQ(rtrim(rec.tthstep), "0.02");
        EXPECT_EQ(rtrim(rec.userformat), std::string(40, 'F'));
        // Choosing the user format sets the file type to 0; going back to free format, below, sets
        // it to 1 and empties the format.
        EXPECT_EQ(rec.opts.w[9], 0);
        EXPECT_EQ(rundlg(rec, ctl::pattern + "ctl 17\n" + ctl::cancel), kProjCancel);
        EXPECT_EQ(rtrim(rec.userformat), "");
        EXPECT_EQ(rec.opts.w[9], 1);
    }
    {
        SCOPED_TRACE("Browse for the working directory");
        Fresh f;
        Projrec rec;
        projnew(rec);
        // For a directory the reply carries no name.
        replies = {Reply{1, "/data/work", "", {}}};
        EXPECT_EQ(rundlg(rec, "ctl 11\n" + ctl::cancel), kProjCancel);
        EXPECT_EQ(rtrim(rec.workdir), "/data/work");
    }
}

// A Format directive without Filetype must set the type to 0, so that a type left by an earlier
// project does not decide how the pattern is read. With neither directive the earlier type stays.
TEST(Projdlg, FormatWithoutFiletypeReadsWithTheFormat)
{
    Fresh f;
    const std::string head = "%window\n%job T\n%mixture mix\n%init\n%data\n  phase a.pha\n  range 5 150 0.02\n  wavelength 1.5406\n";
    writetext("one.vdl", head + "  Filetype 1\n%continue\n");
    writetext("two.vdl", head + "  Format (8F8.0)\n%continue\n");
    writetext("three.vdl", head + "%continue\n");
    // Read first to leave the type at 1, so the 0 after the second file is seen to come from its
    // Format line.
    EXPECT_EQ(readback("one.vdl"), 0);
    EXPECT_EQ(projopts[kOptFileType], 1);
    EXPECT_EQ(readback("two.vdl"), 0);
    EXPECT_EQ(projopts[kOptFileType], 0);
    EXPECT_EQ(datasettings.patformat, "(8F8.0)");
    // Its eight counts are read with the format: read as the earlier
    // project's 2-theta and count pairs they would be 2, 4, 6 and 8.
    writetext("two.vdl", "%window\n%job T\n%mixture mix\n%init\n%data\n  phase a.pha\n  pattern a.xy\n"
                         "  range 5 5.14 0.02\n  record 8\n  wavelength 1.5406\n  Format (8F8.0)\n%continue\n");
    // Eight fields of eight columns, as (8F8.0) reads them. The range fits: from 5 to 5.14 in
    // steps of 0.02 there are 7 steps and so 8 points.
    writetext("a.xy", "       1       2       3       4       5       6       7       8\n");
    EXPECT_EQ(readback("one.vdl"), 0);
    EXPECT_EQ(readback("two.vdl"), 0);
    // rdpattern is called directly here, so the test supplies the unit number for the pattern file
    // itself.
    datasettings.patunit = 34;
    int st = 0;
    rdpattern("a.xy", datasettings.patformat, datasettings.percount, 0, datasettings.caption, 0, st);
    EXPECT_EQ(st, 0);
    // Stops on a wrong number of points, before the loop asks for points that may not be there.
    // Point i must have the count i.
    ASSERT_EQ(obspattern.npts, 8);
    for (int i = 1; i <= 8; ++i) EXPECT_DOUBLE_EQ(obspattern.at(i, 2), i) << i;
    projopts[kOptFileType] = 3;
    EXPECT_EQ(readback("three.vdl"), 0);
    EXPECT_EQ(projopts[kOptFileType], 3); // neither: the type keeps its value
}

// Enters the example's project again through the dialog and runs the data step of both files with
// the real program. The two listings must agree line by line once the known differences are taken
// out.
TEST(Projdlg, NewProjectOfTheBundledExampleRunsItsDataStep)
{
    Fresh f;
    const fs::path ex = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";
    runhelp::Sandbox box;
    for (const auto& e : fs::directory_iterator(ex)) fs::copy_file(e.path(), box.work / e.path().filename());
    // New takes the current directory as the working directory, so the project file is written
    // beside the copied example files.
    fs::current_path(box.work);
    const std::string w = box.work.string();
    replies = {Reply{1, "", "", {{w, "corundum.pha"}, {w, "fluorite.pha"}, {w, "zincite.pha"}}},
               Reply{1, "", "", {{w, "corundum.par"}, {w, "fluorite.par"}, {w, "zincite.par"}}}};
    const std::string script = type(12, "new") + type(13, "Corundum, fluorite and zincite") + ctl::pattern +
                               type(9, "cfz.xy") + type(11, "5") + type(12, "150") + type(13, "0.02") + type(14, "1") +
                               "ctl 15\nctl 18\n" + ctl::phases + "ctl 12\nctl 10\nctl 12\n" + ctl::instrument +
                               type(12, "1.540593") + type(13, "1.544427") + type(14, "0.5") + "ctl 19\n" + ctl::ok;
    EXPECT_EQ(runnew(script), -2);
    EXPECT_EQ(jobfiles[14], "new.vdl");

    // The data step of both projects, unattended.
    auto dataonly = [&](const std::string& from, const std::string& to) {
        std::ifstream in(box.work / from);
        std::string text;
        for (std::string l; std::getline(in, l);) {
            const std::string t(rtrim(l));
            if (t == "%window") text += "%nowindow\n";
            else if (t == "%prelim" || t == "%rietveld" || t == "%continue") continue;
            else if (t == "%end") continue;
            else text += t + "\n";
        }
        writetext(box.work / to, text + "%end\n");
    };
    dataonly("new.vdl", "a.vdl");
    dataonly("cfz.vdl", "b.vdl");
    for (const char* p : {"a", "b"}) EXPECT_EQ(box.run({p}).exitcode, 0) << p;
    // Takes the listing from the line "Data Routine" on, leaving out what comes before the data
    // step.
    auto datapart = [&](const std::string& lst) {
        std::vector<std::string> lines = box.listing(lst), out;
        bool in = false;
        for (std::string l : lines) {
            if (l.find("Data Routine") != std::string::npos) in = true;
            if (!in || l.find("Corundum, fluorite and zincite") != std::string::npos) continue; // the titles differ
            // The dialog gives the phases their directory; the example names them bare.
            for (std::size_t k; (k = l.find(w + "/")) != std::string::npos;) l.erase(k, w.size() + 1);
            out.push_back(std::string(rtrim(l)));
        }
        return out;
    };
    const std::vector<std::string> a = datapart("a.out"), b = datapart("b.out");
    // Guards against comparing two empty lists, which is what a listing without the "Data Routine"
    // line would give.
    EXPECT_GT(a.size(), 50u);
    // Equal lengths first, since the loop uses one index for both lists.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}
