// Whole-run checks of the results: R(F) of every phase of the bundled
// corundum + fluorite + zincite mixture on a noise-free pattern computed
// from the exact model; the final results of the unattended run against its
// last cycle summary; the reflection-list files of a quartz phase (golden)
// and their removal at the end of a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"
#include "engine/reflfiles.hpp"
#include "datain/phtables.hpp"
#include "rietveld/rietstep.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "runhelp.hpp"
#include "base/runctl.hpp"
#include "store/lists.hpp"
#include "tools/synthpattern.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(VARDEL_SOURCE_DIR) / "examples" / "cfz";
const auto& kPhases = cfzgen::kName;

// The example's grid: 5 to 150 degrees, step 0.02.
constexpr double kMin = 5.0, kStep = 0.02;
constexpr int kPoints = 7251;

// The data step of a project over the example's grid, Cu K-alpha1/2 and
// the three phases, run by the program in the sandbox: it leaves the
// reflections with their |F|, multiplicities and Lp in gen.bin.
void datastep(const runhelp::Sandbox& box)
{
    std::string flat;
    for (int i = 0; i < kPoints; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%.2f 100\n", kMin + i * kStep);
        flat += line;
    }
    runhelp::writefile(box.work / "flat.xy", flat);
    std::string project = "%nowindow\n%job  exact model\n%mixture gen\n%init\n%data\npatt flat.xy\nfiletype 1\n"
                          "reco 1\nrang 5.00 150.00 0.02\nwave 1.540593 1.544427 0.5\n";
    for (const char* n : kPhases) {
        fs::copy_file(kExample / (std::string(n) + ".pha"), box.work / (std::string(n) + ".pha"));
        runhelp::writefile(box.work / (std::string(n) + ".par"), "shape pvoigt\n");
        project += "phas " + std::string(n) + ".pha\n";
    }
    for (const char* n : kPhases) project += "para " + std::string(n) + ".par\n";
    project += "%end\n";
    runhelp::writefile(box.work / "gen.vdl", project);
    const runhelp::Outcome o = box.run({"gen"});
    ASSERT_EQ(o.exitcode, 0) << o.out;
}

// The peak windows as the refinement adapts them, then the calculated
// pattern; the observed counts are the calculated ones on a flat background.
void exactpattern(double flat)
{
    peakwindows(1, 3, -1, ihkl, phkl, setfc, setfc1);
    int spare = 0;
    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
    for (int j = 1; j <= patarrays.npts; ++j) {
        patarrays.bkg[j] = flat;
        patarrays.y[j] = flat + patarrays.yc[j];
    }
}

} // namespace

TEST(FinalRun, RFOfEveryPhaseIsNearZeroOnTheExactModel)
{
    runhelp::Sandbox box;
    ASSERT_NO_FATAL_FAILURE(datastep(box));
    ASSERT_TRUE(cfzgen::openstored(box.work / "gen.bin"));
    rietload();
    ASSERT_EQ(nphasework.nphase, 3);

    // the example's pseudo-Voigt profiles, scales in the proportion of the
    // weight fractions 0.30 / 0.45 / 0.25
    globpars[globslot::zero] = 0.0;
    calczmv();
    for (int p = 1; p <= 3; ++p)
        cfzgen::setpvoigt(p, cfzgen::kShapes[p - 1], 1.0e4 * cfzgen::kFractions[p - 1] / zmvtab.zmv[p]);
    exactpattern(50.0);
    printlevel = 1;
    phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);

    // the case that matters: corundum lists reflections beyond 150 degrees
    // whose tails reach into the pattern (a partial Iobs)
    int beyond = 0;
    for (int i = 1; i <= nphasework.nrefl[1]; ++i)
        if (setfc(i, 2, 1) > patarrays.tthcorr[std::size_t(patarrays.npts)] && fobs(i, 3, 1) > 0.0) ++beyond;
    EXPECT_GT(beyond, 0);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_LT(rfphase.rf1[p], 0.5) << kPhases[p - 1];
        EXPECT_LT(rfphase.rf2[p], 0.5) << kPhases[p - 1];
        EXPECT_GE(rfphase.rf1[p], 0.0) << kPhases[p - 1];
    }
    recio::closeunit(30);
    bsfreset();
}

