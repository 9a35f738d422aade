// The pattern plot: its layout (plotscale), the curves, the reflection
// ticks and sticks, the x axis, the background-point circles, the interval
// rule of the curve factors, the position bar, the icon and the goldens.

#include "guiharness.hpp"
#include "plotfixture.hpp"

#include "base/cmdfile.hpp"
#include "gui/scrollbar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace plotfixture;
using windowhelp::px;

int nint(double v) { return static_cast<int>(std::lround(v)); }

// ---------------------------------------------------------------------------
// 1. plotscale (no window needed)

struct Scalecase {
    int difference, ticks;
    int axis, band, diffrow, bottom; // diffrow -1: not set
};

class Plotscale : public ::testing::Test {
protected:
    int mode0 = 0;
    void SetUp() override
    {
        winlevel = 1;
        winstack = Winstack{};
        winstack.inner[1][2] = 720;
        winstack.inner[1][3] = 459;
        graphwin = Graphwin{720, 485, 2};
        fontcell = Fontcell{};
        phasefiles.count = 2;
        plotswitch = Plotswitch{};
        plotxform = Plotxform{};
    }
};

TEST_F(Plotscale, RowsOfTheLayoutByDifferenceAndTickSwitches)
{
    // Showing the difference curve takes 45 rows from the plot when ticks are on, 385 - 340, and
    // 40 when they are off, 397 - 357. Its own row lies 27 below the bottom row in both cases.
    const Scalecase cases[] = {
        {1, 1, 420, 35, 367, 340},
        {0, 1, 420, 35, -1, 385},
        {1, 0, 420, 35, 384, 357},
        {0, 0, 420, 35, -1, 397},
    };
    for (const Scalecase& c : cases) {
        plotswitch.difference = c.difference;
        plotswitch.reflmarks = c.ticks;
        // plotscale leaves diffrow alone when the difference is off, so the -1 must still be there
        // afterwards.
        plotgeom.diffrow = -1;
        plotscale(20.0, 0.0, 30.0, 1000.0, mode0);
        SCOPED_TRACE("difference " + std::to_string(c.difference) + " ticks " + std::to_string(c.ticks));
        EXPECT_EQ(plotgeom.axisrow, c.axis);
        EXPECT_EQ(plotgeom.rowheight, 10);
        EXPECT_EQ(plotgeom.diffrow, c.diffrow);
        EXPECT_EQ(plotgeom.bottomrow, c.bottom);
    }
}

TEST_F(Plotscale, TickBandShrinksAndNeverDividesByZeroOrGoesNegative)
{
    plotswitch.reflmarks = 1;
    struct Band {
        int phases, height, rowheight, band;
    };
    // ten phases in 300 rows; no phases and two phases below H = 75
    const Band cases[] = {{10, 300, 4, 55}, {0, 60, 0, 15}, {2, 60, 0, 15}, {2, 87, 0, 15}, {2, 300, 10, 35}};
    for (const Band& b : cases) {
        phasefiles.count = b.phases;
        // The top edge is moved to 100, so that a layout computed from the bottom edge alone
        // fails. The expected band is 15 rows plus one row height for each phase: 15 + 10 * 4 = 55
        // and 15 + 2 * 10 = 35. When the window is too low, or there are no phases, the row height
        // is 0 and the 15 rows remain.
        winstack.inner[1][1] = 100;
        winstack.inner[1][3] = 100 + b.height;
        plotscale(20.0, 0.0, 30.0, 1000.0, mode0);
        SCOPED_TRACE("phases " + std::to_string(b.phases) + " height " + std::to_string(b.height));
        EXPECT_EQ(plotgeom.rowheight, b.rowheight);
        EXPECT_EQ(plotgeom.axisrow - plotgeom.bottomrow, b.band);
    }
}

