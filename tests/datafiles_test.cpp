// Checks of the three files shipped in data/: the form-factor file
// "Belvoro.xen", the palette file "BelvoroV.pal" and the help page
// "Vardel.htm", and that the build puts them beside the executable.

#include <gtest/gtest.h>

#include "filehelp.hpp"
#include "base/scanner.hpp"
#include "palettelayout.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Taken from the source tree through a build macro, so the tests read the originals whatever the
// working directory; the last test compares the build's copies with these.
const fs::path kData = fs::path(VARDEL_SOURCE_DIR) / "data";

using filehelp::slurp;
using filehelp::linesof;

// Items of a form-factor line: separated by blanks or commas, as the reader
// of the file takes them.
std::vector<std::string> items_of(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == ',') {
            // The empty check lets a run of separators count as one: "a,  b" gives two items, not
            // four. A blank line gives an empty vector, which callers must allow for before taking
            // item 0.
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last item usually has no separator after it, so the loop has not stored it yet.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// A number the way the file writes them: optional sign, digits, optional
// decimal part; no exponent.
bool plain_decimal(const std::string& s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "-", "." and
    // the empty string fail.
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // The whole string must be used up: "1e5" stops at the "e" with i = 1 of 3 and is refused.
    return digits > 0 && i == s.size();
}

// ---------------------------------------------------------------- Belvoro.xen

constexpr int kEntryLines = 9;
constexpr int kElements = 98; // H to Cf

struct FormFactorFile {
    std::vector<std::string> lines;
    // symbol -> the 9 lines of its entry, the symbol dropped, as items
    std::map<std::string, std::vector<std::vector<std::string>>> entries;
    // Keeps one symbol per entry in file order, repeats included. The map sorts by symbol and
    // merges repeats, so atomic number can be checked only from here, and a difference in size
    // between the two reveals a duplicate.
    std::vector<std::string> order;
};

// Parsed on the first call and then shared read-only by the form-factor tests. Layout is not
// checked here; the tests do that from the raw lines kept beside the entries.
const FormFactorFile& formfactors()
{
    static const FormFactorFile f = [] {
        FormFactorFile r;
        r.lines = linesof(kData / "Belvoro.xen");
        // Starts behind the two header lines and takes complete entries only. Left-over lines at
        // the end are dropped silently, which is why HeaderAndEntryCount also compares the total
        // number of lines.
        for (size_t k = 2; k + kEntryLines <= r.lines.size(); k += kEntryLines) {
            std::vector<std::vector<std::string>> entry;
            std::string sym;
            for (int j = 0; j < kEntryLines; ++j) {
                auto it = items_of(r.lines[k + j]);
                // A blank line gets one empty item, so that it[0] and begin() + 1 below stay
                // valid; it ends up as a line without items.
                if (it.empty()) it.push_back("");
                // The symbol comes from the entry's first line; the first item of the other eight
                // is dropped unseen and compared in EntriesInOrderOfAtomicNumber.
                if (j == 0) sym = it[0];
                entry.emplace_back(it.begin() + 1, it.end());
            }
            r.order.push_back(sym);
            // A repeated symbol overwrites the earlier entry.
            r.entries[sym] = entry;
        }
        return r;
    }();
    return f;
}

double number(const std::string& sym, int line, size_t item)
{
    const auto& e = formfactors().entries.at(sym);
    const auto& it = e.at(line - 1);
    if (item >= it.size()) {
        ADD_FAILURE() << sym << " line " << line << " has no item " << item + 1;
        // ADD_FAILURE does not leave the function, so a value is still needed; comparisons with
        // NAN are false, so the caller's check fails as well.
        return NAN;
    }
    return std::stod(it[item]);
}

TEST(FormFactorFile, HeaderAndEntryCount)
{
    const auto& f = formfactors();
    ASSERT_GE(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0].substr(0, 5), "12.96");
    EXPECT_EQ(items_of(f.lines[1]), std::vector<std::string>{"9"});
    // 2 + 98 * 9 = 884 lines.
    EXPECT_EQ(f.lines.size(), 2u + kElements * kEntryLines);
    EXPECT_EQ(f.order.size(), static_cast<size_t>(kElements));
    EXPECT_EQ(f.entries.size(), static_cast<size_t>(kElements)) << "a symbol occurs twice";
}

