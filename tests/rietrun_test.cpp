// Whole unattended runs of the quartz + corundum project with the Rietveld
// step: what the step lists and stores, and the warnings about the particle
// radii that the Brindley correction needs.

#include "datahelp.hpp"
#include "runhelp.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/cmdfile.hpp"
#include "records/pattern.hpp"
#include "engine/lssolve.hpp"
#include "rietveld/rietrefine.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "rietveld/rietstep.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "tools/synthpattern.hpp"

namespace {

using runhelp::Outcome;
using runhelp::Sandbox;
namespace fs = std::filesystem;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";
const std::string kRadius = " Particle radius for all phases must be supplied for Brindley correction!";

// Runs vardel on the project with standard input closed; a run that hangs
// is ended by an alarm after five minutes (and fails the test).
Outcome runclosed(const Sandbox& box, const std::string& project)
{
    return box.fork(
        [&] {
            ::close(0);
            ::alarm(300);
            std::string bin = VARDEL_BINARY, arg = project;
            char* argv[] = {bin.data(), arg.data(), nullptr};
            ::execv(VARDEL_BINARY, argv);
            _exit(99);
        },
        box.home);
}

// The project of the data-step fixture; parameter files as given (name,
// text), and the RIETVELD directive lines after "%rietveld" when rietveld.
Outcome runqc(Sandbox& box, const std::vector<std::pair<std::string, std::string>>& params, bool rietveld,
              const std::vector<std::string>& directive = {})
{
    for (const char* f : {"quartz.pha", "corundum.pha", "qc.dat"}) fs::copy_file(kFixture / f, box.work / f);
    std::vector<std::string> lines = {"%nowindow", "%job Quartz and corundum, synthetic Cu K-alpha1 pattern",
                                      "%mixture qc", "%init", "%data", "patt qc.dat", "rang 10 80 0.02",
                                      "wave 1.5406", "filetype 2", "reco 10", "phas quartz.pha", "phas corundum.pha"};
    for (const auto& [name, text] : params) {
        runhelp::writefile(box.work / name, text);
        lines.push_back("para " + name);
    }
    if (rietveld) {
        lines.push_back("%rietveld");
        lines.insert(lines.end(), directive.begin(), directive.end());
    }
    lines.push_back("%end");
    box.project("qc.vdl", lines);
    return runclosed(box, "qc");
}

// Times stored of lists 1, 6, 13 and 15 in the run's structure file.
std::array<int, 4> storecounts(const Sandbox& box)
{
    std::array<int, 4> n{};
    EXPECT_TRUE(cfzgen::openstored((box.work / "qc.bin")));
    const int lists[4] = {1, 6, 13, 15};
    for (int i = 0; i < 4; ++i) {
        int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
        listinfo(lists[i], count, first, last, hdrlen, length);
        n[std::size_t(i)] = first == -1 ? -1 : count;
    }
    recio::closeunit(30);
    bsfreset();
    return n;
}

// Global word 8 of list 13 (the no-automatic flag) set to 1, as an
// interactive run that reached the refinement prompt leaves it.
void setnoauto(const Sandbox& box)
{
    ASSERT_TRUE(cfzgen::openstored((box.work / "qc.bin")));
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(13, count, first, last, hdrlen, length);
    ASSERT_NE(first, -1);
    const std::int32_t one = 1;
    bsfput(first + 7, &one, 1);
    bsfflush();
    recio::closeunit(30);
    bsfreset();
}

TEST(RietRun, QuartzAndCorundumRefineAndStoreTheirLists)
{
    Sandbox data;
    const Outcome d = runqc(data, {}, false);
    ASSERT_EQ(d.exitcode, 0);
    const std::array<int, 4> before = storecounts(data);

    Sandbox box;
    const Outcome o = runqc(box, {}, true);
    EXPECT_EQ(o.exitcode, 0);
    const auto lst = box.listing("qc.out");
    ASSERT_FALSE(lst.empty());
    EXPECT_EQ(lst.back(), "  Vardel ends ok");
    EXPECT_TRUE(runhelp::contains(lst, "   Vardel   : Rietveld Routine                                   Release  00.10"));
    EXPECT_TRUE(runhelp::contains(lst, "      Weighting scheme in Rietveld Refinement #  2"));
    EXPECT_TRUE(runhelp::contains(lst, "      Convergence criterium - eps = 0.300"));
    const std::array<int, 4> after = storecounts(box);
    const int lists[4] = {1, 6, 13, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(before[std::size_t(i)], 0) << "list " << lists[i];
        EXPECT_GT(after[std::size_t(i)], before[std::size_t(i)]) << "list " << lists[i];
    }
}

struct ErrorCase {
    const char* what;
    std::vector<std::string> directive;
    bool storedflag; // a second run, "%rietveld" alone, on a list 13 with the flag set
    std::string message;
};

class RietError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RietError, EndsInErrorBeforeTheStageDriver)
{
    const ErrorCase& c = GetParam();
    Sandbox box;
    Outcome o = runqc(box, {}, !c.storedflag, c.directive);
    if (c.storedflag) {
        ASSERT_EQ(o.exitcode, 0);
        ASSERT_NO_FATAL_FAILURE(setnoauto(box));
        box.project("qc.vdl", {"%nowindow", "%job Quartz and corundum, again", "%mixture qc", "%rietveld", "%end"});
        o = runclosed(box, "qc");
    }
    EXPECT_EQ(o.exitcode, 1);
    const std::string listing = runhelp::slurp(box.work / "qc.out");
    const auto lst = box.listing("qc.out");
    ASSERT_FALSE(lst.empty());
    EXPECT_EQ(lst.back(), "  Vardel ends in error");
    int errors = 0;
    for (const datahelp::Box& b : datahelp::boxesof(listing))
        if (b.banner == "ERROR" && datahelp::holds(b, c.message)) ++errors;
    EXPECT_EQ(errors, 1) << listing;
    EXPECT_EQ(listing.find("STARTING VALUES"), std::string::npos);
    EXPECT_EQ(listing.find("User Refinement Stage"), std::string::npos);
    EXPECT_EQ(listing.find("Weighting scheme in Rietveld Refinement"), std::string::npos);
}

