// Free-format line scanner over the shared scanner line, and the matrix
// helpers of the structure-list writers.

#include "base/scanner.hpp"

#include "platform/recio.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

// The position in scanline carries over between calls, so each reader goes on where the last one
// stopped. Cells count from 1; a position of -1 or beyond the last cell means nothing is left.
ScanLine scanline;
ScanChars scanchars;

namespace {

constexpr std::string_view kBlankComma = " ,";
constexpr std::string_view kItemSkip = "() ,";

// Last cell of the line, never beyond the cells the state holds.
int lastcell()
{
    return std::clamp(scanline.lastcell, 0, kScanCells);
}

bool inset(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

// Digit value from the character table, -1 for anything else.
int digitof(char c)
{
    // The digits are looked up in cells 6 to 15 of the table, so a change to scanchars changes
    // what the number readers accept.
    for (int d = 0; d < 10; ++d)
        if (scanchars.cells[6 + d] == c) return d;
    return -1;
}

// Moves the position over the cells of set; -1 when the line is exhausted.
void skipover(std::string_view set)
{
    const int p = scanline.position;
    // Once the position is -1 it stays -1 through further calls, until scanload or another
    // assignment sets it.
    scanline.position = (p >= 1 && p <= lastcell()) ? scfindout(p, set) : -1;
}

// The digits taken so far ("12", "12.", ".25", ...) as a value.
double digitsvalue(const std::string& text, int ndigits, bool negative)
{
    double v = 0.0;
    // Without a digit the text may be empty or a lone point, so v keeps its 0. The sign was left
    // out of the text and is applied below.
    if (ndigits > 0)
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    return negative ? -v : v;
}

// Packs two characters to a word, blank-padded. Characters beyond 2 * kScanWords are dropped, and
// length 0 gives blank words.
void packitem(std::span<std::int32_t, kScanWords> word, int from, int length)
{
    std::string text(2 * kScanWords, ' ');
    for (int i = 0; i < length && i < 2 * kScanWords; ++i) text[i] = scanline.cell(from + i);
    for (int w = 0; w < kScanWords; ++w)
        word[w] = recio::pack2(std::string_view(text).substr(2 * w, 2));
}

} // namespace

void scanload(std::string_view text)
{
    scanline.cells.fill(' ');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kScanCells),
                scanline.cells.begin());
    // The whole blank-filled line counts as used, so a short text is followed by blanks that end
    // its last item.
    scanline.lastcell = kScanCells;
    scanline.position = 1;
}

int scfindin(int pos, std::string_view set)
{
    const int last = lastcell();
    if (pos < 1 || pos > last) return -1;
    for (int p = pos; p <= last; ++p)
        if (inset(scanline.cell(p), set)) return p;
    return -1;
}

int scfindout(int pos, std::string_view set)
{
    const int last = lastcell();
    if (pos < 1 || pos > last) return -1;
    for (int p = pos; p <= last; ++p)
        if (!inset(scanline.cell(p), set)) return p;
    return -1;
}

// Returns 0 for a number ended by a blank or the line end, 1 when none starts at the position, and
// -1 when it breaks off. "-1.5 " gives -1.5 and 0; "12,5" gives 12 and -1 with the position at the
// comma. The value read so far is stored in every case.
int scnumber(double& value)
{
    const int last = lastcell();
    int p = scanline.position;
    value = 0.0;
    if (p < 1 || p > last) return 1;

    const int start = p;
    bool negative = false;
    bool fraction = false;
    std::string text; // the digits and the point, without the sign
    int ndigits = 0;

    bool advance = true;
    switch (scanline.cell(p)) {
    case '+': break;
    case '-': negative = true; break;
    case '.': fraction = true; text += '.'; break;
    // An item with no sign or point in front has its first cell tested as a digit before the
    // position moves.
    default: advance = false; break;
    }
    for (;;) {
        if (advance) {
            ++p;
            if (p > last || scanline.cell(p) == ' ') {
                scanline.position = p;
                value = digitsvalue(text, ndigits, negative);
                return ndigits > 0 ? 0 : -1; // a lone sign or point is no number
            }
            if (scanline.cell(p) == '.') {
                if (fraction) {
                    scanline.position = p;
                    value = digitsvalue(text, ndigits, negative);
                    return -1;
                }
                fraction = true;
                text += '.';
                continue;
            }
        }
        const char c = scanline.cell(p);
        if (digitof(c) < 0) {
            scanline.position = p;
            value = digitsvalue(text, ndigits, negative);
            return p == start ? 1 : -1;
        }
        text += c;
        ++ndigits;
        advance = true;
    }
}

// Returns 0 when all n values were read, -1 when the line ran out and 1 on a bad number. Values
// read before the failure stay in place.
int scnums(std::span<double> values, int n)
{
    if (n > static_cast<int>(values.size())) recio::stopwith("scnums: more values than room");
    for (int i = 0; i < n; ++i) {
        skipover(kBlankComma);
        if (scanline.position == -1) return -1;
        if (scnumber(values[i]) != 0) {
            // Moves on to the separator after the bad item, so the next read does not meet its
            // remainder; -1 if no separator follows.
            scanline.position = scfindin(scanline.position, kBlankComma);
            return 1;
        }
    }
    return 0;
}

