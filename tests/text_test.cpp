// Text helpers on blank-padded fields, the number reader, the record sort,
// and the text and path helpers of the dialogs.

#include "base/text.hpp"
#include "base/texthelp.hpp"
#include "stophelp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Fills with blanks to n characters; a longer text is cut to n.
std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace

// leftjust works in place and keeps the field's length. The significant length counts up to the
// last nonblank, inner blanks included, so " a b " gives 3; a blank or empty field gives -1, not
// 0.
TEST(Leftjust, MovesTextAndGivesSignificantLength)
{
    struct Case {
        std::string in;
        int length;
        std::string out;
        int sig;
    };
    const Case cases[] = {
        {"   abc  ", 8, "abc     ", 3},
        {" a b ", 5, "a b  ", 3},
        {"abc", 3, "abc", 3},
        {"        ", 8, "        ", -1},
        {"", 0, "", -1},
        // only the first `length` characters take part
        {"  ab  cd", 4, "ab    cd", 2},
        // a length beyond the field is cut to the field
        {"  xy", 40, "xy  ", 2},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        // Starts at a value no case expects, so a call that leaves sig unset fails.
        int sig = 99;
        leftjust(t, c.length, sig);
        EXPECT_EQ(t, c.out) << '"' << c.in << '"';
        EXPECT_EQ(sig, c.sig) << '"' << c.in << '"';
    }
}

// Each cut copies the first word into a blank-padded field and closes the text up to the left,
// with its length unchanged and blanks behind.
TEST(Cutword, CutsFirstWordAndLeftJustifiesTheRest)
{
    struct Case {
        std::string text;
        int wordlen;
        std::string word;
        // The number of characters placed in the word field, at most wordlen: "abcdefgh" cut to 4
        // gives 4, an empty first word gives 0.
        int used;
        std::string rest;
        // Significant length of what is left in the text, -1 once nothing remains.
        int restlen;
    };
    const Case cases[] = {
        {"abcdefgh  xyz   ", 10, "abcdefgh  ", 8, "xyz             ", 3},
        {"abc     ", 5, "abc  ", 3, "        ", -1},
        {"abc", 3, "abc", 3, "   ", -1},
        // a word longer than the word field is cut, but leaves the text whole
        {"abcdefgh x", 4, "abcd", 4, "x         ", 1},
        // a leading blank ends an empty first word
        {" ab  ", 4, "    ", 0, "ab   ", 2},
        // a NUL ends the word like a blank
        {std::string("ab\0cd", 5), 4, "ab  ", 2, "cd   ", 2},
        // leading NULs are passed over like leading blanks
        {std::string("\0\0cd", 4), 4, "    ", 0, "cd  ", 2},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        // Filled with '#' so that the blanks expected behind a short word must come from cutword.
        std::string w(c.wordlen, '#');
        int rest = 99, used = 99;
        cutword(t, static_cast<int>(t.size()), rest, w, c.wordlen, used);
        EXPECT_EQ(w, c.word) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        EXPECT_EQ(t, c.rest) << c.text;
        EXPECT_EQ(rest, c.restlen) << c.text;
    }
}

// The loop runs on the remaining length: "%window" leaves "800 600" with 7, then "600" with 3,
// then nothing with -1, which ends it. The test comes after the cut because rest has no meaning
// before the first one.
TEST(Cutword, SuccessiveCutsWalkTheWords)
{
    std::string t = pad("%window 800 600", 256);
    std::string w(14, ' ');
    int rest = 0, used = 0;
    std::vector<std::string> words;
    do {
        cutword(t, 256, rest, w, 14, used);
        words.push_back(w.substr(0, used));
    } while (rest > 0);
    EXPECT_EQ(words, (std::vector<std::string>{"%window", "800", "600"}));

    // NULs between words: the walk still ends
    t = std::string("coor\0\0na 0", 10);
    words.clear();
    do {
        cutword(t, 10, rest, w, 14, used);
        // The limit of ten words lets the test fail instead of running on if a cut stops making
        // progress.
        words.push_back(w.substr(0, used));
    } while (rest > 0 && words.size() < 10);
    EXPECT_EQ(words, (std::vector<std::string>{"coor", "na", "0"}));
}

