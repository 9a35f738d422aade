// The free-format line scanner and the matrix helpers.

#include "base/scanner.hpp"
#include "platform/recio.hpp"
#include "stophelp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Word = std::array<std::int32_t, kScanWords>;

// The packed form of a text: two characters a word, blank-padded.
Word packed(std::string text)
{
    // Padding to the full width makes the comparison cover the blank rest of the word too, so
    // leftovers from an earlier item are caught.
    text.resize(2 * kScanWords, ' ');
    Word w{};
    for (int i = 0; i < kScanWords; ++i)
        w[static_cast<std::size_t>(i)] = recio::pack2(std::string_view(text).substr(2 * i, 2));
    return w;
}

} // namespace

// Result 0 means that the number ends at a blank or at the end of the line, 1 that none starts
// here, and -1 that it is spoilt by what follows. With 1 the position stays. With -1 the value
// keeps what was read: "1.2.3" gives 1.2 and stops at cell 4, the second point.
TEST(Scnumber, ParsesAtThePosition)
{
    struct Case {
        std::string line;
        int result;
        double value;
        int position; // after the call
    };
    const Case cases[] = {
        {"12.5 7", 0, 12.5, 5},
        {"-3", 0, -3.0, 3},
        {".25", 0, 0.25, 4},
        {"+7. x", 0, 7.0, 4},
        {"-.5", 0, -0.5, 4},
        {"0.1", 0, 0.1, 4},
        {"81.6937", 0, 81.6937, 8},
        {"abc", 1, 0.0, 1},
        {",5", 1, 0.0, 1},
        {"1.2.3", -1, 1.2, 4},
        {"..5", -1, 0.0, 2},
        {"12,5", -1, 12.0, 3},
        {"5x", -1, 5.0, 2},
        {"1-2", -1, 1.0, 2},
        {"1e5", -1, 1.0, 2},
        // a lone sign or point holds no digit
        {"- 5", -1, 0.0, 2},
        {".", -1, 0.0, 2},
        {"+", -1, 0.0, 2},
    };
    for (const auto& c : cases) {
        scanload(c.line);
        // A start value that no case expects shows that the value is set to 0 even when no number
        // is found.
        double v = 99.0;
        EXPECT_EQ(scnumber(v), c.result) << c.line;
        EXPECT_EQ(v, c.value) << c.line;
        EXPECT_EQ(scanline.position, c.position) << c.line;
    }
}

TEST(Scnumber, EndsAtTheLastCellOfTheLine)
{
    scanload(std::string(78, ' ') + "42");
    // The number fills cells 79 and 80, and the position then stands at 81, one past the line.
    scanline.position = 79;
    double v = 0;
    EXPECT_EQ(scnumber(v), 0);
    EXPECT_EQ(v, 42.0);
    EXPECT_EQ(scanline.position, 81);

    scanload("123456");
    scanline.lastcell = 3; // cells after the last one are not part of the line
    EXPECT_EQ(scnumber(v), 0);
    EXPECT_EQ(v, 123.0);

    // -1 is the position left behind when a line is used up, so a further call must report that
    // there is no number.
    scanline.position = -1;
    EXPECT_EQ(scnumber(v), 1);
}

