// The preliminary step: its rules (background terms of a range, FWHM limits
// of the range fits, the zero shift weighted by fraction) and whole runs of
// "%data ... %prelim" on the quartz + corundum project: listing, zero shift
// of a shifted pattern, and the error end of a phase without a usable
// reflection.
#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "records/datasettings.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"
#include "prelim/prelimstep.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "tools/synthpattern.hpp"

TEST(Rangebkgterms, BySpanAndEndCounts)
{
    struct Row {
        double span, first, last, largest, level;
        int terms;
    };
    const Row rows[] = {
        {15.0, 100, 100, 500, 100, 3},  // exactly 15 degrees
        {14.98, 100, 180, 500, 100, 2}, // ends differ by 80 = 0.2 x 400
        {14.98, 100, 179, 500, 100, 1},
        {3.0, 200, 100, 500, 100, 2},
        {3.0, 100, 100, 100, 100, 2}, // flat range: 0 >= 0
        {30.0, 100, 100, 500, 100, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.span);
        EXPECT_EQ(rangebkgterms(r.span, r.first, r.last, r.largest, r.level), r.terms);
    }
}

TEST(Prelimfwhmlimit, LaboratoryLimitsNarrowed)
{
    struct Row {
        int neutron, sync;
        double limit, expect;
    };
    const Row rows[] = {
        {0, 0, 0.5, 0.2}, {0, 0, 0.2, 0.2}, {0, 0, 0.25, 0.1}, {0, 1, 0.5, 0.5}, {1, 0, 0.5, 0.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.limit);
        datasettings.neutron = r.neutron;
        datasettings.synchrotron = r.sync;
        EXPECT_NEAR(prelimfwhmlimit(r.limit), r.expect, 1e-12);
    }
    datasettings.neutron = datasettings.synchrotron = 0;
}

TEST(Prelimzero, RangeZerosWeightedByFraction)
{
    struct Row {
        int nph;
        std::vector<double> zeros, fractions;
        double zero;
    };
    const Row rows[] = {
        {1, {0.013}, {1.0}, 0.013},
        {2, {0.02, -0.01}, {0.75, 0.25}, 0.0125},
        {3, {0.02, 0.02, -0.04}, {0.5, 0.25, 0.25}, 0.005},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nph);
        nphasework.nphase = r.nph;
        for (int p = 1; p <= r.nph; ++p) {
            rangezero[p] = r.zeros[std::size_t(p - 1)];
            wfraction[p] = r.fractions[std::size_t(p - 1)];
        }
        EXPECT_NEAR(prelimzero(), r.zero, 1e-15);
    }
}