// Bytes above 127, such as 0xE9, pass unchanged, and so do letters beyond the given length:
// "RIETVELD" with length 4 becomes "rietVELD".
TEST(Case, ChangesOnlyAsciiLettersOfTheGivenLength)
{
    struct Case {
        bool up;
        std::string in;
        int length;
        std::string out;
    };
    const Case cases[] = {
        {true, "abc XyZ-09_%", 12, "ABC XYZ-09_%"},
        {true, "phase", 1, "Phase"},
        {true, "\xe9t\xe9", 3, "\xe9T\xe9"},
        {false, "ABC xYz-09_%", 12, "abc xyz-09_%"},
        {false, "RIETVELD", 4, "rietVELD"},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        if (c.up)
            upcase(t, c.length);
        else
            lowcase(t, c.length);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

// squeeze closes the gaps in place, fills the freed end with blanks and returns the number of
// characters kept. With length 3, "a b c" turns its first three characters into "ab ", and the "
// c" behind them stays where it was.
TEST(Squeeze, RemovesBlanksAndNulsOverTheWholeLength)
{
    struct Case {
        std::string in;
        int length;
        std::string out;
        int count;
    };
    const Case cases[] = {
        {std::string(" a b\0c  ", 8), 8, "abc     ", 3},
        {"        ", 8, "        ", 0},
        {"abc", 3, "abc", 3},
        // only the first `length` characters take part
        {"a b c", 3, "ab  c", 2},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        int count = -5;
        squeeze(t, c.length, count);
        EXPECT_EQ(t, c.out);
        EXPECT_EQ(count, c.count);
    }

    // A dialog field of 256 characters with text well beyond column 120.
    std::string t(256, ' ');
    std::string expect;
    // Letters go to the even positions and blanks stay at the odd ones, so 128 of the 256
    // characters remain, from the whole width of the field.
    for (int i = 0; i < 256; i += 2) {
        t[i] = static_cast<char>('a' + i % 26);
        expect += t[i];
    }
    int count = 0;
    squeeze(t, 256, count);
    EXPECT_EQ(count, 128);
    EXPECT_EQ(t, pad(expect, 256));
}

// getnumbers fills two arrays in parallel, the value as a real and the same value cut toward zero
// as an integer, so -7.5 gives -7 and -0.5 gives 0. It stops at the first word it cannot read and
// keeps the numbers before it.
TEST(Getnumbers, ReadsWordsAsNumbers)
{
    struct Case {
        std::string line;
        int length; // -1: the whole line
        // On entry the status says how many numbers to read, with 0 for as many as there are.
        int statusin;
        int count;
        // On return 1 means the line was used up and -1 a bad word. If words remain after the
        // requested number, the request comes back: "1 2 3" with 2 gives 2, while "1 2" with 2
        // gives 1.
        int status;
        std::vector<double> reals;
        std::vector<int> ints;
    };
    // A number is an optional minus, digits and at most one point; a plus sign, an exponent, a
    // comma or a lone sign is a bad word. 99999999999 fails too, as it does not fit the integer
    // array.
    const std::vector<Case> cases = {
        {"12.5 -3 .25", -1, 0, 3, 1, {12.5, -3.0, 0.25}, {12, -3, 0}},
        {"  1   2 3     ", -1, 0, 3, 1, {1, 2, 3}, {1, 2, 3}},
        {"7. -0.5 0.1", -1, 0, 3, 1, {7.0, -0.5, 0.1}, {7, 0, 0}},
        {"00012 -007.50", -1, 0, 2, 1, {12.0, -7.5}, {12, -7}},
        // how many to read
        {"1 2 3", -1, 2, 2, 2, {1, 2}, {1, 2}},
        {"1 2", -1, 2, 2, 1, {1, 2}, {1, 2}},
        {"1 2 3", 3, 0, 2, 1, {1, 2}, {1, 2}},
        // no word at all leaves the status as it came
        {"        ", -1, 0, 0, 0, {}, {}},
        {"", -1, 3, 0, 3, {}, {}},
        // bad words end the scan
        {"1 x 3", -1, 0, 1, -1, {1}, {1}},
        {"1 2-3", -1, 0, 1, -1, {1}, {1}},
        {"1.2.3", -1, 0, 0, -1, {}, {}},
        {"1,2", -1, 0, 0, -1, {}, {}},
        {"- 5", -1, 0, 0, -1, {}, {}},
        {". 5", -1, 0, 0, -1, {}, {}},
        {"+5", -1, 0, 0, -1, {}, {}},
        {"1e3", -1, 0, 0, -1, {}, {}},
        {"3 99999999999", -1, 0, 1, -1, {3}, {3}},
        // a carriage return at the end and NUL padding are not words
        {"1 2\r   ", -1, 0, 2, 1, {1, 2}, {1, 2}},
        {std::string("1 2\0\0\0", 6), -1, 0, 2, 1, {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::array<double, kMaxNumbers> reals;
        std::array<int, kMaxNumbers> ints;
        // The arrays start at 99 so that the zeros expected behind the last number must have been
        // written by the call, also when the scan ends in an error.
        reals.fill(99.0);
        ints.fill(99);
        int count = -7;
        int status = c.statusin;
        getnumbers(line, c.length < 0 ? static_cast<int>(line.size()) : c.length, reals, ints,
                   count, status);
        EXPECT_EQ(count, c.count) << c.line;
        EXPECT_EQ(status, c.status) << c.line;
        for (int i = 0; i < kMaxNumbers; ++i) {
            const std::size_t u = static_cast<std::size_t>(i);
            EXPECT_EQ(reals[u], u < c.reals.size() ? c.reals[u] : 0.0) << c.line << " #" << i;
            EXPECT_EQ(ints[u], u < c.ints.size() ? c.ints[u] : 0) << c.line << " #" << i;
        }
    }
}

// The line is changed by the call: the carriage return becomes a blank, and the length stays 6.
TEST(Getnumbers, BlanksTrailingCarriageReturnInTheLine)
{
    std::string line = "4 5\r  ";
    std::array<double, kMaxNumbers> reals;
    std::array<int, kMaxNumbers> ints;
    int count = 0, status = 0;
    getnumbers(line, 6, reals, ints, count, status);
    EXPECT_EQ(line, "4 5   ");
}

TEST(Getnumbers, FortyNumbersFitAFortyFirstIsAnError)
{
    struct Case {
        int numbers;
        int statusin;
        int count;
        int status;
    };
    // The limit is 40 numbers. A 41st is an error when all are wanted or 50 were asked for, but
    // not when 40 were asked for, since reading then stops before it.
    const Case cases[] = {
        {40, 0, 40, 1},
        {41, 0, 40, -1},
        {41, 40, 40, 40},
        {45, 50, 40, -1},
    };
    for (const auto& c : cases) {
        std::string line;
        for (int i = 1; i <= c.numbers; ++i) line += std::to_string(i) + ' ';
        std::array<double, kMaxNumbers> reals;
        std::array<int, kMaxNumbers> ints;
        int count = 0, status = c.statusin;
        getnumbers(line, static_cast<int>(line.size()), reals, ints, count, status);
        EXPECT_EQ(count, c.count) << c.numbers;
        EXPECT_EQ(status, c.status) << c.numbers;
        // The fortieth number is stored even when the call ends with the error status.
        EXPECT_EQ(reals[39], 40.0);
        EXPECT_EQ(ints[39], 40);
    }
}

namespace {

// Records of two words: a real key and a label letter.
std::vector<std::int32_t> keyedrecords(const std::vector<std::pair<float, char>>& recs)
{
    std::vector<std::int32_t> words;
    for (auto [key, label] : recs) {
        // The bits of the real key are kept in an integer word, since the records share one array
        // of 32-bit words; a plain conversion would lose fractions such as 30.5.
        words.push_back(std::bit_cast<std::int32_t>(key));
        words.push_back(label);
    }
    return words;
}

// Reads back one label per record as a string, so an order can be compared at a glance. w is the
// number of words in a record, and labelword counts from 1.
std::string labels(const std::vector<std::int32_t>& words, int w, int labelword)
{
    std::string s;
    for (std::size_t i = static_cast<std::size_t>(labelword - 1); i < words.size(); i += w)
        s += static_cast<char>(words[i]);
    return s;
}

} // namespace

// The sort is not stable, and this fixes the exact order. Ascending, the records with key 5 come
// out as c, f, a although they went in as a, c, f; a change of the passes that reorders them shows
// up here.
TEST(Gapsort, OrderOfEqualKeysFollowsTheExchangePasses)
{
    const std::vector<std::pair<float, char>> recs = {{5, 'a'}, {3, 'b'}, {5, 'c'}, {1, 'd'},
                                                      {3, 'e'}, {5, 'f'}, {2, 'g'}};
    struct Case {
        int k;
        std::string order;
    };
    // The size of k names the key word within the record, and a negative sign asks for descending
    // order.
    const Case cases[] = {{1, "dgbecfa"}, {-1, "acfbegd"}};
    for (const auto& c : cases) {
        auto words = keyedrecords(recs);
        // The arguments after the array are the first record, the number of records, the words per
        // record and the key.
        gapsort(words, 1, 7, 2, c.k);
        EXPECT_EQ(labels(words, 2, 2), c.order) << "k = " << c.k;
    }
}

TEST(Gapsort, SortsOnlyTheGivenRunOnTheGivenWord)
{
    // Records of three words: label, key, filler; records 2 to 5 sorted.
    std::vector<std::int32_t> words;
    const std::vector<std::pair<char, float>> recs = {
        {'p', 9.0f}, {'q', 30.5f}, {'r', -1.25f}, {'s', 12.0f}, {'t', 0.0f}, {'u', -50.0f}};
    for (auto [label, key] : recs) {
        words.push_back(label);
        words.push_back(std::bit_cast<std::int32_t>(key));
        words.push_back(label + 100);
    }
    // Sorts 4 records from record 2 on by their second word: -1.25, 0, 12 and 30.5 give r, t, s,
    // q. Records 1 and 6 stay put, although u with -50 would come first in a full sort.
    gapsort(words, 2, 4, 3, 2);
    EXPECT_EQ(labels(words, 3, 1), "prtsqu");
    // The third word was set to the label plus 100, so this shows that records move as a whole.
    for (std::size_t i = 0; i < words.size(); i += 3) EXPECT_EQ(words[i + 2], words[i] + 100);

    auto one = words;
    gapsort(one, 3, 1, 3, -2); // a single record stays
    EXPECT_EQ(one, words);
}

TEST(Gapsort, DoubleRecords)
{
    std::vector<double> words = {2.5, 1, 0.5, 2, 1.5, 3, 0.5, 4};
    gapsort(words, 1, 4, 2, 1);
    EXPECT_EQ(words, (std::vector<double>{0.5, 2, 0.5, 4, 1.5, 3, 2.5, 1}));
}

TEST(GapsortDeath, RecordsBeyondTheArrayStopTheRun)
{
    std::vector<std::int32_t> words(6, 0);
    EXPECT_EXIT(
        asmain([&] {
            // The death test matches what the child writes to standard error, so standard output
            // is sent there as well.
            dup2(2, 1);
            // Six words hold three records of two, but records 2 to 4 are asked for and would need
            // eight words.
            gapsort(words, 2, 3, 2, 1);
        }),
        testing::ExitedWithCode(1), "gapsort: records outside the work array");
}

// Gives a length, so a text with nothing but blanks and NULs yields 0, where leftjust reports -1.
// A NUL inside counts: 'a', NUL, 'b' and a blank give 3.
TEST(Trimlen, LastCharacterNeitherBlankNorNul)
{
    struct Case {
        std::string text;
        int len;
    };
    const Case cases[] = {
        {std::string(20, ' '), 0},
        {std::string("ab\0   ", 6), 2},
        {"", 0},
        {"  a", 3},
        {std::string("a\0b ", 4), 3},
        {std::string(3, '\0'), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(trimlen(c.text), c.len);
}

// The text keeps its length, as the removed blanks reappear at the end: 450 blanks, "tail" and 46
// blanks become "tail" and 496 blanks.
TEST(Stripleft, RemovesLeadingBlanksOfTheWholeText)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"   abc  ", "abc     "},
        {"     ", "     "},
        {"x y ", "x y "},
        {std::string(450, ' ') + "tail" + std::string(46, ' '), "tail" + std::string(496, ' ')},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        stripleft(t);
        EXPECT_EQ(t, c.out);
    }
}

// More lenient than getnumbers: blanks inside are ignored, so " - 3.5 " is -3.5, and a blank or
// empty text is 0 instead of an error. The comparison is exact, so 0.1 must come out as the
// nearest double.
TEST(Str2real, ValueOfATypedNumber)
{
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"-12.5", -12.5}, {"  .25", 0.25},   {"7.", 7.0},      {"        ", 0.0},
        {"", 0.0},        {" - 3.5 ", -3.5}, {"0.1", 0.1},     {"1.5406  ", 1.5406},
        {"42", 42.0},     {"-0.001", -0.001}, {"100.000", 100.0},
    };
    for (const auto& c : cases) {
        const std::string before = c.text;
        EXPECT_EQ(str2real(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(c.text, before);
    }
}

// The result is the position before the last blank or separator at or before pos, counted from 1.
// In "c:/data/x.dat" position 9 is the x, the slash stands at 8, and 7 comes back. With no break,
// or one in the first column, the result is 0.
TEST(Wrapcol, BacksUpToBlankOrSeparator)
{
    struct Case {
        std::string text;
        int pos;
        int result;
    };
    const Case cases[] = {
        {"c:/data/x.dat", 9, 7}, // at the x: the last letter of "data"
        {"abcdef", 4, 0},
        {"ab cd", 5, 2},
        {"ab cd", 3, 2}, // on the blank itself
        {"ab cd", 50, 2}, // beyond the text: from its end
        {" abc", 4, 0},
        {"a/b", 0, 0},
    };
    for (const auto& c : cases) {
        int pos = c.pos;
        // wrapcol returns the new position and also stores it in its argument, so the copy keeps
        // the table entry intact for both checks.
        EXPECT_EQ(wrapcol(c.text, pos), c.result) << c.text << " at " << c.pos;
        EXPECT_EQ(pos, c.result);
    }
}

// One separator at the end is dropped before the split, so "c:/dir/" gives "c:" and "dir". A file
// directly under the root gets a blank directory, and blanks inside a name are kept.
TEST(Splitpath, DirectoryAndNameAtTheLastSeparator)
{
    struct Case {
        std::string path;
        std::string dir;
        std::string name;
    };
    const Case cases[] = {
        {"/work/dir/file.pha", "/work/dir", "file.pha"},
        {"c:/dir/", "c:", "dir"},
        {"file.pha", "", "file.pha"},
        {"/file.pha", "", "file.pha"},
        {"", "", ""},
        {"   ", "", ""},
        {"/", "", ""},
        {"data/a b.pha      ", "data", "a b.pha"},
    };
    for (const auto& c : cases) {
        // The sizes of the two strings set the field widths, and the '#' filling shows that unused
        // places are overwritten with blanks.
        std::string dir(16, '#'), name(12, '#');
        splitpath(c.path, dir, name);
        EXPECT_EQ(dir, pad(c.dir, 16)) << c.path;
        EXPECT_EQ(name, pad(c.name, 12)) << c.path;
    }
}
