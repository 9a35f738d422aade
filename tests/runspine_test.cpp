// Whole runs of the vardel program on small project files: start-up, the
// command reader's listing head, the dispatcher, the end of the run and the
// stop texts with their exit statuses.

#include "runhelp.hpp"

#include <regex>

using namespace runhelp;

namespace {

// The blanks inside the %job title matter: "Test   run" must reach the listing with its three
// inner blanks, while the two blanks between %job and the title are dropped.
const std::vector<std::string> kMinimal = {"%nowindow", "%job  Test   run", "%mixture t1", "%init",
                                           "%end"};

// Each number may have a blank in place of its leading zero, as in " 3/ 7/2024 at  9: 5: 1". The
// anchors make the whole line count, so a line with other text in front of the date is not taken.
const std::regex kRunsOn(R"(^ {4}[ \d]\d/[ \d]\d/\d{4} at [ \d]\d:[ \d]\d:[ \d]\d Vardel runs on:   (.*)$)");

// The listing with the date and time of the "runs on" line masked.
std::vector<std::string> masked(std::vector<std::string> lines)
{
    // The prefix that is replaced is 26 characters long: 4 blanks, 10 for the date, 4 for " at "
    // and 8 for the time. The mask has the same length, so substr(26) starts exactly at " Vardel
    // runs on:", and the text after it still takes part in the comparison.
    for (auto& l : lines)
        if (std::regex_match(l, kRunsOn)) l = "    DD/MM/YYYY at HH:MM:SS" + l.substr(26);
    return lines;
}

// The count must not be negative: the cast would turn it into a huge length.
std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

// Columns 1 to 27 of a command's listing line.
std::string cmdhead(const std::string& word)
{
    std::string w = word;
    // The head adds up to 11 blanks, the percent sign, the word padded to 14 and one blank, which
    // is 27 columns, so directive text starts in column 28. A word longer than 14 would be cut
    // here.
    w.resize(14, ' ');
    return std::string(11, ' ') + "%" + w + " ";
}

} // namespace

// Compares the complete listing with the stored one first, then checks single lines again so that
// a failure names the line that is lost. The files left behind by the run are checked last.
TEST(Run, MinimalProjectGivesTheGoldenListing)
{
    Sandbox box;
    box.project("t1.vdl", kMinimal);
    const Outcome o = box.run({"t1"});
    EXPECT_EQ(o.exitcode, 0);
    ASSERT_FALSE(o.outlines.empty());
    EXPECT_EQ(o.outlines.back(), "OK");

    const auto lst = box.listing("t1.out");
    const auto golden = linesof(fs::path(VARDEL_SOURCE_DIR) / "tests/golden/t1.out");
    // Without this check an empty golden list and an empty listing would compare equal and the
    // test would pass.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(masked(lst), golden);

    // Counts in the unmasked listing, because a masked line has letters where the expression wants
    // digits and no longer matches.
    int runson = 0;
    for (const auto& l : lst)
        if (std::regex_match(l, kRunsOn)) ++runson;
    EXPECT_EQ(runson, 1);
    for (const char* line :
         {"           %end", "     5    card reader", "     6    line printer",
          "    30    direct access file               t1.bin",
          "      Direct access file has been initialized"})
        EXPECT_TRUE(contains(lst, line)) << line;
    EXPECT_TRUE(contains(lst, " " + stars(78)));
    EXPECT_TRUE(contains(lst, std::string(20, ' ') + "Test   run"));
    EXPECT_EQ(lst.back(), "  Vardel ends ok");

    EXPECT_FALSE(fs::exists(box.home / "BelvoroV.cfg")) << "the home directory is not written";
    // The updated configuration is looked up in the user's folder, not in the home directory that
    // supplied the other files.
    const auto cfg = linesof(box.userfile("BelvoroV.cfg"));
    ASSERT_EQ(cfg.size(), 6u);
    // The path is made canonical because the sandbox may lie behind a symbolic link, which would
    // make the two spellings of one directory differ.
    EXPECT_EQ(cfg[1], fs::canonical(box.work).string());
    EXPECT_EQ(cfg[2], "t1.vdl");
    EXPECT_EQ(cfg[3], "t1.out");
    EXPECT_EQ(cfg[4], "  0  0*");
    EXPECT_EQ(cfg[5], "  0  0*");

    // A normal end removes both temporary files but keeps the direct access file, which holds the
    // project's data.
    EXPECT_FALSE(fs::exists(box.work / "TemporaryBelvoro.1"));
    EXPECT_FALSE(fs::exists(box.work / "TemporaryBelvoro.2"));
    EXPECT_TRUE(fs::exists(box.work / "t1.bin"));
}

