// The marks on the pattern plot: x axis, reflection ticks and sticks,
// background-point circles and single-peak interval marks (see patplot.hpp).
// All of them convert through plotxform and place themselves by the rows of
// plotgeom, so they are drawn after plotscale.
#include "plot/patplot.hpp"

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "records/runwords.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "records/background.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Two 2-theta values this close count as equal, so that the ends of a
// window on a decimal grid are taken in.
constexpr double kTol = 1e-4;

// Nearest whole number, halves away from zero.
int nint(double v) { return v >= 0.0 ? static_cast<int>(v + 0.5) : -static_cast<int>(0.5 - v); }

// The index is clamped to 1..kDraw, so an item outside the palette takes the nearest end entry
// instead of reading past the table.
int colour(int item) { return plotcolours[static_cast<std::size_t>(std::clamp(item, 1, Colschemes::kDraw))]; }

// The offset is in degrees and is added before scaling, so 2-theta values map to columns without a
// separate pixel origin.
int px(double t) { return nint((t + plotxform.xoffset) * plotxform.xscale); }

// Column 7 holds the 2-theta of pattern point i. A point number beyond the array is clamped to its
// ends, so callers may pass a limit that lies outside.
double abscissa(int i) { return obspattern.col[7][static_cast<std::size_t>(std::clamp(i, 0, kMaxPatPoints))]; }

bool windowopen() { return winmode != 0 && grafopen != 0; }

// Whole multiples k * step within t0..t1 (both ends taken in), k >= kfrom.
template <typename Each>
void multiples(double t0, double t1, double step, int kfrom, Each each)
{
    // The tolerance keeps a tick that rounding would lose: with t0 = 10.00005 and step 5, (t0 -
    // kTol) / 5 = 1.99999, which rounds up to k = 2 and keeps the tick at 10.
    const int k0 = std::max(kfrom, static_cast<int>(std::ceil((t0 - kTol) / step)));
    const int k1 = static_cast<int>(std::floor((t1 + kTol) / step));
    // Each value comes from k * step and not from repeated addition, so rounding errors do not
    // build up along the axis.
    for (int k = k0; k <= k1; ++k) each(k * step);
}

// A label centred on column x at row y.
void centredlabel(const std::string& text, int x, int y)
{
    const int n = static_cast<int>(text.size());
    Graphs(n, kGopTextWidth, text, 0, 0);
    // The width request leaves its answer in graphx[1], which must be read before the same entry
    // is set to the drawing position.
    const int w = graphx[1];
    graphx[1] = x - w / 2;
    graphy[1] = y;
    Graphs(n, kGopText, text, colour(5), colour(5));
}

std::string trimmed(std::string s)
{
    const std::size_t a = s.find_first_not_of(' ');
    // A string of blanks alone gives an empty result; without this test, substr would be called
    // with npos as its start and throw.
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The phase of reflection row r: the second-wavelength copies carry -p.
int rowphase(int r) { return std::abs(static_cast<int>(reftable.col[4][static_cast<std::size_t>(r)])); }

} // namespace

void xaxis(double t0, double t1)
{
    if (!windowopen()) return;
    const double span = t1 - t0;
    // The starting steps serve windows narrower than 5 degrees. Wider ones get coarser marks: a
    // span of 7 has up ticks every 0.5, and a span of 30 has up ticks every 1, down ticks every 5
    // and labels every 10.
    double down = 0.5, label = 1.0, up = 0.1;
    // A span of exactly 10 is tested first, because the last branch would otherwise give it up
    // ticks every 0.5.
    if (std::fabs(span - 10.0) <= kTol)
        up = 1.0;
    else if (span > 20.0)
        down = 5.0, label = 10.0, up = 1.0;
    else if (span > 10.0)
        down = 5.0, label = 5.0, up = 1.0;
    else if (span >= 5.0)
        up = 0.5;

    const int axis = plotgeom.axisrow;
    const int c = colour(5);
    drawline(px(t0), axis, px(t1), axis, c);
    const int labelrow = static_cast<int>(axis + 0.5 * fontcell.height);

    multiples(t0, t1, down, 0, [&](double t) { drawline(px(t), axis, px(t), axis + 5, c); });
    // Zero is labelled apart because the label loop below starts at k = 1; in d units the formula
    // would divide by sin 0 there.
    if (t0 <= 0.0001) centredlabel("0", px(0.0), labelrow);
    // The table's factor is used once it has been set; while it is still zero, the constant takes
    // its place.
    const double deg = sintable.deg2rad > 0.0f ? sintable.deg2rad : std::numbers::pi / 180.0;
    multiples(t0, t1, label, 1, [&](double t) {
        std::string text(6, ' ');
        // A nonzero xunit labels whole degrees, otherwise the label is d = lambda / (2 sin theta).
        // With lambda 1.54 and t = 60, the sine is 0.5 and the label reads 1.540.
        if (plotswitch.xunit != 0)
            recio::writestr(text, "(i3)", {static_cast<int>(t)});
        else
            recio::writestr(text, "(f6.3)", {wavecount.lambda1 / (2.0 * std::sin(t * deg / 2.0))});
        centredlabel(trimmed(text), px(t), labelrow);
    });
    // up ticks from the whole degree below the window
    const double from = static_cast<int>(t0) - up;
    // This skips to the first tick on the window. For t0 = 10.3 and up = 0.1, from is 9.9 and the
    // quotient 3.999 rounds up to 4, which gives 9.9 + 0.4 = 10.3.
    const int kfrom = static_cast<int>(std::ceil((t0 - kTol - from) / up));
    for (int k = std::max(kfrom, 0);; ++k) {
        const double t = from + k * up;
        if (t > t1 + kTol) break;
        if (t >= t0 - kTol) drawline(px(t), axis, px(t), axis - 5, c);
    }
}