TEST_F(Plotscale, TransformAndLimitsForEachYMode)
{
    plotswitch.difference = 1;
    plotswitch.reflmarks = 1;
    const double xmin = 20.0, xmax = 30.0, ymin = 100.0, ymax = 1100.0;
    // Each side of the x range gets 5 percent more: 10 degrees give 0.5, so 19.5 to 30.5. At the
    // top 5 percent of the count range, 50, is added to 1100, while the lower limit is 0 and not
    // ymin.
    const double x0 = 19.5, x1 = 30.5, y1 = 1150.0;
    const int H = 459 - 14, bottom = 340;
    const double ys = bottom / y1;
    // Each offset is a number of rows turned into counts by dividing by ys: 485 - 340 = 145 for
    // mode 0, 445 - 340 = 105 for mode 1, and a third of the bottom row, 113 after integer
    // division, for mode 2.
    const double offsets[3] = {(485 - bottom) / ys, (H - bottom) / ys, (bottom / 3) / ys};
    for (int mode = 0; mode <= 2; ++mode) {
        plotscale(xmin, ymin, xmax, ymax, mode);
        SCOPED_TRACE("mode " + std::to_string(mode));
        EXPECT_DOUBLE_EQ(plotxform.xscale, 720 / (x1 - x0));
        EXPECT_DOUBLE_EQ(plotxform.yscale, ys);
        EXPECT_DOUBLE_EQ(plotxform.xoffset, -x0);
        EXPECT_DOUBLE_EQ(plotxform.yoffset, offsets[mode]);
        EXPECT_EQ(plotlimits, (std::array<double, 4>{x0, x1, 0.0, y1}));
    }
    plotxform.yoffset = 12.5;
    int other = 7;
    plotscale(xmin, ymin, xmax, ymax, other);
    EXPECT_EQ(other, 7);
    EXPECT_EQ(plotxform.yoffset, 12.5) << "other modes leave the y offset";
}

// ---------------------------------------------------------------------------
// The plot in a headless window

class Plot : public ::testing::Test {
protected:
    void SetUp() override
    {
        guiharness::openmain();
        fill();
        fontcell.height = 15.0;
    }
    void TearDown() override { windowhelp::closewindow(); }
};

// Pixel ranges of one curve by column: the segments between its points.
using Columns = std::map<int, std::pair<int, int>>;

Columns columns(int code, int base)
{
    // prof2pix leaves its pixels in curvepix, so a call for one curve overwrites those of the one
    // before. A column gets the whole height of each segment touching it: points at (10, 50) and
    // (12, 44) mark columns 10 to 12 with rows 44 to 50. That is more than the line covers, so the
    // range errs towards calling a pixel taken.
    prof2pix(code, base, 1, kPoints);
    Columns c;
    for (int i = 1; i < kPoints; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const int xa = curvepix.x[u], xb = curvepix.x[u + 1];
        const int lo = std::min(curvepix.y[u], curvepix.y[u + 1]), hi = std::max(curvepix.y[u], curvepix.y[u + 1]);
        for (int x = std::min(xa, xb); x <= std::max(xa, xb); ++x) {
            auto it = c.find(x);
            if (it == c.end())
                c[x] = {lo, hi};
            else
                it->second = {std::min(it->second.first, lo), std::max(it->second.second, hi)};
        }
    }
    return c;
}

struct Curve {
    // code chooses the curve in prof2pix; item gives its colour, which is read back as 20 + item.
    int code, item;
    bool difference; // on the difference row
};

