// BM_ExampleRun: the whole unattended analysis of the bundled example
// (examples/cfz: data step, preliminary fit, Rietveld refinement to
// convergence; 7251 points, three phases) as a user runs it: the vardel
// program of this build (with its data folder beside it), started on a fresh
// copy of the project from the source tree the build was configured from.
// BM_LsCycle7251: one complete least-squares cycle on a synthetic
// three-phase pattern of 7251 points (the size of the example) with six
// background terms, zero, and per phase Asym, m0, m1, w, v, u, Scale and
// the free cell lengths.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/lscycle.hpp"
#include "engine/normal.hpp"
#include "tests/lssynth.hpp"

namespace {

namespace fs = std::filesystem;

void BM_ExampleRun(benchmark::State& state)
{
    const fs::path exe = VARDEL_BINARY;
    const fs::path src = VARDEL_SOURCE_DIR;
    if (!fs::exists(src / "examples" / "cfz" / "cfz.vdl") || !fs::exists(exe)) {
        state.SkipWithError("vardel or examples/cfz not found");
        return;
    }
    const fs::path work = fs::temp_directory_path() / ("vardel-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::create_directories(work);
        for (const auto& e : fs::directory_iterator(src / "examples" / "cfz"))
            fs::copy_file(e.path(), work / e.path().filename());
        state.ResumeTiming();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(work.c_str()) != 0) _exit(97);
            if (!freopen("/dev/null", "w", stdout)) _exit(96);
            std::string a0 = exe.string(), a1 = "cfz";
            char* argv[] = {a0.data(), a1.data(), nullptr};
            execv(a0.c_str(), argv);
            _exit(99);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            state.SkipWithError("the example run failed");
            break;
        }
    }
    fs::remove_all(work);
}

void BM_LsCycle7251(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        n = lssynth::setup(3, 7251, 0.02, 6, 7);
        lssynth::perturb();
        state.ResumeTiming();
        lscycle(5, 1, 1, n);
        benchmark::DoNotOptimize(normaleq.mat.data());
    }
    state.counters["parameters"] = n;
}

} // namespace

BENCHMARK(BM_ExampleRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LsCycle7251)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
