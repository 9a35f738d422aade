// The About box: the program's icon, the description and credits broken
// into lines beside it, the support line last, and an OK button.
#include "app/sibplot.hpp"

#include "base/runctl.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrsave.hpp"
#include "platform/display.hpp"
#include "gui/palette.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAboutLogo = 64; // the icon's side in pixels

int drawcolour(int item) { return plotcolours[static_cast<std::size_t>(item)]; }

// The program's icon with its top left at (x, y), in the window's and the
// plot's colours of the set in use.
void aboutlogo(int x, int y)
{
    // A calculated pattern of a three-phase mixture on the plot's paper, in
    // the plot's own colours: the profile, the axis, and under it one row of
    // reflection ticks per phase.
    struct Peak {
        double at, height;
        int phase;
    };
    static constexpr Peak kPeaks[] = {{13, 18, 1}, {20, 32, 2}, {27, 12, 3}, {35, 24, 1},
                                      {42, 9, 2}, {47, 15, 3}, {53, 7, 1}};
    constexpr int kSize = kAboutLogo, kBase = 42;
    const int paper = wincolour(winstack.scheme[1], kBodyBack);
    fillbox(x, y, x + kSize - 1, y + kSize - 1, wincolour(kBodyFore), paper);
    auto profile = [&](int px) {
        double v = 3;
        for (const Peak& p : kPeaks) v += p.height * std::exp(-0.5 * (px - p.at) * (px - p.at) / 3.0);
        return y + kBase - static_cast<int>(std::lround(v));
    };
    for (int px = 5; px < kSize - 5; ++px) drawline(x + px, profile(px), x + px + 1, profile(px + 1), drawcolour(2));
    drawline(x + 4, y + kBase, x + kSize - 5, y + kBase, drawcolour(5));
    for (const Peak& p : kPeaks) {
        const int tx = x + static_cast<int>(std::lround(p.at)), ty = y + kBase + 5 * p.phase - 1;
        drawline(tx, ty, tx, ty + 3, drawcolour(8 + p.phase));
    }
}

} // namespace

std::string abouttext()
{
    return "A program for Quantitative Phase Analysis of Polycrystalline mixtures. "
           "Written by the Vardel contributors.";
}

void aboutbox()
{
    if (winmode == 0 || grafopen == 0) return;
    Dialoglevel dlg(Dialoglevel::kNoSave);
    const int m = dlg.level();
    const int b = winstack.border[m], t = winstack.titleheight[m];
    const int ix1 = winstack.inner[1][0], ix2 = winstack.inner[1][2];
    const int iy1 = winstack.inner[1][1], iy2 = winstack.inner[1][3];
    const int xc = (graphwin.width) / 2;
    const int full = (ix2 - ix1 - lineheight) / 2;
    int half = (ix2 - ix1) / 4;
    if (xc - half < ix1 || xc + half > ix2) half = full;

    // Widened while the text needs more than five lines or the support line
    // does not fit, up to the whole inner width.
    std::vector<std::string> lines, support;
    for (;;) {
        const int textx = xc - half + 90 + 4 * b;
        const int width = xc + half - b - lineheight - textx;
        lines = boxlines(abouttext(), width, 79, 9, pixwidth);
        support = boxlines(kAboutSupport, width, 79, 2, pixwidth);
        if ((lines.size() + support.size() <= 5 && support.size() == 1) || half >= full) break;
        half = std::min(full, static_cast<int>(half * 1.2));
    }
    while (lines.size() + support.size() > 10) lines.pop_back();
    lines.insert(lines.end(), support.begin(), support.end());

    const int x1 = xc - half, x2 = xc + half;
    const int textx = x1 + 90 + 4 * b;
    const int step = static_cast<int>(std::lround(1.4 * fontcell.height));
    const int textheight = std::max(static_cast<int>(lines.size()) * step, kAboutLogo + 4);
    const int height = t + 10 + textheight + 2 * lineheight + 2 * b;
    const int y1 = iy1 + (iy2 - iy1 - height) / 2, y2 = y1 + height;

    waitflagoff();
    dlg.save(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    int last = 0;
    winopen(x1, y1, x2, y2, kAboutTitle, 0, last);
    aboutlogo(x1 + 2 * b + (90 + 2 * b - kAboutLogo) / 2, y1 + t + 10);
    const int fg = wincolour(kBodyFore);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        graphx[1] = textx;
        graphy[1] = y1 + t + 10 + static_cast<int>(i) * step;
        Graphs(static_cast<int>(lines[i].size()), kGopText, lines[i], fg, fg);
    }
    const int base = dlg.base();
    const int top = static_cast<int>(std::lround(y2 - b - 1.5 * lineheight));
    const int bx = (x1 + x2) / 2 - 35;
    regcontrol(last, bx, top, bx + 70, top + lineheight, 1, 1, 0, 1);
    const int ok = last - base;
    winstack.deffocus[m] = ok;
    drawbutton(last, 2, "   OK ");
    winstack.lastentry[m] = last;
    waitflagon();

    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvHelp) continue;
        if (ctl == kEvRedraw || ctl == ok) break;
        gbeep(100, 100);
    }

    dlg.close();
    platform::logevent("aboutbox closed");
}
