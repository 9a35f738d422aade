// Whole runs of the data step: the quartz + corundum project gives the
// reviewed listing and the lists of the binary structure file; the errors of
// the step end the run with status 1.
#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace runhelp;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";
// Matches a whole line that carries the date and time of the run. The text changes from run to
// run, so such lines are removed before the listing is compared with the stored one.
const std::regex kDateLine(R"(^ {4}[ \d]\d/[ \d]\d/\d{4} at [ \d]\d:[ \d]\d:[ \d]\d Vardel runs on:.*$)");

std::vector<std::string> project(const std::string& wave, const std::vector<std::string>& phases,
                                 const std::string& pattern = "qc.dat")
{
    std::vector<std::string> lines = {"%nowindow", "%job Quartz and corundum, synthetic Cu K-alpha1 pattern",
                                      "%mixture qc", "%init", "%data", "patt " + pattern, "rang 10 80 0.02",
                                      "wave " + wave, "filetype 2", "reco 10"};
    for (const auto& p : phases) lines.push_back("phas " + p);
    lines.push_back("%end");
    return lines;
}

void copyfixture(const Sandbox& box)
{
    // copy_file without options throws when the target exists, so a sandbox can take the fixture
    // only once. Callers of runok must not copy it themselves.
    for (const char* f : {"quartz.pha", "corundum.pha", "qc.dat"}) fs::copy_file(kFixture / f, box.work / f);
}

// Runs the project in a sandbox that holds the fixture: the listing of a
// run that ends ok.
void runok(const Sandbox& box, const std::vector<std::string>& lines, std::vector<std::string>& lst)
{
    copyfixture(box);
    box.project("qc.vdl", lines);
    const Outcome o = box.run({"qc"});
    EXPECT_EQ(o.exitcode, 0);
    lst = box.listing("qc.out");
    // A fatal assertion only returns from this function, which must be void for that. The listing
    // therefore comes back through lst, and callers wrap the call in ASSERT_NO_FATAL_FAILURE so
    // that they stop too.
    ASSERT_FALSE(lst.empty());
    EXPECT_EQ(lst.back(), "  Vardel ends ok");
}

TEST(DataRun, QuartzAndCorundumGiveTheGoldenListing)
{
    Sandbox box;
    std::vector<std::string> lst;
    ASSERT_NO_FATAL_FAILURE(runok(box, project("1.5406", {"quartz.pha", "corundum.pha"}), lst));
    std::erase_if(lst, [](const std::string& l) { return std::regex_match(l, kDateLine); });
    expectgolden(lst, "datarun_qc.out");
    EXPECT_TRUE(fs::exists(box.work / "qc.bin"));
}

TEST(DataRun, SecondWavelength)
{
    Sandbox box;
    std::vector<std::string> lst;
    ASSERT_NO_FATAL_FAILURE(runok(box, project("1.5406 1.54439 0.5", {"quartz.pha", "corundum.pha"}), lst));
    EXPECT_TRUE(contains(lst, "            1 quartz            35      1.19781   4.25513"));
}

TEST(DataRun, CountsFollowingTheProjectFile)
{
    Sandbox box;
    auto lines = project("1.5406", {"quartz.pha", "corundum.pha"}, "follow");
    // The counts go in after "%end", where the pattern name "follow" makes the step look for them.
    for (const auto& l : linesof(kFixture / "qc.dat")) lines.push_back(l);
    std::vector<std::string> lst;
    ASSERT_NO_FATAL_FAILURE(runok(box, lines, lst));
    // The range 10 to 80 in steps of 0.02 has 70 / 0.02 + 1 = 3501 points.
    EXPECT_TRUE(contains(lst, "                      Ncounts        =    3501"));
    EXPECT_TRUE(contains(lst, "   The minimum two-theta has been moved to   18.04000"));
}

TEST(DataRun, ErrorsEndTheRun)
{
    struct Case {
        const char* what;
        std::string wave;
        std::vector<std::string> phases;
        std::string pattern;
        std::string message;
    };
    // The 17 cell alone exceeds the limit for one phase. The three 15.2 cells each stay below it,
    // so that only their total with two wavelengths is refused.
    const Case cases[] = {
        {"missing pattern file", "1.5406", {"quartz.pha"}, "none.dat", " open error, code =    2 file is none.dat"},
        {"missing phase file", "1.5406", {"none.pha"}, "qc.dat", " open error, code =    2 file is none.pha"},
        {"a phase of more than 5000 reflections", "1.5406", {"p17.pha"}, "qc.dat", "Too many reflections for phase"},
        {"more than 10000 reflections with two wavelengths", "1.5406 1.54439 0.5",
         {"p15a.pha", "p15b.pha", "p15c.pha"}, "qc.dat", "TOO MANY REFLECTIONS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        copyfixture(box);
        // The large phases are written for every case but matter only where the project names
        // them.
        writefile(box.work / "p17.pha", "cell 17 17 17 90 90 90\nspace P 1\ncont si 1\n");
        for (const char* n : {"p15a.pha", "p15b.pha", "p15c.pha"})
            writefile(box.work / n, "cell 15.2 15.2 15.2 90 90 90\nspace P 1\ncont si 1\n");
        box.project("qc.vdl", project(c.wave, c.phases, c.pattern));
        const Outcome o = box.run({"qc"});
        EXPECT_EQ(o.exitcode, 1);
        const auto lst = box.listing("qc.out");
        ASSERT_FALSE(lst.empty());
        EXPECT_EQ(lst.back(), "  Vardel ends in error");
        const std::string words = c.message;
        // The message is looked for as a part of any line, because the closing line checked above
        // comes after it.
        EXPECT_TRUE(std::any_of(lst.begin(), lst.end(),
                                [&](const std::string& l) { return l.find(words) != std::string::npos; }));
    }
}

} // namespace
