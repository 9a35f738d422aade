// One redraw of the pattern plot as the controller does it at every scroll
// step: the drawing area cleared and patplot over a window of a 10000-point
// pattern with every curve on, ten phases with their profiles and sticks,
// 5000 reflections with their ticks, background points and single-peak
// intervals, on the headless canvas of 1280 x 1024. Target: under 5 ms.

#include <benchmark/benchmark.h>

#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "records/workarrays.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "records/background.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

#include <cmath>

namespace {

// kRefl counts the reflections of one phase, so the table gets 10 x 500 = 5000 rows. The last
// point lies at 5 + 9999 x 0.015 = 154.985 degrees.
constexpr int kW = 1280, kH = 1024, kPoints = 10000, kPhases = 10, kRefl = 500;
constexpr double kFirst = 5.0, kStep = 0.015;

void setup()
{
    // The benchmark library may call the benchmark function several times while it settles the
    // iteration count. The flag keeps the canvas and the reflection rows from being set up again.
    static bool done = false;
    if (done) return;
    done = true;
    platform::setdisplay(platform::Display::headless);
    winmode = 1;
    graphwin = Graphwin{kW, kH, 2};
    Graphs(0, -1, "", 0, 0);
    Graphs(0, 1, "", 0, 15);
    grafopen = 1;
    lineheight = 20;
    btndepth = 2;
    winlevel = 1;
    winstack.outer[1][2] = kW;
    winstack.outer[1][3] = kH;
    winstack.inner[1][1] = 30;
    winstack.inner[1][2] = kW;
    // The inner area ends 26 pixels above the canvas bottom, at 998, the same height as the status
    // strip set below.
    winstack.inner[1][3] = kH - 26;
    statusgeom.stripheight = 26;
    for (int k = 1; k <= 20; ++k) plotcolours[static_cast<std::size_t>(k)] = k;
    for (int e = 1; e <= 11; ++e) winscheme[1][static_cast<std::size_t>(e)] = e;

    obspattern.npts = kPoints;
    obspattern.first = 1;
    obspattern.last = kPoints;
    patarrays.tthmin = kFirst;
    patarrays.tthmax = kFirst + (kPoints - 1) * kStep;
    phasefiles.count = kPhases;
    nphasework.nphase = kPhases;
    wavecount.count = 1;
    reftable.rows = 0;
    for (int p = 1; p <= kPhases; ++p) {
        nphasework.nrefl[static_cast<std::size_t>(p)] = kRefl;
        // The scale 100 p is also the weight used for calc further down, so the calculated curve
        // is the sum of the scaled phase profiles.
        phasesets.phrecord[static_cast<std::size_t>(p)][phrec::scale] = 100.0 * p;
        phaseswitch.profile[static_cast<std::size_t>(p)] = phaseswitch.sticks[static_cast<std::size_t>(p)] = 1;
    }
    for (int r = 1; r <= kPhases * kRefl; ++r) {
        // Rows go to the phases in turn: rows 1, 11, 21 to phase 1 and row 10 to phase 10. Each
        // phase thus owns 500 rows, which agrees with its nrefl.
        reftable(r, 4) = 1 + (r - 1) % kPhases;
        reftable(r, 7) = 1.0 + (r * 37) % 100;
        // Positions rise by 0.028 degrees from 5.5 to 145.472, so every tick lies inside the
        // pattern.
        reftable(r, 12) = kFirst + 0.5 + (r - 1) * (140.0 / (kPhases * kRefl));
        ++reftable.rows;
    }
    plotready = 1;
    for (int i = 1; i <= kPoints; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const double t = kFirst + (i - 1) * kStep;
        double calc = 0.0;
        for (int p = 1; p <= kPhases; ++p) {
            // A phase peaks wherever t + p leaves 3.5 after division by 7: phase 1 at 9.5, 16.5
            // and so on, phase 2 one degree lower. Phases 1 and 8 coincide.
            const double prof = std::exp(-std::pow(std::fmod(t + p, 7.0) - 3.5, 2) * 20.0);
            phprofile(i, p) = prof;
            calc += 100.0 * p * prof;
        }
        obspattern.col[1][u] = obspattern.col[7][u] = t;
        obspattern.col[3][u] = calc;
        // The observed curve exceeds calculated plus background by 5 percent of calc, so the two
        // curves do not lie on each other.
        obspattern.col[2][u] = 1.05 * calc + 200.0 - t;
        plotbkg.col[1][u] = 200.0 - t;
    }
    bkgpoints.count = 50;
    for (int k = 1; k <= 50; ++k) {
        bkgpoints.tth[static_cast<std::size_t>(k)] = kFirst + 3.0 * k;
        bkgpoints.counts[static_cast<std::size_t>(k)] = 200.0 - (kFirst + 3.0 * k);
    }
    zoomlevels.current = 3;
    for (int k = 1; k <= 10; ++k) {
        zoomlevels.level[static_cast<std::size_t>(k)].first = 1000 * k;
        zoomlevels.level[static_cast<std::size_t>(k)].last = 1000 * k + 500;
        zoomlevels.level[static_cast<std::size_t>(k)].factor = 1.0;
    }
    plotswitch.observed = plotswitch.calculated = plotswitch.background = plotswitch.difference = 1;
    plotswitch.xaxis = plotswitch.reflmarks = plotswitch.bkgmarks = plotswitch.intervals = 1;
    plotswitch.xunit = 1;
    plotswitch.autoscale = 1;
}

void BM_Patplot(benchmark::State& state)
{
    setup();
    // The window leaves out 10 degrees at either end: 15 to 144.985.
    const double tmin = kFirst + 10.0, tmax = kFirst + (kPoints - 1) * kStep - 10.0;
    for (auto _ : state) {
        const int* r = winstack.inner[1];
        setclip(r[0], r[1], r[2], r[3]);
        fillbox(r[0], r[1], r[2], r[3], 4, 4);
        // The arguments are set afresh in each pass, so no redraw starts from values an earlier
        // one left.
        int first = 1, last = kPoints;
        double ymax = 0.0;
        patplot(1, first, last, tmin, tmax, ymax, 0);
        benchmark::DoNotOptimize(ymax);
    }
}
BENCHMARK(BM_Patplot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
