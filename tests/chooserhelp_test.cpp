// Path and text helpers of the file chooser, the directory listing and the
// external opener of the help file.

#include "filehelp.hpp"
#include "tmpdir.hpp"

#include "gui/chooser.hpp"
#include "platform/dirlist.hpp"
#include "platform/display.hpp"
#include "platform/opener.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;
// A file of the current directory (or below it).
void writefile(const fs::path& p, const std::string& text) { filehelp::writefile(fs::absolute(p), text); }

// A path that starts with the separator has an empty first token, the root. The caller passes the
// same pos from call to call, and nexttoken moves it on.
TEST(ChooserHelpers, NexttokenWalksAPathAndThenStops)
{
    int pos = 1;
    // A start value that is not in the path shows that the empty first token is really stored.
    std::string token = "x";
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        nexttoken(pos, "/a/b", '/', token);
        got.push_back(token);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"", "a", "b"}));
    // Past the last token a call changes neither pos nor token, so a caller can see the end by pos
    // standing still.
    const int before = pos;
    nexttoken(pos, "/a/b", '/', token);
    EXPECT_EQ(pos, before);
    EXPECT_EQ(token, "b");
}

TEST(ChooserHelpers, SearchesAndWords)
{
    // Positions count from 1, and 0 means not found. from is where the forward search begins.
    struct Case {
        std::string text, pat;
        int from, fwd, back;
    };
    for (const Case& c : std::vector<Case>{{"a.b.c", ".", 1, 2, 4},
                                          {"a.b.c  ", ".", 3, 4, 4},
                                          {"abc", "x", 1, 0, 0},
                                          {"phase.pha", ".pha   ", 1, 6, 6}}) {
        // Blanks at the end of the pattern do not count: ".pha" followed by three blanks is found
        // at 6 in "phase.pha". In "a.b.c" the dots are at 2 and 4, so a search from 3 gives 4.
        EXPECT_EQ(findfwd(c.text, c.pat, c.from), c.fwd) << c.text << " " << c.pat;
        // A limit of 0 makes the backward search start at the end of the text.
        EXPECT_EQ(findback(c.text, c.pat, 0), c.back) << c.text << " " << c.pat;
    }
    EXPECT_EQ(findback("a.b.c", ".", 3), 2); // ending at or before 3

    // The words keep the length they come with, 3 here. The empty piece between the two commas is
    // passed over, short words are filled with blanks, and the fourth word, for which nothing is
    // left, stays as it was.
    std::vector<std::string> words(4, std::string(3, '-'));
    splitwords("a,,b,c  ", ',', words);
    EXPECT_EQ(words, (std::vector<std::string>{"a  ", "b  ", "c  ", "---"}));
}

// A name that is free comes back unchanged. Otherwise two digits are added, counting up past names
// that exist: job.bmp and job01.bmp give job02.bmp. A long stem is cut to six characters first, so
// that "longer01" has eight.
TEST(ChooserHelpers, FreenameFindsTheFirstFreeNumberedName)
{
    tmpdir::Here here;
    writefile("job.bmp", "");
    writefile("job01.bmp", "");
    writefile("longername.bmp", "");
    std::string f;
    freename("job.bmp", f);
    EXPECT_EQ(f, "job02.bmp");
    freename("longername.bmp", f);
    EXPECT_EQ(f, "longer01.bmp");
    freename("new.bmp", f);
    EXPECT_EQ(f, "new.bmp");
}

TEST(Listdir, FilesOrDirectoriesByMaskWithoutRegardToCase)
{
    tmpdir::Here here;
    for (const char* n : {"b.PHA", "a.pha", "C.txt", "Phase1.PHA"}) writefile(n, "");
    fs::create_directories("Sub");
    fs::create_directories("another.pha");
    // A value the listing does not give in these calls, so that the check for 0 shows the status
    // was set.
    int st = 9;
    // another.pha fits the mask but is a directory, so it is left out. The rows carry two leading
    // blanks and are sorted without regard to case, which puts b.PHA between a.pha and Phase1.PHA.
    EXPECT_EQ(platform::listdir(".", "*.pha", false, st),
              (std::vector<std::string>{"  a.pha", "  b.PHA", "  Phase1.PHA"}));
    EXPECT_EQ(st, 0);
    EXPECT_EQ(platform::listdir(".", "", true, st), (std::vector<std::string>{"  another.pha", "  Sub"}));
    EXPECT_TRUE(platform::listdir(".", "*.xyz", false, st).empty());
    EXPECT_EQ(st, 0);
    // An empty result has two meanings that only the status tells apart: 0 when nothing fits the
    // mask, -1 when the directory cannot be read.
    EXPECT_TRUE(platform::listdir("no-such-dir", "*", false, st).empty());
    EXPECT_EQ(st, -1);
}

TEST(Listdir, ReturnsEveryEntryOfALargeDirectory)
{
    tmpdir::Here here;
    for (int i = 0; i < 1200; ++i) writefile("f" + std::to_string(i) + ".dat", "");
    int st = 0;
    const auto rows = platform::listdir(".", "*.DAT", false, st);
    ASSERT_EQ(rows.size(), 1200u);
    // The order is by characters, not by number, so f10.dat comes before f2.dat. The two leading
    // blanks are the same in the rows and do not affect the comparison.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
}

