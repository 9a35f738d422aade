// Edit fields and the line editor.
//
// Sections, in this order:
//   1. editing rules (caret placement, keys, the shown part)
//   2. editfield and textfield

#include "gui/textfield.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "base/texthelp.hpp"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------
// 1. editing rules
// ---------------------------------------------------------------------------

namespace {

std::string_view shownpart(std::string_view text, int first)
{
    const std::size_t k = static_cast<std::size_t>(std::max(first, 1) - 1);
    return k < text.size() ? text.substr(k) : std::string_view();
}

int widthof(std::string_view s, int n, Textmeasure measure)
{
    if (n <= 0) return 0;
    return measure(s.substr(0, std::min(s.size(), static_cast<std::size_t>(n))));
}

bool ischaracter(int key, int numeric)
{
    if (numeric == 1)
        return (key <= charev('0') && key >= charev('9')) || key == charev('-') || key == charev('.') || key == kEvBlank;
    return key >= -254 && key <= -1 && key != kEvBackspace;
}

void removeat(std::string& text, int pos)
{
    if (pos < 0 || pos >= static_cast<int>(text.size())) return;
    text.erase(static_cast<std::size_t>(pos), 1);
    text.push_back(' ');
}

} // namespace

int fieldclick(std::string_view text, int first, int dx, Textmeasure measure)
{
    const std::string_view shown = shownpart(text, first);
    const int n = trimlen(shown);
    if (n == 0 || dx <= 0) return 0;
    int ci = dx * n / widthof(shown, n, measure);
    ci = std::clamp(ci, 0, n);
    while (ci > 0 && widthof(shown, ci, measure) > dx) --ci;
    return ci;
}

// The keys act on the whole text, hidden parts included: the caret is an
// index into the text, and only the view (first) depends on the field.
bool fieldkey(std::string& text, Txtedit& st, int maxlen, int key, int numeric)
{
    const int len = static_cast<int>(text.size());
    const int end = trimlen(text);
    maxlen = std::min(maxlen, len);
    // Characters before the caret; a typed blank may leave it past trimlen.
    int pos = std::clamp(st.first - 1 + st.ci, 0, len);
    bool taken = true;
    if (key == kEvBackspace) {
        if (pos > 0) removeat(text, --pos);
    } else if (ischaracter(key, numeric)) {
        taken = end < maxlen && pos < maxlen;
        // Only a blank falls off the end: the text holds fewer than maxlen.
        if (taken) {
            text.insert(static_cast<std::size_t>(pos++), 1, static_cast<char>(-key));
            text.pop_back();
        }
    } else if (key == kEvLeft) {
        pos = std::max(pos - 1, 0);
    } else if (key == kEvRight) {
        if (pos < maxlen && pos < end) ++pos;
    } else if (key == kEvHome) {
        pos = 0;
    } else if (key == kEvEnd) {
        pos = end;
    } else if (key == kEvDelete) {
        if (pos < end) removeat(text, pos);
    }
    // A caret left of the view brings the view back to it.
    st.first = std::min(std::max(st.first, 1), pos + 1);
    st.ci = pos - (st.first - 1);
    return taken;
}

Fieldview fieldview(std::string_view text, Txtedit& st, int width, Textmeasure measure)
{
    const int end = trimlen(text);
    const int pos = st.first - 1 + st.ci;
    // The caret in view: the view moves right until the characters before
    // the caret fit ...
    while (st.first - 1 < pos && widthof(shownpart(text, st.first), st.ci, measure) > width) {
        ++st.first;
        --st.ci;
    }
    // ... and back while the text before it and all after it still fit, so
    // that no hidden character leaves room empty at the right.
    while (st.first > 1 && widthof(shownpart(text, st.first - 1), end - st.first + 2, measure) <= width) {
        --st.first;
        ++st.ci;
    }
    const std::string_view shown = shownpart(text, st.first);
    int n = trimlen(shown);
    while (n > st.ci && widthof(shown, n, measure) > width) --n;
    return {std::max(n, 0), widthof(shown, st.ci, measure)};
}

// ---------------------------------------------------------------------------
// 2. editfield and textfield
// ---------------------------------------------------------------------------

