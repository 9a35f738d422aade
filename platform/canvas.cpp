/*
 * Rasterises lines, boxes, ellipses and polygons into a buffer of palette indices and turns it
 * into RGB only in snapshot. resize gives the buffer its size and resets the clip, which the
 * drawing methods then use as their only bounds check. Fills are built from one hspan per row, and
 * polygon outlines from line. Coordinate differences and products are widened to 64 or 128 bits
 * where far-off corners would overflow an int. get and put bypass the clip and are cut at the
 * canvas edges.
 */
#include "platform/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

using i64 = long long;
using i128 = __int128;

i128 floordiv(i128 a, i128 b) // b > 0
{
    i128 q = a / b;
    // Division truncates towards zero, so a negative quotient with a remainder is one too high: -7
    // / 2 gives -3 and is lowered to -4.
    if (a % b != 0 && a < 0) --q;
    return q;
}
// Negating twice turns the floor into a ceiling: 7 and 2 give -floordiv(-7, 2) = 4.
i128 ceildiv(i128 a, i128 b) { return -floordiv(-a, b); }

// Puts the corners of a rectangle in order and cuts it to a w x h canvas;
// a rectangle wholly outside comes back empty (x1 > x2 or y1 > y2).
void inside(int& x1, int& y1, int& x2, int& y2, int w, int h)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, w - 1);
    y2 = std::min(y2, h - 1);
}

} // namespace

void Canvas::resize(int w, int h)
{
    w_ = std::max(0, w);
    h_ = std::max(0, h);
    px_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0);
    // Has to follow the new w_ and h_, from which the full clip is computed. A zero size gives the
    // empty clip 0 to -1.
    clearClip();
}

void Canvas::setClip(int x1, int y1, int x2, int y2)
{
    // The cut keeps the clip inside px_, so a clipped coordinate is a valid index. A rectangle
    // wholly outside leaves an empty clip, and drawing then changes nothing.
    inside(x1, y1, x2, y2, w_, h_);
    cx1_ = x1;
    cy1_ = y1;
    cx2_ = x2;
    cy2_ = y2;
}

int Canvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
    return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
}

void Canvas::hspan(int x1, int x2, int y, int c)
{
    if (y < cy1_ || y > cy2_) return;
    x1 = std::max(x1, cx1_);
    x2 = std::min(x2, cx2_);
    if (x1 > x2) return;
    auto* row = px_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
    // The right end is inclusive, hence the + 1. Only the low 8 bits of c are kept, so 256 draws
    // index 0.
    std::fill(row + x1, row + x2 + 1, static_cast<std::uint8_t>(c));
}

// Bresenham's line: along the major axis step i = 0..major, the minor offset
// is i * minor / major rounded to the nearest integer, halves away from the
// start. The closed form lets a far-off line start at its first visible step.
void Canvas::line(int x1, int y1, int x2, int y2, int c)
{
    if (cx1_ > cx2_ || cy1_ > cy2_) return;
    const i64 dx = i64(x2) - x1, dy = i64(y2) - y1;
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // A zero length would make twomaj 0 and the division below impossible.
    if (adx == 0 && ady == 0) {
        plot(x1, y1, c);
        return;
    }
    // From here a runs along the longer axis and b along the shorter, so one loop serves all
    // directions.
    const bool xmajor = adx >= ady;
    const i64 major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
    const int smaj = xmajor ? sx : sy, smin = xmajor ? sy : sx;
    const i64 a0 = xmajor ? x1 : y1, b0 = xmajor ? y1 : x1;
    const i64 alo = xmajor ? cx1_ : cy1_, ahi = xmajor ? cx2_ : cy2_;
    const i64 blo = xmajor ? cy1_ : cx1_, bhi = xmajor ? cy2_ : cx2_;
    // Steps whose major coordinate lies inside the clip.
    i64 i0 = smaj > 0 ? alo - a0 : a0 - ahi;
    i64 i1 = smaj > 0 ? ahi - a0 : a0 - alo;
    i0 = std::max<i64>(i0, 0);
    i1 = std::min<i64>(i1, major);
    if (i0 > i1) return;
    const i128 twomaj = i128(2) * major;
    // Adding major before dividing by 2 * major rounds to nearest. From (0, 0) to (4, 2) with the
    // clip starting at x = 3, i0 is 3 and num is 16; 16 / 8 gives m = 2 and r = 0, so the first
    // pixel is (3, 2).
    const i128 num = i128(2) * i0 * minor + major;
    i64 m = static_cast<i64>(num / twomaj);
    i64 r = static_cast<i64>(num % twomaj);
    const i64 tm = static_cast<i64>(twomaj), step = 2 * minor;
    i64 a = a0 + smaj * i0, b = b0 + smin * m;
    for (i64 i = i0; i <= i1; ++i) {
        if (b >= blo && b <= bhi) {
            const int px = static_cast<int>(xmajor ? a : b), py = static_cast<int>(xmajor ? b : a);
            px_[static_cast<std::size_t>(py) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(px)] = static_cast<std::uint8_t>(c);
        } else if ((smin > 0 && b > bhi) || (smin < 0 && b < blo)) {
            break; // the minor coordinate only moves further out
        }
        a += smaj;
        // r carries the remainder on, which replaces a division per step. One subtraction is
        // enough because minor <= major keeps step within tm.
        r += step;
        if (r >= tm) {
            r -= tm;
            b += smin;
        }
    }
}