TEST(Dirtree, PathItemsAndSubdirectories)
{
    tmpdir::Here here;
    fs::create_directories("R/a/b");
    fs::create_directories("R/a/c");
    const std::string dir = fs::absolute("R/a").string();
    std::vector<std::string> items;
    int n = 0, depth = 0, st = 0;
    // Fills items with the components of the path from the root down, then the subdirectories of
    // dir. n is the number of rows and depth the row of dir itself, counted from 1.
    dirtree(dir, items, n, depth, st);
    ASSERT_EQ(st, 0);
    int comps = 0;
    for (char c : dir) comps += c == '/';
    EXPECT_EQ(depth, comps + 1);
    EXPECT_EQ(items[0], depth == 1 ? ">  /" : "  /");
    // For "/t/R/a" depth is 4: items[3] starts with '>' as the current directory and has its name
    // at offset 10. The subdirectories follow in items[4] and items[5] behind 12 blanks, one level
    // deeper.
    EXPECT_EQ(items[static_cast<std::size_t>(depth - 1)][0], '>');
    EXPECT_EQ(items[static_cast<std::size_t>(depth - 1)].substr(2 + 2 * depth), "a");
    ASSERT_EQ(n, depth + 2);
    EXPECT_EQ(items[static_cast<std::size_t>(depth)], std::string(4 + 2 * depth, ' ') + "b");
    EXPECT_EQ(items[static_cast<std::size_t>(depth + 1)], std::string(4 + 2 * depth, ' ') + "c");
    // The entries "." and ".." of a directory must not turn up as rows.
    for (const auto& s : items) EXPECT_EQ(s.find(" ."), std::string::npos) << s;

    // A directory that cannot be read leaves the caller's rows as they were, so the tree on
    // display can stay.
    std::vector<std::string> keep = items;
    dirtree(dir + "/missing", items, n, depth, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(items, keep);
}

// ---------------------------------------------------------------------------
// The opener

namespace {

// Sets the opener and the headless display for one test and undoes both at its end, also when an
// ASSERT leaves the test early. A null opener means that none is set.
struct Openerenv {
    Openerenv(const char* opener)
    {
        if (opener) setenv("VARDEL_OPENER", opener, 1);
        else unsetenv("VARDEL_OPENER");
        platform::setdisplay(platform::Display::headless);
        // Entries of earlier tests would otherwise satisfy logged.
        platform::clearlog();
    }
    ~Openerenv()
    {
        unsetenv("VARDEL_OPENER");
        // Set by the test itself, but cleared here so that it cannot reach a later opener.
        unsetenv("OPENER_OUT");
        platform::setdisplay(platform::Display::none);
    }
};

// Compares whole entries, so the path after "open-url" must match to its last character.
bool logged(const std::string& text)
{
    for (const std::string& l : platform::eventlog())
        if (l == text) return true;
    return false;
}

} // namespace

TEST(Opener, HeadlessWithoutOpenerOnlyLogs)
{
    tmpdir::Here here;
    Openerenv env(nullptr);
    const std::string p = fs::absolute("Vardel.htm").string();
    EXPECT_TRUE(platform::openurl(p).ok);
    EXPECT_TRUE(logged("open-url " + p));
    int st = 0;
    errno = 0;
    // waitpid fails with ECHILD only when the process has no child at all, running or ended. This
    // shows that no program was started.
    EXPECT_EQ(waitpid(-1, &st, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Opener, ThePathArrivesAsOneArgumentUntouched)
{
    tmpdir::Here here;
    const std::string script = std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/help/opener_args.sh";
    // A home directory whose name a shell would split and run; and a long one.
    const std::string names[] = {"a b;$(touch x)", std::string(120, 'h')};
    for (const std::string& home : names) {
        Openerenv env(script.c_str());
        fs::create_directories(home);
        writefile(fs::path(home) / "Vardel.htm", "<html></html>\n");
        const std::string out = (here.root / "args.txt").string();
        // Tells the fixture script where to write the arguments it received; the path is absolute.
        setenv("OPENER_OUT", out.c_str(), 1);
        const std::string p = fs::absolute(fs::path(home) / "Vardel.htm").string();
        ASSERT_TRUE(platform::openurl(p).ok);
        // openurl may return while the opener still runs, so its output can be read only after
        // this wait.
        ASSERT_TRUE(platform::openerswait(10000));
        // A path split at its blank or passed with something added would give other lines than
        // this one.
        EXPECT_EQ(filehelp::linesof(out), std::vector<std::string>{p});
        // A shell would have run the "touch x" in the folder's name, leaving x in the current
        // directory or in the folder.
        EXPECT_FALSE(fs::exists("x"));
        EXPECT_FALSE(fs::exists(fs::path(home) / "x"));
        EXPECT_TRUE(logged("open-url-exit 0"));
        int st = 0;
        errno = 0;
        // ECHILD after the wait shows that the ended opener was also collected and is not left as
        // a zombie.
        EXPECT_EQ(waitpid(-1, &st, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
}

TEST(Opener, AMissingOpenerIsAReasonNotAStop)
{
    Openerenv env("/no/such/opener-program");
    // A program that cannot be started is known by the time openurl returns: ok is false and the
    // reason carries the system's text for a missing file.
    const platform::Openresult r = platform::openurl("/tmp/Vardel.htm");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("No such file"), std::string::npos) << r.reason;
}