TEST(FormFactorFile, EveryLineShortAndPlain)
{
    const auto& f = formfactors();
    for (size_t n = 0; n < f.lines.size(); ++n) {
        const std::string& l = f.lines[n];
        EXPECT_LE(l.size(), 80u) << "line " << n + 1;
        // items_of does not split at a carriage return, so one left on a line would become part of
        // its last item.
        EXPECT_EQ(l.find('\r'), std::string::npos) << "line " << n + 1;
        if (n > 0) { // the title may hold anything; number lines hold no comma
            // items_of accepts a comma as a separator, so it has to be looked for in the raw text.
            EXPECT_EQ(l.find(','), std::string::npos) << "line " << n + 1;
        }
    }
}

TEST(FormFactorFile, EntriesInOrderOfAtomicNumber)
{
    // items after the symbol on lines 1 to 8 of an entry
    const int counts[8] = {4, 6, 3, 3, 3, 6, 3, 1};
    const auto& f = formfactors();
    for (size_t k = 0; k < f.order.size(); ++k) {
        const int z = static_cast<int>(k) + 1;
        // Index of the entry's first line in the file: entry 1 starts at 2, entry 2 at 11, entry
        // 14 at 2 + 13 * 9 = 119.
        const size_t first = 2 + k * kEntryLines;
        const std::string sym = f.order[k];
        SCOPED_TRACE("entry " + std::to_string(z) + " '" + sym + "'");
        ASSERT_TRUE(sym.size() == 1 || sym.size() == 2);
        for (char c : sym) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)));
        for (int j = 0; j < kEntryLines; ++j) {
            const auto it = items_of(f.lines[first + j]);
            ASSERT_FALSE(it.empty()) << "line " << j + 1;
            EXPECT_EQ(it[0], sym) << "line " << j + 1 << " begins with another symbol";
            // items_of skips leading blanks, so the raw line is tested too: the symbol must start
            // in the first column with a blank behind it. With start position 0, rfind can match
            // nowhere else.
            EXPECT_EQ(f.lines[first + j].rfind(sym + " ", 0), 0u) << "line " << j + 1;
        }
        const auto& e = f.entries.at(sym);
        for (int j = 0; j < 8; ++j) {
            // Fatal, since the checks below index into these items without testing the size.
            ASSERT_EQ(e[j].size(), static_cast<size_t>(counts[j])) << "line " << j + 1;
            // std::stod would accept the front part of "1.2x", so the full text is checked before
            // the values are used.
            for (const auto& s : e[j]) EXPECT_TRUE(plain_decimal(s)) << "line " << j + 1 << ": " << s;
        }
        // Ties the entry's own number to its place in the file; this is what proves the order.
        EXPECT_EQ(std::stod(e[0][0]), z) << "atomic number";
        EXPECT_GT(std::stod(e[0][1]), 0.0) << "atomic mass";
        // Compared as text, so "1.10" against "1.1" would fail although the values agree.
        EXPECT_EQ(e[5], e[1]) << "line 6 repeats line 2";
        EXPECT_EQ(e[6], e[2]) << "line 7 repeats line 3";
        // Indexes 1 and 2 are the second and third numbers after the symbol. Zero passes for the
        // second but not for the third.
        for (int line : {4, 5}) {
            EXPECT_GE(std::stod(e[line - 1][1]), 0.0) << "f'' on line " << line << " is positive";
            EXPECT_GT(std::stod(e[line - 1][2]), 0.0) << "mu/rho on line " << line;
        }
        // One item also means that the name holds no blank or comma. items_of yields no empty
        // items, so the first character read below exists.
        ASSERT_EQ(e[8].size(), 1u) << "line 9 holds one name";
        EXPECT_LE(e[8][0].size(), 12u);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(e[8][0][0])));
    }
}

