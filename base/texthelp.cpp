// Text and path helpers of the graphics layer and the dialogs.

#include "base/texthelp.hpp"

#include "base/listing.hpp"
#include "base/text.hpp"

#include <algorithm>

namespace {

// Copies text into a blank-padded field, cut at the field's size.
void setfield(std::string& field, std::string_view text)
{
    const std::size_t n = std::min(text.size(), field.size());
    std::copy_n(text.begin(), n, field.begin());
    std::fill(field.begin() + n, field.end(), ' ');
}

} // namespace

int trimlen(std::string_view text)
{
    int n = static_cast<int>(text.size());
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return n;
}

void stripleft(std::string& text)
{
    int sig = 0;
    leftjust(text, static_cast<int>(text.size()), sig);
}

// For "-0.25" the sign comes off first, then digits gathers 25 and scale 100, giving 25 / 100 with
// the sign applied last. Any character but "." is taken as a digit, so unchecked input gives a
// wrong value, not an error.
double str2real(std::string_view text)
{
    std::string work(text);
    const int len = static_cast<int>(work.size());
    int sig = 0;
    leftjust(work, len, sig);
    double sign = 1.0;
    if (!work.empty() && work[0] == '-') {
        // Justifying again allows blanks between the sign and the first digit.
        work[0] = ' ';
        leftjust(work, len, sig);
        sign = -1.0;
    }
    // Digits are gathered as a whole number and scaled once at the end, so
    // that a typed value such as 0.25 converts exactly.
    const int n = trimlen(work);
    double digits = 0.0;
    double scale = 1.0;
    bool fraction = false;
    for (int i = 0; i < n; ++i) {
        const char c = work[i];
        if (c == '.') {
            fraction = true;
        } else {
            digits = 10.0 * digits + (c - '0');
            if (fraction) scale *= 10.0;
        }
    }
    const double value = digits / scale;
    return sign * value;
}

// In "ab cd" with pos 5 the search stops at the blank in column 3 and pos becomes 2. Column 1 is
// not tested, since a hit and a miss there both give 0.
int wrapcol(std::string_view text, int& pos)
{
    int p = std::min(pos, static_cast<int>(text.size()));
    while (p > 1 && text[p - 1] != ' ' && text[p - 1] != '/') --p;
    // An empty text or a pos below 1 ends up here, so pos becomes 0 and not negative.
    if (p < 1) p = 1;
    pos = p - 1;
    return pos;
}

// path must not view dir, which is written before name is taken from path. "/data/run1/" is cut at
// index 5 into "/data" and "run1"; "/" alone leaves both fields blank.
void splitpath(std::string_view path, std::string& dir, std::string& name)
{
    std::string_view p = path.substr(0, trimlen(path));
    if (!p.empty() && p.back() == '/') p.remove_suffix(1);
    const std::size_t cut = p.rfind('/');
    if (cut == std::string_view::npos) {
        setfield(dir, "");
        setfield(name, p);
    } else {
        setfield(dir, p.substr(0, cut));
        setfield(name, p.substr(cut + 1));
    }
}

std::string blankstripped(std::string_view text)
{
    std::size_t b = 0;
    while (b < text.size() && (text[b] == ' ' || text[b] == '\0')) ++b;
    return std::string(rtrim(text.substr(b)));
}

void splitfirst(std::string_view text, std::string& word, std::string& rest)
{
    const std::string t = blankstripped(text);
    const std::size_t end = t.find(' ');
    word = t.substr(0, end);
    // The tail still starts with the separating blanks, so it is stripped again.
    rest = end == std::string::npos ? std::string() : blankstripped(t.substr(end));
}
