// The file chooser on the headless window: masks and types, the control
// numbers, the directory tree, names with their case, multiple selection and
// the list file, and the failures.

#include "dlgsnap.hpp"
#include "filehelp.hpp"
#include "guiharness.hpp"
#include "tmpdir.hpp"

#include "gui/chooser.hpp"
#include "gui/scrsave.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Rows of the Files list and of the tree: the lists start at y 134, a row
// every 22.4 pixels; the Files list at x 95..275, the tree at 285..625.
std::string filerow(int r) { return "180 " + std::to_string(static_cast<int>(134 + 22.4 * (r - 1) + 12)); }
// The 12 aims near the middle of a 22.4 pixel row and the cast drops the fraction: row 1 gives
// "400 146", row 2 is 168.4 and gives "400 168".
std::string treerow(int r) { return "400 " + std::to_string(static_cast<int>(134 + 22.4 * (r - 1) + 12)); }

// Makes an empty file. A relative name is resolved against the current directory, so the test's
// tmpdir::Here has to exist before the call.
void touch(const fs::path& p) { filehelp::writefile(fs::absolute(p), ""); }

// Runs one chooser from a fresh main window to its end and returns its status: 1 after OK, 2 after
// Cancel in the tests below. The script must hold the whole dialogue, including what closes it.
// VARDEL_LOG_TEXT is set just around openmain; the "text" entries that drawn searches depend on
// it.
int choose(Chooserreq& req, const std::string& script)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    platform::loadscript(script);
    int status = 0;
    try {
        filechooser(req, status);
    } catch (const recio::Stop& s) {
        // A Stop is turned into a test failure here so that it does not end the test program. The
        // status returned then is 0, unless filechooser had already set it, and so matches neither
        // OK nor Cancel.
        ADD_FAILURE() << "stop: " << s.text;
    }
    // Only the main window may be left: the chooser has to close its own window however it ended.
    EXPECT_EQ(winlevel, 1);
    return status;
}

// Tells whether the text was drawn at some moment of the logged run, not whether it is still on
// the screen. It matches a part of the entry, so "b.xyz" is found in a row with leading blanks.
bool drawn(const std::string& text)
{
    for (const std::string& l : platform::eventlog())
        if (l.rfind("text ", 0) == 0 && l.find(text) != std::string::npos) return true;
    return false;
}

// The closing quote of the text is left out of the pattern, so the title must match in full but
// the text may be just the beginning of the message.
bool boxsaid(const std::string& title, const std::string& text)
{
    for (const std::string& l : platform::eventlog())
        if (l.rfind("msgbox \"" + title + "\" \"" + text, 0) == 0) return true;
    return false;
}

// The two types are what the tests count from: a request that ends with three types had one
// appended. The file name, the working folder and the title keep their defaults unless the test
// sets them.
Chooserreq request(const std::string& dir, const std::string& mask, int multi = 0)
{
    Chooserreq r;
    r.dir = dir;
    r.mask = mask;
    r.types = {"  All files: *.*", "  Phase files: *.pha"};
    r.multi = multi;
    return r;
}

// The tree's rows of dir: its depth, the item of the current directory.
int depthof(const std::string& dir) { return static_cast<int>(std::count(dir.begin(), dir.end(), '/')) + 1; }

} // namespace

TEST(Chooser, MasksAndTypes)
{
    tmpdir::Here here;
    const std::string d = here.root.string();
    touch("a.pha");
    touch("b.xyz");
    struct Case {
        const char* what;
        std::string mask, name;
        std::size_t ntypes;
        std::string shown; // the type the field shows
    };
    // "phase.pha" is reduced to the mask "*.pha", which the second type already has, so the count
    // stays 2. "*.xyz" is in neither type, so a third one is made for it.
    for (const Case& c : {Case{"a file name gives its extension's type", "phase.pha", "*.pha", 2, "Phase files: *.pha"},
                          Case{"an unknown mask appends a type", "*.xyz", "*.xyz", 3, "Files : *.xyz"},
                          Case{"a blank mask takes the first type", "", "*.*", 2, "All files: *.*"}}) {
        SCOPED_TRACE(c.what);
        Chooserreq r = request(d, c.mask);
        EXPECT_EQ(choose(r, "ctl 23\n"), 1);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.dir, d);
        ASSERT_EQ(r.types.size(), c.ntypes);
        EXPECT_TRUE(drawn(c.shown));
    }
    // One more run with the appended type, to see that its mask also filters the Files list and
    // that the new type stands last in the caller's request.
    Chooserreq r = request(d, "*.xyz");
    EXPECT_EQ(choose(r, "ctl 23\n"), 1);
    EXPECT_EQ(r.types.back(), "  Files : *.xyz");
    EXPECT_TRUE(drawn("b.xyz"));
    EXPECT_FALSE(drawn("a.pha"));
}