// The same project as kMinimal but without its first line. The run must still come to its normal
// end without anyone answering a window.
TEST(Run, WithoutNowindowTheRunIsUnattended)
{
    Sandbox box;
    box.project("t1.vdl", {"%job  Test   run", "%mixture t1", "%init", "%end"});
    const Outcome o = box.run({"t1"});
    EXPECT_EQ(o.exitcode, 0);
    ASSERT_FALSE(o.outlines.empty());
    EXPECT_EQ(o.outlines.back(), "OK");
    EXPECT_EQ(box.listing("t1.out").back(), "  Vardel ends ok");
}

// Both missing files have to be reported in one run, not just the first one found, and the run
// must stop before t1.out is created.
TEST(Run, MissingHomeFilesEndBeforeAnyListing)
{
    Sandbox box;
    const fs::path empty = box.root / "emptyhome";
    fs::create_directories(empty);
    box.project("t1.vdl", kMinimal);
    const Outcome o = box.runwith({"t1"}, empty);
    EXPECT_EQ(o.exitcode, 1);
    const std::string home = empty.string();
    // This is the entire standard output, compared line by line, so the blank lines and the final
    // ERROR count as well. The paths are built from the sandbox's own directory because it is not
    // known beforehand.
    const std::vector<std::string> expected = {
        "", "", " *** ERROR ***  File " + home + "/Belvoro.xen does not exist",
        "                in your HOME directory.", "", "",
        " *** ERROR ***  File " + home + "/BelvoroV.pal does not exist",
        "                in your HOME directory.", "ERROR"};
    EXPECT_EQ(o.outlines, expected);
    EXPECT_FALSE(fs::exists(box.work / "t1.out"));
}

// The home directory passed in is never created, so the run can only succeed with the two files
// copied into the current directory.
TEST(Run, HomeIsTheCurrentDirectoryWhenItHoldsTheFormFactorFile)
{
    Sandbox box;
    for (const char* name : {"Belvoro.xen", "BelvoroV.pal"}) fs::copy_file(box.home / name, box.work / name);
    box.project("t1.vdl", kMinimal);
    const Outcome o = box.runwith({"t1"}, box.root / "nowhere");
    EXPECT_EQ(o.exitcode, 0);
    EXPECT_FALSE(fs::exists(box.work / "BelvoroV.cfg")) << "the configuration goes to the user's folder";
    EXPECT_TRUE(fs::exists(box.userfile("BelvoroV.cfg")));
}

// With no project there is nothing to name a listing after, so the usage text and ERROR are the
// whole output, with exit status 1.
TEST(Run, NoArgumentWithoutWindowShowsUsage)
{
    Sandbox box;
    const Outcome o = box.run({});
    EXPECT_EQ(o.exitcode, 1);
    const std::vector<std::string> expected = {" usage: vardel project[.vdl] [listing | %test]", "ERROR"};
    EXPECT_EQ(o.outlines, expected);
}