// Zeroes the values first, so missing ones read as 0: "3 4" with n = 3 gives 3, 4, 0 and returns
// 1. The codes are the reverse of scnums: 1 for a line that ran out, -1 for a bad number.
int scnumsz(std::span<double> values, int n)
{
    if (n > static_cast<int>(values.size())) recio::stopwith("scnumsz: more values than room");
    std::fill_n(values.begin(), std::max(n, 0), 0.0);
    for (int i = 0; i < n; ++i) {
        skipover(kBlankComma);
        if (scanline.position == -1) return 1;
        if (scnums(values.subspan(i, 1), 1) != 0) return -1;
    }
    return 0;
}

// Reads a signed whole number and passes over its decimals: "-12.7)" gives -12 with the position
// at ")". An exhausted line also returns 0, told apart by position -1. An item starting with a
// letter returns 0 without moving past it.
int scitem()
{
    skipover(kItemSkip);
    int p = scanline.position;
    if (p == -1) return 0;
    const int last = lastcell();
    int sign = 1;
    if (scanline.cell(p) == '+' || scanline.cell(p) == '-') {
        if (scanline.cell(p) == '-') sign = -1;
        ++p;
    }
    long long n = 0;
    for (int d; p <= last && (d = digitof(scanline.cell(p))) >= 0; ++p)
        n = std::min<long long>(10 * n + d, INT_MAX); // a count, never near the limit
    if (p <= last && scanline.cell(p) == '.')
        for (++p; p <= last && digitof(scanline.cell(p)) >= 0; ++p) {}
    scanline.position = p;
    return sign * static_cast<int>(n);
}

int scskipset(std::span<std::int32_t, kScanWords> word, int& length, std::string_view set)
{
    const int last = lastcell();
    const int p = scanline.position;
    // On an exhausted line only itemstart becomes -1; the position is left as it was, unlike in
    // skipover.
    scanline.itemstart = (p >= 1 && p <= last) ? scfindout(p, set) : -1;
    if (scanline.itemstart == -1) {
        length = 0;
        packitem(word, 1, 0);
        return -1;
    }
    const int end = scfindin(scanline.itemstart + 1, set);
    scanline.position = end == -1 ? last + 1 : end;
    // The length is that of the whole item, even where packitem keeps only its first characters.
    length = scanline.position - scanline.itemstart;
    packitem(word, scanline.itemstart, length);
    return 0;
}

int scword(std::span<std::int32_t, kScanWords> word, int& length)
{
    // Restores the default character table, which later number reads then use as well.
    scanchars = ScanChars{};
    return scskipset(word, length, kBlankComma);
}

// Element (i, l) of a lies at i * ea + l * sa and element (l, j) of b at j * eb + l * sb, so
// swapping a matrix's strides uses its transpose. The product c is stored by columns. It is
// written while a and b are still being read, so it must not overlap them.
void matprod(std::span<const double> a, std::span<const double> b, std::span<double> c,
             int m, int k, int n, int sa, int ea, int sb, int eb)
{
    if (m < 1 || k < 1 || n < 1) return;
    const auto reach = [](int count1, int stride1, int count2, int stride2) {
        return static_cast<long long>(count1 - 1) * stride1 +
               static_cast<long long>(count2 - 1) * stride2;
    };
    // The farthest element must lie inside its array: a 3 by 3 matrix with strides 1 and 3 reaches
    // 2 * 1 + 2 * 3 = 8, which needs nine values.
    if (sa < 0 || ea < 0 || sb < 0 || eb < 0 ||
        reach(m, ea, k, sa) >= static_cast<long long>(a.size()) ||
        reach(n, eb, k, sb) >= static_cast<long long>(b.size()) ||
        static_cast<long long>(m) * n > static_cast<long long>(c.size()))
        recio::stopwith("matprod: matrix outside its array");
    std::size_t out = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int l = 0; l < k; ++l)
                sum += a[static_cast<std::size_t>(i) * ea + static_cast<std::size_t>(l) * sa] *
                       b[static_cast<std::size_t>(j) * eb + static_cast<std::size_t>(l) * sb];
            c[out++] = sum;
        }
}

void inv3x3(std::span<const double, 9> m, std::span<int, 9> r)
{
    // M(i, j) with i, j from 0, stored by columns.
    const auto at = [&](int i, int j) { return m[(j % 3) * 3 + (i % 3)]; };
    // The wrapped indices already give each cofactor its sign: for i = 0, j = 1 it is M(1,2) *
    // M(2,0) - M(1,0) * M(2,2).
    double cof[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cof[i][j] = at(i + 1, j + 1) * at(i + 2, j + 2) - at(i + 1, j + 2) * at(i + 2, j + 1);
    const double det = at(0, 0) * cof[0][0] + at(1, 0) * cof[1][0] + at(2, 0) * cof[2][0];
    if (det == 0.0) recio::stopwith("inv3x3: singular matrix");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The swapped indices transpose the cofactors, as the inverse requires. Fractions are
            // cut toward zero, so 0.5 becomes 0. The negated comparison below also stops on a NaN.
            const double q = std::trunc(cof[j][i] / det);
            // A determinant so small that an element leaves the integers is
            // as singular as zero for an integral inverse.
            if (!(std::fabs(q) < 2147483648.0)) recio::stopwith("inv3x3: singular matrix");
            r[j * 3 + i] = static_cast<int>(q);
        }
}