// The program reads entry lines 1 to 8 with the free-format scanner: the
// symbol as a word, then the numbers. Every number must come back exactly as
// the text gives it.
TEST(FormFactorFile, EveryNumberLineReadsWithTheScanner)
{
    const auto& f = formfactors();
    for (size_t k = 2; k + kEntryLines <= f.lines.size(); k += kEntryLines) {
        for (int j = 0; j < kEntryLines - 1; ++j) {
            const std::string& line = f.lines[k + j];
            const auto items = items_of(line);
            ASSERT_FALSE(items.empty()) << "line " << k + j + 1;
            // The scanner keeps the line between calls: scword must take the symbol first, so that
            // scnumsz goes on with the numbers behind it.
            scanload(line);
            std::array<std::int32_t, kScanWords> word{};
            int len = 0;
            ASSERT_EQ(scword(word, len), 0) << "line " << k + j + 1;
            // The cut at len drops whatever follows a one-letter symbol in the unpacked pair, so
            // "h" is compared with "h".
            EXPECT_EQ(recio::unpack2(word[0]).substr(0, static_cast<size_t>(std::min(len, 2))),
                      items[0].substr(0, 2)) << "line " << k + j + 1;
            const int n = static_cast<int>(items.size()) - 1;
            // Keeps at least one element even if the line holds nothing but its symbol.
            std::vector<double> values(static_cast<size_t>(std::max(n, 1)));
            ASSERT_EQ(scnumsz(values, n), 0) << "line " << k + j + 1 << ": " << line;
            // Exact equality, not a tolerance: the scanner must deliver the same double as
            // std::stod. The index is shifted by one because items[0] is the symbol.
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(values[static_cast<size_t>(i)], std::stod(items[static_cast<size_t>(i) + 1]))
                    << "line " << k + j + 1 << " item " << i + 2;
        }
    }
}

TEST(FormFactorFile, SpotValues)
{
    struct Case {
        const char* sym;
        int line;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"si", 2, {6.2915, 2.4386, 3.0353, 32.3337, 1.9891, 0.6785}},
        {"si", 3, {1.541, 81.6937, 1.1407}},
        {"ni", 8, {10.3}},
    };
    for (const auto& c : cases) {
        const auto& it = formfactors().entries.at(c.sym).at(c.line - 1);
        // Fatal, so the loop below cannot run past the shorter of the two lists.
        ASSERT_EQ(it.size(), c.values.size()) << c.sym << " line " << c.line;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(std::stod(it[i]), c.values[i]) << c.sym << " line " << c.line << " item " << i + 1;
    }
    EXPECT_EQ(number("cu", 3, 2), 1.191) << "c of copper";
    const double fpp = number("fe", 5, 1);
    EXPECT_GT(fpp, 3.1);
    EXPECT_LT(fpp, 3.3);
    EXPECT_NEAR(number("fe", 5, 2), 301.0, 2.0) << "mu/rho of iron at Cu K-alpha1";
    EXPECT_NEAR(number("h", 8, 0), -3.74, 0.01) << "neutron b of hydrogen in fm";
}

// ---------------------------------------------------------------- BelvoroV.pal

constexpr int kPalLines = 89;
// Six lines of colour numbers, then 16 base colours. With the single line in front, four sets make
// 1 + 4 * 22 = 89 lines.
constexpr int kSetLines = 22;

// Cuts by column, not at blanks, because full fields touch: " 12255" is 12 and 255. One or two
// characters left at the end are ignored here; LayoutAndRanges checks the exact line lengths. A
// blank field makes std::stoi throw.
std::vector<std::vector<int>> palette_fields()
{
    std::vector<std::vector<int>> out;
    const auto lines = linesof(kData / "BelvoroV.pal");
    for (const auto& l : lines) {
        std::vector<int> v;
        for (size_t i = 0; i + 3 <= l.size(); i += 3) v.push_back(std::stoi(l.substr(i, 3)));
        out.push_back(v);
    }
    return out;
}

