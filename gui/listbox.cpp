// List boxes: rows, marks and the vertical bar.

#include "gui/listbox.hpp"

#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrollbar.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace {

double charheight() { return fontcell.height; }
int halfline() { return lineheight / 2; }

// The clamp keeps a slot number outside 1 to 10 from indexing past the slots. listbox and
// listscroll both come through here, so they work on the same stored position.
Scrollslot& vslot() { return scrollstate.slot[static_cast<std::size_t>(std::clamp(scrollstate.vslot, 1, 10))]; }

// The shown part of a row: characters 2 on (with the mark when whole is
// set), trailing blanks dropped.
std::string_view shown(const std::string& row, bool whole)
{
    std::string_view s(row);
    if (!whole) s = s.size() > 1 ? s.substr(1) : std::string_view{};
    // The cut comes after the mark is taken off and before the blanks are dropped, so a blank left
    // at the cut is trimmed too.
    if (s.size() > 80) s = s.substr(0, 80);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Row i (0-based from the top) of list control k in its marked or plain
// colours, its text cut to w pixels (not cut when w <= 0).
void drawrow(int k, int i, std::string_view s, bool marked, int w)
{
    const Ctrlentry& e = ctrltable[k];
    const double ch = charheight();
    // Rows lie 1.4 character heights apart below a margin of 0.2: with ch 20, row 2 starts 56 + 4
    // = 60 pixels below e.y1. listscroll divides by the same 1.4 to find a clicked row, so the two
    // must change together.
    const int top = static_cast<int>(e.y1 + 1.4 * i * ch + 0.2 * ch);
    const int bottom = static_cast<int>(top + ch);
    const int band = marked ? wincolour(kBodyFore) : wincolour(kBodyBack);
    const int fore = marked ? wincolour(kHighLight) : wincolour(kBodyFore);
    // The band is painted before the length test, so a row with nothing to show still loses its
    // old text and colours.
    fillbox(e.x1 + halfline(), top, e.x2 - 1, bottom, band, band);
    const int n = w > 0 ? fitlen(s, w) : static_cast<int>(s.size());
    if (n < 1) return;
    graphx[1] = e.x1 + halfline();
    graphy[1] = top;
    Graphs(n, kGopText, s, fore, fore);
}

} // namespace

int fitlen(std::string_view text, int w)
{
    int n = static_cast<int>(std::min<std::size_t>(text.size(), 80));
    while (n > 0 && textwidthn(text, n) > w) --n;
    return n;
}

void listbox(int x1, int y1, int x2, int y2, int n, Rowtexts& text, int& roww, int& nvis, int& lastctl,
             int& sbbase, int& first, int& last, int& k)
{
    // Row controls are absolute entries compared with level-relative events.
    assert(levelbase(winlevel) == 0);
    const double ch = charheight();
    const int h = halfline();
    bevelbox(x1, y1, x2, y2, 1, 1);
    // With ch 20, a box 148 pixels high gives (148 - 8) / 28 = 5 rows.
    if (nvis < 1) nvis = static_cast<int>(((y2 - y1) - 0.4 * ch) / static_cast<int>(1.4 * ch));
    roww = nvis >= n ? x2 - x1 - h : x2 - x1 - h - lineheight;
    regcontrol(lastctl, x1, y1, x1 + roww, y2, 1, 0, 0, 0);
    // k has to be taken here, before the bar adds its own controls after the rows control.
    k = lastctl;
    listrows(text, first, n, last, nvis, k);
    sbbase = k;
    Scrollslot& s = vslot();
    s.minimum = 1.0;
    s.value = first;
    s.maximum = n;
    s.step = 1.0;
    s.page = nvis;
    if (n > nvis) {
        const double frac = static_cast<double>(nvis) / n;
        // The box is in absolute pixels, so the outer corner of the level is subtracted. The thumb
        // place runs from 0 at row 1: first 6 of 21 rows gives 5 / 20 = 0.25.
        vscrolldraw(x2 - lineheight - 2 - winstack.outer[winlevel][0], y1 + 2 - winstack.outer[winlevel][1],
                    lineheight, y2 - y1 - 5, lastctl, (first - 1.0) / (n - 1.0), frac);
        vscrollbar(1, 0, sbbase, 0, frac);
    }
}

