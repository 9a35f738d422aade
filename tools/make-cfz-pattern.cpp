// Synthetic powder pattern of a corundum + fluorite + zincite mixture with
// known weight fractions, made by the program's own pattern calculation:
//
//   vardel_cfzgen PHASEDIR OUTDIR [w1 w2 w3]
//
// PHASEDIR holds corundum.pha, fluorite.pha and zincite.pha; the true weight
// fractions default to 0.30 / 0.45 / 0.25. The data step of the program runs
// (in a child process, in OUTDIR/gen.tmp) on a flat pattern over the grid
// below; it generates the reflections of the three phases with their
// structure factors, multiplicities and Lorentz-polarisation factors
// (Cu K-alpha1/K-alpha2, ratio 0.5, unpolarised beam) and stores them in the
// binary structure file. The generator then loads that file as the Rietveld
// step does, sets pseudo-Voigt profiles and the scale factors
//   S_p = K w_p / ZMV_p,
// computes the pattern with the program's profile routines, adds a smooth
// background and Poisson noise (std::mt19937_64, fixed seed, a sampler of
// its own so that the counts do not depend on the standard library), and
// writes
//   OUTDIR/cfz.xy          a caption line, then "2-theta count" per point
//   OUTDIR/cfz_truth.txt   the true fractions, ZMV, scale factors and K
// Grid: 5 to 150 degrees 2-theta, step 0.02 (7251 points).

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "control/runctl.hpp"
#include "datain/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/workarrays.hpp"
#include "platform/recio.hpp"
#include "rietveld/params.hpp"
#include "rietveld/rietstep.hpp"
#include "rietveld/rietwords.hpp"
#include "rietveld/workstore.hpp"
#include "store/lists.hpp"
#include "tools/poisson.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kMin = 5.0, kMax = 150.0, kStep = 0.02;
constexpr int kPoints = 7251;
constexpr std::uint64_t kSeed = 20011;
constexpr double kPeakCounts = 2.0e4; // counts at the strongest peak above the background
const char* const kNames[3] = {"corundum", "fluorite", "zincite"};

// Profile of every phase: FWHM^2 = u tan^2 + v tan + w (degrees^2) and the
// pseudo-Voigt mixing eta = m0 + m1 tan theta, no asymmetry.
struct Shape {
    double w, v, u, m0, m1;
};
constexpr Shape kShapes[3] = {
    {0.0040, -0.0020, 0.0090, 0.45, 0.10},
    {0.0045, -0.0020, 0.0110, 0.50, 0.10},
    {0.0042, -0.0018, 0.0100, 0.45, 0.12},
};