// Commands the reader or the dispatcher rejects: the texts in the listing,
// the end line and the exit status.
TEST(Run, RejectedCommands)
{
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        std::vector<std::string> expected; // consecutive listing lines
    };
    // The box is 52 characters wide after its two leading blanks. The lines inside keep that
    // width: 15 blanks, 21 characters of the ERROR banner and 14 blanks make the 50 between the
    // two stars.
    const std::string rule = "  *" + stars(50) + "*";
    // Each project breaks one rule and keeps the rest short. In the last one "phase " plus 251
    // letters gives 257 characters, one more than the limit; AcceptsALineOf256Characters covers
    // the other side of it.
    const std::vector<Case> cases = {
        {"unknown word",
         {"%nowindow", "%foo", "%mixture t1", "%end"},
         {"", rule, "  *" + std::string(15, ' ') + ">>>>>>> ERROR <<<<<<<" + std::string(14, ' ') + "*",
          "  *    Main program module: Wrong command: %%foo     *", rule}},
        {"percent alone",
         {"%nowindow", "%mixture t1", "%", "%end"},
         {" wrong command code =    33 for " + std::string(14, ' ') + " command"}},
        {"no end",
         {"%nowindow", "%mixture t1"},
         {" no   %end or %continue   command specified"}},
        {"no mixture", {"%nowindow", "%end"}, {" No mixture name supplied"}},
        {"mixture without name", {"%nowindow", "%mixture", "%end"}, {" No mixture name supplied"}},
        {"directive first",
         {"%nowindow", "phase a.pha", "%end"},
         {" no command specified for directive phase a.pha"}},
        {"line too long",
         {"%nowindow", "%mixture t1", "%data", "phase " + std::string(251, 'x'), "%end"},
         {" line longer than 256 characters in the project file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each case keeps a listing from an earlier case from being read as the
        // result of this one.
        Sandbox box;
        box.project("t1.vdl", c.lines);
        const Outcome o = box.run({"t1"});
        EXPECT_EQ(o.exitcode, 1);
        ASSERT_FALSE(o.outlines.empty());
        EXPECT_EQ(o.outlines.back(), "ERROR");
        const auto lst = box.listing("t1.out");
        // Only the first expected line is searched for; the others must follow it without a gap.
        // For "unknown word" that first line is empty, so the error box must come directly after
        // the blank line that is found.
        const int at = indexof(lst, c.expected.front());
        ASSERT_GE(at, 0) << c.expected.front();
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            // Stops the case before the index runs past a listing that ends too early. The sum is
            // unsigned, which is fine because at is known to be 0 or more here.
            ASSERT_LT(at + k, lst.size());
            EXPECT_EQ(lst[at + k], c.expected[k]);
        }
        EXPECT_EQ(lst.back(), "  Vardel ends in error");
    }
}

TEST(Run, AcceptsALineOf256Characters)
{
    Sandbox box;
    // 6 characters of "phase " and 250 letters make exactly 256, the longest line that is
    // accepted.
    const std::string dir = "phase " + std::string(250, 'x');
    box.project("t1.vdl", {"%nowindow", "%mixture t1", "%icsd", dir, "%end"});
    const Outcome o = box.run({"t1"});
    EXPECT_EQ(o.exitcode, 0);
    EXPECT_TRUE(contains(box.listing("t1.out"), cmdhead("icsd") + dir));
}