TEST_F(Plot, EachCurveIsDrawnInItsOwnColourWhereItStandsApart)
{
    int first = 0, last = 0;
    const double ymax = draw(20.0, 35.0, &first, &last);
    const int bottom = plotgeom.bottomrow, diff = plotgeom.diffrow;
    const Curve curves[] = {{2, 1, false}, {5, 2, false}, {7, 3, false}, {4, 4, true}, {12, 10, false}};
    std::vector<Columns> all;
    for (const Curve& c : curves) all.push_back(columns(c.code, c.difference ? diff : bottom));
    // Curve 11 is not looked for itself, but its pixels could cover the others, so it counts as an
    // obstacle.
    all.push_back(columns(11, bottom));
    // columns taken by sticks, circles and interval marks
    std::vector<int> busy;
    for (const Refl& r : kRefl) busy.push_back(nint((r.tth + plotxform.xoffset) * plotxform.xscale));
    for (int k = 1; k <= 6; ++k) busy.push_back(nint((bkgpoints.tth[static_cast<std::size_t>(k)] + plotxform.xoffset) * plotxform.xscale));
    for (int k = 1; k <= 3; ++k)
        for (int i : {zoomlevels.level[static_cast<std::size_t>(k)].first, zoomlevels.level[static_cast<std::size_t>(k)].last})
            busy.push_back(nint((tthof(i) + plotxform.xoffset) * plotxform.xscale));

    for (std::size_t n = 0; n < std::size(curves); ++n) {
        const Curve& c = curves[n];
        // The calls in columns have overwritten curvepix, so this curve's points are computed
        // again and copied.
        prof2pix(c.code, c.difference ? diff : bottom, 1, kPoints);
        const std::vector<int> xs(curvepix.x.begin(), curvepix.x.end()), ys(curvepix.y.begin(), curvepix.y.end());
        int found = 0;
        for (int i = first; i <= last && found < 3; ++i) {
            const int x = xs[static_cast<std::size_t>(i)], y = ys[static_cast<std::size_t>(i)];
            // Points near the window's sides or close to the two zero lines are passed over, since
            // another colour may lie on them there.
            if (x < 5 || x > 714 || std::abs(y - bottom) < 8 || std::abs(y - diff) < 4) continue;
            if (std::any_of(busy.begin(), busy.end(), [&](int b) { return std::abs(b - x) <= 8; })) continue;
            bool apart = true;
            // The point counts as free when no other curve comes within 3 rows of it, in its own
            // column or the two beside it.
            for (std::size_t o = 0; o < all.size() && apart; ++o) {
                if (o == n) continue;
                for (int cx = x - 1; cx <= x + 1 && apart; ++cx) {
                    auto it = all[o].find(cx);
                    if (it != all[o].end() && y >= it->second.first - 3 && y <= it->second.second + 3) apart = false;
                }
            }
            if (!apart) continue;
            ++found;
            EXPECT_EQ(px(x, y), 20 + c.item) << "curve " << c.code << " at point " << i;
            // Jumps on by 40 points, so that the samples are spread along the curve and not taken
            // side by side.
            i += 40;
        }
        EXPECT_GT(found, 0) << "no free point for curve " << c.code;
    }
    // the two zero lines, where no curve crosses
    const int x33 = nint((33.5 + plotxform.xoffset) * plotxform.xscale);
    EXPECT_EQ(px(x33, bottom), 25);
    int seen = 0;
    for (int x = 100; x < 700; x += 37) {
        // all[3] is the difference curve. Its zero line is checked just in columns where the curve
        // keeps more than one row away and cannot cover it.
        auto it = all[3].find(x);
        if (it != all[3].end() && (diff < it->second.first - 1 || diff > it->second.second + 1)) {
            EXPECT_EQ(px(x, diff), 26) << x;
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
    for (auto [x, y] : {std::pair{0, 0}, {719, 0}, {0, 458}, {719, 458}}) EXPECT_EQ(px(x, y), 0) << x << "," << y;
    EXPECT_GT(ymax, 1000.0);
}

TEST_F(Plot, ApexOfThe30DegreePeakIsOnTheObservedCurve)
{
    phaseswitch.sticks = {};
    draw();
    int at = 1;
    // Takes the highest observed point within one degree of 30. The sticks are off because one of
    // them could cover the pixel.
    for (int i = 1; i <= kPoints; ++i)
        if (std::fabs(tthof(i) - 30.0) < 1.0 && obspattern.col[2][static_cast<std::size_t>(i)] > obspattern.col[2][static_cast<std::size_t>(at)]) at = i;
    int x = 0, y = 0;
    data2pix(tthof(at), obspattern.col[2][static_cast<std::size_t>(at)], x, y);
    EXPECT_EQ(px(x, y), 21);
}

// A drawing with one switch off against the full drawing: the curve's pixels
// are gone and nothing else moved.
TEST_F(Plot, SwitchingACurveOffRemovesItsPixelsAndNothingElse)
{
    // With automatic scaling a missing curve could change the y scale and shift everything else,
    // so the maximum is held at 1500.
    plotswitch.autoscale = 0;
    plotswitch.ymaxfixed = 1500.0f;
    // the marks share colours with the curves: interval marks the
    // calculated curve's, ticks and sticks the profile's; the circles go
    // with the background curve
    plotswitch.intervals = plotswitch.reflmarks = plotswitch.bkgmarks = 0;
    phaseswitch.sticks = {};
    struct Off {
        const char* name;
        int* word;
        int item;
    };
    const Off cases[] = {{"observed", &plotswitch.observed, 1},
                         {"calculated", &plotswitch.calculated, 2},
                         {"background", &plotswitch.background, 3},
                         {"profile 2", &phaseswitch.profile[2], 10}};
    draw();
    const platform::Rgb full = guiharness::snap();
    std::vector<int> before;
    const int* r = winstack.inner[1];
    for (int y = r[1]; y < r[3]; ++y)
        for (int x = r[0]; x < r[2]; ++x) before.push_back(px(x, y));
    for (const Off& o : cases) {
        SCOPED_TRACE(o.name);
        *o.word = 0;
        draw();
        *o.word = 1;
        // gone counts the pixels that had the curve's colour before, and left those that have it
        // now. moved counts changes at other pixels; what the curve had covered and now shows
        // through belongs to gone. The first four moved pixels are reported. k steps through
        // before in the same row order in which it was filled.
        std::size_t k = 0, gone = 0, moved = 0, left = 0;
        for (int y = r[1]; y < r[3]; ++y)
            for (int x = r[0]; x < r[2]; ++x, ++k) {
                const int now = px(x, y);
                if (now == 20 + o.item) ++left;
                if (before[k] == 20 + o.item)
                    ++gone;
                else if (now != before[k] && ++moved < 5)
                    ADD_FAILURE() << x << "," << y << " was " << before[k] << " now " << now;
            }
        EXPECT_GT(gone, 0u);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(moved, 0u);
    }
    plotswitch.difference = 0;
    draw();
    std::size_t diffpix = 0;
    for (int y = r[1]; y < r[3]; ++y)
        for (int x = r[0]; x < r[2]; ++x) diffpix += px(x, y) == 24 || px(x, y) == 26;
    EXPECT_EQ(diffpix, 0u);
    (void)full;
}

TEST_F(Plot, NoShownCurveScalesByTheBackgroundWithoutANegativeScale)
{
    plotswitch.observed = plotswitch.calculated = 0;
    const double ymax = draw();
    // With observed and calculated off the maximum comes from the background, here from its value
    // at the last point. A fixed maximum goes before it. If the background is zero too the maximum
    // becomes 1.0, because 0 would leave the y scale divided by zero.
    EXPECT_DOUBLE_EQ(ymax, background(tthof(kPoints)));
    EXPECT_GT(plotxform.yscale, 0.0);
    plotswitch.ymaxfixed = 700.0f;
    EXPECT_DOUBLE_EQ(draw(), 700.0);
    plotswitch.ymaxfixed = 0.0f;
    plotswitch.background = 0;
    for (int i = 1; i <= kPoints; ++i) plotbkg.col[1][static_cast<std::size_t>(i)] = 0.0;
    EXPECT_DOUBLE_EQ(draw(), 1.0);
}

TEST_F(Plot, WindowEndsMoveOnlyInward)
{
    int first = 0, last = 0;
    draw(20.0, 30.0, &first, &last);
    EXPECT_DOUBLE_EQ(tthof(first), 20.0);
    EXPECT_NEAR(tthof(last), 30.0, 1e-9);
    // indexes already inside stay
    const int* r = winstack.inner[1];
    setclip(r[0], r[1], r[2], r[3]);
    int f = 1000, l = 1200;
    double ymax = 0;
    patplot(1, f, l, 20.0, 30.0, ymax, 0);
    EXPECT_EQ(f, 1000);
    EXPECT_EQ(l, 1200);
}

// ---------------------------------------------------------------------------
// 3. ticks and sticks

// Rows of colour index c in column x between rows y1 and y2.
std::vector<int> rowsof(int x, int c, int y1, int y2)
{
    std::vector<int> out;
    for (int y = y1; y <= y2; ++y)
        if (px(x, y) == c) out.push_back(y);
    return out;
}

TEST_F(Plot, EveryReflectionIsTickedInItsPhaseRowAlsoAlpha2)
{
    // The alpha-2 rows of the table carry the phase number once with a plus and once with a minus
    // sign; the ticks must come out alike.
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative ? "alpha-2 rows with phase -p" : "alpha-2 rows with phase p");
        fill(negative);
        fontcell.height = 15.0;
        phaseswitch.sticks = {};
        draw(20.0, 35.0);
        const int axis = plotgeom.axisrow;
        ASSERT_EQ(plotgeom.rowheight, 10);
        for (const Refl& rf : kRefl) {
            if (rf.tth > 35.0) continue;
            for (double t : {rf.tth, rf.tth + kAlpha2}) {
                const int x = nint((t + plotxform.xoffset) * plotxform.xscale);
                // Phase 1 has the upper row. With a row height of 10 its tick starts 25 rows above
                // the axis and that of phase 2 starts 15 above; each is 8 pixels high, which
                // leaves 2 between them. The search covers 40 rows above the axis, so further
                // pixels of this colour in the column fail the test too.
                const int top = rf.phase == 1 ? axis - 25 : axis - 15;
                EXPECT_EQ(rowsof(x, 28 + rf.phase, axis - 40, axis), (std::vector<int>{top, top + 1, top + 2, top + 3, top + 4, top + 5, top + 6, top + 7}))
                    << "phase " << rf.phase << " at " << t;
            }
        }
    }
}