void refticks(double t0, double t1)
{
    if (!windowopen()) return;
    const int row = plotgeom.rowheight;
    const int top = plotgeom.axisrow - 20;
    const int len = nint(0.7 * row);
    // Phase rows are stacked above the axis with phase 1 on top. With axisrow 500, a row height of
    // 10 and two phases, base is 480 - 20 + 15 = 475, so the ticks start at rows 475 and 485 and
    // are 7 long.
    const int base = top - phasefiles.count * row + 15;
    const int rows = std::clamp(reftable.rows, 0, kRefTableRows);
    for (int r = 1; r <= rows; ++r) {
        const double t = reftable.col[12][static_cast<std::size_t>(r)];
        if (t < t0 || t > t1) continue;
        const int p = rowphase(r);
        // Phase p is drawn in palette entry 8 + p, so phases beyond kDraw - 8 are passed over
        // rather than sharing the last colour.
        if (p < 1 || p > Colschemes::kDraw - 8) continue;
        const int x = px(t), y = base + (p - 1) * row;
        drawline(x, y, x, y + len, colour(8 + p));
    }
}

// Works in two passes over the reflection rows: the first finds the largest column 7 value of each
// phase, the second scales that phase's sticks so that its largest one reaches ymax.
void reflsticks(double ymax)
{
    if (!windowopen()) return;
    const int nph = std::clamp(nphasework.nphase, 0, kMaxPhases);
    int n = 0;
    for (int p = 1; p <= nph; ++p) n += nphasework.nrefl[static_cast<std::size_t>(p)];
    // With two wavelengths each reflection has a second row, marked by a negative phase number, so
    // twice as many rows are read.
    if (wavecount.count == 2) n *= 2;
    n = std::clamp(n, 0, std::clamp(reftable.rows, 0, kRefTableRows));

    std::array<double, kMaxPhases + 1> peak;
    peak.fill(-1.0);
    for (int r = 1; r <= n; ++r) {
        const int p = rowphase(r);
        if (p < 1 || p > nph) continue;
        peak[static_cast<std::size_t>(p)] = std::max(peak[static_cast<std::size_t>(p)], reftable.col[7][static_cast<std::size_t>(r)]);
    }
    const int zero = graphwin.height - nint(plotxform.yoffset * plotxform.yscale);
    for (int r = 1; r <= n; ++r) {
        const int p = rowphase(r);
        if (p < 1 || p > nph || phaseswitch.sticks[static_cast<std::size_t>(p)] != 1) continue;
        // With a phase maximum of 200 and ymax 1000, a value of 50 gives a stick 250 high.
        const double h = reftable.col[7][static_cast<std::size_t>(r)] * (ymax / peak[static_cast<std::size_t>(p)]);
        // Written as a negation so that NaN is rejected too: in a phase whose values are all zero,
        // ymax / 0 is infinite and 0 times that is NaN.
        if (!(h > 0.0)) continue;
        const double t = reftable.col[12][static_cast<std::size_t>(r)];
        int x = 0, y = 0;
        data2pix(t, h, x, y);
        if (x < cliprect[0] || x > cliprect[2]) continue; // clipped away whole
        drawline(px(t), zero, x, y, colour(8 + p));
    }
}

