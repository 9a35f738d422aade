// Synthetic powder pattern of a corundum + fluorite + zincite mixture with
// known weight fractions, made by the program's own pattern calculation:
//
//   vardel_cfzgen PHASEDIR OUTDIR [w1 w2 w3]
//   vardel_cfzgen PHASEDIR OUTDIR OPTION...
//
// PHASEDIR holds corundum.pha, fluorite.pha and zincite.pha; the true weight
// fractions default to 0.30 / 0.45 / 0.25. The options change one thing each:
//   --phase NAME W         a phase of the mixture with its weight fraction
//                          (repeated for each phase; the first one replaces
//                          the default three; the fractions are normalised)
//   --zero Z               the zero parameter of the program: a reflection
//                          whose true angle is 2-theta appears at
//                          2-theta + 2 Z (the program's corrected angle is
//                          2-theta - 2 Z), so Z = 0.02 moves every peak up by
//                          0.04 degrees
//   --poly B0 B1 B2 B3 B4  background B0 + B1 x + ... + B4 x^4 with
//                          x = 2-theta / 100 degrees, instead of the smooth
//                          default one
//   --plane NAME H K L G   an orientation plane of phase NAME with its
//                          March-Dollase coefficient G: the parameter file of
//                          the data step carries it, so that the program's
//                          own orientation factors enter the intensities
//   --range MIN MAX        the 2-theta grid (degrees; step 0.02); default
//                          5 to 150 (7251 points)
//
// The data step of the program runs (in a child process, in OUTDIR/gen.tmp)
// on a flat pattern over the grid; it generates the reflections of the
// phases with their structure factors, multiplicities, Lorentz-polarisation
// and orientation factors (Cu K-alpha1/K-alpha2, ratio 0.5, unpolarised
// beam) and stores them in the binary structure file. The generator then
// loads that file as the Rietveld step does, sets pseudo-Voigt profiles and
// the scale factors
//   S_p = K w_p / ZMV_p,
// sets the summation windows of the peaks with the Rietveld step's own
// routine (so that the pattern has the tails the refined model has),
// computes the pattern with the program's profile routines, adds the
// background and Poisson noise (std::mt19937_64, fixed seed, a sampler of its
// own so that the counts do not depend on the standard library), and writes
//   OUTDIR/cfz.xy          a caption line, then "2-theta count" per point
//   OUTDIR/cfz_truth.txt   the true fractions, ZMV, scale factors and K, and
//                          the zero, background and plane when they were set

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"
#include "rietveld/rietstep.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/lists.hpp"
#include "tools/poisson.hpp"
#include "tools/synthpattern.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kStep = 0.02;
constexpr std::uint64_t kSeed = 20011;
constexpr double kPeakCounts = 2.0e4; // counts at the strongest peak above the background
using cfzgen::kName;
using cfzgen::kNames;

struct Plane {
    int h = 0, k = 0, l = 0;
    double G = 1.0;
};

struct Phase {
    int kind = 0; // index into kName and kShapes
    double w = 0;
    std::optional<Plane> plane;
};

struct Settings {
    std::vector<Phase> phases;
    double zero = 0;
    bool zeroset = false;
    std::optional<std::array<double, 5>> poly;
    double tmin = 5.0, tmax = 150.0;
    bool rangeset = false;
    int points() const { return int(std::lround((tmax - tmin) / kStep)) + 1; }
};

// Air scatter falling off from the low angles, a flat detector level and a
// weak broad hump of the sample holder.
double smoothbackground(double tth)
{
    return 45.0 + 160.0 * std::exp(-tth / 14.0) + 12.0 * std::exp(-0.5 * std::pow((tth - 24.0) / 7.0, 2));
}

double background(const Settings& s, double tth)
{
    if (!s.poly) return smoothbackground(tth);
    const double x = tth / 100.0;
    double b = 0;
    for (int j = 4; j >= 0; --j) b = b * x + (*s.poly)[std::size_t(j)];
    return b;
}

[[noreturn]] void usage(const std::string& why)
{
    std::cerr << why << "\nusage: vardel_cfzgen PHASEDIR OUTDIR [w1 w2 w3]\n"
              << "       vardel_cfzgen PHASEDIR OUTDIR [--phase NAME W]... [--zero Z] [--poly B0 B1 B2 B3 B4]\n"
              << "                     [--plane NAME H K L G] [--range MIN MAX]\n";
    std::exit(1);
}

double number(const char* text)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v)) usage(std::string("not a number: ") + text);
    return v;
}

int integer(const char* text)
{
    const double v = number(text);
    if (v != std::floor(v) || std::fabs(v) > 99) usage(std::string("not a Miller index: ") + text);
    return int(v);
}