// A result of 0 means that n numbers were read, -1 that the line ended first and 1 that an item
// was bad.
TEST(Scnums, ReadsGroupsOfNumbers)
{
    struct Case {
        std::string line;
        int n;
        int result;
        std::vector<double> values; // as left in a 4-value array primed with 9
        int position;
    };
    // Slots that were not reached keep their 9. A bad item still stores the part that was read and
    // is skipped to its end: "7 abc" stores 0 and leaves the position at 6. A comma is accepted
    // after a blank, as in "1 ,2 ,3", but "1.5,2.5" is bad at the comma in cell 4.
    const std::vector<Case> cases = {
        {"12.5 -3 .25", 3, 0, {12.5, -3.0, 0.25, 9}, 12},
        {"1 ,2 ,3", 3, 0, {1, 2, 3, 9}, 8},
        {"  6.2915 2.4386", 2, 0, {6.2915, 2.4386, 9, 9}, 16},
        // the line ends first
        {"1 2", 3, -1, {1, 2, 9, 9}, -1},
        {"", 1, -1, {9, 9, 9, 9}, -1},
        // a comma right after a number makes it bad
        {"1.5,2.5 3", 2, 1, {1.5, 9, 9, 9}, 4},
        {"1 2.2.2 3", 3, 1, {1, 2.2, 9, 9}, 8},
        {"1 x", 2, 1, {1, 0, 9, 9}, 4},
        {"7 abc", 2, 1, {7, 0, 9, 9}, 6},
        {"7 1.2.3", 2, 1, {7, 1.2, 9, 9}, 8},
    };
    for (const auto& c : cases) {
        scanload(c.line);
        std::array<double, 4> v;
        v.fill(9.0);
        EXPECT_EQ(scnums(v, c.n), c.result) << c.line;
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.values[i]) << c.line << " #" << i;
        EXPECT_EQ(scanline.position, c.position) << c.line;
    }
}

// The calls share the position in scanline, so each goes on where the last one stopped: the word,
// two numbers, two more, and then -1 because the line is used up.
TEST(Scnums, SuccessiveGroupsOnOneLine)
{
    scanload("si 14 28.086 1.11 2.33");
    Word w;
    int len = 0;
    ASSERT_EQ(scword(w, len), 0);
    std::array<double, 4> v{};
    EXPECT_EQ(scnums(v, 2), 0);
    EXPECT_EQ(v[0], 14.0);
    EXPECT_EQ(v[1], 28.086);
    EXPECT_EQ(scnums(std::span<double>(v).subspan(2), 2), 0);
    EXPECT_EQ(v[3], 2.33);
    EXPECT_EQ(scnums(v, 1), -1);
}

// Unlike scnums, this clears the n slots first, and a short line is an ordinary result: 1 for
// fewer than n numbers, 0 for all n, -1 for a bad one. In "1 2,3" the 2 is stored although the
// comma spoils it.
TEST(Scnumsz, ClearsThenReadsUpToN)
{
    struct Case {
        std::string line;
        int result;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"1 2", 1, {1, 2, 0, 0}},
        {"1 2 3 4 5", 0, {1, 2, 3, 4}},
        {"", 1, {0, 0, 0, 0}},
        {"1 2,3", -1, {1, 2, 0, 0}},
        {"1 -", -1, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        scanload(c.line);
        std::array<double, 5> v;
        v.fill(9.0);
        EXPECT_EQ(scnumsz(v, 4), c.result) << c.line;
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.values[i]) << c.line << " #" << i;
        EXPECT_EQ(v[4], 9.0) << "beyond n is not touched";
    }
}

