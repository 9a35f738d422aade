// The status line along the bottom of the main window: a text field in the
// left 72 % of the strip and a progress trough in the rest.

#include "gui/statusline.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/palette.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>

namespace {

// Reads a given scheme's colour directly, whatever curscheme is at the time.
int element(int scheme, int e) { return winscheme[static_cast<std::size_t>(scheme)][static_cast<std::size_t>(e)]; }

void writestatus(int ind)
{
    // For the status operations graphx[1] carries the width of the field, not a position.
    graphx[1] = statwidth;
    Graphs(statmsg.count, ind, statmsg.text, element(1, 11), element(1, 2));
    statmsg.show = 0;
}

} // namespace

// A call with k = 0 draws the strip and sets statwidth, so it must come before calls that only
// change the text or the progress. With k = 0, n < 0 gives one full-width field and n = 0 a text
// field and a progress trough.
void statusbar(std::string_view text, int k, int n)
{
    if (winmode == 0) return;
    const int w = graphwin.width, h = graphwin.height;
    const int s = statusgeom.stripheight;
    const int b = winstack.border[1];
    // With s = 24 and b = 0, t is 9 and the trough runs from h - 16 to h - 7, about the middle of
    // the strip.
    const int t = s / 3 + 1;
    const int split = static_cast<int>(0.72 * (w - 4));
    const int half = lineheight / 2;
    const int xa = split + half + 2, xb = w - half - 2;
    const int ya = h - b - (t + s) / 2, yb = ya + t;

    // The strip belongs to the main window: its colours are scheme 1's.
    const int saved = curscheme;
    curscheme = 1;
    if (k == 0) {
        bevelbox(0, h - s, w, h, 0, 0);
        statwidth = w - 4;
        if (n < 0) {
            bevelbox(2, h - s + 2, w - 2, h - 2, 1, 0);
        } else if (n == 0) {
            bevelbox(2, h - s + 2, split - 2, h - 2, 1, 0);
            bevelbox(split + 2, h - s + 2, w - 2, h - 2, 1, 0);
        }
    }
    // A blank text leaves the previous message standing.
    if (!rtrim(text).empty()) {
        statmsg.text = padto(text, 80);
        statmsg.count = std::min<int>(static_cast<int>(rtrim(text).size()), 80);
        const int whole = statwidth;
        // Narrowed for this one message so that it stays out of the progress part.
        if (n >= 0) statwidth = split - 3;
        statprompt();
        statwidth = whole;
    }
    if (k == 0 && n == 0) bevelbox(xa, ya - 1, xb, yb + 1, 0, 0);
    if (k > 0 && n > 0) {
        const int fill = element(2, 6);
        // With xa = 700, xb = 980, k = 25 and n = 100 the fill ends at 770; min stops it at the
        // trough's end when k exceeds n.
        fillbox(xa + 1, ya, std::min(xb, xa + k * (xb - xa) / n), yb, fill, fill);
    }
    curscheme = saved;
    gupdate();
}

void statprompt()
{
    if (winmode == 0) return;
    writestatus(kGopStatus);
}

void statprompt2()
{
    if (winmode == 0) return;
    writestatus(kGopStatus2);
}