TEST(PaletteFile, LayoutAndRanges)
{
    const auto lines = linesof(kData / "BelvoroV.pal");
    const auto layout = palette_layout();
    // Fatal, because the loop below indexes every expected line.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kPalLines));
    for (int n = 0; n < kPalLines; ++n)
        EXPECT_EQ(lines[n].size(), 3u * layout[n]) << "line " << n + 1 << " holds only its I3 fields";

    const auto v = palette_fields();
    ASSERT_EQ(v[0].size(), 1u);
    EXPECT_EQ(v[0][0], 1) << "colset";
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("set " + std::to_string(s + 1));
        // Index of the set's first line: 1, 23, 45 and 67 for s = 0 to 3.
        const int b = 1 + kSetLines * s;
        const auto& def_draw = v[b];
        const auto& cur_draw = v[b + 1];
        for (int i = 0; i < 6; ++i)
            for (int c : v[b + i]) {
                EXPECT_GE(c, 0);
                EXPECT_LE(c, 255);
            }
        for (const auto* draw : {&def_draw, &cur_draw}) {
            // A std::set drops repeats, so eight members mean eight different colours.
            std::set<int> first8(draw->begin(), draw->begin() + 8);
            EXPECT_EQ(first8.size(), 8u) << "drawing colours 1 to 8 differ";
            for (int i = 0; i < 8; ++i) {
                EXPECT_NE((*draw)[i], 0) << "drawing colour " << i + 1;
                EXPECT_NE((*draw)[i], 3) << "drawing colour " << i + 1;
            }
        }
        EXPECT_EQ(def_draw, cur_draw) << "shipped default equals current";
        EXPECT_EQ(v[b + 2], v[b + 4]);
        EXPECT_EQ(v[b + 3], v[b + 5]);
        for (int k = 0; k < 16; ++k) {
            // Base colours follow the six lines of colour numbers. Each line holds two RGB
            // triples, which must agree; the channels have 6 bits, hence the limit of 63.
            const auto& rgb = v[b + 6 + k];
            for (int c : rgb) {
                EXPECT_GE(c, 0);
                EXPECT_LE(c, 63) << "base colour " << k + 1;
            }
            EXPECT_TRUE(std::equal(rgb.begin(), rgb.begin() + 3, rgb.begin() + 3)) << "base colour " << k + 1;
        }
    }
}