// Fractions are cut off, so 12.7 gives 12, and parentheses and commas separate items. A result of
// 0 can mean a lone sign or an empty line; only the position tells them apart, 2 for "-" and -1
// when nothing is left.
TEST(Scitem, WholeValueOfTheNextItem)
{
    struct Case {
        std::string line;
        std::vector<int> items; // successive calls
        int position;           // after the last call
    };
    const std::vector<Case> cases = {
        {"(12.7)", {12}, 6},
        {"-4", {-4}, 3},
        {"   ", {0}, -1},
        {"", {0}, -1},
        {"+3,5 (2)", {3, 5, 2, 0}, -1},
        {"12.7 8", {12, 8}, 7},
        {"4.", {4}, 3},
        {"-", {0}, 2},
    };
    for (const auto& c : cases) {
        scanload(c.line);
        for (std::size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(scitem(), c.items[i]) << c.line << " call " << i + 1;
        EXPECT_EQ(scanline.position, c.position) << c.line;
    }
}

// Several separators in a row count as one, so "a,,b" has no empty item between its commas. After
// an item the position is on the cell behind it: in "  Fe, 26" that is the comma in cell 5.
TEST(Scword, ItemsBetweenBlanksAndCommas)
{
    struct Case {
        std::string line;
        std::vector<std::string> items; // successive calls until -1
        int position;                   // after the first call
    };
    const std::vector<Case> cases = {
        {"  Fe, 26", {"Fe", "26"}, 5},
        {"#", {"#"}, 2},
        {"", {}, -1},
        {"h 1 1.008 0.31 0.00009", {"h", "1", "1.008", "0.31", "0.00009"}, 2},
        {"a,,b  ,c", {"a", "b", "c"}, 2},
        {std::string(80, 'x'), {std::string(80, 'x')}, 81},
        {std::string(79, ' ') + "q", {"q"}, 81},
    };
    for (const auto& c : cases) {
        scanload(c.line);
        Word w;
        int len = -5;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            ASSERT_EQ(scword(w, len), 0) << c.line;
            EXPECT_EQ(len, static_cast<int>(c.items[i].size())) << c.line;
            EXPECT_EQ(w, packed(c.items[i])) << c.line << " item " << i + 1;
            if (i == 0) {
                EXPECT_EQ(scanline.position, c.position) << c.line;
            }
        }
        // At the end of the line the outputs are reset as well: length 0, a blank word and no item
        // start, so a caller never sees the previous item.
        EXPECT_EQ(scword(w, len), -1) << c.line;
        EXPECT_EQ(len, 0);
        EXPECT_EQ(w, packed(""));
        EXPECT_EQ(scanline.itemstart, -1);
    }
}

// The given set replaces the usual separators, so with "/" alone a blank is part of an item.
TEST(Scskipset, ItemStartAndOwnSet)
{
    scanload("//usr/lib//x");
    Word w;
    int len = 0;
    EXPECT_EQ(scskipset(w, len, "/"), 0);
    EXPECT_EQ(scanline.itemstart, 3);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(w, packed("usr"));
    EXPECT_EQ(scskipset(w, len, "/"), 0);
    EXPECT_EQ(w, packed("lib"));
    EXPECT_EQ(scskipset(w, len, "/"), 0);
    EXPECT_EQ(scanline.itemstart, 12);
    // "x" and the blanks after it up to the end of the line
    EXPECT_EQ(len, 69);
    EXPECT_EQ(scanline.position, 81);
    EXPECT_EQ(scskipset(w, len, "/"), -1);

    // The line ends at its last cell, not at cell 80.
    scanload("ab cd ef");
    // The second item is cut to "c" because cell 4 is the last one, and the position then stands
    // at 5.
    scanline.lastcell = 4;
    EXPECT_EQ(scskipset(w, len, " "), 0);
    EXPECT_EQ(scskipset(w, len, " "), 0);
    EXPECT_EQ(w, packed("c"));
    EXPECT_EQ(scanline.position, 5);
    EXPECT_EQ(scskipset(w, len, " "), -1);
}