TEST(Chooser, ControlsEnterAndCancel)
{
    tmpdir::Here here;
    const std::string d = here.root.string();
    Chooserreq r = request(d, "*.pha");
    r.name = "kept.pha";
    r.keepname = 1;
    EXPECT_EQ(choose(r, "key <Enter>\n"), 1); // Enter is OK
    // The main window is level 1, so index 2 is the chooser's level. The value is read after the
    // chooser has closed.
    EXPECT_EQ(winstack.lastentry[2], 24);     // no drive list: OK 23, Cancel 24
    EXPECT_EQ(r.name, "kept.pha");

    // Cancel after changing directory and name leaves the arguments alone.
    fs::create_directories("sub");
    Chooserreq c = request(d, "*.pha");
    c.name = "x.pha";
    // The tree shows the path first, one row a component, and then the subdirectories. For "/t/x"
    // depthof gives 3, the rows being "/", "t" and "x", so row 4 is "sub". The click moves the
    // chooser there before Cancel.
    EXPECT_EQ(choose(c, "click " + treerow(depthof(d) + 1) + "\nctl 24\n"), 2);
    EXPECT_EQ(c.dir, d);
    EXPECT_EQ(c.name, "x.pha");
    EXPECT_FALSE(fs::exists("belvoro.tmp"));
}

TEST(Chooser, NameFieldEditsAfterAClick)
{
    tmpdir::Here here;
    Chooserreq r = request(here.root.string(), "*.pha");
    // Keys before the click go nowhere; after it they edit the field.
    EXPECT_EQ(choose(r, "key \"zz\"\nclick 270 120\nkey <End>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\n"
                        "key \"new.pha\"\nctl 23\n"),
              1);
    // The field starts with "*.pha", whose five characters the five backspaces remove. Had the
    // early "zz" reached the field, two characters would be left in front of the new name.
    EXPECT_EQ(r.name, "new.pha");
}

