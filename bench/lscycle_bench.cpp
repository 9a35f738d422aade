// BM_LsCycle: one complete least-squares cycle (both passes: profiles, R
// factors, profile and cell derivatives, normal matrix, solution, checks) on
// a synthetic three-phase pattern of 5000 points with 24 background terms,
// zero and per phase Asym, m0, m1, w, v, u, Scale and the free cell lengths;
// the zincite phase takes |F| from its atoms and refines z of O and both B.
// BM_NormalAccumulate: the symmetric accumulation of 5000 derivative rows of
// 60 parameters and the mirror of the triangle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/lscycle.hpp"
#include "engine/normal.hpp"
#include "tests/lssynth.hpp"

namespace {

void BM_LsCycle(benchmark::State& state)
{
    // Every cycle starts from the same perturbed state: a cycle's shift
    // checks may block parameters, which changes the next cycle's rows.
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lssynth::Truth t;
        t.atoms = lssynth::Atoms::zincite;
        n = lssynth::setup(3, 5000, 0.02, 24, 7, t);
        lssynth::perturb();
        state.ResumeTiming();
        lscycle(5, 1, 1, n);
        benchmark::DoNotOptimize(normaleq.mat.data());
    }
    state.counters["parameters"] = n;
    state.counters["reflections"] = nphasework.nrefl[1] + nphasework.nrefl[2] + nphasework.nrefl[3];
}

void BM_NormalAccumulate(benchmark::State& state)
{
    const int n = 60, npts = 5000;
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> rows(std::size_t(n) * npts);
    for (double& v : rows) v = u(gen);
    // blocks of 256 rows stored column by column, as the cycle hands them over
    const int block = 256;
    const std::vector<double> w(block, 0.5), delta(block, 0.25);
    for (auto _ : state) {
        for (int j = 0; j < n; ++j) std::fill_n(normaleq.mat.begin() + std::size_t(kMaxLsParams) * j, n, 0.0);
        for (int i = 0; i < npts; i += block) {
            const int m = std::min(block, npts - i);
            lsaccumulate(n, m, rows.data() + std::size_t(i) * n, 1, std::size_t(m), w.data(), delta.data());
        }
        lsmirror(n);
        benchmark::DoNotOptimize(normaleq.mat.data());
    }
    // multiply-adds of the upper triangle and the right-hand side
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * npts * (n * (n + 1) / 2 + n) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_LsCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalAccumulate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
