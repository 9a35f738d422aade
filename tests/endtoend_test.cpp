// Whole unattended analyses ("%data", "%prelim", "%rietveld") that must give
// the right weight fractions: the bundled synthetic example against the
// generator's truth, and the projects of tests/endtoend on the round-robin
// patterns and the independently simulated pattern in ../shared/data (the
// latter skipped when that folder is absent). Also the Poisson sampler of the
// pattern generator.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datain/cifimport.hpp"
#include "runhelp.hpp"
#include "tools/poisson.hpp"

namespace {

namespace fs = std::filesystem;
using runhelp::Sandbox;

const fs::path kSource = VARDEL_SOURCE_DIR;
const fs::path kShared = kSource / ".." / "shared" / "data";

// The values of the last cycle summary of a listing.
struct Summary {
    std::vector<double> w, esd;
    double rwp = -1, gof = -1;
    int cycles = 0;
    bool endsok = false;
};

std::vector<double> numbersafter(const std::string& line, const std::string& key)
{
    std::vector<double> v;
    std::istringstream in(line.substr(line.find(key) + key.size()));
    for (double x; in >> x;) v.push_back(x);
    return v;
}

Summary summaryof(const std::vector<std::string>& lines)
{
    Summary s;
    bool rietveld = false;
    for (const auto& l : lines) {
        if (l.find("Rietveld Routine") != std::string::npos) rietveld = true;
        if (rietveld && l.find("Cycle #") != std::string::npos) ++s.cycles;
        if (l.find("%w =") != std::string::npos) s.w = numbersafter(l, "%w =");
        if (l.find("esd=") != std::string::npos) s.esd = numbersafter(l, "esd=");
        if (l.find("Rwp =") != std::string::npos) s.rwp = numbersafter(l, "Rwp =").at(0);
        if (l.find("GoF =") != std::string::npos && l.find("Re =") != std::string::npos)
            s.gof = numbersafter(l, "GoF =").at(0);
        if (l.find("Vardel ends ok") != std::string::npos) s.endsok = true;
    }
    return s;
}

// Every number of a listing must be finite: no word of any line reads as
// NaN or infinity ("nan", "-nan", "inf", "Infinity", ...).
void expectnonan(const std::vector<std::string>& lines)
{
    for (const auto& l : lines) {
        std::istringstream in(l);
        for (std::string word; in >> word;) {
            std::string low;
            for (char c : word)
                if (c != '+' && c != '-') low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool bad = low.rfind("nan", 0) == 0 || low == "inf" || low == "infinity";
            EXPECT_FALSE(bad) << l;
        }
    }
}

// Copies the projects of tests/endtoend and the phase files they name into
// the sandbox with the same relative layout (vardel/tests/endtoend beside a
// link "shared" to the shared folder), and makes that the run's directory.
void laytree(Sandbox& box)
{
    const fs::path tree = box.root / "vardel";
    fs::create_directories(tree / "tests" / "endtoend");
    fs::create_directories(tree / "examples" / "cfz");
    for (const auto& e : fs::directory_iterator(kSource / "tests" / "endtoend"))
        if (e.path().extension() == ".vdl") fs::copy_file(e.path(), tree / "tests" / "endtoend" / e.path().filename());
    for (const auto& e : fs::directory_iterator(kSource / "examples" / "cfz"))
        if (e.path().extension() == ".pha") fs::copy_file(e.path(), tree / "examples" / "cfz" / e.path().filename());
    fs::create_directory_symlink(fs::canonical(kSource / ".." / "shared"), box.root / "shared");
    box.work = tree / "tests" / "endtoend";
}

} // namespace

TEST(PoissonSampler, MeanAndVarianceOverBothBranches)
{
    // Below 10 the product of uniforms, above it the rejection method; both
    // must give mean and variance mu (tolerance 5 standard errors).
    std::mt19937_64 g(7);
    for (double mu : {0.3, 4.0, 9.9, 10.0, 55.0, 2.0e4}) {
        const int n = 200000;
        double s = 0, s2 = 0;
        for (int i = 0; i < n; ++i) {
            const double k = static_cast<double>(cfzgen::poisson(mu, g));
            ASSERT_GE(k, 0.0);
            s += k;
            s2 += k * k;
        }
        const double mean = s / n, var = s2 / n - mean * mean;
        EXPECT_NEAR(mean, mu, 5 * std::sqrt(mu / n)) << mu;
        EXPECT_NEAR(var, mu, 5 * mu * std::sqrt(2.0 / n) + 5 * std::sqrt(mu / n)) << mu;
    }
}

TEST(PoissonSampler, ProbabilitiesOfSmallCounts)
{
    // P(k) of the rejection branch against the exact law for mu = 12.
    std::mt19937_64 g(11);
    const double mu = 12.0;
    const int n = 400000;
    std::map<long, int> hits;
    for (int i = 0; i < n; ++i) ++hits[cfzgen::poisson(mu, g)];
    for (long k : {4L, 8L, 12L, 16L, 20L}) {
        const double p = std::exp(-mu + k * std::log(mu) - std::lgamma(k + 1.0));
        EXPECT_NEAR(hits[k] / double(n), p, 5 * std::sqrt(p / n)) << k;
    }
}