namespace {

std::vector<std::string> wordsof(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

std::string fixed3(double x)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", x);
    return buf;
}

} // namespace

TEST(FinalRun, FinalTableRepeatsTheLastCycleSummary)
{
    runhelp::Sandbox box;
    for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), box.work / e.path().filename());
    const runhelp::Outcome o = box.run({"cfz"});
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto lines = box.listing("cfz.out");

    // the last cycle summary: fractions and their e.s.d.s
    std::vector<double> w, esd;
    int final = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        auto after = [&](const std::string& key) {
            std::vector<double> v;
            std::istringstream in(l.substr(l.find(key) + key.size()));
            for (double x; in >> x;) v.push_back(x);
            return v;
        };
        if (final < 0 && l.find("%w =") != std::string::npos) w = after("%w =");
        if (final < 0 && l.find("esd=") != std::string::npos) esd = after("esd=");
        if (l == "                     VARDEL FINAL RESULTS ") final = int(i);
    }
    ASSERT_GE(final, 0);
    ASSERT_EQ(w.size(), 3u);
    ASSERT_EQ(esd.size(), 3u);

    const int head = runhelp::indexof(lines, "   Phase           %w      e.s.d(%w)     R(F) alpha1/alpha2 ");
    ASSERT_GT(head, final);
    ASSERT_LT(std::size_t(head + 5), lines.size());
    for (int p = 1; p <= 3; ++p) {
        const std::string& l = lines[std::size_t(head + 1 + p)];
        const auto words = wordsof(l);
        ASSERT_EQ(words.size(), 6u) << l;
        EXPECT_EQ(words[0], std::to_string(p)) << l;
        EXPECT_EQ(words[1], kPhases[p - 1]) << l;
        EXPECT_EQ(words[2], fixed3(100.0 * w[std::size_t(p - 1)])) << l;
        EXPECT_EQ(words[3], fixed3(100.0 * esd[std::size_t(p - 1)])) << l;
        // R(F) of both wavelengths: finite, computed (not the 100.00 of an
        // empty sum) and small for a pattern made from the model
        for (int k = 4; k <= 5; ++k) {
            const double rf = std::stod(words[std::size_t(k)]);
            EXPECT_TRUE(std::isfinite(rf)) << l;
            EXPECT_GT(rf, 0.0) << l;
            EXPECT_LT(rf, 10.0) << l;
        }
    }
    EXPECT_EQ(lines[std::size_t(head + 5)], " " + std::string(59, '-'));

    // the listing is complete, in this order
    int at = -1;
    for (const char* part : {"      STARTING VALUES", "      R(F) alpha1/alpha2",
                             "                     VARDEL FINAL RESULTS ", "  FINAL GLOBAL PARAMETERS ",
                             "  FINAL PHASE PARAMETERS ", "  Vardel ends ok"}) {
        int found = -1;
        for (std::size_t i = std::size_t(at + 1); i < lines.size() && found < 0; ++i)
            if (lines[i] == part) found = int(i);
        EXPECT_GT(found, at) << part;
        if (found > at) at = found;
    }
}

namespace {

const fs::path kQc = fs::path(VARDEL_SOURCE_DIR) / "tests" / "data" / "datastep";

// The R(F) words of the final table of a listing, phase by phase.
std::vector<std::string> finalrf(const std::vector<std::string>& lines)
{
    std::vector<std::string> rf;
    const int head = runhelp::indexof(lines, "  Phase           %w      e.s.d(%w)          R(F) ");
    if (head < 0) return rf;
    for (std::size_t i = std::size_t(head) + 2; i < lines.size() && lines[i].rfind(" ---", 0) != 0; ++i) {
        const auto words = wordsof(lines[i]);
        if (!words.empty()) rf.push_back(words.back());
    }
    return rf;
}

} // namespace