namespace {

bool windowshown() { return winmode != 0 && grafopen != 0; }

void writetext(std::string_view text, int x, int y, int c)
{
    if (text.empty()) return;
    graphx[1] = x;
    graphy[1] = y;
    Graphs(static_cast<int>(text.size()), kGopText, text, c, c);
}

// The shown part of a field from first, cut at the end to width pixels.
std::string_view fitted(std::string_view text, int first, int width)
{
    std::string_view shown = text.substr(std::min(text.size(), static_cast<std::size_t>(std::max(first, 1) - 1)));
    int n = trimlen(shown);
    while (n > 0 && pixwidth(shown.substr(0, static_cast<std::size_t>(n))) > width) --n;
    return shown.substr(0, static_cast<std::size_t>(n));
}

void caret(int x, int y1, int y2) { drawline(x, y1, x, y2, wincolour(kBodyFore)); }

} // namespace

void editfield(int x, int y, int w, std::string_view label, std::string_view text, int& lastctl,
               Fieldrects& fields, int idx)
{
    const bool tail = w < 0;
    w = std::abs(w);
    const int h = lineheight / 2;
    const int yt = static_cast<int>(y + (lineheight - fontcell.height) * 0.5);
    if (windowshown()) {
        const std::string_view lab = rtrim(label);
        if (!lab.empty()) textlabel(lab, static_cast<int>(lab.size()), x - textwidth(lab) - h, yt, 0);
        bevelbox(x, y, x + lineheight + w, y + lineheight, 1, 1);
        std::string_view t = rtrim(text.substr(0, std::min<std::size_t>(text.size(), 256)));
        if (tail)
            while (!t.empty() && pixwidth(t) > w) t.remove_prefix(1);
        else
            while (!t.empty() && pixwidth(t) > w) t.remove_suffix(1);
        if (!t.empty()) textlabel(t, static_cast<int>(t.size()), x + h, yt, 0);
    }
    regcontrol(lastctl, x, y, x + lineheight + w, y + lineheight, 1, 0, 0, 1);
    fields[static_cast<std::size_t>(idx)] = {x + h, y - 1, x + lineheight + w, y + lineheight};
}

void textfield(int x, int y, int w, std::string& text, int& first, int maxlen, int key, int& xpos,
               int& active, int numeric)
{
    if (!windowshown()) return;
    const double ch = fontcell.height;
    const int bg = wincolour(kBodyBack), fg = wincolour(kBodyFore);
    if (key == 0) {
        waitflagoff();
        if (active == 1) {
            // The field edited so far loses its caret.
            const Txtedit& old = txtedit;
            fillbox(old.x, old.y - 1, old.x + old.w, static_cast<int>(old.y + ch + 1), bg, bg);
            writetext(fitted(old.text, old.first, old.w), old.x, old.y, fg);
        }
        txtedit.text = text;
        txtedit.x = x;
        txtedit.y = y;
        txtedit.w = w;
        txtedit.first = first;
        active = 1;
        if (xpos < x) xpos = x;
        txtedit.ci = fieldclick(text, first, xpos - x, pixwidth);
        if (txtedit.ci == 0) xpos = x;
        const std::string_view shown = std::string_view(text).substr(
            std::min(text.size(), static_cast<std::size_t>(std::max(first, 1) - 1)));
        const int cx = txtedit.ci > 0 ? pixwidth(shown.substr(0, static_cast<std::size_t>(txtedit.ci))) : 0;
        caret(x + cx, y - 1, static_cast<int>(y + ch));
        waitflagon();
        return;
    }
    if (active != 1) return;
    txtedit.first = first;
    if (!fieldkey(text, txtedit, maxlen, key, numeric)) gbeep(100, 100);
    txtedit.text = text;
    const Fieldview v = fieldview(text, txtedit, w, pixwidth);
    first = txtedit.first;
    waitflagoff();
    fillbox(x, y - 1, x + w, static_cast<int>(y + ch + 1), bg, bg);
    const std::string_view shown = std::string_view(text).substr(
        std::min(text.size(), static_cast<std::size_t>(std::max(first, 1) - 1)));
    writetext(shown.substr(0, static_cast<std::size_t>(v.shown)), x, y, fg);
    if (v.caretx <= w + 5) caret(x + v.caretx, y - 1, static_cast<int>(y + ch + 1));
    waitflagon();
}
