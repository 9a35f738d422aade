/*
 * Draws boxes, labels and lines by handing over coordinates and calling Graphs with an operation
 * code; a text measurement comes back in graphx[1]. bevelbox and textlabel build on fillbox and
 * take their colours from the scheme in use. polylinexy and drawsegs bypass Graphs, so they check
 * grafopen and their array lengths themselves and call publishdue once at the end.
 */
#include "gui/drawwrap.hpp"

#include "base/runctl.hpp"
#include "gui/gwin.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>
#include <string>

namespace {

// A curscheme outside 1 to 4 is clamped, so 0 reads scheme 1; e is not checked.
int element(int e) { return winscheme[static_cast<std::size_t>(std::clamp(curscheme, 1, 4))][static_cast<std::size_t>(e)]; }

int trimmedlen(std::string_view t)
{
    const std::size_t e = t.find_last_not_of(' ');
    // Only blanks count as trailing: "ab  " gives 2, an empty or all-blank text 0.
    return e == std::string_view::npos ? 0 : static_cast<int>(e) + 1;
}

} // namespace

void fillbox(int x1, int y1, int x2, int y2, int c1, int c2)
{
    const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (r - l < 1 || b - t < 1) return;
    graphcorners(l, t, r, b);
    Graphs(0, kGopRect, "", c1, c2);
}

void bevelbox(int x1, int y1, int x2, int y2, int pressed, int body)
{
    const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    int light = element(1), dark = element(3);
    if (pressed > 0) std::swap(light, dark);
    fillbox(l, t, r, b, light, body != 0 ? element(4) : element(2));
    // fillbox has drawn all four edges in light; dark now covers the bottom and right. For corners
    // (10, 10) and (50, 30) the lines start at column 11 and end at row 11, so (10, 30) and (50,
    // 10) stay light.
    drawline(l + 1, b, r, b, dark);
    drawline(r, b, r, t + 1, dark);
}

void drawline(int x1, int y1, int x2, int y2, int colour)
{
    graphcorners(x1, y1, x2, y2);
    Graphs(0, kGopLine, "", colour, colour);
}

void textlabel(std::string_view text, int n, int x, int y, int box)
{
    if (n < 1) n = trimmedlen(text);
    if (box != 0) fillbox(x, y - 1, x + textwidthn(text, n), y + static_cast<int>(fontcell.height), element(4), element(4));
    // Set only now, because textwidthn leaves the width in graphx[1].
    graphx[1] = x;
    graphy[1] = y;
    Graphs(n, kGopText, text, element(5), element(5));
}

int textwidth(std::string_view text)
{
    Graphs(trimmedlen(text), kGopTextWidth, text, 0, 0);
    return graphx[1];
}

int textwidthn(std::string_view text, int n)
{
    if (n == 0) n = trimmedlen(text);
    Graphs(std::min(n, 128), kGopTextWidth, text, 0, 0);
    return graphx[1];
}

void origintext(std::string_view text, int n, int x, int y, int col)
{
    graphx[1] = x + 2 + static_cast<int>(plotxform.leftmargin);
    graphy[1] = y;
    Graphs(n, kGopText, text, col, col);
}

void setclip(int x1, int y1, int x2, int y2)
{
    graphcorners(x1, y1, x2, y2 - 1);
    Graphs(0, kGopClip, "", 0, 0);
    // cliprect keeps y2 itself, not y2 - 1, so passing it back to setclip gives the same clip.
    cliprect = {x1, y1, x2, y2};
}

void cleararea()
{
    waitflagoff();
    if (clearinner != 0) {
        const int* r = winstack.inner[1];
        fillbox(r[0], r[1], r[2], r[3], element(4), element(4));
    } else {
        Graphs(2, kGopClear, "", winscheme[1][4], winscheme[1][4]);
    }
    waitflagon();
}

void gbeep(int frequency, int milliseconds)
{
    if (winmode == 0) return;
    graphx[1] = frequency;
    graphy[1] = milliseconds;
    Graphs(0, kGopBeep, "", 0, 0);
}

// The two line drawers go to the canvas directly: they draw thousands of
// segments per redraw, and set the colour once per curve or when it changes.
void polylinexy(int n1, int n2, int col, std::span<const int> x, std::span<const int> y)
{
    // Points n1 = 1 to n2 = 3 give two segments; a single point draws nothing.
    if (grafopen == 0 || n1 < 0 || n2 <= n1) return;
    const auto last = static_cast<std::size_t>(n2);
    if (last >= x.size() || last >= y.size()) return;
    platform::Canvas& c = platform::canvas();
    const int colour = col & 255;
    for (auto k = static_cast<std::size_t>(n1) + 1; k <= last; ++k) c.line(x[k - 1], y[k - 1], x[k], y[k], colour);
    platform::publishdue();
}

void drawsegs(std::span<const int> xa, std::span<const int> ya, std::span<const int> xb, std::span<const int> yb,
              std::span<const int> xc, std::span<const int> yc, std::span<const int> ca, std::span<const int> cb, int n)
{
    if (grafopen == 0 || n < 1) return;
    const auto last = static_cast<std::size_t>(n);
    // All eight arrays are checked before the first line, so one that is too short stops the whole
    // drawing; n = 2 needs 3 elements, as element 0 is unused.
    for (auto s : {xa, ya, xb, yb, xc, yc, ca, cb})
        if (last >= s.size()) return;
    platform::Canvas& c = platform::canvas();
    for (std::size_t i = 1; i <= last; ++i) {
        c.line(xa[i], ya[i], xb[i], yb[i], ca[i] & 255);
        c.line(xb[i], yb[i], xc[i], yc[i], cb[i] & 255);
    }
    platform::publishdue();
}
