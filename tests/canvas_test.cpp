// The rasteriser of the platform canvas: exact pixel sets of lines, boxes,
// ellipses and polygons, clipping, get and put, and the palette.

#include "platform/canvas.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

using platform::Canvas;
using platform::Point;
using Pixels = std::set<std::pair<int, int>>;

namespace {

// Bresenham's line in its all-octant error form, walked pixel by pixel.
Pixels bresenham(long long x0, long long y0, long long x1, long long y1, int w, int h)
{
    Pixels out;
    const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) out.insert({static_cast<int>(x0), static_cast<int>(y0)});
        if (x0 == x1 && y0 == y1) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return out;
}

Pixels set(const Canvas& c, int index)
{
    Pixels out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) == index) out.insert({x, y});
    return out;
}

Canvas blank(int w = 720, int h = 490)
{
    Canvas c;
    c.resize(w, h);
    return c;
}

} // namespace

TEST(Canvas, LinesAreTheBresenhamSet)
{
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {7, 7, 7, 7},          // zero length: one pixel
        {0, 0, 5, 2},          // (0,0) (1,0) (2,1) (3,1) (4,2) (5,2)
        {5, 2, 0, 0},          // reversed
        {10, 300, 700, 20},    // long and shallow, upward
        {30, 5, 40, 480},      // steep
        {100, 100, 50, 150},   // diagonal
        {-50, -80, 300, 200},  // starts outside
        {0, 0, 200000, 100000}, // far end, clipped exactly
    };
    for (const Case& k : cases) {
        Canvas c = blank();
        c.line(k.x1, k.y1, k.x2, k.y2, 3);
        EXPECT_EQ(set(c, 3), bresenham(k.x1, k.y1, k.x2, k.y2, 720, 490)) << k.x1 << "," << k.y1 << " - " << k.x2 << "," << k.y2;
    }
    Canvas c = blank();
    c.line(0, 0, 5, 2, 3);
    EXPECT_EQ(set(c, 3), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
}

TEST(Canvas, RandomLinesMatchTheReference)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> near(-100, 180), far(-3000000, 3000000);
    for (int n = 0; n < 400; ++n) {
        const bool wide = n % 4 == 0;
        const int x1 = wide ? far(rng) : near(rng), y1 = near(rng), x2 = near(rng), y2 = wide ? far(rng) : near(rng);
        Canvas c = blank(120, 90);
        c.line(x1, y1, x2, y2, 9);
        ASSERT_EQ(set(c, 9), bresenham(x1, y1, x2, y2, 120, 90)) << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

TEST(Canvas, FarLineIsNotWrapped)
{
    // A 16-bit coordinate would wrap 66000 to 464 and stop the row there.
    Canvas c = blank();
    c.line(10, 10, 66000, 10, 4);
    Pixels row;
    for (int x = 10; x <= 719; ++x) row.insert({x, 10});
    EXPECT_EQ(set(c, 4), row);
}

TEST(Canvas, BoxesEllipsesAndPolygons)
{
    // Reversed corners fill the same pixels.
    Canvas a = blank(), b = blank();
    a.fillRect(10, 20, 30, 25, 2);
    b.fillRect(30, 25, 10, 20, 2);
    EXPECT_EQ(set(a, 2), set(b, 2));
    EXPECT_EQ(set(a, 2).size(), 21u * 6u);

    // A point box sets one pixel; a disc is symmetric about its centre and
    // covers its outline.
    Canvas p = blank();
    p.fillEllipse(50, 60, 50, 60, 5);
    EXPECT_EQ(set(p, 5), (Pixels{{50, 60}}));
    Canvas o = blank(), f = blank();
    o.ellipse(97, 197, 103, 203, 6);
    f.fillEllipse(97, 197, 103, 203, 6);
    const Pixels rim = set(o, 6), disc = set(f, 6);
    for (auto [x, y] : disc) {
        EXPECT_TRUE(disc.count({200 - x, y}) && disc.count({x, 400 - y}) && disc.count({y - 100, x + 100})) << x << "," << y;
        EXPECT_TRUE(!rim.count({x, y}) || disc.count({x, y}));
    }
    for (auto pt : rim) EXPECT_TRUE(disc.count(pt));
    EXPECT_TRUE(rim.count({100, 197}) && rim.count({97, 200}) && !rim.count({100, 200}));

    // A filled polygon covers its outline; a concave one keeps its notch empty.
    const Point tri[] = {{10, 10}, {60, 15}, {25, 70}};
    Canvas e = blank(), g = blank();
    e.polygon(tri, 7);
    g.fillPolygon(tri, 7);
    for (auto pt : set(e, 7)) EXPECT_TRUE(set(g, 7).count(pt));
    EXPECT_EQ(g.pixel(30, 30), 7);
    const Point notch[] = {{0, 0}, {40, 0}, {20, 20}, {40, 40}, {0, 40}};
    Canvas h = blank();
    h.fillPolygon(notch, 8);
    EXPECT_EQ(h.pixel(10, 20), 8);
    EXPECT_EQ(h.pixel(35, 20), 0);
}

TEST(Canvas, ClipGetPutAndPalette)
{
    Canvas c = blank();
    c.setClip(0, 0, 719, 488);
    c.fillRect(0, 0, 719, 489, 3);
    EXPECT_EQ(c.pixel(5, 488), 3);
    EXPECT_EQ(c.pixel(5, 489), 0);

    const platform::Image col = c.get(4, 10, 4, 30);
    EXPECT_EQ(col.w, 1);
    EXPECT_EQ(col.h, 21);
    // put ignores the clip and is cut at the canvas edges.
    c.put(col, 100, 480);
    EXPECT_EQ(c.pixel(100, 489), 3);
    const platform::Image cut = c.get(710, 480, 800, 600);
    EXPECT_EQ(cut.w, 10);
    EXPECT_EQ(cut.h, 10);

    c.clearClip();
    c.plot(1, 1, 5);
    c.setPaletteEntry(5, 0x3f3f3f);
    EXPECT_EQ(c.snapshot().px[(1 * 720 + 1) * 3], 255);
    c.setPaletteEntry(5, 0);
    const platform::Rgb shot = c.snapshot();
    EXPECT_EQ(shot.px[(1 * 720 + 1) * 3], 0);
    EXPECT_EQ(c.pixel(1, 1), 5);
    // Channel values are shown as round(v x 255 / 63).
    c.setPaletteEntry(5, 21 + 256 * 42 + 65536 * 1);
    const platform::Rgb mid = c.snapshot();
    EXPECT_EQ(mid.px[(1 * 720 + 1) * 3], 85);
    EXPECT_EQ(mid.px[(1 * 720 + 1) * 3 + 1], 170);
    EXPECT_EQ(mid.px[(1 * 720 + 1) * 3 + 2], 4);
}