// %continue ends the reading of commands, and prelim and rietveld appear in the listing although
// the project does not name them. The data step then fails for want of a range, so the exit status
// is 1.
TEST(Run, DataPrelimRietveldAreListedAndAnIncompleteDataStepFails)
{
    Sandbox box;
    box.project("t1.vdl", {"%nowindow", "%mixture t1", "%data", "  phase   a.pha   ! the phase",
                           "%continue", "this line is not read"});
    const Outcome o = box.run({"t1"});
    EXPECT_EQ(o.exitcode, 1);
    const auto lst = box.listing("t1.out");
    // Four pairs of a blank line and a command line. The directive is expected without its leading
    // blanks, with its inner blanks reduced to one and without the text from "!" on. A command
    // that has no directives shows "default".
    const std::vector<std::string> commands = {
        "", cmdhead("data") + "phase a.pha",   "", cmdhead("prelim") + "default",
        "", cmdhead("rietveld") + "default", "", cmdhead("continue") + "default"};
    const int at = indexof(lst, commands[1]);
    // At least 1, because the comparison starts at the blank line before the one that was found.
    ASSERT_GE(at, 1);
    EXPECT_EQ(std::vector<std::string>(lst.begin() + at - 1, lst.begin() + at - 1 + 8), commands);
    // the data step runs and stops at the first check of its directives
    EXPECT_TRUE(std::any_of(lst.begin(), lst.end(), [](const std::string& l) {
        return l.find("Range directive has not been supplied") != std::string::npos;
    }));
    EXPECT_EQ(lst.back(), "  Vardel ends in error");
}

TEST(Run, DirectiveLimit)
{
    // Tests both sides of the limit: 100 directives under one command run through, the 101st stops
    // the run.
    for (const int n : {100, 101}) {
        SCOPED_TRACE(n);
        Sandbox box;
        std::vector<std::string> lines = {"%nowindow", "%mixture t1", "%icsd"};
        for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
        lines.push_back("%end");
        box.project("t1.vdl", lines);
        const Outcome o = box.run({"t1"});
        const auto lst = box.listing("t1.out");
        if (n == 100) {
            EXPECT_EQ(o.exitcode, 0);
            // Only the first directive shares a line with the command word. Later ones stand below
            // it behind 27 blanks, the width of the command head.
            EXPECT_TRUE(contains(lst, std::string(27, ' ') + "line 100"));
        } else {
            EXPECT_EQ(o.exitcode, 1);
            const int at = indexof(lst, " more than 100 directives used");
            ASSERT_GE(at, 0);
            EXPECT_EQ(lst.at(at + 1), " check for missing  %end or %continue");
        }
    }
}

// The two runs differ only in the release number at the start of the form factor file, so the
// different endings must come from that number. The file name and the release are listed in both
// cases, before the run is refused.
TEST(Run, FormFactorReleaseIsCheckedForContDirectives)
{
    for (const std::string release : {"12.96", "12.95"}) {
        SCOPED_TRACE(release);
        Sandbox box;
        // Replaces the sandbox's own form factor file with a two-line one; its first line begins
        // with the release.
        writefile(box.home / "Belvoro.xen", release + " form factors\n    9\n");
        box.project("t1.vdl", {"%nowindow", "%mixture t1", "%icsd", "cont si 8", "%end"});
        const Outcome o = box.run({"t1"});
        const auto lst = box.listing("t1.out");
        EXPECT_TRUE(contains(lst, "    41    scattering factors file          " +
                                      (box.home / "Belvoro.xen").string()));
        EXPECT_TRUE(contains(lst, "          ( Release : " + release + " )"));
        if (release == "12.96") {
            EXPECT_EQ(o.exitcode, 0);
        } else {
            EXPECT_EQ(o.exitcode, 1);
            const int at = indexof(lst, "          *** error ***  update this file !!");
            ASSERT_GE(at, 1);
            EXPECT_EQ(lst[at - 1], "");
            EXPECT_EQ(lst.back(), "  Vardel ends in error");
        }
    }
}

