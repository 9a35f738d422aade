// BM_BkgmodelChebyshev: bkgmodel with the Chebyshev model on a 10000-point
// pattern (2-theta 5 to 105 degrees in steps of 0.01) of sharp peaks over a
// curved background, no phase in the work area: the default points, the
// target, the expansion and the ten trials of 18 to 36 terms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "prelim/bkgmodel.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

namespace {

void setup()
{
    const int n = 10000;
    patarrays = PatArrays{};
    patarrays.npts = n;
    patarrays.tthmin = 5.0;
    patarrays.step = 0.01;
    patarrays.tthmax = 5.0 + 0.01 * (n - 1);
    prelimcopy.npts = n;
    for (int i = 1; i <= n; ++i) {
        const double t = 5.0 + 0.01 * (i - 1);
        double y = 400.0 * std::exp(-t / 30.0) + 80.0 + 20.0 * std::sin(t / 9.0);
        for (int p = 1; p <= 40; ++p) {
            const double c = 6.0 + 2.45 * p;
            y += 1500.0 * std::exp(-4 * std::log(2.0) * std::pow((t - c) / 0.15, 2));
        }
        patarrays.tth[i] = t;
        prelimcopy.tth[std::size_t(i)] = t;
        prelimcopy.counts[std::size_t(i)] = y;
        prelimcopy.weight[std::size_t(i)] = 1.0;
    }
    nphasework = NPhaseWork{};
    reftable.rows = 0;
    globpars = {};
    bkgmode = Bkgmode{};
    bkgmode.code = bkgcode::chebyshev;
}

// The model fitted with the points flag given: 1 with no points of the
// user makes the target the pattern itself, 0 takes the default points.
void runbkgmodel(benchmark::State& state, int points)
{
    winmode = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup();
        state.ResumeTiming();
        int status = 0;
        bkgmodel(points, status);
        benchmark::DoNotOptimize(globpars[1]);
    }
}

void BM_BkgmodelChebyshev(benchmark::State& state) { runbkgmodel(state, 1); }
void BM_BkgmodelChebyshevDefaultPoints(benchmark::State& state) { runbkgmodel(state, 0); }

} // namespace

BENCHMARK(BM_BkgmodelChebyshev)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BkgmodelChebyshevDefaultPoints)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