TEST(Scfind, FirstCellInOrOutOfTheSet)
{
    scanload("  ab,c ");
    struct Case {
        bool in;
        int pos;
        std::string set;
        int result;
    };
    // The search includes the start cell: from cell 5 the comma is found at 5, from cell 6 it is
    // gone. Starts outside the line, such as 0 or 81, give -1. With an empty set every cell is
    // outside it, so cell 80 is returned at once.
    const Case cases[] = {
        {true, 1, ",", 5},  {true, 5, ",", 5},  {true, 6, ",", -1}, {true, 1, "c", 6},
        {true, 3, " ", 7},  {true, 0, " ", -1}, {true, 81, " ", -1}, {true, -1, " ", -1},
        {false, 1, " ", 3}, {false, 3, "ab", 5}, {false, 8, " ", -1}, {false, 1, " abc,", -1},
        {false, 80, "", 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in ? scfindin(c.pos, c.set) : scfindout(c.pos, c.set), c.result)
            << (c.in ? "in " : "out ") << c.pos << " '" << c.set << "'";
}

// The three counts are rows, inner length and columns. Then come two strides for each factor,
// first along the summed index, then along the free one. For a matrix stored by columns, swapping
// the two strides gives its transpose.
TEST(Matprod, StridedProducts)
{
    // M by columns: (1 2 3; 4 5 6; 7 8 10).
    const std::vector<double> m = {1, 4, 7, 2, 5, 8, 3, 6, 10};
    std::vector<double> g(9, -1.0);
    // G = M M^T: A(i, l) = M(i, l), B(l, j) = M(j, l).
    matprod(m, m, g, 3, 3, 3, 3, 1, 3, 1);
    EXPECT_EQ(g, (std::vector<double>{14, 32, 53, 32, 77, 128, 53, 128, 213}));

    // G = M^T M: A(i, l) = M(l, i), B(l, j) = M(l, j).
    matprod(m, m, g, 3, 3, 3, 1, 3, 1, 3);
    EXPECT_EQ(g, (std::vector<double>{66, 78, 97, 78, 93, 116, 97, 116, 145}));

    // A 2 x 3 stored by columns times B 3 x 2 stored by rows.
    const std::vector<double> a = {1, 4, 2, 5, 3, 6}; // (1 2 3; 4 5 6)
    const std::vector<double> b = {7, 8, 9, 10, 11, 12}; // (7 8; 9 10; 11 12)
    std::vector<double> c(4, 0.0);
    matprod(a, b, c, 2, 3, 2, 2, 1, 2, 1);
    // The result is stored by columns: 58 = 1*7 + 2*9 + 3*11 and 139 = 4*7 + 5*9 + 6*11 form the
    // first one.
    EXPECT_EQ(c, (std::vector<double>{58, 139, 64, 154}));
}

TEST(Inv3x3, IntegralInverseTruncatedTowardZero)
{
    struct Case {
        std::array<double, 9> m; // by columns
        std::array<int, 9> r;
    };
    // The inverse is stored by columns like the input. Truncation works towards zero on both
    // sides: 1/2 and 1/-2 both give 0, and 1/-0.4 = -2.5 gives -2, not -3.
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // a rotation with entries 0 and 1 gives its transpose
        {{0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        // the hexagonal three-fold -y, x-y, z; its inverse is y-x, -x, z
        {{0, 1, 0, -1, -1, 0, 0, 0, 1}, {-1, -1, 0, 1, 0, 0, 0, 0, 1}},
        // the mirror -x, y, -z is its own inverse
        {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
        // non-integral inverses are truncated toward zero
        {{2, 0, 0, 0, -2, 0, 0, 0, 0.25}, {0, 0, 0, 0, 0, 0, 0, 0, 4}},
        {{1, 0, 0, 0, 1, 0, 0, 0, -0.4}, {1, 0, 0, 0, 1, 0, 0, 0, -2}},
    };
    for (const auto& c : cases) {
        std::array<int, 9> r;
        // No inverse here contains 77, so an element that is left unwritten shows up.
        r.fill(77);
        inv3x3(c.m, r);
        EXPECT_EQ(r, c.r);
    }
}

TEST(Inv3x3Death, SingularMatrixStopsTheRun)
{
    // The second matrix has proportional columns, (1 2 3) and (2 4 6). The third has a determinant
    // of 1e-300, which is not zero but still counts as singular.
    const std::array<double, 9> cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 2, 3, 2, 4, 6, 0, 0, 1},
        {1, 0, 0, 0, 1, 0, 0, 0, 1e-300},
    };
    for (const auto& m : cases) {
        std::array<int, 9> r{};
        // The death test runs the statement in a child process and matches the text against its
        // standard error, so the stop text has to be redirected there to be seen.
        EXPECT_EXIT(
            asmain([&] {
                dup2(2, 1); // the stop text goes to standard output
                inv3x3(m, r);
            }),
            testing::ExitedWithCode(1), "inv3x3: singular matrix");
    }
}