void Canvas::rect(int x1, int y1, int x2, int y2, int c)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    hspan(x1, x2, y1, c);
    hspan(x1, x2, y2, c);
    // Rows y1 and y2 are already drawn. Limiting the loop to the clip spares a turn for each
    // hidden row of a huge box.
    for (int y = std::max(y1 + 1, cy1_); y <= std::min(y2 - 1, cy2_); ++y) {
        plot(x1, y, c);
        plot(x2, y, c);
    }
}

void Canvas::fillRect(int x1, int y1, int x2, int y2, int c)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = std::max(y1, cy1_); y <= std::min(y2, cy2_); ++y) hspan(x1, x2, y, c);
}

// The pixels (px, py) of the box with
// ((2px - (x1 + x2)) / (x2 - x1 + 1))^2 + ((2py - (y1 + y2)) / (y2 - y1 + 1))^2 <= 1,
// row by row: row(py, L, R), or L > R for an empty row.
template <class F> void Canvas::ellipseSpans(int x1, int y1, int x2, int y2, F&& row) const
{
    const i64 a = i64(x2) - x1 + 1, b = i64(y2) - y1 + 1;
    const i64 cx = i64(x1) + x2, cy = i64(y1) + y2;
    const i128 a2 = i128(a) * a, b2 = i128(b) * b;
    auto span = [&](i64 py, i64& L, i64& R) {
        const i64 v = 2 * py - cy;
        // With k = 2px - cx the ellipse rule needs no fractions. Box (0, 0)-(4, 4), row 0: v = -4,
        // rem = 25 * 9 = 225, so k is at most 3.
        const i128 rem = a2 * (b2 - i128(v) * v); // k^2 b^2 <= rem
        if (rem < 0) {
            L = 1;
            R = 0;
            return;
        }
        // The root is only a first guess; the two loops move it to the largest k that fits in
        // exact integers.
        i64 k = static_cast<i64>(std::sqrt(static_cast<long double>(rem) / static_cast<long double>(b2)));
        while (k > 0 && i128(k) * k * b2 > rem) --k;
        while (i128(k + 1) * (k + 1) * b2 <= rem) ++k;
        // In the example cx = 4 is even, so k drops from 3 to 2 and the span is 1 to 3. A k of 0
        // with odd cx falls to -1, an empty row.
        if ((k - cx) % 2 != 0) --k; // k = 2px - cx has the parity of cx
        if (k < 0) {
            L = 1;
            R = 0;
            return;
        }
        L = (cx - k) / 2;
        R = (cx + k) / 2;
    };
    // row is called once and receives span itself, so the caller picks its rows and can also ask
    // for neighbouring ones, as ellipse does.
    row(span);
}

void Canvas::fillEllipse(int x1, int y1, int x2, int y2, int c)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    ellipseSpans(x1, y1, x2, y2, [&](auto& span) {
        for (i64 y = std::max<i64>(y1, cy1_); y <= std::min<i64>(y2, cy2_); ++y) {
            i64 L, R;
            span(y, L, R);
            if (L <= R) hspan(static_cast<int>(std::max<i64>(L, cx1_)), static_cast<int>(std::min<i64>(R, cx2_)), static_cast<int>(y), c);
        }
    });
}

void Canvas::ellipse(int x1, int y1, int x2, int y2, int c)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    ellipseSpans(x1, y1, x2, y2, [&](auto& span) {
        for (i64 y = std::max<i64>(y1, cy1_); y <= std::min<i64>(y2, cy2_); ++y) {
            i64 L, R, La = 1, Ra = 0, Lb = 1, Rb = 0;
            span(y, L, R);
            if (L > R) continue;
            if (y > y1) span(y - 1, La, Ra);
            if (y < y2) span(y + 1, Lb, Rb);
            // A pixel is on the outline unless its row neighbours and both
            // row neighbours above and below are inside.
            i64 il = L + 1, ir = R - 1;
            // Without a filled row on both sides the whole row is outline. In the box (0, 0)-(4,
            // 4) row 0 is drawn from 1 to 3, while row 1 gets il = 1 and ir = 3 and draws only
            // pixels 0 and 4.
            if (La > Ra || Lb > Rb) {
                il = 1;
                ir = 0;
            } else {
                il = std::max({il, La, Lb});
                ir = std::min({ir, Ra, Rb});
            }
            auto run = [&](i64 l, i64 r) {
                l = std::max<i64>(l, cx1_);
                r = std::min<i64>(r, cx2_);
                if (l <= r) hspan(static_cast<int>(l), static_cast<int>(r), static_cast<int>(y), c);
            };
            if (il > ir) {
                run(L, R);
            } else {
                run(L, il - 1);
                run(ir + 1, R);
            }
        }
    });
}

