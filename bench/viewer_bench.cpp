// BM_ExpandView: the structure viewer's displayed set of an F m 3 m phase
// (a = 14 A) with one general and five special atoms in cell mode 3 with a
// border of 0.03 (about 8700 entries), the bonds rebuilt by distance.
// BM_Redraw/1 and BM_Redraw/3: one viewredraw of that scene in the fast style
// and in ball and stick on a 720 x 490 headless canvas.
#include <benchmark/benchmark.h>

#include "base/runctl.hpp"
#include "gui/gwin.hpp"
#include "platform/platform.hpp"
#include "plot/patplot.hpp"
#include "store/cell.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"
#include "viewer/scene.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <string>

namespace {

void setup()
{
    std::string symbol = "f m 3 m";
    symbol.resize(symops.symbol.size(), ' ');
    std::copy(symbol.begin(), symbol.end(), symops.symbol.begin());
    sgsymbol();
    const double cell[6] = {14, 14, 14, 90, 90, 90};
    for (int i = 0; i < 6; ++i) phasecell(7 + i) = cell[i];
    sitesyminit(0);

    // Sites: general 192l, 48h, 32f, 24d, and the rock-salt pair 4a, 4b.
    const double sites[6][3] = {{0.11, 0.23, 0.37}, {0, 0.17, 0.17}, {0.3, 0.3, 0.3},
                                {0, 0.25, 0.25}, {0, 0, 0},         {0.5, 0.5, 0.5}};
    const double radius[6] = {0.25, 0.22, 0.37, 0.22, 0.55, 0.34};
    atomtab.natoms = 6;
    orthmat.o = {{{cell[0], 0, 0}, {0, cell[1], 0}, {0, 0, cell[2]}}};
    invorth();
    for (int i = 1; i <= 6; ++i) {
        for (int k = 1; k <= 3; ++k) atomtab.par(i, k) = sites[i - 1][k - 1];
        atomtab.type(i) = 100;
        Viewentry& e = viewatoms.at(i);
        e.radius = radius[i - 1];
        e.span = 6 * radius[i - 1];
        e.colour = 4 + i;
        e.base = i;
        e.label = "A" + std::to_string(i) + "      ";
    }
    for (int k = 0; k < 3; ++k) {
        viewbox.margin[k] = 0.03;
        viewbox.cellmode[k] = 3;
    }
    viewatoms.ndisp = 6;
    nbase = 6;
    cellpoints();
    for (double& w : viewsettings.matrix) w = 0;
    for (int k = 0; k < 3; ++k) viewsettings.m(k + 1, k + 1) = 1;
}

void BM_ExpandView(benchmark::State& state)
{
    setup();
    int status = 0;
    for (auto _ : state) {
        viewatoms.ndisp = nbase;
        expandview(status, 1);
        benchmark::DoNotOptimize(bondtab.nbond);
    }
    state.counters["entries"] = viewatoms.ndisp;
    state.counters["bonds"] = bondtab.nbond;
}
BENCHMARK(BM_ExpandView)->Unit(benchmark::kMillisecond);

void BM_Redraw(benchmark::State& state)
{
    setup();
    int status = 0;
    viewatoms.ndisp = nbase;
    expandview(status, 1);
    platform::setdisplay(platform::Display::headless);
    graphwin = Graphwin{720, 490, 2};
    Graphs(0, -1, "", 0, 0);
    Graphs(5, 1, "Bench", 0, 15);
    grafopen = 1;
    winlevel = 1;
    const int inner[4] = {3, 40, 716, 462};
    for (int k = 0; k < 4; ++k) winstack.inner[1][k] = inner[k];
    Mat3 step = kUnit3;
    viewturn(20, 1, step);
    viewturn(-30, 2, step);
    viewstate.style = int(state.range(0));
    for (auto _ : state) {
        viewredraw(1, status);
        benchmark::DoNotOptimize(status);
    }
    state.counters["entries"] = viewatoms.ndisp;
    state.counters["bonds"] = bondtab.nbond;
    grafopen = 0;
}
BENCHMARK(BM_Redraw)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
