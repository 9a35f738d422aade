#pragma once
// The plot storage of a small two-phase pattern, for the tests of the
// pattern plot and of its tools: 5.00 to 99.98 degrees in steps of 0.02
// (4750 points) over a linear background, phase 1 with peaks at 25.0 and
// 90.0 degrees, phase 2 at 25.7 and 30.0 (two wavelengths: every alpha-1
// row of reftable is followed by its alpha-2 row with a negative intensity),
// three single-peak intervals and six background points. The observed
// counts are 1.10 x calculated + background + a slow wave (wave), so that the
// observed, calculated and background curves part.

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "records/workarrays.hpp"
#include "gui/colours.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "records/background.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

#include <cmath>

namespace plotfixture {

inline constexpr int kPoints = 4750;
inline constexpr double kFirst = 5.0, kStep = 0.02;
inline constexpr double kFwhm = 0.5;
inline constexpr double kScale[3] = {0.0, 1000.0, 600.0};

struct Refl {
    int phase;
    double tth, height;
};
// In 2-theta order; the alpha-2 copy lies 0.07 degree higher.
inline constexpr Refl kRefl[4] = {{1, 25.0, 1.0}, {2, 25.7, 0.6}, {2, 30.0, 1.0}, {1, 90.0, 0.4}};
inline constexpr double kAlpha2 = 0.07;

inline double background(double t) { return 100.0 + 0.5 * t; }
inline double gauss(double t, double at)
{
    const double s = kFwhm / 2.3548;
    return std::exp(-0.5 * (t - at) * (t - at) / (s * s));
}
// 0 to 30 counts, 0 every 5 degrees from 5: the observed curve never runs
// below the calculated one.
inline double wave(double t) { return 15.0 * (1.0 - std::cos(2.0 * 3.141592653589793 * (t - 5.0) / 5.0)); }
inline double tthof(int i) { return kFirst + (i - 1) * kStep; }

// Every switch of the plot on, the palette item k drawn in colour index
// 20 + k (so that a pixel tells which item drew it), a 2-theta axis and the
// automatic scale; phases' profiles and sticks on. negative2: the alpha-2
// rows carry phase -p, as the data step and the preliminary step write them.
inline void fill(bool negative2 = false)
{
    obspattern.npts = kPoints;
    obspattern.first = 1;
    obspattern.last = kPoints;
    tthrange = {kFirst, tthof(kPoints), kStep};
    patarrays.npts = kPoints;
    patarrays.tthmin = kFirst;
    patarrays.tthmax = tthof(kPoints);
    phasefiles.count = 2;
    nphasework.nphase = 2;
    nphasework.nrefl = {};
    nphasework.nrefl[1] = 2;
    nphasework.nrefl[2] = 2;
    wavecount.count = 2;
    wavecount.lambda1 = 1.5406;
    wavecount.ratio = 0.5;
    phasesets.phrecord[1][phrec::scale] = kScale[1];
    phasesets.phrecord[2][phrec::scale] = kScale[2];
    for (int i = 1; i <= kPoints; ++i) {
        const double t = tthof(i);
        double calc = 0.0;
        for (int p = 1; p <= 2; ++p) {
            double prof = 0.0;
            for (const Refl& r : kRefl)
                if (r.phase == p) prof += r.height * (gauss(t, r.tth) + 0.5 * gauss(t, r.tth + kAlpha2));
            phprofile(i, p) = prof;
            calc += kScale[p] * prof;
        }
        const auto u = static_cast<std::size_t>(i);
        obspattern.col[1][u] = t;
        obspattern.col[7][u] = t;
        obspattern.col[3][u] = calc;
        obspattern.col[2][u] = 1.10 * calc + background(t) + wave(t);
        plotbkg.col[1][u] = background(t);
    }
    reftable.rows = 0;
    for (const Refl& r : kRefl)
        for (int q = 1; q <= 2; ++q) {
            const int row = ++reftable.rows;
            reftable(row, 4) = q == 1 || !negative2 ? r.phase : -r.phase;
            reftable(row, 7) = q == 1 ? r.height * 100.0 : -1e-8;
            reftable(row, 12) = q == 1 ? r.tth : r.tth + kAlpha2;
        }
    plotready = 1;

    // three single-peak intervals of scale 1
    zoomlevels = Zoomlevels{};
    const int ends[4][2] = {{0, 0}, {900, 1100}, {1200, 1350}, {4200, 4400}};
    zoomlevels.current = 3;
    for (int k = 1; k <= Zoomlevels::kLevels; ++k) {
        auto& z = zoomlevels.level[static_cast<std::size_t>(k)];
        z.first = k <= 3 ? ends[k][0] : 1;
        z.last = k <= 3 ? ends[k][1] : kPoints;
        z.factor = 1.0;
    }

    bkgpoints = Bkgpoints{};
    const double bt[6] = {8.0, 22.0, 40.0, 60.0, 75.0, 97.0};
    bkgpoints.count = 6;
    for (int k = 1; k <= 6; ++k) {
        bkgpoints.tth[static_cast<std::size_t>(k)] = bt[k - 1];
        bkgpoints.counts[static_cast<std::size_t>(k)] = background(bt[k - 1]);
    }

    plotswitch = Plotswitch{};
    plotswitch.observed = plotswitch.calculated = plotswitch.background = 1;
    plotswitch.difference = plotswitch.xaxis = plotswitch.reflmarks = 1;
    plotswitch.bkgmarks = plotswitch.intervals = 1;
    plotswitch.xunit = 1;
    plotswitch.autoscale = 1;
    phaseswitch = Phaseswitch{};
    for (int p = 1; p <= 2; ++p) phaseswitch.profile[static_cast<std::size_t>(p)] = phaseswitch.sticks[static_cast<std::size_t>(p)] = 1;
    for (int k = 1; k <= Colschemes::kDraw; ++k) plotcolours[static_cast<std::size_t>(k)] = 20 + k;
    progmode = 3;
}

// The shipped colours: the palette, the window schemes and the drawing
// colours of the built-in set in use, as the window start loads them.
inline void shippedcolours()
{
    const Colschemes all = builtinschemes();
    const Colschemes::Set& set = all.set[static_cast<std::size_t>(builtincolset())];
    std::array<int, 256> pal{};
    for (std::size_t k = 0; k < 16; ++k) pal[k] = set.curpal[k];
    palshades(pal);
    for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
        winscheme[1][e] = set.curmain[e];
        winscheme[2][e] = set.curdialog[e];
    }
    for (std::size_t k = 1; k <= Colschemes::kDraw; ++k) plotcolours[k] = set.curdraw[k];
}

