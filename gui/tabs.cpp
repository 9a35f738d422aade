// Tab frames: outline, 3-D bands, tab controls and captions.

#include "gui/tabs.hpp"

#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "base/runctl.hpp"

#include <algorithm>
#include <string_view>

namespace {

// A two-pixel band just inside the edge from (xa, ya) to (xb, yb), moved
// by (dx, dy) per pixel of depth.
void band(int xa, int ya, int xb, int yb, int dx, int dy, int c)
{
    // Starts at depth 1, not 0, so the outline drawn by tabpoly stays visible beside the band.
    for (int d = 1; d <= 2; ++d) drawline(xa + d * dx, ya + d * dy, xb + d * dx, yb + d * dy, c);
}

} // namespace

void tabpoly(const int* px, const int* py, int n, int fill, int c)
{
    for (int i = 1; i <= n; ++i) {
        graphx[static_cast<std::size_t>(i)] = px[i - 1];
        graphy[static_cast<std::size_t>(i)] = py[i - 1];
    }
    Graphs(n, fill != 0 ? kGopFilledPolygon : kGopPolygon, "", c, c);
}

void tabframe(int x1, int y1, int x2, int y2, int n, const std::vector<std::string>& captions, int tw, int k,
              int& lastctl)
{
    const int xa = std::min(x1, x2), xb = std::max(x1, x2), ya = std::min(y1, y2), yb = std::max(y1, y2);
    // Left edge of the selected tab: xa = 10, tw = 80 and k = 3 give 170.
    const int h = lineheight, tx = xa + (k - 1) * tw;
    fillbox(xa, ya, xb, yb, wincolour(kNormal), wincolour(kNormal));
    // The outline runs from the bottom left up to the page top, along it to the selected tab,
    // around the tab with its upper corners cut by 3 pixels, then on to the right edge and down.
    // No segment crosses the foot of the tab, which is what leaves it open to the page.
    // tabcaptions relies on this order of points.
    const int px[10] = {xa, xa, tx, tx, tx + 3, tx + tw - 3, tx + tw, tx + tw, xb, xb};
    const int py[10] = {yb, ya + h, ya + h, ya + 3, ya, ya, ya + 3, ya + h, ya + h, yb};
    tabpoly(px, py, 10, 0, 0);
    const int light = wincolour(kHighLight), dark = wincolour(kShadow);
    band(xa, yb - 1, xa, ya + h + 1, 1, 0, light);               // left edge
    // For k = 1 the tab starts at the page's left edge, so there is no page top to its left.
    if (k != 1) band(xa + 1, ya + h, tx, ya + h, 0, 1, light);   // page top left of the tab
    band(tx, ya + h, tx, ya + 3, 1, 0, light);                   // the tab's left side
    band(tx + 3, ya, tx + tw - 3, ya, 0, 1, light);              // its top
    // Light on the left and top edges and dark on the right and bottom ones make the frame look
    // raised.
    band(tx + tw, ya + 3, tx + tw, ya + h, -1, 0, dark);         // its right side
    band(tx + tw, ya + h, xb - 1, ya + h, 0, 1, light);          // page top right of the tab
    band(xb, ya + h + 1, xb, yb - 1, -1, 0, dark);               // right edge
    band(xa + 1, yb, xb - 1, yb, 0, -1, dark);                   // bottom edge
    tabcaptions(px, py, n, captions, tw, k, lastctl);
}

void tabcaptions(const int* px, const int* py, int n, const std::vector<std::string>& captions, int tw, int k,
                 int& lastctl)
{
    // The frame's top left corner is recovered from the outline: its sides are points 0 and 9, its
    // top is point 4.
    const int xa = std::min(px[0], px[9]), ya = std::min(py[4], py[0]);
    const int h = lineheight, tx = px[2];
    const double ch = fontcell.height;
    for (int i = 1; i <= n; ++i) {
        // Each tab is the selected one's shape moved sideways by whole tabs: i = 1, k = 3 and tw =
        // 80 give -160.
        const int d = (i - k) * tw;
        const int left = xa + (i - 1) * tw;
        // Registered before the caption is looked at, so a tab with a blank or absent caption
        // still takes its number and the tabs after it keep theirs.
        regcontrol(lastctl, left, ya, xa + i * tw, ya + h, 1, 0, 0, 0);
        drawline(tx + d, ya + h, tx + d, ya + 3, 0);
        drawline(tx + d, ya + 3, tx + 3 + d, ya, 0);
        drawline(tx + 3 + d, ya, tx + tw - 3 + d, ya, 0);
        drawline(tx + tw - 3 + d, ya, tx + tw + d, ya + 3, 0);
        drawline(tx + tw + d, ya + 3, tx + tw + d, ya + h, 0);
        std::string_view cap = static_cast<std::size_t>(i - 1) < captions.size() ? captions[static_cast<std::size_t>(i - 1)]
                                                                                  : std::string_view{};
        // Cut before the blanks are trimmed, so leading blanks count towards the 20 characters.
        if (cap.size() > 20) cap = cap.substr(0, 20);
        while (!cap.empty() && cap.front() == ' ') cap.remove_prefix(1);
        while (!cap.empty() && cap.back() == ' ') cap.remove_suffix(1);
        int m = static_cast<int>(cap.size());
        if (m < 1) continue;
        // Characters are dropped from the end until 10 pixels of the tab stay free, but the first
        // one is kept however narrow the tab is.
        int w = textwidthn(cap, m);
        while (w > tw - 10 && m > 1) w = textwidthn(cap, --m);
        // Centres the caption in its tab: left = 90, tw = 80 and w = 50 give 105.
        graphx[1] = (2 * left + tw - w) / 2;
        graphy[1] = ya + static_cast<int>((h - ch) * 0.5 - 1) + (winflag != 1 ? 4 : 2);
        const int fg = wincolour(kButtonFore);
        Graphs(m, kGopText, cap, fg, fg);
    }
}
