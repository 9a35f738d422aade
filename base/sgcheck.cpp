// Space-group symbol checking and the blank squeezer that shares its code.
#include "base/sgcheck.hpp"

#include <algorithm>

namespace {

constexpr int kWorkLength = 256; // longest field the squeezer takes
constexpr int kSymbolLength = 16; // a symbol is kept in 16 cells

bool isdigit16(char c) { return c >= '1' && c <= '6'; }
bool isplane(char c) { return std::string_view("mabcnd").find(c) != std::string_view::npos; }

int trimmedlength(std::string_view s)
{
    int n = static_cast<int>(s.size());
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return n;
}

} // namespace

int sgsyntax(std::string_view symbol)
{
    // States: 0 start of a part, 1 after '-', 2 after the order (and a screw
    // subscript), 3 after '/', 4 after a plane letter (the part is complete).
    int state = 0;
    int digits = 0;
    int minus = 1;
    int blanks = 0;
    int order = 0;
    auto partdone = [&] {
        // A part may not end in a lone '-' or in a '/' without its plane.
        return !(state == 1 || state == 3 || (minus == -1 && digits == 1));
    };
    for (std::size_t i = 1; i < symbol.size(); ++i) {
        const char c = symbol[i];
        if (c == ' ') {
            if (!partdone()) return -1;
            ++blanks;
            state = 0;
            digits = 0;
            minus = 1;
            continue;
        }
        if (blanks > 3) return -1; // a fourth part
        if (std::string_view("mabcnd-123456/").find(c) == std::string_view::npos) return -1;
        if (state == 0 && isplane(c)) {
            state = 4;
        } else if (state == 0 && c == '-') {
            state = 1;
            ++digits;
            minus = -1;
        } else if ((state == 0 || state == 1) && isdigit16(c)) {
            order = c - '0';
            if (order == 5) return -1;
            state = 2;
            if (++digits > 2) return -1;
        } else if (state == 2 && isdigit16(c)) {
            if (c - '0' >= order) return -1; // a screw subscript is below the order
            if (++digits > 2) return -1;
        } else if (state == 2 && c == '/') {
            state = 3;
        } else if (state == 3 && isplane(c)) {
            state = 4;
        } else {
            return -1;
        }
    }
    return partdone() ? 0 : -1;
}

void sgcheck(std::string& text, int length, int& count, int& status)
{
    status = 0;
    length = std::clamp(length, 0, kWorkLength);
    if (static_cast<int>(text.size()) < length) text.resize(length, ' ');

    // Squeeze: every non-blank character and the first blank of each run.
    const int limit = count >= 1 ? std::min(kSymbolLength, length) : length;
    std::string work;
    work.reserve(limit);
    bool lost = false; // a non-blank character did not fit in the limit
    bool prevblank = false;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        const bool blank = c == ' ';
        if (blank && prevblank) continue;
        prevblank = blank;
        if (static_cast<int>(work.size()) >= limit) {
            if (!blank) lost = true;
            continue;
        }
        work.push_back(c);
    }
    work.resize(limit, ' ');
    text.replace(0, limit, work);

    if (count == 0) {
        count = trimmedlength(std::string_view(text).substr(0, length));
        return;
    }

    // A symbol longer than its 16 cells would be cut: reject, never truncate.
    if (lost || limit < 2 || text[1] != ' ' ||
        std::string_view("pabcifr").find(text[0]) == std::string_view::npos) {
        status = -1;
        return;
    }
    status = sgsyntax(std::string_view(text).substr(0, limit));
}