int kindof(const std::string& name)
{
    for (int k = 0; k < kNames; ++k)
        if (name == kName[k]) return k;
    usage("unknown phase " + name + " (corundum, fluorite or zincite)");
}

Settings parseargs(int argc, char** argv)
{
    Settings s;
    std::vector<Phase> chosen;
    std::optional<std::pair<int, Plane>> plane;
    if (argc == 6 && std::string(argv[3]).rfind("--", 0) != 0) {
        for (int k = 0; k < kNames; ++k) chosen.push_back({k, number(argv[k + 3]), {}});
    } else {
        for (int i = 3; i < argc;) {
            const std::string opt = argv[i];
            auto need = [&](int n) {
                if (i + n >= argc) usage(opt + " needs " + std::to_string(n) + " values");
            };
            if (opt == "--phase") {
                need(2);
                const int kind = kindof(argv[i + 1]);
                for (const Phase& p : chosen)
                    if (p.kind == kind) usage(std::string("phase given twice: ") + argv[i + 1]);
                chosen.push_back({kind, number(argv[i + 2]), {}});
                i += 3;
            } else if (opt == "--zero") {
                need(1);
                s.zero = number(argv[i + 1]);
                s.zeroset = true;
                i += 2;
            } else if (opt == "--poly") {
                need(5);
                std::array<double, 5> b{};
                for (int j = 0; j < 5; ++j) b[std::size_t(j)] = number(argv[i + 1 + j]);
                s.poly = b;
                i += 6;
            } else if (opt == "--plane") {
                need(5);
                Plane pl{integer(argv[i + 2]), integer(argv[i + 3]), integer(argv[i + 4]), number(argv[i + 5])};
                if (pl.h == 0 && pl.k == 0 && pl.l == 0) usage("the plane 0 0 0 has no direction");
                if (!(pl.G > 0)) usage("G must be positive");
                plane = {kindof(argv[i + 1]), pl};
                i += 6;
            } else if (opt == "--range") {
                need(2);
                s.tmin = number(argv[i + 1]);
                s.tmax = number(argv[i + 2]);
                if (!(s.tmin > 0 && s.tmax > s.tmin + 10 * kStep && s.tmax < 180))
                    usage("the range must lie within 0 to 180 degrees");
                s.rangeset = true;
                i += 3;
            } else {
                usage("unknown option " + opt);
            }
        }
    }
    if (chosen.empty())
        for (int k = 0; k < kNames; ++k) chosen.push_back({k, cfzgen::kFractions[k], {}});
    if (plane) {
        bool found = false;
        for (Phase& p : chosen)
            if (p.kind == plane->first) {
                p.plane = plane->second;
                found = true;
            }
        if (!found) usage(std::string("the plane's phase is not in the mixture: ") + kName[plane->first]);
    }
    double sum = 0;
    for (const Phase& p : chosen) {
        if (!(p.w >= 0)) usage("a fraction is negative");
        sum += p.w;
    }
    if (!(sum > 0)) usage("the fractions must have a positive sum");
    for (Phase& p : chosen) p.w /= sum;
    s.phases = chosen;
    return s;
}

void writefile(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << p << "\n";
        std::exit(1);
    }
}