TEST(Chooser, TypedPathsMasksAndEsc)
{
    tmpdir::Here here;
    fs::create_directories("sub");
    touch("a.pha");
    touch("b.xyz");
    touch("sub/s.pha");
    const std::string d = here.root.string(), sub = d + "/sub";
    // The name is put into the request beforehand instead of being typed, so the script starts at
    // the point where OK, Enter or Esc is given.
    struct Case {
        const char* what;
        std::string name, script;
        int status;
        std::string dir, chosen; // what OK returns
        std::string listed;      // a file row drawn
    };
    // A new mask does not end the dialogue: OK applies it and the chooser stays open. That is why
    // "*.xyz" needs a Cancel after it, and the mask with a folder needs a click on a file and a
    // second OK. A mask equal to the one in force ends it at once.
    const Case cases[] = {
        {"an absolute path is taken as it is", "/data/ph/zincite.pha", "ctl 23\n", 1, "/data/ph", "zincite.pha", ""},
        {"a file of the root", "/x.pha", "key <Enter>\n", 1, "/", "x.pha", ""},
        {"a relative name belongs to the folder shown", "sub/s.pha", "ctl 23\n", 1, d, "sub/s.pha", ""},
        {"a new mask filters the list", "*.xyz", "ctl 23\nctl 24\n", 2, d, "*.xyz", "b.xyz"},
        {"the mask in force is chosen with the folder", "*.pha", "ctl 23\n", 1, d, "*.pha", ""},
        {"a mask with a folder goes there", sub + "/*.pha", "ctl 23\nclick " + filerow(1) + "\nctl 23\n", 1, sub, "s.pha",
         "s.pha"},
        {"Esc is Cancel", "kept.pha", "key <Esc>\n", 2, d, "kept.pha", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chooserreq r = request(d, "*.pha");
        r.name = c.name;
        r.keepname = 1;
        EXPECT_EQ(choose(r, c.script), c.status);
        EXPECT_EQ(r.dir, c.dir);
        EXPECT_EQ(r.name, c.chosen);
        // An empty text would be found in whatever text entry comes first, so cases without a
        // listed file skip the check.
        if (!c.listed.empty()) {
            EXPECT_TRUE(drawn(c.listed));
        }
    }
}

TEST(Chooser, OpensInTheFolderLastUsedForTheKind)
{
    tmpdir::Here here;
    fs::create_directories("work");
    fs::create_directories("phases");
    const std::string work = fs::absolute("work").string(), phases = fs::absolute("phases").string();
    // An empty dir leaves the choice of the folder to the chooser. The name has no path of its
    // own, so the dir that comes back is the folder the chooser opened in.
    auto openedin = [](const std::string& mask, const std::string& workdir) {
        Chooserreq r = request("", mask);
        r.workdir = workdir;
        r.name = "n.x";
        r.keepname = 1;
        EXPECT_EQ(choose(r, "ctl 23\n"), 1);
        return r.dir;
    };
    EXPECT_EQ(openedin("*.cif", ""), here.root.string()) << "the current folder when nothing else is known";
    EXPECT_EQ(openedin("*.vdl", work), work) << "the working folder";
    // The remembered folder outlives a request, so the order of the runs matters: "*.pha" is asked
    // about only after this run, which names its folder outright and ends with OK.
    Chooserreq used = request(phases, "*.pha");
    used.name = "q.pha";
    used.keepname = 1;
    ASSERT_EQ(choose(used, "ctl 23\n"), 1);
    EXPECT_EQ(openedin("*.pha", work), phases) << "the folder last used for phase files";
    EXPECT_EQ(openedin("*.vdl", work), work) << "other kinds keep theirs";
    // The memory still holds the folder now removed, so the chooser has to notice that it is gone
    // and fall back to the working folder.
    fs::remove_all(phases);
    EXPECT_EQ(openedin("*.pha", work), work) << "a folder that went is not offered";
}

TEST(Chooser, TreeGoesUpDownAndToTheRoot)
{
    tmpdir::Here here;
    fs::create_directories("R/a/b");
    const std::string a = fs::absolute("R/a").string();
    // For "/t/R/a" the three slashes give da = 4: row 1 is the root, row 3 is R, row 4 is a, and
    // row 5 is its subdirectory b.
    const int da = depthof(a); // item of R/a; R is da - 1, b is da + 1
    struct Case {
        const char* what;
        int item;
        std::string dir;
    };
    for (const Case& c : {Case{"a subdirectory", da + 1, a + "/b"}, Case{"an ancestor", da - 1, fs::absolute("R").string()},
                          Case{"the root item", 1, "/"}, Case{"the current directory stays", da, a}}) {
        SCOPED_TRACE(c.what);
        Chooserreq r = request(a, "*.*");
        EXPECT_EQ(choose(r, "click " + treerow(c.item) + "\nctl 23\n"), 1);
        EXPECT_EQ(r.dir, c.dir);
        EXPECT_EQ(r.name, c.item == da ? "*.*" : ""); // a new directory clears the name
    }
}

TEST(Chooser, NamesKeepTheirCase)
{
    tmpdir::Here here;
    fs::create_directories("MyData");
    touch("MyData/Phase1.PHA");
    touch("MyData/other.txt");
    const std::string d = here.root.string();
    Chooserreq r = request(d, "phase.pha");
    // The mask "*.pha" must match "Phase1.PHA" and leave out other.txt, which makes the wanted
    // file row 1 of the list once the tree click has opened MyData.
    EXPECT_EQ(choose(r, "click " + treerow(depthof(d) + 1) + "\nclick " + filerow(1) + "\nctl 23\n"), 1);
    EXPECT_EQ(r.dir, d + "/MyData");
    EXPECT_EQ(r.name, "Phase1.PHA");
    // On a file system that tells case apart this holds only if both the folder and the file name
    // came back as they were spelled.
    EXPECT_TRUE(fs::exists(fs::path(r.dir) / r.name));
}

TEST(Chooser, MultipleSelectionWritesTheListFile)
{
    tmpdir::Here here;
    fs::create_directories("D");
    for (const char* n : {"a.pha", "b.pha", "c.pha"}) touch(fs::path("D") / n);
    const std::string d = fs::absolute("D").string();
    Chooserreq r = request(d, "*.pha", 1);
    EXPECT_EQ(choose(r, "click " + filerow(1) + "\nclick " + filerow(2) + "\nctl 23\n"), 1);
    // Builds the fixed-width records of the list file. resize would also cut a longer string, so
    // the temporary path has to stay below 256 characters.
    auto pad = [](std::string s, std::size_t n) {
        s.resize(n, ' ');
        return s;
    };
    // Two records for a chosen file, its folder and then its name, in list order. c.pha matches
    // the mask but was not clicked, so it is absent.
    EXPECT_EQ(filehelp::linesof("belvoro.tmp"), (Lines{pad(d, 256), pad("a.pha", 254), pad(d, 256), pad("b.pha", 254)}));

    // Cancel writes nothing.
    fs::remove("belvoro.tmp");
    Chooserreq c = request(d, "*.pha", 1);
    EXPECT_EQ(choose(c, "click " + filerow(1) + "\nctl 24\n"), 2);
    EXPECT_FALSE(fs::exists("belvoro.tmp"));
}

TEST(Chooser, AListFileThatCannotBeWritten)
{
    tmpdir::Here here;
    // An old list is in place before the limit is set. After the failed write it must be gone, or
    // a reader of belvoro.tmp would take it for the present choice.
    filehelp::writefile(here.root / "belvoro.tmp", "stale list\n");
    touch("a.pha");
    // Opens outside another directory fail, as in a directory without write permission.
    const fs::path elsewhere = here.root / "elsewhere";
    fs::create_directories(elsewhere);
    recio::confine(elsewhere.string());
    Chooserreq r = request(here.root.string(), "*.pha", 1);
    // OK runs into the failed write; the last Enter answers the error box. The chooser then ends
    // as if cancelled, with no further control needed.
    const int st = choose(r, "click " + filerow(1) + "\nctl 23\nkey <Enter>\n");
    // Lift the limit before the checks; left in force it would also make the opens of later tests
    // fail.
    recio::confine("");
    EXPECT_EQ(st, 2);
    EXPECT_FALSE(fs::exists("belvoro.tmp"));
    EXPECT_TRUE(boxsaid("E R R O R ...", " Cannot write belvoro.tmp"));
}

TEST(Chooser, ADirectoryThatCannotBeListed)
{
    tmpdir::Here here;
    Chooserreq r = request((here.root / "not-there").string(), "*.pha");
    // Enter answers the error box. The chooser is still open after it, so the script has to cancel
    // it.
    EXPECT_EQ(choose(r, "key <Enter>\nctl 24\n"), 2);
    EXPECT_TRUE(boxsaid("E R R O R ...", " Drive not ready !"));
}

TEST(Chooser, Golden)
{
    tmpdir::Here here;
    // A fixed path so that the picture does not depend on the temporary name.
    const fs::path top = "/tmp/vardel-chooser-golden";
    // What an interrupted run left in this fixed folder would show up in the lists and change the
    // picture.
    fs::remove_all(top);
    fs::create_directories(top / "quartz" / "runs");
    fs::create_directories(top / "calcite");
    for (const char* n : {"Quartz.pha", "calcite.pha", "corundum.pha", "notes.txt"}) touch(top / n);
    Chooserreq r = request(top.string(), "*.pha");
    r.title = "Load Phase File";
    // The picture is taken while the chooser is open with a file clicked; Cancel comes after it.
    // notes.txt is there to be filtered out by the mask.
    EXPECT_EQ(choose(r, "click " + filerow(2) + "\nsnap chooser_phase\nctl 24\n"), 2);
    expectdlgsnap("chooser_phase");
    fs::remove_all(top);
}

TEST(Chooser, NoFreeScreenSlotOpensNothing)
{
    tmpdir::Here here;
    openmain();
    const platform::Rgb before = snap();
    // The slot table is shared by the whole program, so it is kept here and put back right after
    // the call. Its slots count from 1.
    const auto held = scrstack.full;
    for (int k = 1; k <= Scrstack::kSlots; ++k) scrstack.full[static_cast<std::size_t>(k)] = true;
    Chooserreq r = request(here.root.string(), "*.pha");
    int status = 0;
    filechooser(r, status);
    scrstack.full = held;
    // With no slot to save the screen under it, the chooser reports the same status as Cancel, and
    // neither the request nor a single pixel changes.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(r.dir, here.root.string());
    EXPECT_TRUE(snap().px == before.px);
}

TEST(Chooser, ATypeChosenFromTheListListsItsFiles)
{
    tmpdir::Here here;
    touch("a.pha");
    touch("b.xyz");
    Chooserreq r = request(here.root.string(), "*.xyz");
    r.name = "keep.xyz";
    // The list opens under the type field (rows from y 361, 22.4 apart).
    EXPECT_EQ(choose(r, "ctl 16\nclick 150 393\nctl 23\n"), 1);
    EXPECT_TRUE(drawn("a.pha"));
    EXPECT_EQ(r.name, "keep.xyz"); // the type does not change the name
    EXPECT_EQ(r.types.size(), 3u);
}