void listrows(const Rowtexts& text, int first, int n, int& last, int nvis, int k)
{
    const Ctrlentry& e = ctrltable[k];
    const int bb = wincolour(kBodyBack);
    fillbox(e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1, bb, bb);
    // This value stays only when the loop draws no row; otherwise last becomes the last row drawn,
    // which listscroll compares with n before moving down.
    last = first + nvis - 1;
    const int w = (e.x2 - 1) - (e.x1 + 1) - halfline();
    const int rows = std::abs(n);
    for (int i = 0; first + i <= rows && i < nvis; ++i) {
        const int r = first + i;
        if (r < 1) continue;
        const std::string& row = text[static_cast<std::size_t>(r - 1)];
        drawrow(k, i, shown(row, n < 0), !row.empty() && row[0] == '>', w);
        last = r;
    }
}

void listscroll(int action, int& first, int& last, int nvis, int n, int k, Rowtexts& text, int y, int sbbase,
                int, int multi, int& sel)
{
    if (action >= 2 && action <= 6) {
        if (n <= nvis) return;
        const double frac = static_cast<double>(nvis) / n;
        vscrollbar(2, action - 1, sbbase, y, frac);
        Scrollslot& s = vslot();
        switch (action) {
        case 2:
            if (first > 1) --first;
            break;
        case 3:
            if (first > 1) first = first > nvis ? first - nvis : 1;
            break;
        case 4:
            // The clamp keeps the last page full: with n 12 and nvis 5, first can be 1 to 8.
            first = std::clamp(static_cast<int>(s.value), 1, n - nvis + 1);
            break;
        case 5:
            // With n 12, nvis 5 and rows 6 to 10 shown, 10 + 5 passes the end, so first becomes 8
            // and not 11.
            if (last < n) first = last + nvis <= n ? first + nvis : n - nvis + 1;
            break;
        case 6:
            if (last < n) ++first;
            break;
        }
        s.value = first;
        listrows(text, first, n, last, nvis, k);
        return;
    }
    if (action != 1 || n < 0) return;
    const Ctrlentry& e = ctrltable[k];
    const double ch = charheight();
    // With ch 20, a click 60 pixels below e.y1 gives 60 / 28 + 1 = 3.1, cut to 3; with first 4
    // that is row 6.
    const int r = static_cast<int>((y - e.y1) / (1.4 * ch) + 1);
    const int row = first + r - 1;
    if (row > n || row < 1) return;
    const int w = (e.x2 - 1) - (e.x1 + halfline());
    auto redraw = [&](int rr) {
        if (rr < first || rr > last) return;
        const std::string& t = text[static_cast<std::size_t>(rr - 1)];
        drawrow(k, rr - first, shown(t, false), t[0] == '>', w);
    };
    std::string& t = text[static_cast<std::size_t>(row - 1)];
    // An empty row gets a blank so that there is a character 1 to hold the mark.
    if (t.empty()) t = " ";
    waitflagoff();
    if (t[0] != '>') {
        // The test against n guards against a sel left over from a longer list. The old row loses
        // its mark in the text even when it is scrolled out of view, where redraw does nothing.
        if (multi == 0 && sel != 0 && sel != row && sel <= n) {
            std::string& old = text[static_cast<std::size_t>(sel - 1)];
            if (!old.empty()) old[0] = ' ';
            redraw(sel);
        }
        if (multi == 0) sel = row;
        t[0] = '>';
    } else {
        if (multi == 0) sel = 0;
        t[0] = ' ';
    }
    redraw(row);
    waitflagon();
}