// Air scatter falling off from the low angles, a flat detector level and a
// weak broad hump of the sample holder.
double background(double tth)
{
    return 45.0 + 160.0 * std::exp(-tth / 14.0) + 12.0 * std::exp(-0.5 * std::pow((tth - 24.0) / 7.0, 2));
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

// The program's data step on the flat pattern, in a child process (the run
// ends the process).
bool datastep(const fs::path& dir, const fs::path& phasedir)
{
    std::string flat;
    for (int i = 0; i < kPoints; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%.2f 100\n", kMin + i * kStep);
        flat += line;
    }
    writefile(dir / "flat.xy", flat);
    std::string project = "%nowindow\n%job  pattern generator\n%mixture gen\n%init\n%data\n"
                          "patt flat.xy\nfiletype 1\nreco 1\n";
    char rang[80];
    std::snprintf(rang, sizeof rang, "rang %.2f %.2f %.2f\n", kMin, kMax, kStep);
    project += rang;
    project += "wave 1.540593 1.544427 0.5\n";
    for (const char* n : kNames) {
        fs::copy_file(phasedir / (std::string(n) + ".pha"), dir / (std::string(n) + ".pha"),
                      fs::copy_options::overwrite_existing);
        writefile(dir / (std::string(n) + ".par"), "shape pvoigt\n");
        project += "phas " + std::string(n) + ".pha\n";
    }
    for (const char* n : kNames) project += "para " + std::string(n) + ".par\n";
    project += "%end\n";
    writefile(dir / "gen.vdl", project);

    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(2);
        mainprog({"vardel", "gen"});
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 6) {
        std::cerr << "usage: vardel_cfzgen PHASEDIR OUTDIR [w1 w2 w3]\n";
        return 1;
    }
    const fs::path phasedir = fs::absolute(argv[1]);
    const fs::path outdir = fs::absolute(argv[2]);
    std::array<double, 4> wt{0, 0.30, 0.45, 0.25};
    if (argc == 6)
        for (int p = 1; p <= 3; ++p) wt[p] = std::atof(argv[p + 2]);
    const double sum = wt[1] + wt[2] + wt[3];
    if (!(sum > 0)) {
        std::cerr << "the fractions must have a positive sum\n";
        return 1;
    }
    for (int p = 1; p <= 3; ++p) wt[p] /= sum;

    const fs::path gen = outdir / "gen.tmp";
    fs::create_directories(gen);
    if (!datastep(gen, phasedir)) {
        std::cerr << "the data step failed; see " << (gen / "gen.out") << "\n";
        return 1;
    }

    // The Rietveld step's loading of the stored pattern and phases.
    bsfreset();
    if (!recio::openunit(30, (gen / "gen.bin").string(), recio::Status::old, recio::Form::unformatted,
                         recio::Access::direct, recio::kRecordBytes)
             .ok()) {
        std::cerr << "cannot open " << (gen / "gen.bin") << "\n";
        return 1;
    }
    bsfstart(false);
    rietload();
    if (nphasework.nphase != 3) {
        std::cerr << "expected three phases, found " << nphasework.nphase << "\n";
        return 1;
    }
    globpars[globslot::zero] = 0.0;
    calczmv();
    for (int p = 1; p <= 3; ++p) {
        auto& rec = phasesets.phrecord[p];
        const Shape& s = kShapes[p - 1];
        rec[phrec::asym] = 0.0;
        rec[phrec::w] = s.w;
        rec[phrec::v] = s.v;
        rec[phrec::u] = s.u;
        rec[phrec::m0] = s.m0;
        rec[phrec::m1] = s.m1;
        rec[phrec::m2] = 0.0;
        rec[phrec::scale] = wt[p] / zmvtab.zmv[p];
        profredo[p] = 1;
    }
    int spare = 0;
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
    std::vector<double> net(kPoints, 0.0);
    for (int i = 1; i <= n; ++i) {
        const long k = std::lround((patarrays.tth[i] - kMin) / kStep);
        if (k >= 0 && k < kPoints) net[std::size_t(k)] = K * patarrays.yc[i];
    }
    std::mt19937_64 g(kSeed);
    std::string text = "# corundum/fluorite/zincite synthetic pattern, Cu K-alpha1/2, 2-theta counts\n";
    for (int k = 0; k < kPoints; ++k) {
        const double tth = kMin + k * kStep;
        char line[40];
        std::snprintf(line, sizeof line, "%.2f %ld\n", tth, cfzgen::poisson(net[std::size_t(k)] + background(tth), g));
        text += line;
    }
    writefile(outdir / "cfz.xy", text);

    std::string truth = "# true values of cfz.xy: phase, weight fraction, ZMV, scale factor S = K w / ZMV\n";
    char line[160];
    for (int p = 1; p <= 3; ++p) {
        std::snprintf(line, sizeof line, "%-9s %.6f %.6e %.6e\n", kNames[p - 1], wt[p], zmvtab.zmv[p],
                      K * wt[p] / zmvtab.zmv[p]);
        truth += line;
    }
    std::snprintf(line, sizeof line, "K %.6e\nseed %llu\n", K, static_cast<unsigned long long>(kSeed));
    truth += line;
    writefile(outdir / "cfz_truth.txt", truth);
    recio::closeunit(30);
    fs::remove_all(gen);
    return 0;
}