TEST_F(Plot, TicksAtTheWindowEdgeAreInclusive)
{
    phaseswitch.sticks = {};
    // The second reflection lies 0.005 degrees outside, about a third of a pixel, so the limit
    // must be tested on the angle and not on the column. It is put into phase 2, whose row and
    // colour differ, so that its tick cannot be mistaken for that of the first.
    reftable(1, 12) = 25.0;   // exactly the window minimum
    reftable(2, 12) = 24.995; // just outside
    reftable(2, 4) = 2;
    draw(25.0, 35.0);
    const int axis = plotgeom.axisrow;
    const int xin = nint((25.0 + plotxform.xoffset) * plotxform.xscale);
    EXPECT_EQ(rowsof(xin, 29, axis - 40, axis).size(), 8u);
    // the row of phase 2 is empty at the column of the outside reflection
    const int xout = nint((24.995 + plotxform.xoffset) * plotxform.xscale);
    EXPECT_TRUE(rowsof(xout, 30, axis - 16, axis - 8).empty());
}

TEST_F(Plot, StrongestStickReachesTheYMaximumAndAlpha2DrawsNone)
{
    // Curves and the sticks of phase 2 are off, so that colour 29 above the bottom row points to a
    // stick of phase 1.
    phaseswitch.sticks[2] = 0;
    plotswitch.observed = plotswitch.calculated = plotswitch.background = plotswitch.difference = 0;
    phaseswitch.profile = {};
    plotswitch.autoscale = 0;
    plotswitch.ymaxfixed = 800.0f;
    const double ymax = draw(20.0, 35.0);
    int x = 0, ytop = 0;
    data2pix(25.0, ymax, x, ytop);
    EXPECT_EQ(px(x, ytop), 29);
    EXPECT_NE(px(x, ytop - 1), 29);
    const int xa2 = nint((25.0 + kAlpha2 + plotxform.xoffset) * plotxform.xscale);
    // If both lines fell on one column, the next check would look at the strong stick itself.
    ASSERT_NE(xa2, x);
    EXPECT_TRUE(rowsof(xa2, 29, ytop, plotgeom.bottomrow - 2).empty());
}