// Quartz and corundum refined at print level 2 ("prin"): the run writes the
// reflection-list files of both phases and removes exactly those at its end;
// a directory in the way of one file is a warning, and R(F) still comes.
TEST(FinalRun, ReflectionListFilesOfARun)
{
    const std::vector<std::string> project = {
        "%nowindow", "%job Quartz and corundum", "%mixture qc", "%init", "%data", "patt qc.dat", "rang 10 80 0.02",
        "wave 1.5406", "filetype 2", "reco 10", "phas quartz.pha", "phas corundum.pha", "%prelim", "%rietveld",
        "prin", "%end"};
    struct Case {
        const char* what;
        bool dirinway;
    };
    const Case cases[] = {{"files written and removed", false}, {"a directory named quartz.f81", true}};
    std::vector<std::string> rfplain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runhelp::Sandbox box;
        for (const char* f : {"quartz.pha", "corundum.pha", "qc.dat"}) fs::copy_file(kQc / f, box.work / f);
        box.project("qc.vdl", project);
        runhelp::writefile(box.work / "other.f80", "keep\n");
        runhelp::writefile(box.work / "quartz.f80", "an older list\n"); // rewritten by the run, so removed
        if (c.dirinway) fs::create_directory(box.work / "quartz.f81");
        const runhelp::Outcome o = box.run({"qc"});
        ASSERT_EQ(o.exitcode, 0) << o.out;
        const auto lines = box.listing("qc.out");
        EXPECT_EQ(lines.back(), "  Vardel ends ok");
        EXPECT_EQ(runhelp::slurp(box.work / "other.f80"), "keep\n");
        for (const char* f : {"quartz.f80", "quartz.f82", "corundum.f80", "corundum.f81", "corundum.f82"})
            EXPECT_FALSE(fs::exists(box.work / f)) << f;
        EXPECT_EQ(fs::is_directory(box.work / "quartz.f81"), c.dirinway);
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        EXPECT_EQ(text.find("file is quartz.f81") != std::string::npos, c.dirinway) << text;
        const auto rf = finalrf(lines);
        ASSERT_EQ(rf.size(), 2u);
        if (!c.dirinway)
            rfplain = rf;
        else
            EXPECT_EQ(rf, rfplain);
        for (const auto& r : rf) EXPECT_NE(r, "100.00");
    }
}

// The reflection-list files of quartz (the data-step fixture's phase file
// and its 10 to 80 degree grid) for one and two wavelengths: the data step
// of the program, then the partition of a pattern calculated from the
// model with pseudo-Voigt profiles at print level 2.
TEST(FinalRun, QuartzReflectionListsMatchTheGoldenFiles)
{
    const fs::path golden = fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden";
    struct Case {
        const char* wave;
        const char* suffix;
    };
    const Case cases[] = {{"wave 1.5406", "one"}, {"wave 1.5406 1.54439 0.5", "two"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        runhelp::Sandbox box;
        for (const char* f : {"quartz.pha", "qc.dat"}) fs::copy_file(kQc / f, box.work / f);
        box.project("qc.vdl", {"%nowindow", "%job quartz", "%mixture qc", "%init", "%data", "patt qc.dat",
                               "rang 10 80 0.02", c.wave, "filetype 2", "reco 10", "phas quartz.pha", "%end"});
        ASSERT_EQ(box.run({"qc"}).exitcode, 0);
        ASSERT_TRUE(cfzgen::openstored(box.work / "qc.bin"));
        rietload();
        ASSERT_EQ(nphasework.nphase, 1);
        ASSERT_GT(nphasework.nrefl[1], 10);
        globpars[globslot::zero] = 0.0;
        phasesets.profiletype[1] = profiletype::pseudovoigt;
        phasesets.mixmin[1] = 0.0;
        phasesets.mixmax[1] = 1.0;
        cfzgen::setpvoigt(1, {0.004, -0.002, 0.009, 0.5, 0.1}, 0.01);
        exactpattern(20.0);
        const fs::path back = fs::current_path();
        fs::current_path(box.work);
        printlevel = 2;
        reflwritten.clear();
        phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
        printlevel = 1;
        fs::current_path(back);
        reflwritten.clear();
        recio::closeunit(30);
        bsfreset();
        for (const char* ext : {"f80", "f81", "f82"}) {
            const fs::path made = box.work / (std::string("quartz.") + ext);
            const fs::path kept = golden / (std::string("quartz_") + c.suffix + "." + ext);
            EXPECT_EQ(runhelp::linesof(made), runhelp::linesof(kept)) << ext;
        }
    }
}
