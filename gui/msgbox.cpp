// Message boxes and the message panel.
//
// Sections, in this order:
//   1. line breaking and box layout
//   2. the boxes and the panel
//   3. the listing box line

#include "gui/msgbox.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/colours.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/events.hpp"
#include "gui/menus.hpp"
#include "gui/scrsave.hpp"
#include "base/texthelp.hpp"
#include "platform/display.hpp"
#include "gui/palette.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// 1. line breaking and box layout
// ---------------------------------------------------------------------------

namespace {

// Rounds to the nearest integer with halves going away from zero, so 345.6 becomes 346; a plain
// cast would truncate and pull the box sizes down.
int iround(double v) { return static_cast<int>(std::lround(v)); }

// Characters of the first line of rest: the wrap column that lets it fit,
// or, for a word wider than the line, the last character that fits.
int linelength(std::string_view rest, int width, int maxchars, Textmeasure measure)
{
    // Trailing blanks never count towards the fit. A blank text gives n = 0 here, skips the loop
    // and becomes one empty line in boxlines.
    int n = trimlen(rest);
    // Each pass moves the break one wrap column to the left and measures again, until both the
    // character limit and the pixel width hold.
    while (n > 0 && (n > maxchars || measure(rest.substr(0, static_cast<std::size_t>(n))) > width)) {
        int pos = n;
        wrapcol(rest, pos);
        pos = trimlen(rest.substr(0, static_cast<std::size_t>(pos)));
        if (pos > 0) {
            n = pos;
            continue;
        }
        // No blank or separator to break at: cut the word itself.
        n = std::min(n, maxchars);
        while (n > 1 && measure(rest.substr(0, static_cast<std::size_t>(n))) > width) --n;
        // The loop has to be left here: the cut stops at one character even if that one is wider
        // than width, and the loop condition would then stay true. Keeping at least one character
        // also makes boxlines advance on every pass.
        break;
    }
    return n;
}

} // namespace

// Takes one line at a time off the front of rest. The end test comes after the push, so the result
// has at least one line, and text left over once maxlines is reached is dropped.
std::vector<std::string> boxlines(std::string_view text, int width, int maxchars, int maxlines,
                                  Textmeasure measure)
{
    std::vector<std::string> lines;
    std::string rest(text);
    while (true) {
        const int n = linelength(rest, width, maxchars, measure);
        lines.push_back(rest.substr(0, static_cast<std::size_t>(n)));
        rest.erase(0, static_cast<std::size_t>(n));
        // When only blanks remain, find_first_not_of gives npos, which min turns into the whole
        // remaining length. Blanks are removed only after a line has been taken, so an indent at
        // the start of the text survives.
        rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
        if (static_cast<int>(lines.size()) >= maxlines || trimlen(rest) == 0) break;
    }
    return lines;
}