TEST(EndToEnd, GeneratorRemakesTheBundledPattern)
{
    // The committed example pattern is what the program's own calculation
    // gives today: a change of the intensities or profiles shows up here.
    Sandbox box;
    const fs::path gen = fs::path(VARDEL_BINARY).parent_path() / "vardel_cfzgen";
    ASSERT_TRUE(fs::exists(gen));
    const runhelp::Outcome o = box.fork(
        [&] {
            std::string a0 = gen.string(), a1 = (kSource / "examples" / "cfz").string(), a2 = box.work.string();
            char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
            ::execv(a0.c_str(), argv);
            _exit(99);
        },
        box.home);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(runhelp::slurp(box.work / "cfz_truth.txt"), runhelp::slurp(kSource / "examples/cfz/cfz_truth.txt"));
    const auto made = runhelp::linesof(box.work / "cfz.xy");
    const auto kept = runhelp::linesof(kSource / "examples/cfz/cfz.xy");
    ASSERT_EQ(made.size(), 7252u);
    EXPECT_EQ(made, kept);
    EXPECT_FALSE(fs::exists(box.work / "gen.tmp"));
}

TEST(EndToEnd, BundledExampleGivesTheTrueFractions)
{
    Sandbox box;
    for (const auto& e : fs::directory_iterator(kSource / "examples" / "cfz"))
        fs::copy_file(e.path(), box.work / e.path().filename());
    const runhelp::Outcome o = box.run({"cfz"});
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto lines = box.listing("cfz.out");
    expectnonan(lines);
    const Summary s = summaryof(lines);
    EXPECT_TRUE(s.endsok);
    ASSERT_EQ(s.w.size(), 3u);
    ASSERT_EQ(s.esd.size(), 3u);
    std::istringstream truth(runhelp::slurp(box.work / "cfz_truth.txt"));
    std::vector<double> want;
    for (std::string line; std::getline(truth, line);) {
        std::istringstream in(line);
        std::string name;
        double w = 0;
        if (line[0] != '#' && (in >> name >> w) && name != "K" && name != "seed") want.push_back(w);
    }
    ASSERT_EQ(want.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_NEAR(s.w[p], want[p], 0.005) << "phase " << p + 1;
        EXPECT_NEAR(s.w[p], want[p], 2 * s.esd[p]) << "phase " << p + 1;
        EXPECT_GT(s.esd[p], 0.0);
    }
    EXPECT_LT(s.gof, 1.2);
    EXPECT_GT(s.cycles, 0);
}

// Corundum imported from an ICSD file, whose group carries the setting
// suffix ("R -3 c H"), takes the place of the example's phase file: it
// refines to the fractions the hand-written file gives with the import's
// B of 1 (cell edges rounded to 0.001 A by the import).
TEST(EndToEnd, ImportedIcsdCorundumRefines)
{
    auto fractions = [](const std::string& corundum) {
        Sandbox box;
        for (const auto& e : fs::directory_iterator(kSource / "examples" / "cfz"))
            fs::copy_file(e.path(), box.work / e.path().filename());
        runhelp::writefile(box.work / "corundum.pha", corundum);
        const runhelp::Outcome o = box.run({"cfz"});
        EXPECT_EQ(o.exitcode, 0) << o.out;
        const Summary s = summaryof(box.listing("cfz.out"));
        EXPECT_TRUE(s.endsok);
        return s.w;
    };
    runhelp::Scratch imported;
    int status = 0;
    std::string errtext;
    ASSERT_EQ(rdicsdcif(imported.path().string(), (kSource / "tests/fixtures/cif/icsd_corundum.cif").string(),
                        status, errtext),
              1);
    ASSERT_EQ(status, 0) << errtext;
    const std::vector<double> fromcif = fractions(runhelp::slurp(imported.path() / "icsd_corundum.pha"));
    const std::vector<double> byhand = fractions("cell 4.757644 4.757644 12.988040 90 90 120\nspace R -3 c\nz 6\n"
                                                 "Coord Al 0 0 0.35228 1.0\nCoord O 0.3064 0 0.25 1.0\n");
    ASSERT_EQ(fromcif.size(), 3u);
    ASSERT_EQ(byhand.size(), 3u);
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(fromcif[p], byhand[p], 0.002) << "phase " << p + 1;
}

// The same project settings for the three round-robin samples; the
// simulated pattern of another program within 0.5 wt%.
TEST(EndToEnd, SharedPatternsGiveTheWeighedFractions)
{
    if (!fs::exists(kShared / "cpd") || !fs::exists(kShared / "simulated"))
        GTEST_SKIP() << "no " << kShared.string();
    struct Case {
        const char* project;
        double w[3];
        double tol;
    };
    const Case cases[] = {
        {"cpd1a", {0.0115, 0.9481, 0.0404}, 0.025},
        {"cpd1e", {0.5512, 0.2962, 0.1525}, 0.025},
        {"cpd1h", {0.3512, 0.3469, 0.3019}, 0.025},
        {"cfzsim", {0.3137, 0.3442, 0.3421}, 0.005},
    };
    Sandbox box;
    laytree(box);
    for (const Case& c : cases) {
        const runhelp::Outcome o = box.run({c.project});
        ASSERT_EQ(o.exitcode, 0) << c.project << "\n" << o.out;
        const auto lines = box.listing(std::string(c.project) + ".out");
        expectnonan(lines);
        const Summary s = summaryof(lines);
        EXPECT_TRUE(s.endsok) << c.project;
        ASSERT_EQ(s.w.size(), 3u) << c.project;
        double sum = 0;
        for (int p = 0; p < 3; ++p) {
            EXPECT_NEAR(s.w[p], c.w[p], c.tol) << c.project << " phase " << p + 1;
            sum += s.w[p];
        }
        EXPECT_NEAR(sum, 1.0, 2e-5) << c.project;
        EXPECT_GT(s.rwp, 0.0) << c.project;
        EXPECT_LT(s.rwp, 20.0) << c.project;
        std::printf("%s: w = %.4f %.4f %.4f  Rwp = %.3f  GoF = %.3f  Rietveld cycles %d\n", c.project, s.w[0],
                    s.w[1], s.w[2], s.rwp, s.gof, s.cycles);
    }
}