// Where the project file and the listing are taken from the command line.
TEST(Run, ProjectAndListingNames)
{
    struct Case {
        std::string arg;
        std::string listingarg;
        std::string projectfile; // relative to work/
        std::string listingfile; // relative to work/, "" for none
    };
    // The dots in "sub.dir/job", "./job" and "../p/job.vdl" belong to directories and must not be
    // taken for the start of an extension. A second argument names the listing, and %TEST, in
    // capitals too, sends it to standard output.
    const std::vector<Case> cases = {
        {"sub.dir/job", "", "sub.dir/job.vdl", "sub.dir/job.out"},
        {"./job", "", "job.vdl", "job.out"},
        {"../p/job.vdl", "", "../p/job.vdl", "../p/job.out"},
        {"job.vdl", "other.lst", "job.vdl", "other.lst"},
        {"job", "%TEST", "job.vdl", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg + " " + c.listingarg);
        Sandbox box;
        box.project(c.projectfile, kMinimal);
        std::vector<std::string> args = {c.arg};
        if (!c.listingarg.empty()) args.push_back(c.listingarg);
        const Outcome o = box.run(args);
        EXPECT_EQ(o.exitcode, 0);
        if (c.listingfile.empty()) {
            // With no listing file, the text has to show up in standard output, and no file ending
            // in .out may be left in the current directory.
            EXPECT_NE(o.out.find("Direct access file has been initialized"), std::string::npos);
            for (const auto& e : fs::directory_iterator(box.work))
                EXPECT_NE(e.path().extension(), ".out") << e.path();
        } else {
            const auto lst = box.listing(c.listingfile);
            ASSERT_FALSE(lst.empty());
            EXPECT_EQ(lst.back(), "  Vardel ends ok");
        }
        // A file named just ".out" would appear if "./job" were cut at its first dot and the
        // extension added to the empty rest.
        EXPECT_FALSE(fs::exists(box.work / ".out"));
    }
}

// The extension is added before the file is opened, so the message names absent.vdl. The text
// after "code =" is not compared.
TEST(Run, MissingProjectFileEndsInError)
{
    Sandbox box;
    const Outcome o = box.run({"absent"});
    EXPECT_EQ(o.exitcode, 1);
    ASSERT_GE(o.outlines.size(), 1u);
    EXPECT_EQ(o.outlines.back(), "ERROR");
    EXPECT_NE(o.out.find(" *** error ***  open error, code ="), std::string::npos);
    EXPECT_NE(o.out.find(" file is absent.vdl"), std::string::npos);
}

// The names cover all three extensions in small letters and capitals, so a clean-up at the end of
// the run that goes by extension alone would be noticed.
TEST(Run, ReflectionListFilesTheRunDidNotWriteStay)
{
    Sandbox box;
    for (const char* name : {"a.f80", "B.F81", "c.f82"}) writefile(box.work / name, "keep\n");
    box.project("t1.vdl", kMinimal);
    EXPECT_EQ(box.run({"t1"}).exitcode, 0);
    for (const char* name : {"a.f80", "B.F81", "c.f82"}) EXPECT_TRUE(fs::exists(box.work / name)) << name;
}

TEST(Run, ConfigurationFileKeepsItsOtherLines)
{
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> after; // "<cwd>" stands for the current directory
    };
    const std::vector<Case> cases = {
        {{"/h", "/w", "x.vdl", "x.out", " 12  8Courier", " 10  6Mono", "extra"},
         {"/h", "<cwd>", "t1.vdl", "t1.out", " 12  8Courier", " 10  6Mono", "extra"}},
        {{"/h"}, {"/h", "<cwd>", "t1.vdl", "t1.out"}},
    };
    for (const auto& c : cases) {
        Sandbox box;
        std::string text;
        for (const auto& l : c.before) text += l + "\n";
        writefile(box.home / "BelvoroV.cfg", text);
        box.project("t1.vdl", kMinimal);
        EXPECT_EQ(box.run({"t1"}).exitcode, 0);
        auto expected = c.after;
        // The directory is known only once the sandbox exists, so the placeholder is filled in for
        // each case.
        for (auto& l : expected)
            if (l == "<cwd>") l = fs::canonical(box.work).string();
        EXPECT_EQ(linesof(box.userfile("BelvoroV.cfg")), expected);
        // The home file serves only as the starting text; the changed copy goes to the user's
        // folder.
        EXPECT_EQ(slurp(box.home / "BelvoroV.cfg"), text) << "the home directory's file stays as shipped";
    }
}