const std::string kNoau = "User refinement mode (noau) needs the window: no refine flags can be set in a run "
                          "without window. Remove noau, or run the data step again to clear a mode kept from an "
                          "earlier run.";

INSTANTIATE_TEST_SUITE_P(
    Table, RietError,
    ::testing::Values(ErrorCase{"eps_out_of_range", {"epsc 1.5"}, false, "Error in RIETVELD directive : epsc 1.5"},
                      ErrorCase{"noau_in_the_directive", {"noau"}, false, kNoau},
                      ErrorCase{"noau_kept_in_list_13", {}, true, kNoau}),
    [](const auto& info) { return std::string(info.param.what); });

struct RadiusCase {
    const char* what;
    std::string quartz, corundum; // parameter files, "" none
    std::vector<std::string> directive;
    bool warning;
};

class RadiusCheck : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(RadiusCheck, WarningWithoutAllRadii)
{
    const RadiusCase& c = GetParam();
    Sandbox box;
    std::vector<std::pair<std::string, std::string>> params;
    if (!c.quartz.empty()) params.emplace_back("quartz.par", c.quartz);
    if (!c.corundum.empty()) params.emplace_back("corundum.par", c.corundum);
    const Outcome o = runqc(box, params, true, c.directive);
    EXPECT_EQ(o.exitcode, 0);
    const std::string listing = runhelp::slurp(box.work / "qc.out");
    int warnings = 0;
    for (const datahelp::Box& b : datahelp::boxesof(listing))
        if (b.banner == "WARNING" && datahelp::holds(b, kRadius)) ++warnings;
    EXPECT_EQ(warnings, c.warning ? 1 : 0);
    EXPECT_EQ(listing.find("*** Brindley Classification  ***"), std::string::npos);
    EXPECT_NE(listing.find("Vardel ends ok"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RadiusCheck,
    ::testing::Values(RadiusCase{"one_radius_without_brin", "radi 5.0\n", "shape pearson\n", {}, true},
                      RadiusCase{"brin_without_radii", "", "", {"brin"}, true},
                      RadiusCase{"brin_with_one_radius", "", "radi 5.0\n", {"brin"}, true},
                      RadiusCase{"neither", "", "", {}, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A structure file with a pattern and no phase: the step loads nothing,
// allocates its arrays for no phase, runs the directive, the stage driver
// and the refinement of the background (the automatic strategy would also
// refine the zero shift, which without a peak has no derivative), and
// stores.
std::size_t reflelements = 99;
void backgroundonly(int& kstage, int)
{
    reflelements = ihkl.data.size() + phkl.data.size() + setfc.data.size() + setfc1.data.size() + fobs.data.size();
    for (int k = 1; k <= kCycleSlots; ++k)
        for (int g = 1; g <= 4; ++g) globflags(k, g) = g == globgroup::bkg && kstage == 1 ? 1 : 0;
}

class ZeroPhases : public datahelp::StepFixture {
protected:
    fs::path back;
    void SetUp() override
    {
        datahelp::StepFixture::SetUp();
        // the correlation file of the cycles goes to the current directory
        back = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        recio::closeunit(kCorrUnit);
        lssol.corropen = false;
        fs::current_path(back);
        rietsvc = rietservices();
        bkgmode = Bkgmode{};
        globpars = {};
        datahelp::StepFixture::TearDown();
    }
};

TEST_F(ZeroPhases, StepFinishesWithoutPhases)
{
    tthrange = {20.0, 40.0, 0.02};
    obspattern.npts = 1001;
    for (int i = 1; i <= 1001; ++i) {
        const double t = 20.0 + 0.02 * (i - 1);
        obspattern.at(i, 1) = t;
        obspattern.at(i, 2) = 100.0 + 0.5 * (i % 7);
        obspattern.at(i, 7) = t;
    }
    wrpattern(1001);
    // the background as the pattern reader starts it
    bkgmode = Bkgmode{};
    bkgmode.reftth = 20.0;
    globpars = {};
    globpars[1] = 100.0;
    phasefiles = Phasefiles{};
    cmdlist = Cmdlist{};
    cmdlist.count = 1;
    cmdlist.code(1) = cmd_rietveld;
    cmdlist.dispos = 1;
    rietsvc.autostrat4 = backgroundonly;
    int status = -5;
    rietroutine(status);
    const std::string listing = takelisting();
    EXPECT_EQ(status, 1111) << listing;
    EXPECT_EQ(nphasework.nphase, 0);
    EXPECT_EQ(patarrays.npts, 1001);
    EXPECT_NE(listing.find("      Weighting scheme in Rietveld Refinement #  2"), std::string::npos) << listing;
    EXPECT_EQ(reflelements, 0u); // no phase, no reflection array element
    EXPECT_EQ(ihkl.data.size(), 0u);
    EXPECT_GT(globpars[1], 0.0); // refined from 0
    EXPECT_NE(listing.find("Automatic Refinement completed."), std::string::npos);
}

} // namespace