// Relative luminance of a base colour of the shipped file (6-bit channels
// shown as 8 bits, sRGB).
double luminance(const std::vector<std::vector<int>>& v, int set, int index)
{
    // The set counts from 1 and the index from 0: set 3, index 4 is line index 1 + 44 + 6 + 4 =
    // 55.
    const auto& rgb = v[static_cast<size_t>(1 + kSetLines * (set - 1) + 6 + index)];
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        // Widens 6 bits to 8 in integer arithmetic, where the + 31 rounds to nearest: 32 gives
        // 8191 / 63 = 130, and 63 gives 255. Only the last division is in floating point.
        const double s = ((rgb[static_cast<size_t>(c)] & 63) * 255 + 31) / 63 / 255.0;
        // Undoes the sRGB curve, which is linear near black. The weights add up to 1, so white has
        // luminance 1.
        l += weight[c] * (s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
    return l;
}

double contrast(const std::vector<std::vector<int>>& v, int set, int fore, int back)
{
    const double a = luminance(v, set, fore), b = luminance(v, set, back);
    // The lighter colour goes on top, so the order of fore and back does not matter. The result
    // runs from 1 for equal luminance to 1.05 / 0.05 = 21 for white on black; the 0.05 also
    // prevents a division by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(PaletteFile, TextStandsOutFromItsBackground)
{
    // Text 4.5:1, disabled text (the highlight colour) 3:1. The main body is
    // also the plot's background: the axis numbers (drawing colour 5) and
    // colour 14 of the run's end line are drawn on it.
    constexpr double kText = 4.5, kDisabled = 3.0;
    // fore and back are base-colour indexes counted from 0, as luminance takes them.
    struct Pair {
        int set, fore, back;
        double least;
        const char* what;
    };
    // The indexes are written out here, not read from the sets' lines of colour numbers. If the
    // palette assigns another colour to one of these uses, the table must be changed with it.
    const Pair pairs[] = {
        {1, 0, 2, kText, "menus, buttons, main body"},
        {1, 1, 12, kText, "titles, chosen menu item"},
        {1, 4, 2, kText, "axis numbers"},
        {1, 14, 2, kText, "end line"},
        {1, 0, 1, kText, "dialog body"},
        {1, 1, 2, kDisabled, "disabled menu item and button"},
        {1, 4, 1, kDisabled, "greyed dialog label"},
        {2, 0, 2, kText, "menus, buttons, main body"},
        {2, 1, 12, kText, "titles, chosen menu item"},
        {2, 12, 2, kText, "axis numbers"},
        {2, 14, 2, kText, "end line"},
        {2, 0, 1, kText, "dialog body"},
        {2, 1, 2, kDisabled, "disabled menu item and button"},
        {2, 4, 1, kDisabled, "greyed dialog label"},
        {3, 1, 2, kText, "menus, buttons, main body, axis numbers"},
        {3, 1, 12, kText, "titles, chosen menu item"},
        {3, 14, 2, kText, "end line"},
        {3, 11, 4, kText, "dialog body"},
        {4, 0, 2, kText, "menus, buttons, main body"},
        {4, 1, 12, kText, "titles, chosen menu item"},
        {4, 15, 2, kText, "axis numbers"},
        {4, 14, 2, kText, "end line"},
        {4, 0, 3, kText, "dialog body"},
        {4, 1, 2, kDisabled, "disabled menu item and button"},
        {4, 4, 3, kDisabled, "greyed dialog label"},
    };
    const auto v = palette_fields();
    for (const Pair& p : pairs)
        EXPECT_GE(contrast(v, p.set, p.fore, p.back), p.least)
            << "set " << p.set << ", colour " << p.fore << " on " << p.back << ": " << p.what;
}

TEST(PaletteFile, TheBlackBackgroundSetIsDark)
{
    // The structure viewer's "Black Background" selects set 3; its main
    // body (the drawing's background) is dark, the other sets' are light.
    const auto v = palette_fields();
    for (int s = 1; s <= 4; ++s) {
        // The body colour is the fourth field on the set's third line, for set 3 v[47][3]. Its
        // value serves directly as a base-colour index, so this test follows a changed assignment.
        const int body = v[static_cast<size_t>(1 + kSetLines * (s - 1) + 2)][3];
        if (s == 3)
            EXPECT_LT(luminance(v, s, body), 0.1) << "set 3";
        else
            EXPECT_GT(luminance(v, s, body), 0.2) << "set " << s;
    }
}

// ---------------------------------------------------------------- Vardel.htm

// Empty when the tags of an HTML page balance, else the first fault.
// Void elements need no end tag; comments and declarations are skipped.
std::string tag_fault(const std::string& html)
{
    static const std::set<std::string> kVoid{"area", "base", "br", "col", "embed", "hr", "img",
                                             "input", "link", "meta", "source", "track", "wbr"};
    // Stack of the elements still open, innermost last.
    std::vector<std::string> open;
    size_t i = 0;
    while ((i = html.find('<', i)) != std::string::npos) {
        // Tested before ordinary tags, so that markup inside a comment, as in "<!-- <b> -->", is
        // not counted.
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t e = html.find("-->", i);
            if (e == std::string::npos) return "unterminated comment";
            i = e + 3;
            continue;
        }
        const size_t e = html.find('>', i);
        if (e == std::string::npos) return "unterminated tag";
        const std::string tag = html.substr(i + 1, e - i - 1);
        // Moved on before the checks below, so the continue for a declaration cannot find the same
        // "<" again.
        i = e + 1;
        if (tag.empty()) return "empty tag";
        if (tag[0] == '!') continue;
        const bool closing = tag[0] == '/';
        std::string name;
        // The name is the leading run of letters and digits, in lower case: both "<P class=x>" and
        // "</p>" give "p".
        for (size_t k = closing ? 1 : 0; k < tag.size() && std::isalnum(static_cast<unsigned char>(tag[k])); ++k)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[k])));
        if (name.empty()) return "tag without a name: <" + tag + ">";
        if (closing) {
            // Nesting is strict: in "<p><b>x</p>" the innermost open element is b, so "</p>" is a
            // fault. End tags that HTML lets an author omit are required here too.
            if (open.empty() || open.back() != name) return "</" + name + "> does not close the open element";
            open.pop_back();
        } else if (!kVoid.count(name) && tag.back() != '/') {
            open.push_back(name);
        }
    }
    // Names the innermost element left open, even if there are several.
    if (!open.empty()) return "<" + open.back() + "> is not closed";
    return "";
}