// The program's data step on a flat pattern, in a child process (the run
// ends the process).
bool datastep(const fs::path& dir, const fs::path& phasedir, const Settings& s)
{
    std::string flat;
    for (int i = 0; i < s.points(); ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%.2f 100\n", s.tmin + i * kStep);
        flat += line;
    }
    writefile(dir / "flat.xy", flat);
    std::string project = "%nowindow\n%job  pattern generator\n%mixture gen\n%init\n%data\n"
                          "patt flat.xy\nfiletype 1\nreco 1\n";
    char rang[80];
    std::snprintf(rang, sizeof rang, "rang %.2f %.2f %.2f\n", s.tmin, s.tmax, kStep);
    project += rang;
    project += "wave 1.540593 1.544427 0.5\n";
    for (const Phase& p : s.phases) {
        const std::string n = kName[p.kind];
        fs::copy_file(phasedir / (n + ".pha"), dir / (n + ".pha"), fs::copy_options::overwrite_existing);
        std::string par = "shape pvoigt\n";
        if (p.plane) {
            char line[80];
            std::snprintf(line, sizeof line, "orpr %d %d %d %.6f\n", p.plane->h, p.plane->k, p.plane->l,
                          p.plane->G);
            par += line;
        }
        writefile(dir / (n + ".par"), par);
        project += "phas " + n + ".pha\n";
    }
    for (const Phase& p : s.phases) project += "para " + std::string(kName[p.kind]) + ".par\n";
    project += "%end\n";
    writefile(dir / "gen.vdl", project);

    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(2);
        // the child ends as the program ends: at its stop
        try {
            mainprog({"vardel", "gen"});
        } catch (const recio::Stop& stop) {
            recio::writestop(stop);
            std::exit(stop.status);
        }
        _exit(2);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) usage("too few arguments");
    const fs::path phasedir = fs::absolute(argv[1]);
    const fs::path outdir = fs::absolute(argv[2]);
    const Settings set = parseargs(argc, argv);
    const int nph = int(set.phases.size());
    const int npoints = set.points();

    const fs::path gen = outdir / "gen.tmp";
    fs::create_directories(gen);
    if (!datastep(gen, phasedir, set)) {
        std::cerr << "the data step failed; see " << (gen / "gen.out") << "\n";
        return 1;
    }

    // The Rietveld step's loading of the stored pattern and phases.
    if (!cfzgen::openstored(gen / "gen.bin")) {
        std::cerr << "cannot open " << (gen / "gen.bin") << "\n";
        return 1;
    }
    rietload();
    if (nphasework.nphase != nph) {
        std::cerr << "expected " << nph << " phases, found " << nphasework.nphase << "\n";
        return 1;
    }
    globpars[globslot::zero] = set.zero;
    calczmv();
    for (int p = 1; p <= nph; ++p) {
        const Phase& ph = set.phases[std::size_t(p - 1)];
        cfzgen::setpvoigt(p, cfzgen::kShapes[ph.kind], ph.w / zmvtab.zmv[p]);
        phaseon[p] = 1;
    }
    // The first calculation sets the corrected angles that the windows are
    // measured on; the windows then take the Rietveld step's passes.
    int spare = 0;
    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
    peakwindows(1, 3, -1, ihkl, phkl, setfc, setfc1);
    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
    const int n = patarrays.npts;
    double top = 0;
    for (int i = 1; i <= n; ++i) top = std::max(top, patarrays.yc[i]);
    if (!(top > 0)) {
        std::cerr << "the calculated pattern is empty\n";
        return 1;
    }
    const double K = kPeakCounts / top;

    // Net counts on the whole grid: the data step keeps the points from
    // below the first reflection on; the lower points carry background only.
    std::vector<double> net(std::size_t(npoints), 0.0);
    for (int i = 1; i <= n; ++i) {
        const long k = std::lround((patarrays.tth[i] - set.tmin) / kStep);
        if (k >= 0 && k < npoints) net[std::size_t(k)] = K * patarrays.yc[i];
    }
    std::mt19937_64 g(kSeed);
    std::string names;
    for (const Phase& p : set.phases) names += std::string(names.empty() ? "" : "/") + kName[p.kind];
    std::string text = "# " + names + " synthetic pattern, Cu K-alpha1/2, 2-theta counts\n";
    for (int k = 0; k < npoints; ++k) {
        const double tth = set.tmin + k * kStep;
        const double b = background(set, tth);
        if (!(b >= 0)) {
            std::cerr << "the background is negative at " << tth << " degrees\n";
            return 1;
        }
        char line[40];
        std::snprintf(line, sizeof line, "%.2f %ld\n", tth, cfzgen::poisson(net[std::size_t(k)] + b, g));
        text += line;
    }
    writefile(outdir / "cfz.xy", text);

    std::string truth = "# true values of cfz.xy: phase, weight fraction, ZMV, scale factor S = K w / ZMV\n";
    char line[200];
    for (int p = 1; p <= nph; ++p) {
        const Phase& ph = set.phases[std::size_t(p - 1)];
        std::snprintf(line, sizeof line, "%-9s %.6f %.6e %.6e\n", kName[ph.kind], ph.w, zmvtab.zmv[p],
                      K * ph.w / zmvtab.zmv[p]);
        truth += line;
    }
    std::snprintf(line, sizeof line, "K %.6e\nseed %llu\n", K, static_cast<unsigned long long>(kSeed));
    truth += line;
    if (set.rangeset) {
        std::snprintf(line, sizeof line, "range %.2f %.2f %.2f\n", set.tmin, set.tmax, kStep);
        truth += line;
    }
    if (set.zeroset) {
        std::snprintf(line, sizeof line, "zero %.6f\n", set.zero);
        truth += line;
    }
    if (set.poly) {
        const auto& b = *set.poly;
        std::snprintf(line, sizeof line, "background %.6g %.6g %.6g %.6g %.6g\n", b[0], b[1], b[2], b[3], b[4]);
        truth += line;
    }
    for (const Phase& ph : set.phases)
        if (ph.plane) {
            std::snprintf(line, sizeof line, "plane %s %d %d %d %.6f\n", kName[ph.kind], ph.plane->h, ph.plane->k,
                          ph.plane->l, ph.plane->G);
            truth += line;
        }
    writefile(outdir / "cfz_truth.txt", truth);
    recio::closeunit(30);
    fs::remove_all(gen);
    return 0;
}