// ---------------------------------------------------------------------------
// 4. x axis

struct Axisrun {
    std::vector<int> down, up;
    std::vector<std::pair<int, std::string>> labels; // column of the centre and text
};

Axisrun axisof(double t0, double t1)
{
    platform::clearlog();
    draw(t0, t1);
    Axisrun a;
    const int axis = plotgeom.axisrow;
    for (int x = 0; x < 720; ++x) {
        // Two rows are tested on each side, so a single stray pixel is not taken for a tick.
        if (px(x, axis + 5) == 25 && px(x, axis + 3) == 25) a.down.push_back(x);
        if (px(x, axis - 5) == 25 && px(x, axis - 3) == 25) a.up.push_back(x);
    }
    for (const std::string& l : platform::eventlog()) {
        if (l.rfind("text ", 0) != 0) continue;
        int x = 0, y = 0, c = 0;
        char q[64] = {};
        // The width 63 leaves room for the final zero in q. Texts in other colours are passed
        // over. The column stored for a label is the middle of its text, which has to sit on the
        // tick.
        if (std::sscanf(l.c_str(), "text %d %d %d \"%63[^\"]\"", &x, &y, &c, q) != 4 || c != 25) continue;
        const std::string t = q;
        a.labels.push_back({x + textwidth(t) / 2, t});
    }
    return a;
}

std::vector<int> columnsat(double from, double step, int n)
{
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.push_back(nint((from + k * step + plotxform.xoffset) * plotxform.xscale));
    return out;
}

// The plot with every text drawn in the log.
class PlotAxis : public Plot {
protected:
    void SetUp() override
    {
        // Set just while the window is opened and removed again, so fixtures of later tests do not
        // inherit it.
        setenv("VARDEL_LOG_TEXT", "1", 1);
        Plot::SetUp();
        unsetenv("VARDEL_LOG_TEXT");
    }
};