// Starts at half the available width and grows about the centre, breaking the text anew each time.
// With the default frame and ix2 = 800, a msgbox first spans 200 to 600 with textx 260 and 330
// pixels for text; the next try spans 160 to 640 with 410 pixels.
Boxlayout boxlayout(Boxstyle style, std::string_view text, const Boxframe& f, Textmeasure measure)
{
    const bool plain = style != Boxstyle::msgbox;
    const int b = f.border, t = f.title;
    const int left = plain ? f.leftedge : f.ix1;
    const int xc = (left + f.ix2) / 2;
    int h = (f.ix2 - left) / 4;
    Boxlayout box;
    while (true) {
        box.x1 = xc - h;
        box.x2 = xc + h;
        // Once the left edge would leave the drawing area, the box takes the full width less the
        // margins and full ends the loop, however many lines remain. In the example above h runs
        // 200, 240, 288, 346, 415, and the last one gives x1 = -15, so the box becomes 20 to 780.
        const bool full = box.x1 < f.ix1;
        if (full) {
            box.x1 = f.ix1 + f.lineheight;
            box.x2 = f.ix2 - f.lineheight;
        }
        box.textx = plain ? box.x1 + b + 4 : box.x1 + 4 * b + 2 * t;
        const int width = plain ? box.x2 - box.x1 - 2 * b : box.x2 - box.textx - 2 * b;
        box.lines = boxlines(text, width, plain ? 80 : 79, 10, measure);
        if (full || box.lines.size() < 4) break;
        h = iround(1.2 * h);
    }
    const int nl = static_cast<int>(box.lines.size());
    // Three lines in the default frame need 10 + 20 + 63 + 10 + 15 + 40 = 158 pixels. The two
    // lineheights at the end hold the button row, which runbox places upwards from y2.
    const int height =
        iround(2 * b + t + nl * 1.4 * f.charheight + 10 + f.charheight + 2 * f.lineheight);
    if (style == Boxstyle::msgboxatbottom) {
        box.y2 = f.iy2 - f.lineheight / 2;
        box.y1 = box.y2 - height;
    } else {
        box.y1 = f.iy1 + (f.iy2 - f.iy1 - height) / 2;
        box.y2 = box.y1 + height;
    }
    if (!plain) {
        const int icony = iround(box.y1 + 2 * b + 2.5 * t);
        // A short text must still leave room for the icon and the buttons. With the default frame
        // one line gives a height of 116, which this raises to 130; only the bottom edge moves, so
        // y1 and the text stay put.
        box.y2 = std::max(box.y2, iround(icony + 2 * t + 1.5 * f.lineheight));
    }
    return box;
}

// ---------------------------------------------------------------------------
// 2. the boxes
// ---------------------------------------------------------------------------

int pixwidth(std::string_view text)
{
    // The width comes back in graphx[1], the same word that holds the position of a text to be
    // drawn. Measure first and set the position afterwards, as runbox does by finishing the layout
    // before it draws.
    if (text.empty()) return 0;
    Graphs(static_cast<int>(text.size()), kGopTextWidth, text, 0, 0);
    return graphx[1];
}

namespace {

bool windowshown() { return winmode != 0 && grafopen != 0; }

// Captions of the button sets by the units digit of the kind.
std::vector<std::string_view> buttonset(int set)
{
    // The position in the list is the answer the caller gets, the first being 1, and safeanswer
    // relies on the same order. The captions are padded to six characters each.
    switch (set) {
    case 1: return {"   OK ", "Cancel"};
    case 2: return {"Cancel", "Retry ", "Ignore"};
    case 3: return {" YES  ", "   NO ", "Cancel"};
    case 4: return {"  YES ", "   NO "};
    case 5: return {"Retry ", "Cancel"};
    default: return {"   OK "};
    }
}

// The button Esc chooses: the one that changes nothing (Cancel, NO), or the
// only one.
int safeanswer(int set)
{
    // These are positions in buttonset, so the two switches must change together: Cancel comes
    // first in set 2 but third in set 3.
    switch (set) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    case 5: return 2;
    default: return 1;
    }
}

// The mark on the icon's disc (colour 14): black on a light disc, white on
// a dark one, whichever stands out (the midpoint of relative luminance lies
// near 29 of 63 in the weighted channels).
int iconmark()
{
    int r = 0, g = 0, b = 0;
    rgbunpack(static_cast<int>(platform::canvas().paletteEntry(14)), r, g, b);
    // The weights add up to 1, so the sum stays on the 0 to 63 scale of the channels. Full green
    // gives about 45 and a black mark (0); full blue gives about 4.5 and a white one (1).
    return 0.2126 * r + 0.7152 * g + 0.0722 * b < 29 ? 1 : 0;
}

