// Graphs, the one drawing entry of the program, over the platform canvas.
//
// Sections: value rules; the window (-1, 1); lines, shapes and text;
// status lines; image buffers; fonts; pointer, title and beep; the entry.

#include "gui/gwin.hpp"

#include "base/runctl.hpp"
#include "platform/platform.hpp"
#include "platform/recio.hpp"
#include "gui/fonts.hpp"
#include "gui/palette.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// ---- value rules -------------------------------------------------------
// Counts, lengths and switches use the low 16 bits of the argument, a
// negative count as 0; colour indices are their low 8 bits. Coordinates
// are used whole (32-bit): a far-off point is clipped, never wrapped.

int low16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(v) & 0xffffu)); }
// A count of 70000 becomes 4464 (70000 - 65536); 40000 reads as -25536 in 16 bits and so gives 0.
int count16(int v) { return std::max(0, low16(v)); }
int colour(int v) { return v & 255; }

platform::Canvas& cv() { return platform::canvas(); }

// n must not be negative: the cast would turn it into a huge length and the whole text would pass.
// Graphs hands in counts from count16, which keeps that rule.
std::string_view head(std::string_view text, int n)
{
    return text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(n)));
}

std::string trimright(std::string_view s)
{
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

int yorigin() { return static_cast<int>(plotxform.bottommargin); }

// Only raises the flag; nothing here lowers it, so one point on or beyond the left or bottom
// margin is remembered across later calls.
void marginrule(int x, int y)
{
    if (x <= plotxform.leftmargin || y <= plotxform.bottommargin) marginhit = 1;
}

// The scheme number is forced into 1..4 before it indexes the table; e is used unchecked, so it
// must be a valid element.
int element(int e) { return winscheme[static_cast<std::size_t>(std::clamp(curscheme, 1, 4))][static_cast<std::size_t>(e)]; }

// ---- fonts -------------------------------------------------------------

void readmetrics()
{
    const platform::Fontinfo f = platform::fontinfo();
    fontcell.type = f.type;
    fontcell.ascent = f.ascent;
    // A pixel width below 0.1 counts as not given, and the average width stands in for it.
    fontcell.width = f.pixwidth < 0.1 ? f.avgwidth : f.pixwidth;
    fontcell.height = f.height;
    fontcell.average = f.avgwidth;
}

// Entries are numbered from 1, so 0 is free to mean "not found"; slot 0 is not searched.
int findface(const std::string& name)
{
    for (int k = 1; k <= fonttable.count; ++k)
        if (fonttable.face[static_cast<std::size_t>(k)] == name) return k;
    return 0;
}

// The configured normal font, asked of the platform itself: the window is
// not open yet, and Graphs drops font requests until it is. False when the
// face is not among the names or the platform refuses it.
bool configuredfont(int idx)
{
    const std::string face = trimright(fonttable.normface);
    // With idx 0 the test stops at once and the platform is not asked for the font.
    return idx != 0 && platform::selectfont(fontoption(face, static_cast<int>(face.size()), fonttable.normh, fonttable.normw));
}

void buildfonttable()
{
    const std::vector<std::string> faces = platform::facetable();
    // Faces beyond kFaces are dropped, so a configured face among them counts as missing and leads
    // to the fallback below.
    fonttable.count = std::min<int>(static_cast<int>(faces.size()), Fonttable::kFaces);
    for (int k = 1; k <= fonttable.count; ++k) fonttable.face[static_cast<std::size_t>(k)] = faces[static_cast<std::size_t>(k - 1)];
    int idx = findface(trimright(fonttable.normface));
    if (!configuredfont(idx)) {
        platform::selectfont("t'Arial'h15w6be");
        fonttable.normface = "Arial";
        fonttable.normh = 15;
        fonttable.normw = 6;
        fonttable.face[0] = "Courier";
        fonttable.fixh = 16;
        fonttable.fixw = 8;
        // Looked up again because the name has changed; the result is 0 when the platform does not
        // list Arial, and inuse and defidx then hold 0.
        idx = findface("Arial");
    }
    fonttable.inuse = idx;
    fonttable.defidx = idx;
    fonttable.defh = fonttable.normh;
    fonttable.defw = fonttable.normw;
    // Must follow the font selection: openwin copies these metrics into graphx and graphy right
    // after this routine.
    readmetrics();
}

// ---- the window ----------------------------------------------------------

// IND -1: the frame maximum from the usable screen.
void prepareframe()
{
    const platform::Size s = platform::screensize();
    const int wf = s.w, hf = s.h;
    int cut = 5;
    if (wf < 1000)
        cut = 18;
    else if (wf < 1100)
        cut = 10;
    winlimits.maxw = wf;
    // Integer division: a 1920 x 1080 screen gives 1080 - 48 - 5 = 1027, an 800 x 600 one 600 - 20
    // - 18 = 562. A screen without width leaves both limits 0, and openwin then skips its
    // clamping.
    winlimits.maxh = wf > 0 ? hf - wf / 40 - cut : 0;
}

void openwin(int n, std::string_view text, int c2)
{
    // Saved first because graphy[2] is overwritten with the font height below; the caller gets the
    // value back in graphx[4].
    const int incoming = graphy[2];
    if (winlimits.maxw > 0) {
        graphwin.width = std::min(graphwin.width, winlimits.maxw);
        graphwin.height = std::min(graphwin.height, winlimits.maxh);
    }
    const int w = graphwin.width, h = graphwin.height;
    // A zero size in graphx[1] and graphy[1] tells the caller that no window opened; the font
    // table and the other results are left untouched.
    if (!platform::openwindow(w, h)) {
        graphx[1] = 0;
        graphy[1] = 0;
        return;
    }
    platform::logevent("title1 " + trimright(head(text, n)));
    buildfonttable();
    cv().fillRect(0, 0, w, h, colour(c2));
    graphx[1] = w;
    // The height reported is 5 less than the real one, while the fill above covers the full
    // window.
    graphy[1] = h - 5;
    graphx[2] = static_cast<int>(fontcell.width);
    graphy[2] = static_cast<int>(fontcell.height);
    graphx[3] = static_cast<int>(fontcell.ascent);
    graphy[3] = static_cast<int>(fontcell.height - fontcell.ascent);
    graphx[4] = incoming;
    graphx[5] = winlimits.maxw;
    graphy[5] = winlimits.maxh;
    platform::setcursor(false);
}

// ---- lines, shapes and text --------------------------------------------

// A figure outlined in colour 1, or filled: the inside in colour 2 and the
// outline only where colour 1 differs.
template <class Fill, class Outline>
void figure(bool filled, int c1, int c2, Fill fill, Outline outline)
{
    if (filled) fill(colour(c2));
    // The colours are compared after masking, so a fill in 256 with an outline in 0 is one colour
    // and the outline is skipped.
    if (!filled || colour(c2) != colour(c1)) outline(colour(c1));
}

std::vector<platform::Point> points(int n)
{
    // Limits n to what graphx and graphy hold. Point k stands at index k there and at k - 1 in the
    // result, because the shared arrays count from 1.
    n = std::min(n, kGraphPoints);
    std::vector<platform::Point> pts(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) pts[static_cast<std::size_t>(k - 1)] = {graphx[static_cast<std::size_t>(k)], graphy[static_cast<std::size_t>(k)]};
    return pts;
}

void text(int ind, int n, std::string_view t, int c1, int c2)
{
    int x = graphx[1], y = graphy[1];
    const int w = cv().width(), h = cv().height();
    // A negative x asks for a marker arrow beside the text, which then stands at -x.
    const bool marker = x < 0;
    if (marker) {
        x = -x;
        const int border = winstack.border[1];
        // With a left margin of 80 and x = -100 the cleared strip starts at 100 - 40 = 60, or just
        // inside the border if that is further right, and ends 20 further on.
        const int x1 = std::max(x - static_cast<int>(plotxform.leftmargin / 2), border + 1);
        const int x2 = x1 + static_cast<int>(plotxform.leftmargin / 4);
        cv().fillRect(x1, yorigin(), x2, h - statusgeom.stripheight - border - 1, element(4));
    }
    // A y below the canvas is pulled up to 7 above its bottom edge; y equal to h stays as it is.
    if (y > h) y = h - 7;
    if (ind == kGopTextBox) {
        x += static_cast<int>(plotxform.leftmargin / 4);
        // The background is sized from the count at 8 pixels a character, not from the text: n =
        // 10 clears 80 pixels even for a shorter text. The x shift above also moves a marker
        // arrow.
        cv().fillRect(x, y, x + 8 * n, y + linepitch - 5, colour(c2));
    }
    const std::string_view s = head(t, n);
    platform::drawtext(cv(), x, y, s, colour(c1));
    if (platform::logtexts())
        platform::logevent("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(colour(c1)) + " \"" + std::string(s) + "\"");
    if (marker) {
        const platform::Point arrow[] = {{x - 30, y + 5}, {x - 15, y + 5}, {x - 15, y}, {x - 7, y + 8},
                                         {x - 15, y + 16}, {x - 15, y + 11}, {x - 30, y + 11}, {x - 30, y + 5}};
        cv().fillPolygon(arrow, colour(hilite));
    }
    (void)w;
}

// ---- status lines --------------------------------------------------------

void statusline(int ind, int n, std::string_view t, int c1, int c2)
{
    // The border counts only for frame type 0; for other types the strip is placed as if there
    // were none.
    const int b = winstack.frametype[1] == 0 ? winstack.border[1] : 0;
    const int s = statusgeom.stripheight;
    const int x1 = winstack.outer[1][0] + b + 2, x2 = x1 + statwidth;
    int y1, y2;
    if (ind == kGopStatus) {
        // With the outer bottom at 600, a border of 4 and a strip of 20 the box runs from 578 to
        // 594. The other status line hangs above the inner area instead, with the same height of
        // 16.
        y1 = winstack.outer[1][3] - b - s + 2;
        y2 = winstack.outer[1][3] - b - 2;
    } else {
        y1 = winstack.inner[1][1] - s + 1;
        y2 = winstack.inner[1][1] - 3;
    }
    cv().fillRect(x1, y1, x2, y2, colour(c2));
    // The full outline goes first, then the bottom and right edges are drawn over it in the second
    // colour; the other order would lose them.
    cv().rect(x1, y1, x2, y2, element(3));
    cv().line(x1, y2, x2, y2, element(1));
    cv().line(x2, y2, x2, y1, element(1));
    // A text too wide for the box loses characters from its front, so its end stays readable; the
    // 6 pixels leave room for the 3 pixel inset on both sides.
    std::string_view shown = head(t, n);
    while (!shown.empty() && platform::textwidth(shown) > statwidth - 6) shown.remove_prefix(1);
    platform::drawtext(cv(), x1 + 3, y1 + 4, shown, colour(c1));
    platform::logevent((ind == kGopStatus ? "status1 " : "status2 ") + trimright(shown));
}

// ---- image buffers ---------------------------------------------------------

void imagebuffer(int ind, int n)
{
    // ind indexes the buffers directly, so the caller must have checked its range. n = 1 stores
    // the rectangle between points 1 and 2; any other n puts the image back at point 1, which may
    // be a different place.
    const auto k = static_cast<std::size_t>(ind);
    if (n == 1) {
        // A store replaces whatever the buffer held (also the pressed control's).
        imgbuffer.image[k] = cv().get(graphx[1], graphy[1], graphx[2], graphy[2]);
        imgbuffer.full[k] = true;
        return;
    }
    if (!imgbuffer.full[k]) return;
    cv().put(imgbuffer.image[k], graphx[1], graphy[1]);
    // These two buffers are emptied once put back, so a second restore does nothing; the others
    // can be restored repeatedly.
    if (ind == kGopImagePressed || ind == kGopImageInside) {
        imgbuffer.image[k] = platform::Image{};
        imgbuffer.full[k] = false;
    }
}

[[noreturn]] void unknown(int ind)
{
    std::printf(" Graphs ( ex Xwin) ind=%12d\n", ind);
    // Flushed first so that the message is out before the run stops.
    std::fflush(stdout);
    recio::stopwith("Graphs");
}

} // namespace

