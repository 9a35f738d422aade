// Edit fields and the line editor.
//
// Sections, in this order:
//   1. editing rules (caret placement, keys, the shown part)
//   2. editfield and textfield (stand-ins until the drawing layer exists)

#include "gui/textfield.hpp"

#include "gui/texthelp.hpp"

#include <algorithm>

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
        return (key <= -48 && key >= -57) || key == -45 || key == -46 || key == -32;
    return key >= -254 && key <= -1 && key != -8;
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

bool fieldkey(std::string& text, Txtedit& st, int maxlen, int key, int numeric)
{
    const int len = static_cast<int>(text.size());
    maxlen = std::min(maxlen, len);
    const int rest = trimlen(text) - st.first + 1; // characters from the first shown one
    const int pos = st.first - 1 + st.ci;          // index of the character after the caret
    if (key == -8) {
        if (st.ci > 0) {
            --st.ci;
            removeat(text, pos - 1);
            st.follow = 0;
        }
    } else if (ischaracter(key, numeric)) {
        if (trimlen(text) >= maxlen || st.ci >= maxlen || pos >= len) return false;
        // Only a blank falls off the end: the text holds fewer than maxlen.
        text.insert(static_cast<std::size_t>(pos), 1, static_cast<char>(-key));
        text.pop_back();
        ++st.ci;
    } else if (key == -1004) {
        if (st.ci > 0) {
            --st.ci;
        } else if (st.first > 1) {
            --st.first;
            st.follow = 0;
        }
    } else if (key == -1006) {
        if (st.ci < maxlen && st.ci < rest) {
            ++st.ci;
            st.follow = 0;
        }
    } else if (key == -1007) {
        st.ci = 0;
        if (txtscroll == 1) {
            st.first = 1;
            st.follow = 0;
        }
    } else if (key == -1001) {
        st.ci = std::max(rest, 0);
        if (txtscroll == 1) st.follow = 1;
    } else if (key == -1011) {
        if (st.ci < rest) removeat(text, pos);
    }
    return true;
}

Fieldview fieldview(std::string_view text, Txtedit& st, int width, Textmeasure measure)
{
    std::string_view shown = shownpart(text, st.first);
    int n = trimlen(shown);
    while (true) {
        if (n == st.ci && txtscroll == 1) st.follow = 1;
        if (n <= 0 || widthof(shown, n, measure) <= width) break;
        if (st.follow == 1 && st.ci > 0) {
            // Move the view one character right, the caret stays put.
            ++st.first;
            --st.ci;
            shown = shownpart(text, st.first);
        }
        --n;
    }
    if (n == st.ci) st.follow = 0;
    return {std::max(n, 0), widthof(shown, st.ci, measure)};
}

// ---------------------------------------------------------------------------
// 2. editfield and textfield
// ---------------------------------------------------------------------------

void editfield(int, int, int, std::string_view, std::string_view, int& lastctl, Fieldrects&, int)
{
    ++lastctl;
}

void textfield(int, int, int, std::string&, int&, int, int, int&, int&, int) {}