TEST_F(PlotAxis, TicksAndLabelsSitOnWholeMultiplesOfTheirSteps)
{
    phaseswitch.sticks = {};
    plotswitch.reflmarks = 0;
    plotswitch.observed = plotswitch.calculated = plotswitch.background = plotswitch.difference = 0;
    phaseswitch.profile = {};
    plotswitch.bkgmarks = plotswitch.intervals = 0;
    {
        // A window of 10 degrees has steps of 0.5 below the axis, 21 ticks, and whole degrees
        // above it with a label each.
        const Axisrun a = axisof(20.0, 30.0);
        EXPECT_EQ(a.down, columnsat(20.0, 0.5, 21));
        EXPECT_EQ(a.up, columnsat(20.0, 1.0, 11));
        ASSERT_EQ(a.labels.size(), 11u);
        const std::vector<int> at = columnsat(20.0, 1.0, 11);
        for (int k = 0; k <= 10; ++k) {
            EXPECT_EQ(a.labels[static_cast<std::size_t>(k)].second, std::to_string(20 + k));
            EXPECT_NEAR(a.labels[static_cast<std::size_t>(k)].first, at[static_cast<std::size_t>(k)], 1);
        }
    }
    {
        // Just under 10 degrees wide, the upper ticks change to steps of 0.5: 20 of them, from
        // 20.0 to 29.5.
        const Axisrun a = axisof(20.0, 29.99);
        EXPECT_EQ(a.up, columnsat(20.0, 0.5, 20));
    }
    {
        // At 30 degrees the steps are 5 below the axis and 1 above, and just the multiples of 10
        // have a label.
        const Axisrun a = axisof(10.0, 40.0);
        EXPECT_EQ(a.down, columnsat(10.0, 5.0, 7));
        EXPECT_EQ(a.up, columnsat(10.0, 1.0, 31));
        std::vector<std::string> texts;
        for (auto& l : a.labels) texts.push_back(l.second);
        EXPECT_EQ(texts, (std::vector<std::string>{"10", "20", "30", "40"}));
    }
    {
        const Axisrun a = axisof(0.0, 30.0);
        std::vector<std::string> texts;
        for (auto& l : a.labels) texts.push_back(l.second);
        EXPECT_EQ(texts, (std::vector<std::string>{"0", "10", "20", "30"}));
    }
    plotswitch.xunit = 0;
    sintable = Sintable{};
    fillsintable();
    {
        const Axisrun a = axisof(0.0, 30.0);
        std::vector<std::string> texts;
        for (auto& l : a.labels) texts.push_back(l.second);
        // The ticks stay at whole angles and the labels give d = lambda / (2 sin theta). With a
        // wavelength of 1.5406, 10 degrees give 1.5406 / (2 sin 5) = 8.838 and 20 give 4.436. At 0
        // the formula has no finite value, and the label stays 0.
        EXPECT_EQ(texts, (std::vector<std::string>{"0", "8.838", "4.436", "2.976"}));
    }
    {
        const Axisrun a = axisof(85.0, 95.0);
        bool seen = false;
        const int x90 = nint((90.0 + plotxform.xoffset) * plotxform.xscale);
        for (auto& l : a.labels)
            if (l.second == "1.089") {
                seen = true;
                EXPECT_NEAR(l.first, x90, 1);
            }
        EXPECT_TRUE(seen);
    }
}

// ---------------------------------------------------------------------------
// 5. circles of the background points

// The widest run of colour c in row y around column x.
int runwidth(int x, int y, int c)
{
    // Each row is measured from the first to the last pixel of the colour, gaps included, so the
    // outline of a circle gives its full width although its middle has another colour. The box of
    // 12 to each side holds the largest circle of 10. No pixel at all gives 0.
    int best = 0;
    for (int dy = -12; dy <= 12; ++dy) {
        int lo = x, hi = x;
        bool any = false;
        for (int dx = -12; dx <= 12; ++dx)
            if (px(x + dx, y + dy) == c) {
                lo = any ? std::min(lo, x + dx) : x + dx;
                hi = std::max(hi, x + dx);
                any = true;
            }
        if (any) best = std::max(best, hi - lo + 1);
    }
    return best;
}

TEST_F(Plot, CircleDiameterIsTheWidthOfAFifthDegreeWithinFiveAndTen)
{
    plotswitch.observed = plotswitch.calculated = plotswitch.difference = 0;
    phaseswitch.profile = {};
    phaseswitch.sticks = {};
    plotswitch.reflmarks = plotswitch.intervals = 0;
    struct Case {
        double t0, t1;
        int k, d;
    };
    // Over 59 to 61 degrees the plot shows 2.2 degrees with its margins in 720 columns, so 0.2
    // degrees would be 65 pixels and is cut to 10. Over 5 to 95 it would be about 1.5 and is
    // raised to 5. An outline of diameter d covers d + 1 pixels.
    for (const Case c : {Case{59.0, 61.0, 4, 10}, Case{5.0, 95.0, 4, 5}}) {
        draw(c.t0, c.t1);
        int x = 0, y = 0;
        data2pixr(bkgpoints.tth[static_cast<std::size_t>(c.k)], bkgpoints.counts[static_cast<std::size_t>(c.k)], plotgeom.bottomrow, x, y);
        EXPECT_NEAR(runwidth(x, y, 27), c.d + 1, 1) << c.t0 << ".." << c.t1;
    }
    // a point exactly at the first shown point gets none
    bkgpoints.tth[4] = 59.0;
    draw(59.0, 61.0);
    int x = 0, y = 0;
    data2pixr(59.0, bkgpoints.counts[4], plotgeom.bottomrow, x, y);
    EXPECT_EQ(runwidth(x, y, 27), 0);
}

