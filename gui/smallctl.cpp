// Arrow buttons, option buttons, check boxes and check marks.

#include "gui/smallctl.hpp"

#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"

#include <algorithm>
#include <string>

namespace {

// Points are handed to Graphs through the shared arrays graphx and graphy, counted from 1.
void setpoint(int i, int x, int y)
{
    graphx[static_cast<std::size_t>(i)] = x;
    graphy[static_cast<std::size_t>(i)] = y;
}

// Overwrites points 1 and 2, so a polygon has to be drawn before any line is added to it.
void line(int x1, int y1, int x2, int y2, int colour)
{
    setpoint(1, x1, y1);
    setpoint(2, x2, y2);
    Graphs(2, kGopLine, "", colour, colour);
}

void textat(std::string_view text, int n, int x, int y, int colour)
{
    if (n < 1) return;
    setpoint(1, x, y);
    Graphs(n, kGopText, text, colour, colour);
}

// Registers entry k itself (the caller chose its number).
void setctl(int k, int x1, int y1, int x2, int y2, int active, int frame, int repeat, int focus)
{
    // regcontrol registers the entry after the number it is given: for k = 7 it gets 6. The local
    // copy keeps the caller's k out of it.
    int before = k - 1;
    regcontrol(before, x1, y1, x2, y2, active, frame, repeat, focus);
}

// Leading blanks dropped (nchars reduced by their number), at most 80
// characters; the width of the first nchars in w.
std::string checklabel(std::string_view label, int& nchars, int& w)
{
    w = 0;
    if (nchars <= 0) return {};
    std::size_t lead = 0;
    while (lead < label.size() && label[lead] == ' ') ++lead;
    // The caller's count shrinks with the text: two blanks before a four-letter word and nchars 6
    // give 4. An all-blank label ends with nchars 0 and w 0, and the check box is then drawn
    // without a label.
    nchars = std::max(0, nchars - static_cast<int>(lead));
    std::string text(label.substr(std::min(lead, label.size())));
    if (text.size() > 80) text.resize(80);
    nchars = std::min(nchars, static_cast<int>(text.size()));
    if (nchars > 0) w = textwidthn(text, nchars);
    return text;
}

} // namespace

void arrowbtn(int x1, int y1, int x2, int y2, int kind, int k)
{
    btnframe(x1, y1, x2, y2, 1, btndepth, 0);
    // Half the width serves for both directions, so the arrow is centred only in a square button:
    // x1 = 10 and x2 = 26 give d = 8 and cx = 18.
    const int d = (x2 - x1) / 2;
    const int cx = x1 + d, cy = y1 + d;
    const int fore = wincolour(kButtonFore), high = wincolour(kButtonHigh);
    switch (kind) {
    case kArrowLeft:
        // The fourth point repeats the first to close the triangle.
        setpoint(1, cx - 4, cy), setpoint(2, cx, cy - 4), setpoint(3, cx, cy + 4), setpoint(4, cx - 4, cy);
        Graphs(4, kGopFilledPolygon, "", fore, fore);
        fillbox(cx, cy - 1, cx + 4, cy + 1, fore, fore);
        // The highlights go over the filled shaft, at its tail and along one side, so they must
        // follow fillbox.
        line(cx + 4, cy - 1, cx + 4, cy + 1, high);
        line(cx, cy - 1, cx + 4, cy - 1, high);
        break;
    case kArrowRight:
        setpoint(1, cx + 4, cy), setpoint(2, cx, cy - 4), setpoint(3, cx, cy + 4), setpoint(4, cx + 4, cy);
        Graphs(4, kGopFilledPolygon, "", fore, fore);
        fillbox(cx - 4, cy - 1, cx, cy + 1, fore, fore);
        line(cx - 4, cy - 1, cx - 4, cy + 1, high);
        line(cx - 4, cy - 1, cx, cy - 1, high);
        break;
    case kArrowUp:
        setpoint(1, cx, cy - 4), setpoint(2, cx - 4, cy), setpoint(3, cx + 4, cy), setpoint(4, cx, cy - 4);
        Graphs(4, kGopFilledPolygon, "", fore, fore);
        fillbox(cx - 1, cy, cx + 1, cy + 4, fore, fore);
        line(cx - 1, cy + 4, cx + 1, cy + 4, high);
        line(cx - 1, cy, cx - 1, cy + 4, high);
        break;
    // Any kind other than left, right or up gets the down arrow.
    default:
        setpoint(1, cx, cy + 4), setpoint(2, cx - 4, cy), setpoint(3, cx + 4, cy), setpoint(4, cx, cy + 4);
        Graphs(4, kGopFilledPolygon, "", fore, fore);
        fillbox(cx - 1, cy - 4, cx + 1, cy, fore, fore);
        line(cx - 1, cy - 4, cx + 1, cy - 4, high);
        line(cx - 1, cy - 4, cx - 1, cy, high);
        break;
    }
    setctl(k, x1, y1, x2, y2, 1, 1, 1, 0);
}