// The icon of msgbox and msgpanel: a disc of radius t with an exclamation
// mark (set 0), an "i" (set 9) or a question mark (any other set).
void drawicon(int set, int cx, int cy, int t)
{
    disc(cx, cy, t, 0, 1, 14);
    const int mark = iconmark();
    // The point arrays are filled from index 1, hence the ++n in the calls. Offsets are relative
    // to the disc's centre, with y growing downwards.
    auto p = [&](int k, int x, int y) {
        graphx[k] = cx + x;
        graphy[k] = cy + y;
    };
    int n = 0;
    int doty = 0;
    // The outlines scale with t and repeat their first point at the end to close the polygon. The
    // products come before the integer divisions to keep precision: for t = 20, 2 * t / 10 is 4.
    // doty puts the dot below the stroke, or above it for the "i".
    if (set == 0) {
        const int pts[][2] = {{-2 * t / 10, -2 * t / 3}, {2 * t / 10, -2 * t / 3}, {t / 10, t / 3},
                              {-t / 10, t / 3}, {-2 * t / 10, -2 * t / 3}};
        for (const auto& q : pts) p(++n, q[0], q[1]);
        doty = 2 * t / 3;
    } else if (set == 9) {
        const int pts[][2] = {{-2 * t / 10, -t / 3}, {t / 10, -t / 3},    {t / 10, t / 2},
                              {2 * t / 10, t / 2},   {2 * t / 10, 2 * t / 3}, {-2 * t / 10, 2 * t / 3},
                              {-2 * t / 10, t / 2},  {-t / 10, t / 2},    {-t / 10, -t / 6},
                              {-2 * t / 10, -t / 6}, {-2 * t / 10, -t / 3}};
        for (const auto& q : pts) p(++n, q[0], q[1]);
        doty = -2 * t / 3;
    } else {
        const int pts[][2] = {{-6 * t / 10, -t / 4}, {-6 * t / 10, -t / 2}, {-4 * t / 10, -3 * t / 4},
                              {4 * t / 10, -3 * t / 4}, {6 * t / 10, -t / 2}, {6 * t / 10, -t / 4},
                              {t / 10, t / 6},       {t / 10, t / 3},       {-t / 10, t / 3},
                              {-t / 10, t / 6},      {4 * t / 10, -t / 4},  {4 * t / 10, -t / 2},
                              {-4 * t / 10, -t / 2}, {-4 * t / 10, -t / 4}, {-6 * t / 10, -t / 4}};
        for (const auto& q : pts) p(++n, q[0], q[1]);
        doty = 2 * t / 3;
    }
    Graphs(n, kGopFilledPolygon, "", mark, mark);
    disc(cx, cy + doty, t / 5, mark, 1, mark);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "|" : "") + lines[i];
    return s;
}

// The position comes from level 1, whatever level the box has, while border and title height are
// those of level m. Both callers ask for it after their Dialoglevel has been created.
Boxframe levelframe(int m)
{
    Boxframe f;
    f.ix1 = winstack.inner[1][0];
    f.iy1 = winstack.inner[1][1];
    f.ix2 = winstack.inner[1][2];
    f.iy2 = winstack.inner[1][3];
    f.border = winstack.border[m];
    f.title = winstack.titleheight[m];
    f.lineheight = lineheight;
    f.charheight = fontcell.height;
    f.leftedge = plotxform.leftmargin > 50 ? winstack.inner[1][0] : 0;
    return f;
}