void bkgcircles(int first, int last)
{
    if (!windowopen() || plotswitch.bkgmarks == 0 || bkgpoints.count <= 0) return;
    // The diameter is the width of 0.2 degrees in pixels, held to 5..10: a scale of 30 pixels per
    // degree gives 6, a scale of 100 gives 20 and so 10.
    const int d = std::clamp(std::abs(px(0.2) - nint(plotxform.xoffset * plotxform.xscale)), 5, 10);
    const double a = abscissa(first), b = abscissa(last);
    const int n = std::min(bkgpoints.count, kMaxBkgPoints);
    for (int k = 1; k <= n; ++k) {
        const double t = bkgpoints.tth[static_cast<std::size_t>(k)];
        // The comparison is strict, so a point lying exactly on an end of the window gets no
        // circle.
        if (!(a < t && t < b)) continue;
        int cx = 0, cy = 0;
        data2pixr(t, bkgpoints.counts[static_cast<std::size_t>(k)], plotgeom.bottomrow, cx, cy);
        graphx[1] = cx - d / 2;
        graphy[1] = cy - d / 2;
        Graphs(d, kGopCircle, "", colour(7), colour(7));
    }
}

namespace {

// Keeps the clipping rectangle of setclip and clips to the main window's
// drawing area for the life of the object.
struct Innerclip {
    // The member initializer runs before the constructor body, so the old rectangle is copied
    // before setclip replaces it. The destructor then restores it on every way out of the caller.
    std::array<int, 4> kept = cliprect;
    Innerclip() { setclip(winstack.inner[1][0], winstack.inner[1][1], winstack.inner[1][2], winstack.inner[1][3]); }
    ~Innerclip() { setclip(kept[0], kept[1], kept[2], kept[3]); }
};

void plus(int x, int y, int c)
{
    drawline(x - 5, y, x + 5, y, c);
    drawline(x, y - 5, x, y + 5, c);
}

double observed(int i) { return obspattern.col[2][static_cast<std::size_t>(std::clamp(i, 0, kMaxPatPoints))]; }

} // namespace

// Marks the intervals from point a[k] to point r[k], with both arrays read from index 1: a plus at
// the observed counts of each end and a bar two pixels thick near the zero line.
void intmarks(const int* a, const int* r, int n, int colour1, int colour2)
{
    if (!windowopen()) return;
    Innerclip clip;
    const int y0 = graphwin.height - nint(plotxform.yoffset * plotxform.yscale);
    for (int k = 1; k <= n; ++k) {
        int ax = 0, ay = 0, rx = 0, ry = 0;
        data2pix(abscissa(a[k]), observed(a[k]), ax, ay);
        data2pix(abscissa(r[k]), observed(r[k]), rx, ry);
        int row = 0, c = 0;
        // Neighbouring intervals get bars on different rows, so both stay visible where they
        // overlap: even ones fill y0 + 3 and y0 + 4, odd ones y0 + 1 and y0 + 2. In progmode 3 the
        // first interval lies above the zero line instead.
        if (progmode == 3 && k == 1)
            row = y0 - 1, c = colour1;
        else if (k % 2 == 0)
            row = y0 + 4, c = colour2;
        else
            row = y0 + 2, c = colour1;
        plus(ax, ay, c);
        plus(rx, ry, c);
        drawline(ax, row, rx, row, c);
        drawline(ax, row - 1, rx, row - 1, c);
    }
}

void intmarks2(const int* a, const int* r, int n, int colour1, int colour2)
{
    // The test on n must come before r[1] is read below, since an empty list has no first entry.
    if (!windowopen() || plotswitch.intervals == 0 || n < 1) return;
    Innerclip clip;
    int m = r[1];
    // Intervals may overlap, so the furthest right end need not belong to the last one. The left
    // end is not searched for: a[1] must be the leftmost start.
    for (int k = 2; k <= n; ++k) m = std::max(m, r[k]);
    int x0 = 0, y0 = 0, xm = 0, ym = 0;
    data2pix(abscissa(a[1]), 0.0, x0, y0);
    data2pix(abscissa(m), 0.0, xm, ym);
    drawline(x0, y0 + 2, xm, y0 + 2, colour1);
    drawline(x0, y0 + 1, xm, y0 + 1, colour1);
    drawline(x0, y0 + 4, xm, y0 + 4, colour2);
    drawline(x0, y0 + 3, xm, y0 + 3, colour2);
    for (int k = 1; k <= n; ++k) {
        // Odd intervals take colour1 and even ones colour2, so the pluses tell neighbours apart
        // although both bars run over the whole range.
        const int c = k % 2 == 1 ? colour1 : colour2;
        int x = 0, y = 0;
        data2pix(abscissa(a[k]), observed(a[k]), x, y);
        plus(x, y, c);
        data2pix(abscissa(r[k]), observed(r[k]), x, y);
        plus(x, y, c);
    }
}