void optionbtn(int x, int y, std::string_view label, int nchars, int xoff, int on, int enabled, int& lastctl)
{
    const int cl = enabled == 1 ? wincolour(kBodyFore) : wincolour(kHighLight);
    setpoint(1, x, y);
    Graphs(9, kGopCircle, "", cl, cl);
    // Registered as active even when greyed, so the numbers of the controls after it do not depend
    // on enabled.
    regcontrol(lastctl, x, y - 2, x + 19, y + 11, 1, 0, 0, 0);
    // When off, the dot is painted in the background colour rather than skipped, which wipes out a
    // dot drawn there before.
    const int dot = on != 0 ? cl : wincolour(kBodyBack);
    // An offset of 2 centres the 5-pixel dot in the 9-pixel circle.
    setpoint(1, x + 2, y + 2);
    Graphs(5, kGopDisc, "", dot, dot);
    textat(label, std::min(nchars, static_cast<int>(label.size())), x + xoff, y, cl);
}

void checkbox(int x, int y, std::string_view label, int& nchars, int on, int& lastctl)
{
    int w = 0;
    const std::string text = checklabel(label, nchars, w);
    Graphs(0, kGopHilite, "", wincolour(kBodyFore), 0);
    bevelbox(x, y, x + lineheight - 1, y + lineheight - 1, 1, 1);
    // The control reaches left over the label. With x = 200, w = 60 and lineheight = 20 it starts
    // at 116, and the text starts 5 pixels further in, at 121. Without a label only the box itself
    // can be clicked.
    regcontrol(lastctl, w > 0 ? x - w - lineheight - 4 : x, y, x + lineheight - 1, y + lineheight - 1, 1, 0, 0, 0);
    checkmark(x, y, lineheight, on);
    if (w > 0) textat(text, nchars, x - w - lineheight + 1, y + 3, wincolour(kBodyFore));
}

void checkbox2(int x, int y, std::string_view label, int& nchars, int on, int& lastctl)
{
    int w = 0;
    // Must come before regcontrol, because the right edge of the control depends on the measured
    // width w.
    const std::string text = checklabel(label, nchars, w);
    Graphs(0, kGopHilite, "", wincolour(kBodyFore), 0);
    bevelbox(x, y, x + lineheight - 1, y + lineheight - 1, 1, 1);
    regcontrol(lastctl, x, y, w > 0 ? x + w + lineheight + 4 : x + lineheight - 1, y + lineheight - 1, 1, 0, 0, 0);
    checkmark(x, y, lineheight, on);
    if (w > 0) textat(text, nchars, x + lineheight + 6, y + 3, 0);
}

void checkmark(int x, int y, int size, int on)
{
    const int e = x + size - 1, f = y + size - 1;
    if (on == 0) {
        const int bb = wincolour(kBodyBack);
        // The outermost pixel on each side is spared, so clearing the cross does not wipe out the
        // edge of the box.
        fillbox(x + 1, y + 1, e - 1, f - 1, bb, bb);
        return;
    }
    const int c = wincolour(kBodyFore);
    // Each diagonal is three lines, the middle one flanked by two shifted by a pixel, to thicken
    // the stroke. In a box of size 20 at 0, 0 the middle line runs from 3, 3 to 16, 16.
    line(x + 3, y + 3, e - 3, f - 3, c);
    line(x + 4, y + 3, e - 3, f - 4, c);
    line(x + 3, y + 4, e - 4, f - 3, c);
    line(x + 3, f - 3, e - 3, y + 3, c);
    line(x + 4, f - 3, e - 3, y + 4, c);
    line(x + 3, f - 4, e - 4, y + 3, c);
}
