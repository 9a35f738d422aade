// The Load and Old Project dialogs on the headless window: the names they
// take from the configuration file and write back, their checks and
// messages, and what their other buttons call.

#include "dlgsnap.hpp"
#include "filehelp.hpp"
#include "guiharness.hpp"
#include "tmpdir.hpp"

#include "base/cmdfile.hpp"
#include "records/phasenames.hpp"
#include "dialogs/dirhelp.hpp"
#include "dialogs/projload.hpp"
#include "gui/browser.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

// Controls of the prompt: the title bar 1, the four fields 2 to 5, then
// "OK" 6, "Cancel" 7, "Browse" 8, "Edit" 9, "Modify" 10. A message box's
// first button is 2; the file chooser's name field 2, its OK 23, Cancel 24.
const std::string kOk = "ctl 6\n", kCancel = "ctl 7\n", kBrowse = "ctl 8\n", kEdit = "ctl 9\n", kModify = "ctl 10\n";
const std::string kBoxOk = "ctl 2\n";
constexpr int kFileCtl = 4, kListCtl = 5; // the input (or binary) and output name fields

// The field's text replaced by text (the field held `held` characters).
std::string retype(int ctl, std::size_t held, const std::string& text)
{
    // Focuses the field, goes to its end and deletes backwards, so held must cover the whole old
    // content: 7 for "mix.vdl" or "mix.out". A smaller number would leave the front of the old
    // name standing before the new text. The text goes into the script between double quotes and
    // so must not contain one itself.
    std::string s = "ctl " + std::to_string(ctl) + "\nkey <End>\n";
    for (std::size_t i = 0; i < held; ++i) s += "key <BS>\n";
    return s + "key \"" + text + "\"\n";
}

