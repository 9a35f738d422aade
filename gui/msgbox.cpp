// Message boxes and the message panel.
//
// Sections, in this order:
//   1. line breaking and box layout
//   2. the boxes (stand-ins until the window levels exist)
//   3. the listing box line

#include "gui/msgbox.hpp"

#include "control/listing.hpp"
#include "gui/texthelp.hpp"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// 1. line breaking and box layout
// ---------------------------------------------------------------------------

namespace {

int iround(double v) { return static_cast<int>(std::lround(v)); }

// Characters of the first line of rest: the wrap column that lets it fit,
// or, for a word wider than the line, the last character that fits.
int linelength(std::string_view rest, int width, int maxchars, Textmeasure measure)
{
    int n = trimlen(rest);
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
        break;
    }
    return n;
}

} // namespace

std::vector<std::string> boxlines(std::string_view text, int width, int maxchars, int maxlines,
                                  Textmeasure measure)
{
    std::vector<std::string> lines;
    std::string rest(text);
    while (true) {
        const int n = linelength(rest, width, maxchars, measure);
        lines.push_back(rest.substr(0, static_cast<std::size_t>(n)));
        rest.erase(0, static_cast<std::size_t>(n));
        rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
        if (static_cast<int>(lines.size()) >= maxlines || trimlen(rest) == 0) break;
    }
    return lines;
}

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
        box.y2 = std::max(box.y2, iround(icony + 2 * t + 1.5 * f.lineheight));
    }
    return box;
}

// ---------------------------------------------------------------------------
// 2. the boxes
// ---------------------------------------------------------------------------

void msgbox(std::string_view, std::string_view, int, int& result) { result = 0; }
void msgboxat(std::string_view, std::string_view, int&, int& result) { result = 0; }
void msgboxat(std::string_view title, std::string_view text, int&& kind, int& result)
{
    int k = kind;
    msgboxat(title, text, k, result);
}
void msgpanel(std::string_view) {}
void msgpanelclose() {}

// ---------------------------------------------------------------------------
// 3. the listing box line
// ---------------------------------------------------------------------------

void msglistline(int code, int width, std::string& line, std::string_view text)
{
    const std::string_view t = rtrim(text);
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::string field(w, ' ');
    const int len = static_cast<int>(t.size());
    const int start = len >= width ? 0 : (width - len) / 2;
    field.replace(static_cast<std::size_t>(start),
                  std::min(t.size(), w - static_cast<std::size_t>(start)), t.substr(0, w - start));
    if (line.size() < w) line.resize(w, ' ');
    line.replace(0, w, field);
    if (code != 2222) listline("  *" + field + "*");
}