// The state of the plot goldens over the main window of guiharness: the
// fixture with the shipped colours, a menu strip above the drawing area and
// the status strip below it, as the controller leaves the window.
inline void goldenstate()
{
    fill();
    fontcell.height = 15.0;
    shippedcolours();
    sintable = Sintable{};
    fillsintable();
    winstack.inner[1][1] = 30;
    setclip(0, 0, platform::canvas().width(), platform::canvas().height() + 1);
    Graphs(2, 6, "", winscheme[1][kBodyBack], winscheme[1][kBodyBack]);
    fillbox(0, 0, graphwin.width, 29, winscheme[1][kNormal], winscheme[1][kNormal]);
    statusbar("Press \"Continue\" to go on", 0, 0);
}

// The caller's part of a redraw: clip to the inner rectangle of the current
// level, clear it, then the plot over window tmin..tmax (whole pattern by
// default); returns the y maximum.
inline double draw(double tmin = kFirst, double tmax = tthof(kPoints), int* first = nullptr, int* last = nullptr)
{
    const int* r = winstack.inner[winlevel];
    setclip(r[0], r[1], r[2], r[3]);
    const int back = winscheme[1][kBodyBack];
    fillbox(r[0], r[1], r[2], r[3], back, back);
    int f = 1, l = kPoints;
    double ymax = 0.0;
    patplot(1, f, l, tmin, tmax, ymax, 0);
    if (first) *first = f;
    if (last) *last = l;
    return ymax;
}

} // namespace plotfixture