// One box: msgbox (style msgbox) or msgboxat.
int runbox(Boxstyle style, std::string_view title, std::string_view text, int kind)
{
    const bool plain = style != Boxstyle::msgbox;
    // Both words are changed while the box waits and are put back after it closes, so a box opened
    // from another dialog leaves that dialog's help setting as it was.
    const int savedhelp = helpon, savedclosed = boxclosed;
    boxclosed = 0;
    helpon = 0;
    if (!plain) menutrack = 0;
    const int l = winlevel, m = l + 1;
    Dialoglevel dlg(Dialoglevel::kNoSave);
    const int b = winstack.border[m], t = winstack.titleheight[m];
    // Kind 21 means set 1 with the second button as default; kind 4 has no tens digit and defaults
    // to the first. For the plain styles the tens digit only says where the box goes, so it must
    // not reach def.
    const int set = kind % 10;
    const int def = plain ? 1 : std::max(kind / 10, 1);
    const Boxlayout box = boxlayout(style, text, levelframe(m), pixwidth);

    // The save goes to the fourth slot: the first three count as held while
    // the box is open. A box opened from inside another box finds the fourth
    // slot taken; its save then fails and it restores nothing when it closes.
    const auto slots = scrstack.full;
    for (std::size_t k = 1; k <= 3; ++k) scrstack.full[k] = true;
    // The plain box saves its own rectangle with one pixel around it, msgbox the whole window.
    // This has to come before winopen draws over the screen.
    if (plain) dlg.save(box.x1 - 1, box.y1 - 1, box.x2 + 1, box.y2 + 1);
    else dlg.save(0, 0, graphwin.width, graphwin.height);

    int last = 0;
    winopen(box.x1, box.y1, box.x2, box.y2, title, 0, last);
    if (!plain) drawicon(set, box.x1 + 2 * b + t, static_cast<int>(std::lround(box.y1 + 2 * b + 2.5 * t)), t);
    const int step = static_cast<int>(std::lround(1.4 * fontcell.height));
    const int fg = wincolour(kBodyFore);
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        graphx[1] = box.textx;
        graphy[1] = box.y1 + t + 10 + static_cast<int>(i) * step;
        Graphs(static_cast<int>(box.lines[i].size()), kGopText, box.lines[i], fg, fg);
    }

    // Sets above 5, such as 9, get the single OK button, while drawicon still receives the real
    // digit and so can show the "i".
    const std::vector<std::string_view> captions = buttonset(set > 5 ? 0 : set);
    const int k = static_cast<int>(captions.size());
    const int base = winstack.lastentry[l];
    // A default beyond the last button is pulled back: kind 31 asks for the third of two buttons
    // and gets the second. The focus number is one higher because the buttons start at the level's
    // second control.
    const int defbutton = std::min(def, k);
    winstack.deffocus[m] = defbutton + 1;
    const int top = static_cast<int>(std::lround(box.y2 - b - 1.5 * lineheight));
    // Shares the space left by the 70 pixel buttons equally between them and the two sides. A box
    // 400 wide with border 5 and two buttons gets gaps of (400 - 10 - 140) / 3 = 83, so the
    // buttons start 88 and 241 pixels from x1.
    const int gap = (box.x2 - box.x1 - 2 * b - 70 * k) / (k + 1);
    int x = box.x1 + b + gap;
    for (int i = 0; i < k; ++i) {
        regcontrol(last, x, top, x + 70, top + lineheight, 1, 1, 0, 1);
        // last runs on across all levels, so base is subtracted to get the button's number within
        // this one before comparing it with the default.
        drawbutton(last, last - base == winstack.deffocus[m] ? 2 : 0, captions[static_cast<std::size_t>(i)]);
        x += gap + 70;
    }
    winstack.lastentry[m] = last;
    int result = 0;
    waitflagon();
    if (!plain && winmode == 1) gbeep(100, 100);

    while (true) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvHelp) continue;
        // Only msgbox hands a redraw request back to its caller; the plain box stays open and goes
        // on waiting.
        if (ctl == kEvRedraw && !plain) {
            result = kEvRedraw;
            break;
        }
        // Control numbers 2 to k + 1 are the buttons, so control 3 in set 2 gives result 2, Retry.
        if (ctl >= 2 && ctl <= k + 1) {
            result = ctl - 1;
            break;
        }
        // Enter is the default button, also when it comes raw (a dialog
        // with text fields below); Esc the button that changes nothing.
        if (ctl == kEvEnter || ctl == kEvEscape) {
            result = ctl == kEvEnter ? defbutton : safeanswer(set > 5 ? 0 : set);
            break;
        }
        // Any event not handled above leaves the box open and only beeps.
        if (winmode == 1) gbeep(100, 100);
    }

    dlg.close();
    // Slots 1 to 3 get back the marks they had before the box opened. The rest of the copy is not
    // written back, so the fourth slot keeps its state after dlg.close.
    for (std::size_t s = 1; s <= 3; ++s) scrstack.full[s] = slots[s];
    helpon = savedhelp;
    boxclosed = plain ? 1 : savedclosed;
    platform::logevent("msgbox \"" + std::string(title) + "\" \"" + joined(box.lines) + "\" kind " +
                       std::to_string(kind) + " default " + std::to_string(defbutton) +
                       " result " + std::to_string(result));
    return result;
}

} // namespace

