/*
 * Draws push buttons in layers: an outline, the face, a bevel for the raised or pressed look, and
 * a centred caption. drawbutton takes the rectangle from ctrltable, so the control must be
 * registered first, as okcancelrow does for its pair. Coordinates go to Graphs, and text widths
 * come back, through the shared graphx and graphy, so they are set or read right next to each
 * call.
 */
#include "gui/buttons.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/levels.hpp"
#include "base/texthelp.hpp"

#include <cmath>
#include <string>

void drawbutton(int control, int state, std::string_view caption)
{
    const Ctrlentry& e = ctrltable[control];
    btnframe(e.x1, e.y1, e.x2, e.y2, state, btndepth, 0);
    btncaption(control, caption);
}

void btnframe(int x1, int y1, int x2, int y2, int state, int depth, int pressed)
{
    if (state >= 1) fillbox(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 0, -1);
    // The second outline lies one pixel further out; its lines stop short of the corners, which
    // rounds them.
    if (state >= 2) {
        drawline(x1 - 1, y1 - 2, x2 + 1, y1 - 2, 0);
        drawline(x2 + 2, y1 - 1, x2 + 2, y2 + 1, 0);
        drawline(x2 + 1, y2 + 2, x1 - 1, y2 + 2, 0);
        drawline(x1 - 2, y2 + 1, x1 - 2, y1 - 1, 0);
    }
    graphcorners(x1, y1, x2, y2);
    Graphs(0, kGopRect, "", wincolour(kButtonShadow), wincolour(kButtonFace));
    btnedges(x1, y1, x2, y2, depth - 1, pressed);
}

void btnedges(int x1, int y1, int x2, int y2, int d, int pressed)
{
    int light = wincolour(kButtonHigh), dark = wincolour(kButtonShadow);
    // Swapping light and dark makes the bevel look sunken.
    if (pressed > 0) std::swap(light, dark);
    // With d 0 the bands below would have no width, so single lines stand in for them.
    if (d == 0) {
        if (pressed > 0) {
            drawline(x1, y2, x2, y2, wincolour(kButtonShadow));
            drawline(x2, y2, x2, y1, wincolour(kButtonShadow));
        } else {
            drawline(x1, y1, x2, y1, wincolour(kButtonHigh));
            drawline(x1, y1, x1, y2, wincolour(kButtonHigh));
        }
        return;
    }
    // Two seven-point bands meeting at the bottom-left and top-right corners.
    const int top[7][2] = {{x1, y2}, {x1 + d, y2 - d}, {x1 + d, y1 + d}, {x2 - d, y1 + d},
                           {x2, y1}, {x1, y1},         {x1, y2}};
    const int bottom[7][2] = {{x1, y2}, {x1 + d, y2 - d}, {x2 - d, y2 - d}, {x2 - d, y1 + d},
                              {x2, y1}, {x2, y2},         {x1, y2}};
    for (int i = 0; i < 7; ++i) {
        // Graphs takes its points from index 1 on.
        graphx[i + 1] = top[i][0];
        graphy[i + 1] = top[i][1];
    }
    Graphs(7, kGopFilledPolygon, "", light, light);
    for (int i = 0; i < 7; ++i) {
        graphx[i + 1] = bottom[i][0];
        graphy[i + 1] = bottom[i][1];
    }
    Graphs(7, kGopFilledPolygon, "", dark, dark);
}

void btncaption(int k, std::string_view caption)
{
    const std::size_t lead = caption.find_first_not_of(' ');
    if (lead == std::string_view::npos) return;
    const std::string_view text = caption.substr(lead);
    int n = trimlen(text);
    if (n <= 0) return;
    const Ctrlentry& e = ctrltable[k];
    auto measure = [&](int m) {
        Graphs(m, kGopTextWidth, text, 0, 0);
        return graphx[1];
    };
    // Characters are cut from the end until the text leaves 10 pixels free, but one is kept.
    int width = measure(n);
    while (n > 1 && width > e.x2 - e.x1 - 10) width = measure(--n);

    // Example: line height 20 and font height 16 give 4 / 2 - 1 = 1.
    int offset = static_cast<int>((lineheight - fontcell.height) / 2.0 - 1.0);
    if (offset <= 0) offset = winflag == 1 ? 3 : 1;
    graphx[1] = (e.x1 + e.x2 - width) / 2;
    graphy[1] = e.y1 + offset;
    const int colour = e.active != 0 ? wincolour(kButtonFore) : wincolour(kHighLight);
    Graphs(n, kGopText, text, colour, colour);
}

void okcancelrow(int& lastctl, int ix1, int ix2, int by)
{
    // Three equal gaps surround two buttons: a width of 300 and line height 20 give bw 100 and gap
    // 33. On return lastctl is the Cancel button.
    const int bw = 5 * lineheight, gap = (ix2 - ix1 - 2 * bw) / 3;
    regcontrol(lastctl, ix1 + gap, by, ix1 + gap + bw, by + lineheight, 1, 1, 0, 1);
    drawbutton(lastctl, 2, "OK");
    regcontrol(lastctl, ix1 + 2 * gap + bw, by, ix1 + 2 * gap + 2 * bw, by + lineheight, 1, 1, 0, 1);
    drawbutton(lastctl, 0, "Cancel");
}