// A message box's text, its lines joined again where they were broken,
// contains text.
bool boxsays(const std::string& text)
{
    // Taken by value because the bars are erased from the copy; the log itself stays as it was for
    // later checks.
    for (std::string l : platform::eventlog()) {
        if (l.rfind("msgbox ", 0) != 0) continue;
        // Dropping the bars puts nothing in their place, so a path broken as "/tmp/ab|cd" is found
        // again as "/tmp/abcd". A searched text that holds a bar itself can never match.
        std::erase(l, '|');
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

// What a dialog handed back: its status and the three names. The tests see status 1 after OK and 2
// after Cancel or a refused discard.
struct Result {
    int status = 0;
    std::string work, file, list;
};

// Shared between the doubles below and the tests. The members are static because the doubles are
// free functions with no fixture to reach; SetUp clears the calls and the status, while modifyto
// keeps its value until a test sets it.
struct Recorded {
    static inline std::vector<std::string> calls;
    static inline std::array<std::string, 4> modifyto;
    static inline int modifystatus = 0;
    static inline std::string cfgpath;
};

// Stands in for the New dialog and answers 2, the same status the dialogs return when cancelled,
// so the caller sees a New that was declined.
void newdouble(int mode, std::string& name, int& st)
{
    Recorded::calls.push_back("newproject " + std::to_string(mode) + " " + name);
    st = 2;
}

// Stands in for the reread behind Modify. It records the name, the four strings it was given and
// then the configuration file as it is on disk at that moment, which lets a test prove that the
// file was written before the call.
void rereaddouble(const std::string& name, std::array<std::string, 4>& dirs, int& st)
{
    std::string call = "projreread " + name;
    for (const std::string& d : dirs) call += " [" + d + "]";
    Recorded::calls.push_back(call);
    // What the configuration file held when the project was reread.
    for (const std::string& l : filehelp::linesof(Recorded::cfgpath)) Recorded::calls.push_back("cfg " + l);
    st = Recorded::modifystatus;
    // A negative status leaves the caller's names untouched. Otherwise entries 1 to 3 (directory,
    // file, listing) are replaced; entry 0, the home directory, is never changed here.
    if (st >= 0)
        for (int i = 1; i < 4; ++i) dirs[static_cast<std::size_t>(i)] = Recorded::modifyto[static_cast<std::size_t>(i)];
}

// Records the globals at the moment of the call, since the caller may put jobfiles[1] back
// afterwards and a later look would miss the value the browser was given.
void browserdouble(int& st, std::string_view)
{
    Recorded::calls.push_back("Browser " + std::to_string(brwmode) + " rawenter " + std::to_string(rawenter) + " " +
                              jobfiles[1]);
    st = 1;
}

// Each test gets its own scratch tree, with the configuration file in h and the working directory
// in w/x. The current directory is the tree's root, so the relative name "w/x" in a configuration
// resolves there. The globals that the dialogs and tests change are saved and put back.
struct ProjLoad : ::testing::Test {
    fs::path root, home, work;
    fs::path oldcwd;
    GuiServices savedsvc;
    Instpaths savedpaths;
    std::string savedbsf;

    void SetUp() override
    {
        root = tmpdir::makescratch("vardel-load-");
        home = root / "h";
        work = root / "w" / "x";
        fs::create_directories(home);
        fs::create_directories(work);
        oldcwd = fs::current_path();
        fs::current_path(root);
        setenv("VARDEL_SNAPDIR", root.c_str(), 1);
        // Set only while the main window opens and removed straight after, and the log is then
        // emptied, so a test's log starts without the entries of the opening.
        setenv("VARDEL_LOG_TEXT", "1", 1);
        openmain();
        unsetenv("VARDEL_LOG_TEXT");
        platform::clearlog();
        savedsvc = guisvc;
        savedpaths = instpaths;
        savedbsf = jobfiles[1];
        instpaths.cfgpath = (home / "BelvoroV.cfg").string();
        // Deliberately unlike the "/h" that the tests write as the first line, so a result shows
        // whether the home directory came from here or from the file.
        instpaths.jobdir = "/home/crystal";
        Recorded::cfgpath = instpaths.cfgpath;
        Recorded::calls.clear();
        Recorded::modifystatus = 0;
        guisvc.newproject = newdouble;
        guisvc.projreread = rereaddouble;
        guisvc.Browser = browserdouble;
        phasefiles.count = 0;
        // The fonts in use.
        fonttable.normh = 15;
        fonttable.normw = 6;
        fonttable.normface = "Arial";
        fonttable.fixh = 16;
        fonttable.fixw = 8;
        fonttable.face[0] = "Courier";
    }
    // The current directory has to leave the scratch tree before the tree is removed. The error
    // code overloads keep a failed change or removal from throwing out of the teardown.
    void TearDown() override
    {
        guisvc = savedsvc;
        instpaths = savedpaths;
        jobfiles[1] = savedbsf;
        phasefiles.count = 0;
        std::error_code ec;
        fs::current_path(oldcwd, ec);
        unsetenv("VARDEL_SNAPDIR");
        windowhelp::closewindow();
        fs::remove_all(root, ec);
    }

    void writecfg(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        filehelp::writefile(instpaths.cfgpath, text);
    }
    std::vector<std::string> cfg() const { return filehelp::linesof(instpaths.cfgpath); }
    // Writes a short text, replacing what the file held; the tests need the file to exist and do
    // not read this content back.
    static void touch(const fs::path& p) { filehelp::writefile(p, "%job test\n"); }

    // Plays a script against either dialog, which share one signature, and returns what the dialog
    // left in its arguments. The script has to include the click that ends the dialog.
    static Result run(void (*dlg)(int, int, std::string&, std::string&, std::string&, int&), const std::string& script)
    {
        platform::loadscript(script);
        Result r;
        // The names go in as 256 blanks and the tests compare them with plain names such as "w/x",
        // so a dialog must replace the strings and not just overwrite their front.
        std::string a(256, ' '), b(256, ' '), c(256, ' ');
        // A status no test expects, so a dialog that returns without setting one, or stops, is
        // noticed.
        r.status = -99;
        try {
            // A Stop thrown from inside the dialog would leave its window on the stack. The
            // handler reports the text with the event log, then resets the stack and returns to
            // the main level.
            dlg(160, 60, a, b, c, r.status);
        } catch (const recio::Stop& s) {
            std::string log;
            for (const auto& l : platform::eventlog()) log += l + "\n";
            ADD_FAILURE() << s.text << "\n" << log;
            // The next case starts on a clean window.
            scrstack = Scrstack{};
            mainlevel();
        }
        r.work = a;
        r.file = b;
        r.list = c;
        // Level 1 is the main window alone: whatever the dialog opened, it must also have closed,
        // on every way out.
        EXPECT_EQ(winlevel, 1);
        return r;
    }
    static Result load(const std::string& script) { return run(loaddlg, script); }
    static Result old(const std::string& script) { return run(oldprojdlg, script); }
};

// ---- Load ----------------------------------------------------------------

TEST_F(ProjLoad, LoadShowsTheRememberedNamesAndOkWritesThemBack)
{
    // The remembered file is the structure file mix.bin, while the directory holds mix.vdl. The
    // seventh line is there to show that Load writes six lines and drops the rest.
    writecfg({"/h", "w/x", "mix.bin", "mix.out", " 15  6Arial", " 16  8Courier", "a seventh line"});
    touch(work / "mix.vdl");
    const Result r = load("snap load_dialog\n" + kOk);
    expectdlgsnap("load_dialog");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.work, "w/x");
    EXPECT_EQ(r.file, "mix.vdl") << "the structure file of an Old Project run offers its project";
    EXPECT_EQ(r.list, "mix.out");
    // OK makes the working directory current. The expected path is made canonical because the
    // scratch directory may be reached through a symbolic link.
    EXPECT_EQ(fs::current_path(), fs::canonical(work));
    // The home field shows the start-up directory; six lines, no trailing blanks.
    EXPECT_EQ(cfg(), (std::vector<std::string>{"/home/crystal", "w/x", "mix.vdl", "mix.out", " 15  6Arial",
                                                " 16  8Courier"}));
    // The project file exists, so OK must finish without calling New, the reread or the browser.
    EXPECT_TRUE(Recorded::calls.empty());
}

TEST_F(ProjLoad, LoadTakesNamesAsACrystallographerTypesThem)
{
    fs::create_directories(root / "w" / "y" / "sub");
    for (const char* f : {"a.b.vdl", "B.VDL", "c.txt"}) touch(root / "w" / "y" / f);
    touch(work / "mix.vdl");
    touch(work / "my mix.vdl");
    struct Case {
        const char* what;
        std::string workdir, script;
        std::string work, file, list;
    };
    const std::string y = (root / "w" / "y").string();
    const Case cases[] = {
        {"a name without extension is a project file", "w/x", retype(kFileCtl, 7, "mix") + kOk, "w/x", "mix.vdl",
         "mix.out"},
        {"inner blanks stay, outer ones go", "w/x", retype(kFileCtl, 7, " my mix.vdl ") + kOk, "w/x", "my mix.vdl",
         "mix.out"},
        {"Browse takes the directory and the name; the listing follows the root", "w/y",
         kBrowse + retype(2, 7, "a.b.vdl") + "ctl 23\n" + kOk, y, "a.b.vdl", "a.b.out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OK in the previous case moved into its working directory, from where the relative "w/x"
        // or "w/y" would no longer be found.
        fs::current_path(root);
        writecfg({"/h", c.workdir, "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
        // Cleared for each case, so the log checks after the loop see just the last one, the
        // Browse case, whose chooser listing they are about.
        platform::clearlog();
        const Result r = load(c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.work, c.work);
        EXPECT_EQ(r.file, c.file);
        EXPECT_EQ(r.list, c.list);
        EXPECT_EQ(cfg().at(2), c.file);
    }
    // The chooser listed the project files of w/y, whatever their case, and
    // neither the text file nor the subdirectory.
    EXPECT_TRUE(logged("a.b.vdl\""));
    EXPECT_TRUE(logged("B.VDL\""));
    EXPECT_FALSE(logged("c.txt"));
}

// No mix.vdl is created here, so both OK and Edit must turn to New. The single recorded call also
// shows that Edit does not go on to the browser once New has declined.
TEST_F(ProjLoad, LoadOffersNewForAMissingProjectFile)
{
    for (const std::string& button : {kOk, kEdit}) {
        SCOPED_TRACE(button);
        writecfg({"/h", "w/x", "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
        const std::string before = filehelp::slurp(instpaths.cfgpath);
        Recorded::calls.clear();
        platform::clearlog();
        // New declines; the dialog comes back and is cancelled.
        const Result r = load(button + kCancel);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Recorded::calls, (std::vector<std::string>{"newproject 1 mix.vdl"}));
        EXPECT_EQ(filehelp::slurp(instpaths.cfgpath), before);
    }
}

TEST_F(ProjLoad, LoadRefusesBadDirectoriesAndBlankNames)
{
    const std::string nope = (root / "nope").string();
    // The listing, which the box-only message must not reach.
    ASSERT_TRUE(recio::openunit(6, (root / "t.out").string(), recio::Status::unknown, recio::Form::formatted).ok());
    struct Case {
        const char* what;
        std::string workdir, file;
        std::string script, logged;
        std::string denied = ""; // a file of the working directory the user may not write
    };
    const Case cases[] = {
        {"a directory that does not exist", nope, "mix.vdl", kOk + kBoxOk + kCancel,
         "Illegal directory in: " + nope},
        {"a blank working directory", "", "mix.vdl", kOk + kCancel, "beep 100 100"},
        {"a blank input name", "w/x", "", kBrowse + kCancel, "beep 100 100"},
        {"a listing that cannot be written", "w/x", "mix.vdl", kOk + kBoxOk + kCancel,
         "Cannot write mix.out: Permission denied", "mix.out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::current_path(root);
        writecfg({"/h", c.workdir, c.file, "mix.out", " 15  6Arial", " 16  8Courier"});
        // The project file must exist in this case, or Load would offer New instead of getting as
        // far as the listing.
        if (!c.denied.empty()) {
            touch(work / "mix.vdl");
            touch(work / c.denied);
        }
        recio::denywrite(c.denied.empty() ? "" : (work / c.denied).string());
        const std::string before = filehelp::slurp(instpaths.cfgpath);
        platform::clearlog();
        const Result r = load(c.script);
        // An empty name lifts the denial, which would otherwise outlast the case and reach into
        // later ones.
        recio::denywrite("");
        EXPECT_EQ(r.status, 2);
        // Two ways to match: beeps stand in the log as they are, while a long message with the
        // scratch path may have been broken over lines and is found by boxsays.
        EXPECT_TRUE(logged(c.logged) || boxsays(c.logged));
        EXPECT_EQ(filehelp::slurp(instpaths.cfgpath), before);
        EXPECT_EQ(fs::current_path(), root) << "Cancel leaves the current directory";
    }
    // Closed before the file is read, so anything written to unit 6 would be on disk and make the
    // comparison fail.
    recio::closeunit(6);
    EXPECT_EQ(filehelp::slurp(root / "t.out"), "");
}

TEST_F(ProjLoad, ModifyRewritesTheConfigurationThenRereadsTheProject)
{
    touch(work / "mix.vdl");
    touch(work / "new.vdl");
    // A failed read: the dialog comes back as it was.
    writecfg({"/h", "w/x", "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
    // Negative, so the double leaves the names alone and the dialog must come back for the Cancel
    // that follows.
    Recorded::modifystatus = -2;
    Result r = load(retype(kListCtl, 7, "other.out") + kModify + kCancel);
    EXPECT_EQ(r.status, 2);
    ASSERT_GE(Recorded::calls.size(), 4u);
    EXPECT_EQ(Recorded::calls[0], "projreread mix.vdl [/home/crystal] [w/x] [mix.vdl] [other.out]");
    // Entry 0 is the call itself, so line n of the configuration file stands at calls[n]. Finding
    // the retyped other.out there shows that Modify saved the fields before the reread.
    EXPECT_EQ(Recorded::calls[1], "cfg /home/crystal");
    EXPECT_EQ(Recorded::calls[4], "cfg other.out");

    // A read that gives new names: the dialog shows them, not the file's.
    fs::current_path(root);
    // The first Modify has already put other.out into the file, so the second half starts from a
    // fresh one.
    writecfg({"/h", "w/x", "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
    Recorded::calls.clear();
    Recorded::modifystatus = 0;
    // The first entry is never copied by the double. The directory is absolute here, unlike the
    // "w/x" in the file, so the result shows which of the two the dialog took.
    Recorded::modifyto = {"", work.string(), "new.vdl", "new.out"};
    r = load(kModify + kOk);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.work, work.string());
    EXPECT_EQ(r.file, "new.vdl");
    EXPECT_EQ(r.list, "new.out");
    EXPECT_EQ(cfg().at(2), "new.vdl");
}

TEST_F(ProjLoad, EditOpensTheProjectInTheBrowsersEditorAndCancelChangesNothing)
{
    touch(work / "mix.vdl");
    writecfg({"/h", "w/x", "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
    const std::string before = filehelp::slurp(instpaths.cfgpath);
    jobfiles[1] = "running.bin";
    const Result r = load(kEdit + kCancel);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Recorded::calls,
              (std::vector<std::string>{"Browser 7 rawenter 1 " + (root / "w/x/mix.vdl").string()}));
    EXPECT_EQ(jobfiles[1], "running.bin") << "the running project's structure file is named again";
    EXPECT_EQ(filehelp::slurp(instpaths.cfgpath), before);
    EXPECT_EQ(fs::current_path(), root);
}

TEST_F(ProjLoad, LoadAsksBeforeTheCurrentProjectIsDiscarded)
{
    writecfg({"/h", "w/x", "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
    // A count above zero makes both dialogs ask first. The script holds one click and no Cancel,
    // so NO must end the call with status 2 without the prompt itself appearing.
    phasefiles.count = 2;
    // The question's NO (button 3 of the box) keeps the project.
    Result r = load("ctl 3\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(loggedbox("Do you want to discard the current project?"));
    r = old("ctl 3\n");
    EXPECT_EQ(r.status, 2);
}

TEST_F(ProjLoad, LongPathsTravelWhole)
{
    // A directory whose path is 150 characters long.
    fs::path deep = root;
    while (deep.string().size() < 140) deep /= "d123456789";
    deep = fs::path(deep.string() + "/" + std::string(149 - deep.string().size(), 'e'));
    ASSERT_EQ(deep.string().size(), 150u);
    fs::create_directories(deep);
    touch(deep / "mix.vdl");
    fs::current_path(deep);
    std::string cur;
    int len = 0;
    getcurdir(cur, len);
    EXPECT_EQ(cur, deep.string());
    EXPECT_EQ(len, 150);
    // The home line is written from here, so the long path is tested in the first line of the file
    // as well as in the second.
    instpaths.jobdir = cur;
    writecfg({"/h", deep.string(), "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier"});
    const Result r = load(kOk);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.work, deep.string());
    EXPECT_EQ(cfg().at(0), deep.string());
    EXPECT_EQ(cfg().at(1), deep.string());
}

// ---- Old Project -----------------------------------------------------------

TEST_F(ProjLoad, OldProjectKeepsEveryFurtherLineAndReturnsTheNames)
{
    // Differs from Load in three ways that the checks below follow: the home line stays "/h",
    // mix.vdl turns into mix.bin, and the lines after the sixth survive. "  eighth  " keeps its
    // leading blanks and loses the trailing ones.
    writecfg({"/h", "w/x", "mix.vdl", "mix.out", " 15  6Arial", " 16  8Courier", "seventh", "  eighth  "});
    touch(work / "mix.bin");
    Result r = old("snap oldproject_dialog\n" + retype(kListCtl, 7, "  mix2.out  ") + kOk);
    expectdlgsnap("oldproject_dialog");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.work, "w/x");
    EXPECT_EQ(r.file, "mix.bin");
    EXPECT_EQ(r.list, "mix2.out");
    EXPECT_EQ(cfg(), (std::vector<std::string>{"/h", "w/x", "mix.bin", "mix2.out", " 15  6Arial", " 16  8Courier",
                                                "seventh", "  eighth"}));

    // A directory with a blank in its name keeps it.
    fs::current_path(root);
    const fs::path mydata = root / "w" / "My Data";
    fs::create_directories(mydata);
    touch(mydata / "mix.bin");
    // The outer blanks must go and the one inside "My Data" must stay; cutting the name at its
    // first blank would lose the directory.
    writecfg({"/h", " " + mydata.string() + " ", "mix", "mix.out", " 15  6Arial", " 16  8Courier"});
    r = old(kOk);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.work, mydata.string());
    EXPECT_EQ(r.file, "mix.bin") << "a name without extension is a structure file";
    EXPECT_EQ(cfg().at(1), mydata.string());
}

TEST_F(ProjLoad, OldProjectChecksEachName)
{
    const std::string nope = (root / "nope").string();
    // An empty box means that no error is expected. That is the Browse case: the chooser opens
    // although the output name is blank, and its own Cancel, control 24, leads back to the prompt.
    struct Case {
        const char* what;
        std::vector<std::string> cfg;
        std::string script, box;
        std::string denied = ""; // a file of the working directory the user may not write
    };
    const Case cases[] = {
        {"a blank working directory", {"/h", "", "mix.bin", "mix.out"}, kOk, "You must supply the working directory."},
        {"a blank binary name", {"/h", "w/x", "", "mix.out"}, kOk, "You must supply the binary file name."},
        {"a blank output name", {"/h", "w/x", "mix.bin", ""}, kOk, "You must supply the output file name."},
        {"a directory that does not exist", {"/h", nope, "mix.bin", "mix.out"}, kOk, "Path not found: " + nope},
        {"a missing file", {"/h", "w/x", "gone.bin", "mix.out"}, kOk, "File not found: gone.bin"},
        {"Browse with a blank output name", {"/h", "w/x", "mix.bin", ""}, kBrowse + "ctl 24\n", ""},
        {"a structure file that cannot be written", {"/h", "w/x", "mix.bin", "mix.out"}, kOk,
         "Cannot write mix.bin: Permission denied", "mix.bin"},
        {"a listing that cannot be written", {"/h", "w/x", "mix.bin", "mix.out"}, kOk,
         "Cannot write mix.out: Permission denied", "mix.out"},
    };
    touch(work / "mix.bin");
    touch(work / "mix.out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::current_path(root);
        // These configurations stop after four lines, so the dialog also has to manage without the
        // font lines.
        writecfg(c.cfg);
        const std::string before = filehelp::slurp(instpaths.cfgpath);
        platform::clearlog();
        recio::denywrite(c.denied.empty() ? "" : (work / c.denied).string());
        // The click on the box's button is added only where a box is expected; without a box it
        // would go to control 2 of the prompt, a name field.
        const Result r = old(c.script + (c.box.empty() ? "" : kBoxOk) + kCancel);
        recio::denywrite("");
        EXPECT_EQ(r.status, 2);
        if (c.box.empty())
            EXPECT_FALSE(logged("msgbox \"ERROR\""));
        else
            EXPECT_TRUE(logged("msgbox \"ERROR\" \"" + c.box + "\""));
        EXPECT_EQ(filehelp::slurp(instpaths.cfgpath), before);
        EXPECT_EQ(fs::current_path(), root) << "Cancel leaves the current directory";
    }
}

// The dialog is given the same file name as the open unit, but running.bin lies in the root and
// not in w/x, so the check fails with a box. Neither that check nor the Cancel may close unit 30
// or lose the word still waiting in memory.
TEST_F(ProjLoad, OldProjectLeavesTheRunningStructureFileOpen)
{
    // The running project's structure file on unit 30, a word not yet written out.
    const fs::path bsf = root / "running.bin";
    bsfreset();
    ASSERT_TRUE(recio::openunit(30, bsf.string(), recio::Status::unknown, recio::Form::unformatted,
                                recio::Access::direct, recio::kRecordBytes)
                    .ok());
    const std::int32_t w = 4711;
    bsfput(1700, &w, 1);
    writecfg({"/h", "w/x", "running.bin", "mix.out", " 15  6Arial", " 16  8Courier"});
    const Result r = old(kOk + kBoxOk + kCancel);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(logged("msgbox \"ERROR\" \"File not found: running.bin\""));
    EXPECT_TRUE(recio::isconnected(30));
    const std::int32_t w2 = 815;
    // A second word, put after the dialog has returned, shows that the unit can still be written
    // and not merely that it counts as connected.
    bsfput(1701, &w2, 1);
    bsfflush();
    recio::closeunit(30);
    const std::string bytes = filehelp::slurp(bsf);
    // Word numbers count from 0 at four bytes each: word 1700 starts at byte 6800, word 1701 at
    // 6804, so the file needs at least 6808 bytes before both can be read.
    ASSERT_GE(bytes.size(), 4u * 1702);
    // Builds a word from its four bytes, lowest first in the file, independent of the machine's
    // own byte order. 4711 is hexadecimal 1267 and lies there as 67 12 00 00.
    auto intat = [&](std::size_t off) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[off + static_cast<std::size_t>(i)]);
        return static_cast<std::int32_t>(v);
    };
    EXPECT_EQ(intat(4 * 1700), 4711);
    EXPECT_EQ(intat(4 * 1701), 815);
}

} // namespace
