// Numeric input fields and the output editing of I, F, E, D, G and A.
// Output rounds the exact binary value to nearest, ties to even (the C
// library's conversion, which is what the Fortran run-time prints too), and
// a negative value that rounds to zero keeps its minus sign.

#include "platform/recio_internal.hpp"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace recio::detail {

namespace {

bool isdigitc(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned digit run at s[i]; false when there is none.
bool digits(std::string_view s, size_t& i, std::string& out)
{
    size_t start = i;
    while (i < s.size() && isdigitc(s[i])) out += s[i++];
    return i > start;
}

// w asterisks, or the text right-justified in w columns (w == 0: as it is).
std::string fit(const std::string& text, int w)
{
    if (w <= 0) return text;
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<size_t>(w), '*');
    return std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
}

std::string stars(int w) { return std::string(static_cast<size_t>(w > 0 ? w : 1), '*'); }

std::string special(double x, int w)
{
    std::string s;
    if (std::isnan(x))
        s = "NaN";
    else
        s = std::string(x < 0 ? "-" : "") + (w == 0 || w >= (x < 0 ? 9 : 8) ? "Infinity" : "Inf");
    return fit(s, w);
}

// Adds one unit in the last place of a decimal digit string.
void increment(std::string& s)
{
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

// The non-negative value ax rounded to p decimals (p may be negative), as a
// digit string N with ax ~ N * 10^-p.
std::string fixeddigits(double ax, int p)
{
    if (p >= 0) {
        int n = std::snprintf(nullptr, 0, "%.*f", p, ax);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(s.data(), s.size(), "%.*f", p, ax);
        s.resize(static_cast<size_t>(n));
        if (auto dot = s.find('.'); dot != std::string::npos) s.erase(dot, 1);
        return s;
    }
    // Rounding left of the units digit: work on the exact expansion (a
    // double has at most 1074 fraction digits).
    std::string s(1500, '\0');
    int n = std::snprintf(s.data(), s.size(), "%.1080f", ax);
    s.resize(static_cast<size_t>(n));
    size_t dot = s.find('.');
    std::string ip = s.substr(0, dot);
    bool fracnonzero = s.find_first_not_of('0', dot + 1) != std::string::npos;
    size_t q = static_cast<size_t>(-p);
    if (ip.size() < q + 1) ip.insert(0, q + 1 - ip.size(), '0');
    std::string head = ip.substr(0, ip.size() - q);
    std::string tail = ip.substr(ip.size() - q);
    bool up;
    if (tail[0] != '5')
        up = tail[0] > '5';
    else if (tail.find_first_not_of('0', 1) != std::string::npos || fracnonzero)
        up = true;
    else
        up = (head.back() - '0') % 2 == 1;
    if (up) increment(head);
    return head;
}

} // namespace

bool numfield(std::string_view field, bool isint, int d, int k, bool bz, double& value)
{
    std::string c;
    for (char ch : field) {
        if (ch == ' ' || ch == '\t') {
            if (bz) c += '0';
        } else {
            c += ch;
        }
    }
    value = 0.0;
    if (c.empty()) return true;

    size_t i = 0;
    bool neg = false;
    if (c[i] == '+' || c[i] == '-') neg = c[i++] == '-';
    std::string mant;
    bool hasint = digits(c, i, mant);
    if (isint) {
        if (!hasint || i != c.size()) return false;
        double v = std::strtod(mant.c_str(), nullptr);
        if (neg) v = -v;
        if (v < INT_MIN || v > INT_MAX) return false;
        value = v;
        return true;
    }
    int before = static_cast<int>(mant.size()); // digits before the decimal point
    bool point = false;
    if (i < c.size() && c[i] == '.') {
        point = true;
        ++i;
    }
    bool hasfrac = point && digits(c, i, mant);
    if (!hasint && !hasfrac) return false;
    if (!point) before -= d;

    long exponent = -k;
    if (i < c.size()) {
        char e = static_cast<char>(std::toupper(static_cast<unsigned char>(c[i])));
        if (e == 'E' || e == 'D' || e == 'Q') ++i;
        else if (c[i] != '+' && c[i] != '-') return false;
        bool eneg = false;
        if (i < c.size() && (c[i] == '+' || c[i] == '-')) eneg = c[i++] == '-';
        std::string ed;
        if (!digits(c, i, ed) || i != c.size()) return false;
        if (ed.size() > 6) ed = "999999";
        exponent = std::strtol(ed.c_str(), nullptr, 10);
        if (eneg) exponent = -exponent;
    }
    // value = 0.mant * 10^(before + exponent) = mant * 10^(before + exponent - len)
    long scale = before + exponent - static_cast<long>(mant.size());
    std::string text = (neg ? "-" : "") + mant + "e" + std::to_string(scale);
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

std::string editi(long long v, int w, int m)
{
    unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string s = (v == 0 && m == 0) ? std::string() : std::to_string(a);
    if (m > 0 && static_cast<int>(s.size()) < m) s.insert(0, static_cast<size_t>(m) - s.size(), '0');
    if (v < 0) s.insert(0, "-");
    if (w > 0 && s.empty()) return std::string(static_cast<size_t>(w), ' ');
    return fit(s, w);
}

std::string editf(double x, int w, int d, int k)
{
    if (!std::isfinite(x)) return special(x, w);
    if (d < 0) d = 0;
    std::string s = fixeddigits(std::fabs(x), d + k);
    // s holds |x| * 10^k rounded to d decimals, as digits with the point d from the right.
    if (static_cast<int>(s.size()) < d + 1) s.insert(0, static_cast<size_t>(d + 1) - s.size(), '0');
    std::string ip = s.substr(0, s.size() - static_cast<size_t>(d));
    std::string body = ip + "." + s.substr(s.size() - static_cast<size_t>(d));
    std::string sign = std::signbit(x) ? "-" : "";
    if (w > 0 && static_cast<int>(sign.size() + body.size()) > w && ip == "0" && d > 0) body.erase(0, 1);
    return fit(sign + body, w);
}

std::string edite(double x, int w, int d, int e, int k, char letter)
{
    if (!std::isfinite(x)) return special(x, w);
    if (d < 0) d = 0;
    if (k <= -d || k > d + 1) return stars(w);
    int sig = k > 0 ? d + 1 : d + k; // significant digits shown
    double ax = std::fabs(x);
    std::string dig;
    long expo = 0;
    if (ax == 0.0) {
        dig.assign(static_cast<size_t>(sig), '0');
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", sig - 1, ax);
        std::string t = buf;
        size_t ep = t.find('e');
        for (size_t i = 0; i < ep; ++i)
            if (t[i] != '.') dig += t[i];
        expo = std::strtol(t.c_str() + ep + 1, nullptr, 10) + 1 - k;
    }
    std::string body;
    if (k > 0)
        body = dig.substr(0, static_cast<size_t>(k)) + "." + dig.substr(static_cast<size_t>(k));
    else
        body = "0." + std::string(static_cast<size_t>(-k), '0') + dig;

    long aexp = expo < 0 ? -expo : expo;
    std::string es = std::to_string(aexp);
    char esign = expo < 0 ? '-' : '+';
    std::string ex;
    if (e < 0) {
        if (aexp <= 99)
            ex = std::string(1, letter) + esign + std::string(2 - es.size(), '0') + es;
        else if (aexp <= 999)
            ex = std::string(1, esign) + es;
        else
            return stars(w);
    } else {
        if (static_cast<int>(es.size()) > e) return stars(w);
        ex = std::string(1, letter) + esign + std::string(static_cast<size_t>(e) - es.size(), '0') + es;
    }
    std::string sign = std::signbit(x) ? "-" : "";
    if (w > 0 && static_cast<int>(sign.size() + body.size() + ex.size()) > w && k <= 0) body.erase(0, 1);
    return fit(sign + body + ex, w);
}

std::string editg(double x, int w, int d, int e, int k)
{
    if (!std::isfinite(x)) return special(x, w);
    int n = e < 0 ? 4 : e + 2; // columns of the exponent part, blank under F
    double ax = std::fabs(x);
    int expo = 1; // decimal exponent of |x| rounded to d digits: 10^(expo-1) <= |x| < 10^expo
    if (ax != 0.0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", d > 0 ? d - 1 : 0, ax);
        expo = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    }
    if (expo >= 0 && expo <= d) return editf(x, w - n, d - expo, 0) + std::string(static_cast<size_t>(n), ' ');
    return edite(x, w, d, e, k, 'E');
}

std::string edita(std::string_view s, int w)
{
    if (w < 0) return std::string(s);
    size_t uw = static_cast<size_t>(w);
    if (s.size() >= uw) return std::string(s.substr(0, uw));
    return std::string(uw - s.size(), ' ') + std::string(s);
}

} // namespace recio::detail