// Runs the operation ind. Points come in through graphx and graphy, and queries answer through the
// same arrays, overwriting the caller's values. Cases that break go on to publishdue at the end;
// those that return skip it.
void Graphs(int n, int ind, std::string_view txt, int c1, int c2)
{
    const int cnt = count16(n);
    const int sw = low16(n);
    // Before the window is open just the four codes listed go on; the rest, unknown ones included,
    // are ignored silently.
    if (grafopen == 0) {
        switch (ind) {
        case kGopPrepare:
        case kGopOpen:
        case kGopHilite:
        case kGopCodes:
            break;
        case kGopTextWidth:
            // An estimate from the cell width cut to whole pixels: 10 characters at 7.6 give 70.
            // Once the window is open, the text itself is measured.
            graphx[1] = cnt * static_cast<int>(fontcell.width);
            return;
        default:
            return;
        }
    }
    const int p1x = graphx[1], p1y = graphy[1], p2x = graphx[2], p2y = graphy[2];
    switch (ind) {
    case kGopPrepare:
        prepareframe();
        return;
    case kGopNothing:
    case 5:
        return;
    case kGopFlush:
        platform::publish();
        return;
    case kGopOpen:
        openwin(cnt, txt, low16(c2));
        return;
    case kGopLine:
        cv().line(p1x, p1y, p2x, p2y, colour(c1));
        marginrule(p1x, p1y);
        marginrule(p2x, p2y);
        break;
    case kGopBeep:
        platform::beep(p1x, p1y);
        return;
    // A switch of 1 clears the current window's inner area and redraws its edge in colour 0; any
    // other value clears the whole canvas.
    case kGopClear:
        if (sw == 1) {
            const int* r = winstack.inner[std::clamp(winlevel, 1, Winstack::kLevels)];
            cv().fillRect(r[0], r[1], r[2], r[3], colour(c1));
            cv().rect(r[0], r[1], r[2], r[3], 0);
        } else {
            cv().fillRect(0, 0, cv().width(), cv().height(), colour(c1));
        }
        break;
    case kGopClip:
        cv().setClip(p1x, p1y, p2x, p2y);
        return;
    case kGopTextBox:
    case kGopText:
        text(ind, cnt, txt, low16(c1), low16(c2));
        break;
    case kGopCircle:
    case kGopDisc:
        // Point 1 is a corner of the enclosing square and the count its side, so the margin test
        // below looks at that corner, not at the centre.
        figure(ind == kGopDisc, c1, c2, [&](int c) { cv().fillEllipse(p1x, p1y, p1x + cnt, p1y + cnt, c); },
               [&](int c) { cv().ellipse(p1x, p1y, p1x + cnt, p1y + cnt, c); });
        marginrule(p1x, p1y);
        break;
    case kGopHilite:
        hilite = colour(c1);
        return;
    case kGopPolygon:
    case kGopFilledPolygon: {
        const auto pts = points(cnt);
        figure(ind == kGopFilledPolygon, c1, c2, [&](int c) { cv().fillPolygon(pts, c); },
               [&](int c) { cv().polygon(pts, c); });
        break;
    }
    case kGopStatus:
    case kGopStatus2:
        statusline(ind, cnt, txt, low16(c1), low16(c2));
        break;
    case kGopCodes:
        graphcodes.count = cnt;
        for (int k = 1; k <= std::min(cnt, 20); ++k) {
            std::string code(2, ' ');
            for (int i = 0; i < 2; ++i) {
                // Codes stand 3 characters apart, two used and one skipped: in "AB CD" code 2
                // starts at offset 3 and gives "CD". Positions past the end of the text stay
                // blank.
                const std::size_t at = static_cast<std::size_t>(3 * k - 3 + i);
                if (at < txt.size()) code[static_cast<std::size_t>(i)] = txt[at];
            }
            graphcodes.code[static_cast<std::size_t>(k)] = code;
        }
        return;
    case kGopRect: {
        cv().rect(p1x, p1y, p2x, p2y, colour(c1));
        // A negative fill colour means outline only; 65535 reads as -1 and counts as such. The
        // fill keeps one pixel inside: corners (50, 30) and (10, 10) fill 11..49 by 11..29,
        // whichever comes first.
        if (low16(c2) >= 0) {
            cv().fillRect(std::min(p1x, p2x) + 1, std::min(p1y, p2y) + 1, std::max(p1x, p2x) - 1, std::max(p1y, p2y) - 1, colour(c2));
        }
        break;
    }
    case kGopDeleteFiles:
        return; // file deletion is not offered here
    case kGopPolyline: {
        const auto pts = points(cnt);
        // The line stays open, and fewer than two points draw nothing.
        for (std::size_t k = 1; k < pts.size(); ++k) cv().line(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y, colour(c1));
        break;
    }
    case kGopTextWidth:
        graphx[1] = platform::textwidth(head(txt, cnt));
        return;
    case kGopFont:
        // fontcell keeps the old font's metrics until kGopFontMetrics is called; kGopStdFont does
        // both steps itself.
        platform::selectfont(txt);
        return;
    case kGopFontMetrics:
        readmetrics();
        return;
    case kGopStdFont:
        platform::selectfont(sw == 1 ? "t'Arial'h17w7be" : "t'Courier'h16w8be");
        readmetrics();
        graphx[1] = static_cast<int>(fontcell.width);
        graphy[1] = static_cast<int>(fontcell.height);
        return;
    case kGopPointer:
        platform::setcursor(sw == 1);
        return;
    case kGopFrameTitle:
        platform::settitle(head(txt, cnt));
        return;
    case kGopPointerShow:
        platform::showpointer(sw == 1);
        return;
    default:
        // unknown does not return, so only codes of the image range reach imagebuffer.
        if (ind < kGopImageFirst || ind > kGopImageLast) unknown(ind);
        imagebuffer(ind, sw);
        break;
    }
    platform::publishdue();
}
