// The pattern plot's drawing load on the canvas: BM_Polyline draws one curve
// of 10000 points across a 1280 x 1024 window (polylinexy); BM_PlotRedraw a
// full-canvas fill and four such curves, as every prompt redraws the plot;
// BM_Publish one publish of the 1280 x 1024 canvas to a real window and its
// presentation on the UI thread, and BM_PublishCall the program thread's part
// alone (the copy handed over); both need a display: run under xvfb-run.

#include <benchmark/benchmark.h>

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "platform/platform.hpp"

#include <cmath>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 1024, kPoints = 10000;

struct Curve {
    std::vector<int> x, y;
};

// A diffraction-like curve: sharp peaks on a sloping background.
Curve curve(int shift)
{
    Curve c{std::vector<int>(kPoints + 1), std::vector<int>(kPoints + 1)};
    for (int k = 1; k <= kPoints; ++k) {
        const double t = static_cast<double>(k) / kPoints;
        double v = 0.1 + 0.05 * (1 - t);
        for (int p = 1; p <= 40; ++p) v += 0.8 / p * std::exp(-std::pow((t - p / 41.0 - shift * 0.002) / 0.0015, 2));
        c.x[static_cast<std::size_t>(k)] = 90 + (k - 1) * (kW - 100) / kPoints;
        c.y[static_cast<std::size_t>(k)] = kH - 40 - static_cast<int>(v * (kH - 100));
    }
    return c;
}

void openheadless()
{
    static bool done = false;
    if (done) return;
    done = true;
    platform::setdisplay(platform::Display::headless);
    graphwin = Graphwin{kW, kH, 2};
    Graphs(0, -1, "", 0, 0);
    Graphs(0, 1, "", 0, 15);
    grafopen = 1;
}

void BM_Polyline(benchmark::State& state)
{
    openheadless();
    const Curve c = curve(0);
    for (auto _ : state) polylinexy(1, kPoints, 4, c.x, c.y);
}
BENCHMARK(BM_Polyline)->Unit(benchmark::kMicrosecond);

void BM_PlotRedraw(benchmark::State& state)
{
    openheadless();
    const Curve c[4] = {curve(0), curve(1), curve(2), curve(3)};
    for (auto _ : state) {
        Graphs(2, 6, "", 15, 15);
        for (int k = 0; k < 4; ++k) polylinexy(1, kPoints, k + 1, c[k].x, c[k].y);
    }
}
BENCHMARK(BM_PlotRedraw)->Unit(benchmark::kMicrosecond);

bool openreal()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        platform::setdisplay(platform::Display::sdl);
        if (platform::screensize().w > 0) platform::openwindow(kW, kH);
    }
    return platform::windowopen() && platform::display() == platform::Display::sdl;
}

void BM_Publish(benchmark::State& state)
{
    if (!openreal()) {
        state.SkipWithError("no display for a real window");
        return;
    }
    for (auto _ : state) {
        const long n = platform::presented();
        platform::publish();
        platform::waitpresented(n + 1, 5000);
    }
}
BENCHMARK(BM_Publish)->Unit(benchmark::kMicrosecond);

void BM_PublishCall(benchmark::State& state)
{
    if (!openreal()) {
        state.SkipWithError("no display for a real window");
        return;
    }
    for (auto _ : state) platform::publish();
    platform::waitpresented(platform::presented() + 1, 5000);
}
BENCHMARK(BM_PublishCall)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::shutdown();
    return 0;
}