// ---------------------------------------------------------------------------
// 6. the interval rule of the curve factor

TEST(PlotIntervals, FactorOfEachPointByTheIntervalItLiesIn)
{
    graphwin = Graphwin{720, 485, 2};
    plotxform = Plotxform{};
    plotxform.xscale = 1.0;
    plotxform.yscale = 1.0;
    obspattern.npts = 1000;
    // With a scale of 1, a zero background and column 3 equal to 1.0, a pixel lies as many rows
    // above 400 as the factor says, so the lambda below reads the factor straight from curvepix.
    for (int i = 1; i <= 1000; ++i) {
        obspattern.col[3][static_cast<std::size_t>(i)] = 1.0;
        obspattern.col[7][static_cast<std::size_t>(i)] = i;
        plotbkg.col[1][static_cast<std::size_t>(i)] = 0.0;
    }
    zoomlevels = Zoomlevels{};
    zoomlevels.current = 3;
    const int R[4] = {0, 100, 300, 600};
    // Levels 4 to 10 get the factor 7, to show what is used after the third interval, the last one
    // in use.
    for (int k = 1; k <= 10; ++k) {
        zoomlevels.level[static_cast<std::size_t>(k)].last = k <= 3 ? R[k] : 1000;
        zoomlevels.level[static_cast<std::size_t>(k)].factor = k <= 3 ? k : 7;
    }
    auto factor = [](int i) { return 400 - curvepix.y[static_cast<std::size_t>(i)]; };
    prof2pix(5, 400, 50, 149);
    for (int i = 50; i <= 149; ++i) EXPECT_EQ(factor(i), i <= 100 ? 1 : 2) << i;
    // Points 50 to 100 had factor 1 in the short run and have factor 2 here, so the factor depends
    // on the range drawn as well as on the point. After point 600 it is that of level 4.
    prof2pix(5, 400, 1, 1000);
    for (int i = 1; i <= 1000; ++i) EXPECT_EQ(factor(i), i <= 300 ? 2 : i <= 600 ? 3 : 7) << i;
    // ten intervals: after the tenth the tenth's factor
    zoomlevels.current = 10;
    for (int k = 1; k <= 10; ++k) {
        zoomlevels.level[static_cast<std::size_t>(k)].last = 50 * k;
        zoomlevels.level[static_cast<std::size_t>(k)].factor = 10 + k;
    }
    prof2pix(5, 400, 1, 1000);
    EXPECT_EQ(factor(500), 20);
    EXPECT_EQ(factor(501), 20);
    EXPECT_EQ(factor(1000), 20);
    // the plot file's layout puts the difference 70 pixels lower
    winlevel = 1;
    winstack.inner[1][3] = 459;
    for (int i = 1; i <= 1000; ++i) obspattern.col[2][static_cast<std::size_t>(i)] = 40.0;
    prof2pixb(2, 1, 10);
    const int other = curvepix.y[5];
    // With column 3 at 0 the difference at point 5 equals the observed 40, so the two results
    // differ just by the offset between the curves.
    obspattern.col[3][5] = 0.0;
    prof2pixb(4, 1, 10);
    EXPECT_EQ(curvepix.y[5], other + 70);
}

// The wiping variant in the body background takes away the plus signs and
// the bars of the later intervals; the first interval's bar, which this
// program draws above the zero row, stays.
TEST_F(Plot, IntervalMarksWipedByTheirWipingVariant)
{
    plotswitch.observed = plotswitch.calculated = plotswitch.background = plotswitch.difference = 0;
    plotswitch.xaxis = plotswitch.reflmarks = plotswitch.intervals = 0;
    phaseswitch = Phaseswitch{};
    draw(20.0, 35.0);
    const int back = winscheme[1][kBodyBack];
    int a[4] = {}, r[4] = {};
    for (int k = 1; k <= 3; ++k) {
        a[k] = zoomlevels.level[static_cast<std::size_t>(k)].first;
        r[k] = zoomlevels.level[static_cast<std::size_t>(k)].last;
    }
    auto count = [](int c, std::vector<int>* rows) {
        int n = 0;
        for (int y = 30; y < 459; ++y)
            for (int x = 0; x < 720; ++x)
                if (px(x, y) == c) {
                    ++n;
                    if (rows) rows->push_back(y);
                }
        return n;
    };
    intmarks(a, r, 3, 28, 22);
    ASSERT_GT(count(28, nullptr), 0);
    ASSERT_GT(count(22, nullptr), 0);
    // Wiping means drawing again in the background colour. While the switch is off this call must
    // do nothing, although intmarks itself drew with it off.
    intmarks2(a, r, 3, back, back);
    EXPECT_GT(count(22, nullptr), 0) << "nothing is wiped while the interval marks are off";
    plotswitch.intervals = 1;
    intmarks2(a, r, 3, back, back);
    EXPECT_EQ(count(22, nullptr), 0);
    std::vector<int> rows;
    count(28, &rows);
    const int y0 = plotgeom.bottomrow;
    for (int y : rows) EXPECT_TRUE(y == y0 - 1 || y == y0 - 2) << y;
}