void msgbox(std::string_view title, std::string_view text, int kind, int& result)
{
    // Set before the window test, so a caller sees 0 and not an old answer when no box appears.
    result = 0;
    if (!windowshown()) return;
    result = runbox(Boxstyle::msgbox, title, text, kind);
}

void msgboxat(std::string_view title, std::string_view text, int& kind, int& result)
{
    result = 0;
    if (!windowshown()) return;
    // runbox gets the kind as it was passed, so the log shows 11 for a bottom box with OK and
    // Cancel although the caller gets 1 back.
    const int asked = kind;
    const bool bottom = kind >= 10;
    if (bottom) kind -= 10;
    result = runbox(bottom ? Boxstyle::msgboxatbottom : Boxstyle::msgboxat, title, text, asked);
}

void msgboxat(std::string_view title, std::string_view text, int&& kind, int& result)
{
    // Lets callers pass a literal kind. The named copy k is an lvalue and therefore selects the
    // other overload; passing an rvalue on would call this one again without end.
    int k = kind;
    msgboxat(title, text, k, result);
}

void msgpanel(std::string_view text)
{
    if (winmode != 1 || grafopen == 0) return;
    const int m = winlevel + 1;
    // The panel stays on the screen after its level closes, until
    // msgpanelclose puts back what it covers.
    Dialoglevel dlg(Dialoglevel::kNoSave);
    const int b = winstack.border[m], t = winstack.titleheight[m];
    const Boxframe f = levelframe(m);
    const int xc = (f.ix1 + f.ix2) / 2, h = (f.ix2 - f.ix1) / 4;
    const int x1 = xc - h, x2 = xc + h;
    const int textx = x1 + 4 * b + 2 * t;
    // Unlike boxlayout, the width is fixed at half the drawing area. The extra lineheight taken
    // off makes room for the text being drawn b + 4 pixels to the right of textx.
    const std::vector<std::string> lines = boxlines(text, x2 - textx - 2 * b - lineheight, 80, 10, pixwidth);
    const int nl = static_cast<int>(lines.size());
    const double ch = fontcell.height;
    const int height = static_cast<int>(std::lround(t + 2 * b + nl * 1.4 * ch + 10 + ch));
    const int y1 = f.iy1 + (f.iy2 - f.iy1 - height) / 2;
    const int icony = static_cast<int>(std::lround(y1 + 2 * b + 2.5 * t));
    const int y2 = std::max(y1 + height, static_cast<int>(std::lround(icony + 2 * t + 1.5 * lineheight)));

    msgpanelrect = {x1, y1, x2, y2, false};
    // Must run before winopen paints the panel, or the panel itself would be saved. The last
    // argument is 1 to store and 0 to put back, and msgpanelclose has to name the same corner, one
    // pixel outside the frame.
    msgpanelrect.saved = scrsave(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 1);
    int last = 0;
    winopen(x1, y1, x2, y2, "WARNING ...", 0, last);
    drawicon(0, x1 + 2 * b + t, icony, t);
    const int step = static_cast<int>(std::lround(1.4 * ch));
    const int fg = wincolour(kBodyFore);
    for (int i = 0; i < nl; ++i) {
        graphx[1] = x1 + 5 * b + 2 * t + 4;
        graphy[1] = y1 + t + 10 + i * step;
        Graphs(static_cast<int>(lines[static_cast<std::size_t>(i)].size()), kGopText, lines[static_cast<std::size_t>(i)], fg, fg);
    }
    dlg.close();
    gupdate();
    platform::logevent("msgpanel \"" + joined(lines) + "\"");
}

void msgpanelclose()
{
    if (winmode != 1 || grafopen == 0) return;
    waitflagoff();
    // Without a stored image there is nothing to put back and the panel's pixels stay. Clearing
    // the flag afterwards makes a second call restore nothing.
    if (msgpanelrect.saved) scrsave(msgpanelrect.x1 - 1, msgpanelrect.y1 - 1, 0, 0, 0);
    msgpanelrect.saved = false;
    waitflagon();
}