TEST(HelpPage, TagCheckerFindsFaults)
{
    struct Case {
        const char* html;
        bool ok;
    };
    const Case cases[] = {
        {"<html><head><meta charset=\"utf-8\"><title>t</title></head><body><p>a<br>b</p></body></html>", true},
        {"<!DOCTYPE html><html><!-- <b> --><body></body></html>", true},
        {"<p><b>x</p></b>", false},
        {"<html><body><p>x</body></html>", false},
        {"<p>x</p></p>", false},
        {"<p x", false},
    };
    // Checks whether a fault is reported, not its wording.
    for (const auto& c : cases) EXPECT_EQ(tag_fault(c.html).empty(), c.ok) << c.html;
}

TEST(HelpPage, WellFormedWithTitleAndEveryCommandWord)
{
    const std::string html = slurp(kData / "Vardel.htm");
    // An empty page would pass tag_fault, so it is ruled out first.
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(tag_fault(html), "");
    const size_t t = html.find("<title>");
    const size_t te = html.find("</title>");
    ASSERT_NE(t, std::string::npos);
    ASSERT_NE(te, std::string::npos);
    // "<title>" is 7 characters long, so the end tag must lie at least one character behind it.
    EXPECT_GT(te, t + 7) << "title is empty";

    // the words of the project-file command table
    const char* words[] = {"icsd", "cambridge", "data", "prelim", "rietveld", "end", "continue",
                           "mixture", "window", "nowindow", "initialize", "job", "save"};
    for (const char* w : words) {
        const std::string cmd = std::string("%") + w;
        bool found = false;
        // Goes on to the next occurrence until one stands as a whole word: "%database" would not
        // count for "%data".
        for (size_t p = html.find(cmd); p != std::string::npos && !found; p = html.find(cmd, p + 1)) {
            const size_t after = p + cmd.size();
            // The end of the page counts as a word end and is tested first, so html[after] is not
            // read there.
            found = after == html.size() || !std::isalpha(static_cast<unsigned char>(html[after]));
        }
        EXPECT_TRUE(found) << cmd;
    }
    for (const char* must : {"vardel project[.vdl] [listing | %test]", "VARDEL_HOME", "Belvoro.xen", "fm"})
        EXPECT_NE(html.find(must), std::string::npos) << must;
}

// ---------------------------------------------------------------- build

TEST(ShippedData, CopiedBesideTheExecutable)
{
    const fs::path beside = fs::path(VARDEL_BINARY).parent_path() / "data";
    for (const char* name : {"Belvoro.xen", "Belvoro.anm", "BelvoroV.pal", "Vardel.htm"}) {
        ASSERT_TRUE(fs::exists(beside / name)) << name;
        std::string copy = slurp(beside / name);
        // Every window start writes the set in use behind the palette's
        // colour lines (its write test), so the copy may carry that line.
        if (std::string(name) == "BelvoroV.pal") {
            const std::string shipped = slurp(kData / name);
            // Accepts exactly one added line: the copy must begin with the shipped bytes, and the
            // first newline behind them must be its last character. Otherwise the copy stays uncut
            // and the comparison below fails.
            if (copy.size() > shipped.size() && copy.compare(0, shipped.size(), shipped) == 0 &&
                copy.find('\n', shipped.size()) == copy.size() - 1)
                copy.resize(shipped.size());
        }
        EXPECT_EQ(copy, slurp(kData / name)) << name;
    }
}

} // namespace
