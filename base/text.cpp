// Text helpers of run control on blank-padded fields, and the record sort.

#include "base/text.hpp"

#include "platform/recio.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace {

// Characters of the field that take part: never more than it holds.
int usable(const std::string& text, int length)
{
    return std::clamp(length, 0, static_cast<int>(text.size()));
}

// Value of one word of getnumbers; false for anything that is not a plain
// decimal number (sign only in front, one point at most, at least one digit)
// or whose whole part does not fit an integer.
bool wordnumber(std::string_view w, double& real, int& whole)
{
    bool neg = false;
    std::size_t i = 0;
    if (!w.empty() && w[0] == '-') {
        neg = true;
        i = 1;
    }
    int points = 0;
    int digits = 0;
    std::size_t pointat = w.size();
    for (std::size_t j = i; j < w.size(); ++j) {
        const char c = w[j];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            if (++points > 1) return false;
            pointat = j;
        } else {
            return false; // a "-" not in first place lands here too
        }
    }
    if (digits == 0) return false;

    // Whole part: the digits before the point (none gives 0).
    whole = 0;
    if (pointat > i) {
        auto [p, ec] = std::from_chars(w.data() + i, w.data() + pointat, whole);
        if (ec != std::errc() || p != w.data() + pointat) return false;
    }
    if (neg) whole = -whole;

    // The real from all digits, correctly rounded.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), real,
                                   std::chars_format::fixed);
    if (ec != std::errc() || p != w.data() + w.size()) return false;
    return true;
}

template <typename Word>
double keyof(Word word)
{
    if constexpr (std::is_same_v<Word, std::int32_t>)
        return std::bit_cast<float>(word);
    else
        return word;
}

template <typename Word>
void gapsortwords(std::span<Word> work, int first, int n, int w, int k)
{
    if (n < 2) return;
    const int key = (k > 0 ? k : -k) - 1;
    const std::size_t base = static_cast<std::size_t>(first - 1) * w;
    if (first < 1 || w < 1 || key < 0 || key >= w ||
        base + static_cast<std::size_t>(n) * w > work.size())
        recio::stopwith("gapsort: records outside the work array");
    Word* rec = work.data() + base;
    const bool ascending = k > 0;

    int gap = n / 2;
    if (gap < 1) gap = 1;
    for (;;) {
        bool exchanged;
        do {
            exchanged = false;
            for (int i = 0; i + gap < n; ++i) {
                Word* a = rec + static_cast<std::size_t>(i) * w;
                Word* b = rec + static_cast<std::size_t>(i + gap) * w;
                const double ka = keyof(a[key]);
                const double kb = keyof(b[key]);
                if (ascending ? ka > kb : ka < kb) {
                    std::swap_ranges(a, a + w, b);
                    exchanged = true;
                }
            }
        } while (exchanged);
        if (gap == 1) break;
        gap /= 2;
    }
}

} // namespace

void leftjust(std::string& text, int length, int& sig)
{
    const int n = usable(text, length);
    int f = 0;
    while (f < n && text[f] == ' ') ++f;
    if (f == n) {
        sig = -1;
        return;
    }
    int l = n - 1;
    while (text[l] == ' ') --l;
    sig = l - f + 1;
    if (f > 0) {
        std::copy(text.begin() + f, text.begin() + l + 1, text.begin());
        std::fill(text.begin() + sig, text.begin() + n, ' ');
    }
}

void cutword(std::string& text, int length, int& restlen, std::string& word, int wordlen,
             int& wordused)
{
    const int n = usable(text, length);
    const int wn = usable(word, wordlen);
    std::fill(word.begin(), word.begin() + wn, ' ');
    int e = 0;
    while (e < n && text[e] != ' ' && text[e] != '\0') ++e;
    wordused = std::min(e, wn);
    std::copy(text.begin(), text.begin() + wordused, word.begin());
    std::fill(text.begin(), text.begin() + e, ' ');
    // A NUL separates words like a blank, so the NULs after the word are
    // blanked too: otherwise the rest would start at the NUL again.
    for (int z = e; z < n && text[z] == '\0'; ++z) text[z] = ' ';
    leftjust(text, n, restlen);
}

void upcase(std::string& text, int length)
{
    const int n = usable(text, length);
    for (int i = 0; i < n; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

void lowcase(std::string& text, int length)
{
    const int n = usable(text, length);
    for (int i = 0; i < n; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

void squeeze(std::string& text, int length, int& count)
{
    const int n = usable(text, length);
    count = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\0') text[count++] = c;
    }
    std::fill(text.begin() + count, text.begin() + n, ' ');
}

void getnumbers(std::string& line, int length, std::span<double, kMaxNumbers> reals,
                std::span<int, kMaxNumbers> ints, int& count, int& status)
{
    const int n = usable(line, length);
    int last = n - 1;
    while (last >= 0 && line[last] == ' ') --last;
    if (last >= 0 && line[last] == '\r') line[last] = ' ';

    count = 0;
    std::fill(reals.begin(), reals.end(), 0.0);
    std::fill(ints.begin(), ints.end(), 0);
    const int wanted = status;

    // The work copy is as long as the line, so no word is ever cut short.
    // NULs (text-field padding) separate words like blanks.
    std::string work = line.substr(0, n);
    std::replace(work.begin(), work.end(), '\0', ' ');
    std::string word(n, ' ');
    int rest = 0;
    leftjust(work, n, rest);
    while (rest > 0) {
        int used = 0;
        cutword(work, n, rest, word, n, used);
        if (used == 0) return; // no further word
        if (count == kMaxNumbers) {
            status = -1;
            return;
        }
        double real = 0.0;
        int whole = 0;
        if (!wordnumber(std::string_view(word).substr(0, used), real, whole)) {
            status = -1;
            return;
        }
        reals[count] = real;
        ints[count] = whole;
        ++count;
        if (rest < 0) {
            status = 1;
            return;
        }
        if (wanted > 0 && count >= wanted) return;
    }
}

void gapsort(std::span<std::int32_t> work, int first, int n, int w, int k)
{
    gapsortwords(work, first, n, w, k);
}

void gapsort(std::span<double> work, int first, int n, int w, int k)
{
    gapsortwords(work, first, n, w, k);
}
