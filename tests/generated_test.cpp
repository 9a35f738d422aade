// Whole unattended runs on patterns that the pattern generator makes at test
// time with known weight fractions, zero shift, background and orientation:
// the refined values must come back within their e.s.d.s.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recio.hpp"
#include "records/background.hpp"
#include "store/lists.hpp"

#include "runhelp.hpp"
#include "tools/synthpattern.hpp"

namespace {

namespace fs = std::filesystem;
using runhelp::Sandbox;

const fs::path kSource = VARDEL_SOURCE_DIR;
const fs::path kExample = kSource / "examples" / "cfz";
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The grid of the runs and the background of the background-model cases
// (x = 2-theta / 100): 143 counts at 10 degrees, 64 near 85, 68 at 120.
const std::vector<std::string> kGrid{"--range", "10", "120"};
const std::vector<std::string> kPoly{"--poly", "180", "-420", "560", "-330", "75"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs the generator with the example's phase files into the sandbox's work
// directory; the true weight fractions by phase name.
std::map<std::string, double> generate(const Sandbox& box, const std::vector<std::string>& options)
{
    const fs::path gen = fs::path(VARDEL_BINARY).parent_path() / "vardel_cfzgen";
    const runhelp::Outcome o = box.fork(
        [&] {
            std::vector<std::string> args{gen.string(), kExample.string(), box.work.string()};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(gen.c_str(), argv.data());
            _exit(99);
        },
        box.home);
    EXPECT_EQ(o.exitcode, 0) << o.out;
    std::map<std::string, double> truth;
    for (const auto& line : runhelp::linesof(box.work / "cfz_truth.txt")) {
        std::istringstream in(line);
        std::string name;
        double w = 0;
        if ((in >> name >> w) && (name == "corundum" || name == "fluorite" || name == "zincite")) truth[name] = w;
    }
    return truth;
}

// The project: the generated pattern on the 10-120 degree grid, the phases
// from the example with pseudo-Voigt parameter files (extra lines for
// zincite's), extra DATA directives and the steps after the data step.
void project(const Sandbox& box, const std::vector<std::string>& phases, const std::vector<std::string>& directives,
             const std::string& zinciteextra, const std::vector<std::string>& steps)
{
    std::vector<std::string> lines{"%nowindow",    "%job  generated pattern", "%mixture cfz",
                                   "%init",        "%data",                   "patt cfz.xy",
                                   "jump",         "filetype 1",              "reco 1",
                                   "rang 10 120 0.02", "wave 1.540593 1.544427 0.5"};
    for (const auto& p : phases) {
        fs::copy_file(kExample / (p + ".pha"), box.work / (p + ".pha"), fs::copy_options::overwrite_existing);
        runhelp::writefile(box.work / (p + ".par"), "shape pvoigt\n" + (p == "zincite" ? zinciteextra : ""));
        lines.push_back("phas " + p + ".pha");
    }
    for (const auto& p : phases) lines.push_back("para " + p + ".par");
    lines.insert(lines.end(), directives.begin(), directives.end());
    lines.insert(lines.end(), steps.begin(), steps.end());
    lines.push_back("%end");
    box.project("cfz.vdl", lines);
}

std::vector<double> numbersafter(const std::string& line, const std::string& key)
{
    std::vector<double> v;
    std::istringstream in(line.substr(line.find(key) + key.size()));
    for (double x; in >> x;) v.push_back(x);
    return v;
}

bool has(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

// What the listing says: the fractions and e.s.d.s of the last cycle
// summary, the zero of the preliminary report, the last PO-1 with its
// e.s.d. (final phase parameters), the final results block.
struct Listing {
    std::vector<double> w, esd;
    double prelimzero = kNone;
    double po = kNone, poesd = kNone;
    bool endsok = false, prelimreport = false, finite = true;
    std::vector<std::string> finalblock;
};

Listing readlisting(const std::vector<std::string>& lines)
{
    Listing r;
    bool prelim = false, final = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        std::istringstream words(l);
        for (std::string word; words >> word;) {
            std::string low;
            for (char ch : word)
                if (ch != '+' && ch != '-') low += char(std::tolower(static_cast<unsigned char>(ch)));
            if (low.rfind("nan", 0) == 0 || low == "inf" || low == "infinity") r.finite = false;
        }
        if (has(l, "%w =")) r.w = numbersafter(l, "%w =");
        if (has(l, "esd=")) r.esd = numbersafter(l, "esd=");
        if (has(l, "PRELIMINARY PROCEDURE RESULTS")) prelim = r.prelimreport = true;
        if (prelim && has(l, "Zero :") && std::isnan(r.prelimzero)) r.prelimzero = numbersafter(l, "Zero :").at(0);
        if (has(l, "Rietveld Routine")) prelim = false;
        if (has(l, "FINAL RESULTS")) final = true;
        if (final) r.finalblock.push_back(l);
        // "Plane  G  fraction", a blank line, the plane with G, its e.s.d.s
        if (has(l, "Plane        G      fraction") && i + 3 < lines.size() && has(lines[i + 3], "e.s.d. :")) {
            const std::vector<double> v = numbersafter(lines[i + 2], "");
            const std::vector<double> e = numbersafter(lines[i + 3], "e.s.d. :");
            if (v.size() >= 4 && !e.empty()) {
                r.po = v[3];
                r.poesd = e[0];
            }
        }
        if (has(l, "Vardel ends ok")) r.endsok = true;
    }
    return r;
}

// Times list 13 has been stored in a run's binary structure file.
int list13stores(const fs::path& bin)
{
    recio::closeunit(30);
    EXPECT_TRUE(cfzgen::openstored(bin));
    const int n = bsfdir(6 * 13 + 2);
    recio::closeunit(30);
    bsfreset();
    return n;
}

} // namespace

// One run per case: the generator's options, the project, and what the
// listing must show.
struct Case {
    const char* name;
    std::vector<std::string> generator;
    std::vector<std::string> phases;
    std::vector<std::string> directives;
    std::string zinciteextra; // parameter-file lines of zincite
    bool prelim;
    bool fractions;    // every fraction within 2 e.s.d.s of the truth
    double zero;       // preliminary zero within 0.005 of it
    const char* model; // a line of the final results that names the background model
    double po;         // PO-1 within 2 e.s.d.s of it
};

const std::vector<std::string> kThree{"corundum", "fluorite", "zincite"};

const Case kCases[] = {
    // two phases 0.70/0.30 straight from the data step, scales from 1.0
    {"TwoPhasesDataThenRietveld", join({kGrid, {"--phase", "corundum", "0.7", "--phase", "fluorite", "0.3"}}),
     {"corundum", "fluorite"}, {}, "", false, true, kNone, nullptr, kNone},
    {"ThreePhasesZeroShift", join({kGrid, {"--zero", "0.02"}}), kThree, {}, "", true, true, 0.02, nullptr, kNone},
    // zero and a fourth-degree background under each background model
    {"PolynomialBackground", join({kGrid, {"--zero", "0.02"}, kPoly}), kThree, {"poly"}, "", true, true, 0.02,
     "Background modelled by a Polynomial", kNone},
    {"ChebyshevBackground", join({kGrid, {"--zero", "0.02"}, kPoly}), kThree, {"cheb", "dega 4"}, "", true, true,
     0.02, "Background modelled by a Chebyshev polynomial", kNone},
    // the Chebyshev series of the data step's term count, with no
    // preliminary step to model the background
    {"ChebyshevBackgroundFromTheDataStep", join({kGrid, {"--zero", "0.02"}, kPoly}), kThree, {"cheb"}, "", false,
     true, kNone, "Background modelled by a Chebyshev polynomial of degree    4", kNone},
    {"InterpolatedBackground", join({kGrid, {"--zero", "0.02"}, kPoly}), kThree, {"inte"}, "", true, false, kNone,
     "Background modelled by interpolated points", kNone},
    // zincite with plane 0 0 1 at G = 0.8, refined from G = 1.0
    {"OrientationPlane", join({kGrid, {"--phase", "zincite", "1", "--plane", "zincite", "0", "0", "1", "0.8"}}),
     {"zincite"}, {}, "orpr 0 0 1 1.0\n", true, false, kNone, nullptr, 0.8},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GeneratedRun : public testing::TestWithParam<Case> {};

TEST_P(GeneratedRun, RefinedValuesAgreeWithTheTruth)
{
    const Case& c = GetParam();
    Sandbox box;
    const auto truth = generate(box, c.generator);
    ASSERT_EQ(truth.size(), c.phases.size());
    std::vector<std::string> steps;
    if (c.prelim) steps.push_back("%prelim");
    steps.push_back("%rietveld");
    project(box, c.phases, c.directives, c.zinciteextra, steps);
    const runhelp::Outcome o = box.run({"cfz"});
    EXPECT_EQ(o.exitcode, 0) << o.out;
    const Listing r = readlisting(box.listing("cfz.out"));
    EXPECT_TRUE(r.endsok);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.prelimreport, c.prelim);
    if (c.fractions) {
        ASSERT_EQ(r.w.size(), c.phases.size());
        ASSERT_EQ(r.esd.size(), c.phases.size());
        for (std::size_t p = 0; p < c.phases.size(); ++p) {
            EXPECT_GT(r.esd[p], 0.0) << c.phases[p];
            EXPECT_NEAR(r.w[p], truth.at(c.phases[p]), 2 * r.esd[p]) << c.phases[p];
        }
    }
    if (!std::isnan(c.zero)) {
        EXPECT_NEAR(r.prelimzero, c.zero, 0.005);
    }
    if (c.model) {
        bool named = false;
        for (const auto& l : r.finalblock) named = named || has(l, c.model);
        EXPECT_TRUE(named) << c.model;
    }
    if (!std::isnan(c.po)) {
        EXPECT_GT(r.poesd, 0.0);
        EXPECT_NEAR(r.po, c.po, 2 * r.poesd);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(GeneratedPattern, PreliminaryStepStoresListThirteenAgain)
{
    // The same project with and without the preliminary step: the step
    // writes its scales, zero and background back into list 13.
    int stored[2] = {0, 0};
    for (int prelim = 0; prelim < 2; ++prelim) {
        Sandbox box;
        generate(box, join({kGrid, {"--zero", "0.02"}}));
        project(box, {"corundum", "fluorite", "zincite"}, {}, "",
                prelim ? std::vector<std::string>{"%prelim"} : std::vector<std::string>{});
        ASSERT_EQ(box.run({"cfz"}).exitcode, 0);
        stored[prelim] = list13stores(box.work / "cfz.bin");
    }
    EXPECT_GT(stored[0], 0);
    EXPECT_GT(stored[1], stored[0]);
}