namespace {

using namespace runhelp;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";

std::vector<std::string> project(const std::vector<std::string>& phases, const std::string& pattern = "qc.dat")
{
    std::vector<std::string> lines = {"%nowindow", "%job Quartz and corundum, synthetic Cu K-alpha1 pattern",
                                      "%mixture qc", "%init", "%data", "patt " + pattern, "rang 10 80 0.02",
                                      "wave 1.5406", "filetype 2", "reco 10"};
    for (const auto& p : phases) lines.push_back("phas " + p);
    lines.push_back("%prelim");
    lines.push_back("%end");
    return lines;
}

// The fixture pattern moved by `shift` points to higher angles: peaks at
// 2-theta + shift x 0.02, as a zero shift of shift x 0.01 degrees gives.
void shiftedpattern(const fs::path& to, int shift)
{
    std::ifstream in(kFixture / "qc.dat");
    std::vector<std::string> counts;
    for (std::string w; in >> w;) counts.push_back(w);
    std::vector<std::string> moved(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
        moved[i] = counts[i < std::size_t(shift) ? 0 : i - std::size_t(shift)];
    std::string text;
    for (std::size_t i = 0; i < moved.size(); ++i) text += moved[i] + ((i + 1) % 10 == 0 ? "\n" : " ");
    writefile(to, text + "\n");
}

double reportedzero(const std::vector<std::string>& lst)
{
    for (const auto& l : lst)
        if (l.rfind("   Zero : ", 0) == 0) return std::stod(l.substr(10));
    return 1e9;
}

int lineindex(const std::vector<std::string>& lst, const std::string& text)
{
    for (std::size_t i = 0; i < lst.size(); ++i)
        if (lst[i] == text) return int(i);
    return -1;
}

} // namespace

TEST(PrelimRun, QuartzAndCorundum)
{
    Sandbox box;
    for (const char* f : {"quartz.pha", "corundum.pha", "qc.dat"}) fs::copy_file(kFixture / f, box.work / f);
    box.project("qc.vdl", project({"quartz.pha", "corundum.pha"}));
    const Outcome o = box.run({"qc"});
    EXPECT_EQ(o.exitcode, 0);
    const auto lst = box.listing("qc.out");
    ASSERT_FALSE(lst.empty());
    EXPECT_EQ(lst.back(), "  Vardel ends ok");
    // the banner
    const int b = lineindex(lst, "   VARDEL   : Preliminary Routine" + std::string(32, ' ') + "Release  00.10");
    ASSERT_GE(b, 4);
    EXPECT_EQ(lst[std::size_t(b - 2)], "1" + std::string(78, '+'));
    EXPECT_EQ(lst[std::size_t(b - 3)], "");
    EXPECT_EQ(lst[std::size_t(b + 2)],
              std::string(20, ' ') + "Quartz and corundum, synthetic Cu K-alpha1 pattern");
    EXPECT_EQ(lst[std::size_t(b + 3)], " " + std::string(78, '+'));
    // every range: its heading, its 2-theta limits and the final R line
    int ranges = 0;
    for (std::size_t i = 0; i < lst.size(); ++i) {
        if (lst[i].rfind("   ***  Reference Range  for phases # ", 0) != 0) continue;
        ++ranges;
        EXPECT_EQ(lst[i].substr(lst[i].size() - 3), "***");
        ASSERT_LT(i + 4, lst.size());
        EXPECT_EQ(lst[i + 1], "");
        EXPECT_EQ(lst[i + 2].substr(0, 25), "        ***  2Theta-min =");
        EXPECT_EQ(lst[i + 3].substr(0, 25), "        ***  2Theta-max =");
        EXPECT_EQ(lst[i + 2].substr(33), "  ***");
    }
    EXPECT_GE(ranges, 1);
    EXPECT_LE(ranges, 2);
    // a range that converged ends with its R line
    for (std::size_t i = 0; i + 1 < lst.size(); ++i)
        if (lst[i] == "   Final R's values :") {
            EXPECT_EQ(lst[i + 1].substr(0, 7), "   Rp =");
            EXPECT_EQ(lst[i + 1].substr(15, 10), "     Rwp =");
        }
    EXPECT_TRUE(contains(lst, "                     PRELIMINARY PROCEDURE RESULTS"));
    // the polynomial the step modelled, with its order, heads the coefficients
    const int model = lineindex(lst, "  GLOBAL PARAMETERS") + 2;
    ASSERT_GE(model, 2);
    EXPECT_EQ(lst[std::size_t(model)].substr(0, 52), "      Background modelled by a Polynomial of order :");
    EXPECT_EQ(lst[std::size_t(model + 2)], "      Background Coefficients / e.s.d. :");
    EXPECT_TRUE(contains(lst, "  PHASE PARAMETERS"));
    EXPECT_LT(std::fabs(reportedzero(lst)), 0.005);
}

TEST(PrelimRun, OnePhaseOneRange)
{
    Sandbox box;
    for (const char* f : {"quartz.pha", "qc.dat"}) fs::copy_file(kFixture / f, box.work / f);
    box.project("qc.vdl", project({"quartz.pha"}));
    const Outcome o = box.run({"qc"});
    EXPECT_EQ(o.exitcode, 0);
    const auto lst = box.listing("qc.out");
    EXPECT_TRUE(contains(lst, "   ***  Reference Range  for phases #  1 ***"));
    int ranges = 0;
    for (const auto& l : lst)
        if (l.rfind("   ***  Reference Range", 0) == 0) ++ranges;
    EXPECT_EQ(ranges, 1);
}

TEST(PrelimRun, ZeroShiftOfAShiftedPattern)
{
    // one phase: its range's zero is the step's zero
    Sandbox box;
    fs::copy_file(kFixture / "quartz.pha", box.work / "quartz.pha");
    shiftedpattern(box.work / "qcz.dat", 2); // 0.04 degrees: zero 0.02
    box.project("qc.vdl", project({"quartz.pha"}, "qcz.dat"));
    const Outcome o = box.run({"qc"});
    EXPECT_EQ(o.exitcode, 0);
    const auto lst = box.listing("qc.out");
    EXPECT_NEAR(reportedzero(lst), 0.02, 0.005);
}

namespace {

// What list 13 of the run's binary structure file holds: its times-stored
// count and, after loading, the settings of phase 1.
struct List13 {
    int stored = 0;
    double fwhmmax = 0, scale = 0;
    int intmodel = -1, bkgcode = -1;
    Bkgmode bkg;
    std::array<double, 40> glob{};
};

List13 readlist13(const fs::path& bin, int nph = 2)
{
    List13 r;
    recio::closeunit(30);
    EXPECT_TRUE(cfzgen::openstored(bin));
    r.stored = bsfdir(6 * 13 + 2);
    phasesets = PhaseSets{};
    bkgmode = Bkgmode{};
    int n = nph;
    globpars.fill(0.0);
    ldphpar(n);
    r.bkg = bkgmode;
    r.glob = globpars;
    r.fwhmmax = phasesets.fwhmmax[1];
    r.scale = phasesets.phrecord[1][8];
    r.intmodel = phasesets.intmodel[1];
    r.bkgcode = bkgmode.code;
    recio::closeunit(30);
    bsfreset();
    return r;
}

} // namespace

TEST(PrelimRun, ListThirteenWrittenBackWithTheSavedSettings)
{
    List13 before, after;
    for (bool prelim : {false, true}) {
        Sandbox box;
        for (const char* f : {"quartz.pha", "corundum.pha", "qc.dat"}) fs::copy_file(kFixture / f, box.work / f);
        auto lines = project({"quartz.pha", "corundum.pha"});
        if (!prelim) lines.erase(lines.end() - 2); // no "%prelim"
        box.project("qc.vdl", lines);
        ASSERT_EQ(box.run({"qc"}).exitcode, 0);
        (prelim ? after : before) = readlist13(box.work / "qc.bin");
    }
    EXPECT_GT(after.stored, before.stored);
    EXPECT_GT(before.fwhmmax, 0.25);        // a limit the range fits narrow
    EXPECT_EQ(after.fwhmmax, before.fwhmmax); // the range fits' limit is not kept
    EXPECT_EQ(after.intmodel, before.intmodel);
    EXPECT_EQ(after.bkgcode, before.bkgcode);
    EXPECT_NE(after.scale, before.scale); // the fitted scale is
}

TEST(PrelimRun, PhaseWithoutUsableReflectionEndsInError)
{
    struct Row {
        const char* name;
        std::string phase; // text of the second phase file; empty: the fixture
    };
    const Row rows[] = {
        // content but no atoms: every |F| is 0
        {"amorphous", ""},
        // a cell so small that no reflection falls inside 10-80 degrees
        {"tiny", "Title  a cell too small for the range\ncell 1.0 1.0 1.0 90 90 90\nspace P m -3 m\nz 1\n"
                 "Coord Na 0 0 0 1.0\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // the same project without the step, then with it: the failed step
        // adds nothing to list 13
        int stored[2] = {-1, -1};
        for (bool prelim : {false, true}) {
            Sandbox box;
            for (const char* f : {"quartz.pha", "qc.dat"}) fs::copy_file(kFixture / f, box.work / f);
            const std::string file = std::string(r.name) + ".pha";
            if (r.phase.empty())
                fs::copy_file(fs::path(VARDEL_SOURCE_DIR) / "tests/fixtures/phases" / file, box.work / file);
            else
                writefile(box.work / file, r.phase);
            auto lines = project({"quartz.pha", file});
            if (!prelim) std::erase(lines, "%prelim");
            box.project("qc.vdl", lines);
            const Outcome o = box.run({"qc"});
            stored[prelim] = readlist13(box.work / "qc.bin").stored;
            if (!prelim) {
                ASSERT_EQ(o.exitcode, 0);
                continue;
            }
            EXPECT_NE(o.exitcode, 0);
            const auto lst = box.listing("qc.out");
            ASSERT_FALSE(lst.empty());
            // the words of the listing, out of the message box
            std::string all;
            for (const auto& l : lst) {
                std::istringstream words(l);
                for (std::string w; words >> w;)
                    if (w != "*") all += w + " ";
            }
            EXPECT_NE(all.find("Phase # 2 (" + std::string(r.name) + ") has no usable reflection for a reference range"),
                      std::string::npos);
            EXPECT_EQ(lst.back(), "  Vardel ends in error");
            EXPECT_EQ(all.find("Final R's values"), std::string::npos);
            EXPECT_EQ(all.find("PRELIMINARY PROCEDURE RESULTS"), std::string::npos);
        }
        EXPECT_EQ(stored[1], stored[0]);
    }
}

// The listing of the step from its banner to the closing report on the
// bundled three-phase example: banner, and per range its heading, its
// 2-theta limits and the R line of the converged fit, whose figures are
// masked (they are fitted values; their layout stays).
TEST(PrelimRun, StepListingGolden)
{
    Sandbox box;
    const fs::path example = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";
    for (const auto& f : fs::directory_iterator(example)) fs::copy_file(f.path(), box.work / f.path().filename());
    auto lines = linesof(box.work / "cfz.vdl");
    std::erase(lines, "%rietveld");
    box.project("cfz.vdl", lines);
    ASSERT_EQ(box.run({"cfz"}).exitcode, 0);
    const auto lst = box.listing("cfz.out");
    // the banner starts three blank lines before its rule
    const int b = lineindex(lst, "   VARDEL   : Preliminary Routine" + std::string(32, ' ') + "Release  00.10") - 5;
    const int e = lineindex(lst, "                     PRELIMINARY PROCEDURE RESULTS");
    ASSERT_GE(b, 0);
    ASSERT_GT(e, b);
    std::vector<std::string> step(lst.begin() + b, lst.begin() + (e - 1));
    const std::regex f83(R"( *-?\d+\.\d{3})");
    for (auto& l : step) {
        if (l.rfind("   Rp =", 0) != 0 || l.size() != 33) continue;
        for (std::size_t at : {7u, 25u})
            if (std::regex_match(l.substr(at, 8), f83)) l.replace(at, 8, "    F8.3");
    }
    expectgolden(step, "prelimstep_cfz.out");
}

// The bundled example with its pattern cut at a high angle by the low
// 2-theta cut: the background polynomial of the step, stored in list 13 with
// its reference 2-theta, stays near the background the example was made
// with, 45 + 160 exp(-t/14) + 12 exp(-((t - 24)/7)^2 / 2) counts, over the
// whole range.
TEST(PrelimRun, PatternStartingHighKeepsItsBackground)
{
    const fs::path example = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";
    for (double cut : {40.0, 60.0}) {
        SCOPED_TRACE(cut);
        Sandbox box;
        for (const auto& f : fs::directory_iterator(example)) fs::copy_file(f.path(), box.work / f.path().filename());
        std::vector<std::string> lines;
        for (const auto& l : linesof(box.work / "cfz.vdl")) {
            if (l == "%rietveld") continue;
            lines.push_back(l);
            if (l.rfind("rang ", 0) == 0) lines.push_back("thlo " + std::to_string(cut));
        }
        box.project("cfz.vdl", lines);
        ASSERT_EQ(box.run({"cfz"}).exitcode, 0);
        const List13 l13 = readlist13(box.work / "cfz.bin", 3);
        ASSERT_EQ(l13.bkg.code, bkgcode::polynomial);
        ASSERT_GT(l13.bkg.reftth, cut);
        for (double t = cut; t <= 150.0; t += 5.0) {
            SCOPED_TRACE(t);
            const double x = (t - 2.0 * l13.glob[globslot::zero]) / l13.bkg.reftth - 1.0;
            double b = 0.0, xk = 1.0;
            for (int k = 1; k <= l13.bkg.polydegree; ++k, xk *= x) b += l13.glob[std::size_t(k)] * xk;
            const double truth =
                45.0 + 160.0 * std::exp(-t / 14.0) + 12.0 * std::exp(-0.5 * std::pow((t - 24.0) / 7.0, 2));
            EXPECT_NEAR(b, truth, 0.25 * truth);
        }
    }
}