void Canvas::polygon(std::span<const Point> pts, int c)
{
    const std::size_t n = pts.size();
    if (n == 0) return;
    for (std::size_t k = 0; k < n; ++k) {
        const Point& p = pts[k];
        // The modulo joins the last point to the first; a single point becomes a zero-length line,
        // one pixel.
        const Point& q = pts[(k + 1) % n];
        line(p.x, p.y, q.x, q.y, c);
    }
}

void Canvas::fillPolygon(std::span<const Point> pts, int c)
{
    const std::size_t n = pts.size();
    if (n == 0) return;
    i64 ymin = pts[0].y, ymax = pts[0].y;
    for (const Point& p : pts) {
        ymin = std::min<i64>(ymin, p.y);
        ymax = std::max<i64>(ymax, p.y);
    }
    struct Cross {
        i128 num;
        i64 den; // > 0
    };
    std::vector<Cross> xs;
    for (i64 y = std::max<i64>(ymin, cy1_); y <= std::min<i64>(ymax, cy2_); ++y) {
        xs.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const Point& p = pts[k];
            const Point& q = pts[(k + 1) % n];
            if (p.y == q.y) continue;
            // An edge includes its smaller y but not its larger one. A vertex the outline passes
            // through then counts once and a tip twice or not at all, so the crossings pair up.
            const bool crosses = (p.y <= y && y < q.y) || (q.y <= y && y < p.y);
            if (!crosses) continue;
            i64 den = i64(q.y) - p.y;
            i128 num = i128(p.x) * den + i128(y - p.y) * (i64(q.x) - p.x);
            // The sort multiplies across and floordiv needs a positive divisor, so the sign moves
            // to num.
            if (den < 0) {
                den = -den;
                num = -num;
            }
            xs.push_back({num, den});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& u, const Cross& v) { return u.num * v.den < v.num * u.den; });
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Rounding inward keeps the pixel centres between the crossings: 3/2 as a left side
            // starts at 2, as a right side it ends at 1.
            const i128 lo = ceildiv(xs[k].num, xs[k].den);
            const i128 hi = floordiv(xs[k + 1].num, xs[k + 1].den);
            const i128 l = std::max<i128>(lo, cx1_), r = std::min<i128>(hi, cx2_);
            if (l <= r) hspan(static_cast<int>(l), static_cast<int>(r), static_cast<int>(y), c);
        }
    }
    // Adds the row at ymax, where no edge counts as crossing, and border pixels lost by rounding
    // inward.
    polygon(pts, c);
}

Image Canvas::get(int x1, int y1, int x2, int y2) const
{
    inside(x1, y1, x2, y2, w_, h_);
    Image img;
    if (x1 > x2 || y1 > y2) return img;
    // The image begins at the cut corner: with x1 = -5 its first column is canvas column 0.
    img.w = x2 - x1 + 1;
    img.h = y2 - y1 + 1;
    img.px.resize(static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h));
    for (int y = 0; y < img.h; ++y) {
        const auto* src = px_.data() + static_cast<std::size_t>(y1 + y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x1);
        std::copy(src, src + img.w, img.px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w));
    }
    return img;
}

void Canvas::put(const Image& img, int x, int y)
{
    for (int r = 0; r < img.h; ++r) {
        const i64 yy = i64(y) + r;
        if (yy < 0 || yy >= h_) continue;
        const i64 l = std::max<i64>(x, 0), rr = std::min<i64>(i64(x) + img.w - 1, w_ - 1);
        if (l > rr) continue;
        // Columns cut at the left are skipped in the source too: x = -3 with width 10 copies from
        // source column 3 on.
        const auto* src = img.px.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(l - x);
        std::copy(src, src + (rr - l + 1), px_.data() + static_cast<std::size_t>(yy) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(l));
    }
}

Rgb Canvas::snapshot() const
{
    Rgb out;
    out.w = w_;
    out.h = h_;
    out.px.resize(px_.size() * 3);
    // Each palette entry is converted once, not per pixel. The entry 63 + 256 * 32 becomes 255,
    // 130, 0.
    std::array<std::array<std::uint8_t, 3>, 256> lut;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t v = pal_[static_cast<std::size_t>(i)];
        lut[static_cast<std::size_t>(i)] = {sixtoeight(v), sixtoeight(v >> 8), sixtoeight(v >> 16)};
    }
    for (std::size_t k = 0; k < px_.size(); ++k) {
        const auto& rgb = lut[px_[k]];
        out.px[3 * k] = rgb[0];
        out.px[3 * k + 1] = rgb[1];
        out.px[3 * k + 2] = rgb[2];
    }
    return out;
}

} // namespace platform