// ---------------------------------------------------------------------------
// 7. the position bar

TEST_F(Plot, PositionBarWhenTheWindowIsNarrowerThanTheRange)
{
    draw(20.0, 30.0);
    for (int k = 596; k <= 600; ++k) EXPECT_GT(ctrltable[k].x2, ctrltable[k].x1) << k;
    // Controls 596 and 600 are the ends of the bar and 598 is the slider between them. Its start
    // is the window's distance from the first angle, 15 degrees, as a share of the range; its
    // width is the window's 10 degrees as a share, with at least 5 pixels. One pixel is allowed
    // for rounding.
    const double track = ctrltable[600].x1 - ctrltable[596].x2 - 4;
    const double range = tthof(kPoints) - kFirst;
    EXPECT_NEAR(ctrltable[598].x1 - 1 - (ctrltable[596].x2 + 2), static_cast<int>(track * 15.0 / range), 1);
    EXPECT_NEAR(ctrltable[598].x2 - ctrltable[598].x1, std::max(static_cast<int>(track * 10.0 / range), 5), 1);
    EXPECT_EQ(scrollstate.slot[1].value, 20.0);
    EXPECT_EQ(scrollstate.slot[1].page, 10.0);

    draw(kFirst, static_cast<float>(tthof(kPoints)));
    // A control whose two edges are equal takes no room, which is how a missing bar shows in the
    // table.
    for (int k = 596; k <= 600; ++k) EXPECT_EQ(ctrltable[k].x2, ctrltable[k].x1) << k << ": no bar over the whole range";
}

// ---------------------------------------------------------------------------
// 9. the icon

TEST_F(Plot, IconPictureIsKeptInBuffer28)
{
    winstack.inner[1][1] = 30;
    plotlogo();
    const int x1 = winstack.inner[1][0], y1 = winstack.inner[1][1];
    std::vector<int> icon;
    for (int y = y1 + 1; y <= y1 + 10; ++y)
        for (int x = x1 + 14; x <= x1 + 26; ++x) icon.push_back(px(x, y));
    EXPECT_NE(std::count(icon.begin(), icon.end(), winscheme[1][kButtonFace]), 0);
    EXPECT_NE(std::count(icon.begin(), icon.end(), winscheme[1][kBodyFore]), 0);
    ASSERT_TRUE(imgbuffer.full[28]);
    // The buffer is put back at another place, and its 13 by 10 pixels there must match the icon
    // read from its first place.
    graphx[1] = 300;
    graphy[1] = 200;
    Graphs(2, 28, "", 0, 0);
    std::vector<int> copy;
    for (int y = 200; y <= 209; ++y)
        for (int x = 300; x <= 312; ++x) copy.push_back(px(x, y));
    EXPECT_EQ(copy, icon);
}

TEST(PlotClosed, EveryRoutineReturnsAtOnceWithoutTheWindow)
{
    // Both marks of an open window are cleared. ymax starts at -1.0, so that a maximum set by
    // patplot would show, and winmode is put back at the end for the tests that follow.
    winmode = 0;
    grafopen = 0;
    int f = 1, l = 10, status = -5;
    double ymax = -1.0;
    patplot(1, f, l, 5.0, 10.0, ymax, 0);
    plotlogo();
    xaxis(5.0, 10.0);
    refticks(5.0, 10.0);
    EXPECT_EQ(ymax, -1.0);
    (void)status;
    winmode = 1;
}

// ---------------------------------------------------------------------------
// 8. goldens with the shipped colours

class Golden : public Plot {
protected:
    void SetUp() override
    {
        Plot::SetUp();
        // Comes after the base setup, so that the state for the goldens has the last word over the
        // values set there.
        goldenstate();
    }
};

TEST_F(Golden, FullPlotInTwoTheta)
{
    draw(20.0, 35.0);
    windowhelp::expectgolden("patplot_full");
}

TEST_F(Golden, FullPlotInDSpacing)
{
    plotswitch.xunit = 0;
    draw(20.0, 35.0);
    windowhelp::expectgolden("patplot_dspacing");
}

} // namespace
