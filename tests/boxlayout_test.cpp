// Layout of message boxes and the line editor's rules, measured in the
// 6-pixel cell font: where a text breaks, how far a box widens, where the
// caret lands and what a field shows after a key.

#include "gui/msgbox.hpp"
#include "gui/promptdlg.hpp"
#include "gui/textfield.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for a real font's text width, so each expected pixel value below can be worked out by
// hand: a width of 48 holds 8 characters.
int cells(std::string_view s) { return 6 * static_cast<int>(s.size()); }

// Reduces lines to their lengths, so the layout cases can state long wrapped texts as a few
// numbers.
std::vector<int> lengths(const std::vector<std::string>& lines)
{
    std::vector<int> n;
    for (const std::string& l : lines) n.push_back(static_cast<int>(l.size()));
    return n;
}

std::string repeat(std::string_view piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Level 1 of a 720 x 485 window with the menu bar: drawing area below the
// bar, above the status strip.
Boxframe mainframe()
{
    // The area is 432 pixels high (459 - 27), the number the vertical centring below starts from.
    // leftedge keeps its default until a test moves it.
    Boxframe f;
    f.ix1 = 0;
    f.iy1 = 27;
    f.ix2 = 720;
    f.iy2 = 459;
    return f;
}

} // namespace

// Two limits act together, pixels and characters, and the tighter one decides. Text beyond
// maxlines is dropped, and an empty text still gives one empty line rather than none.
TEST(Boxlines, BreaksAtBlanksAndCutsWordsWiderThanALine)
{
    struct Case {
        const char* what;
        std::string text;
        int width, maxchars, maxlines;
        std::vector<std::string> lines;
    };
    const std::string word120 = repeat("0123456789", 12);
    // A blank at a break vanishes, while a path separator moves to the next line. In 54 pixels 9
    // characters fit, so "alpha beta" with its 10 must break. In 600 pixels 100 would fit, but
    // maxchars 9 still ends the line after "aaaa bbbb". At 288 pixels a line takes 48 characters,
    // so the 120-character word splits into 48, 48 and 24.
    const Case cases[] = {
        {"fits", "short text", 600, 79, 10, {"short text"}},
        {"empty", "", 600, 79, 10, {""}},
        {"blank before the limit", "alpha beta gamma", 54, 79, 10, {"alpha", "beta", "gamma"}},
        {"character limit", "aaaa bbbb cccc", 600, 9, 10, {"aaaa bbbb", "cccc"}},
        {"path separator", "c:/data/x.dat", 48, 79, 10, {"c:/data", "/x.dat"}},
        {"ten lines at most", repeat("ab ", 30), 12, 79, 10, std::vector<std::string>(10, "ab")},
        {"long word cut where it stops fitting", word120, 288, 79, 10,
         {word120.substr(0, 48), word120.substr(48, 48), word120.substr(96)}},
        {"long word after a short one", "ab " + word120.substr(0, 60), 288, 79, 10,
         {"ab", word120.substr(0, 48), word120.substr(48, 12)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxlines(c.text, c.width, c.maxchars, c.maxlines, cells), c.lines);
    }
}

// The box starts at half the width of the area and grows by a fifth at a time, 360 to 432 to 518
// pixels, until the text needs no more than three lines or the area is used up.
TEST(Boxlayout, WidensUntilThreeLinesOrTheWholeArea)
{
    struct Case {
        const char* what;
        Boxstyle style;
        std::string text;
        int x1, x2;
        std::vector<int> lines;
    };
    // Seven ten-letter groups less the last blank make a line of 69, or 414 pixels. At 432 wide
    // that fits without an icon, but not with one, so msgbox widens once more than msgboxat for
    // the same text. At full width the 79-character limit holds 8 groups a line, so ten lines show
    // 80 of the 120 groups.
    const Case cases[] = {
        // 200 characters: 180-540 needs five lines, 144-576 four, 101-619 three.
        {"widens twice", Boxstyle::msgbox, repeat("abcdefghi ", 20), 101, 619, {69, 69, 59}},
        {"short text keeps the quarter width", Boxstyle::msgbox, "one line", 180, 540, {8}},
        {"full width, ten lines", Boxstyle::msgbox, repeat("abcdefghi ", 120), 20, 700,
         std::vector<int>(10, 79)},
        {"msgboxat: no icon, wider text", Boxstyle::msgboxat, repeat("abcdefghi ", 20), 144, 576,
         {69, 69, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Boxlayout box = boxlayout(c.style, c.text, mainframe(), cells);
        EXPECT_EQ(box.x1, c.x1);
        EXPECT_EQ(box.x2, c.x2);
        EXPECT_EQ(lengths(box.lines), c.lines);
    }
}

TEST(Boxlayout, HeightAndVerticalPlace)
{
    Boxframe f = mainframe();
    // One line: H = 10 + 20 + 21 + 10 + 15 + 40 = 116.
    const Boxlayout bottom = boxlayout(Boxstyle::msgboxatbottom, "Vardel ends ok", f, cells);
    // The box stands 10 pixels above the lower edge of the area, 459.
    EXPECT_EQ(bottom.y2, 449);
    EXPECT_EQ(bottom.y1, 449 - 116);
    const Boxlayout middle = boxlayout(Boxstyle::msgboxat, "Vardel ends ok", f, cells);
    EXPECT_EQ(middle.y1, 27 + (432 - 116) / 2);
    EXPECT_EQ(middle.textx, middle.x1 + 5 + 4);
    // The icon of msgbox makes the box at least as tall as icon plus buttons.
    const Boxlayout icon = boxlayout(Boxstyle::msgbox, "x", f, cells);
    // One line needs only 116 pixels, the icon column 130, so here the second term decides.
    EXPECT_EQ(icon.y2, std::max(icon.y1 + 116, icon.y1 + 10 + 50 + 40 + 30));
    EXPECT_EQ(icon.textx, icon.x1 + 20 + 40);
    // msgboxat centres between its left edge and the right of the area.
    f.leftedge = 88;
    const Boxlayout shifted = boxlayout(Boxstyle::msgboxat, "x", f, cells);
    // The room from 88 to 720 is 632 pixels: its centre is 404, and half of it is 316, so the box
    // reaches 158 to each side.
    EXPECT_EQ(shifted.x1, 404 - 158);
    EXPECT_EQ(shifted.x2, 404 + 158);
}

// The caret index counts the characters between the first shown one and the caret. Trailing blanks
// are padding, not text, so a click beyond the last character lands after it.
TEST(Textfield, CaretFromAClick)
{
    const std::string text = "abcdef    ";
    struct Case {
        int first, dx, ci;
    };
    const Case cases[] = {
        {1, 0, 0},   // at the start
        {1, -4, 0},  // left of the text
        {1, 13, 2},  // inside the third character
        {1, 200, 6}, // right of the end: after the last character
        {4, 7, 1},   // scrolled view: counted from the first shown character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(fieldclick(text, c.first, c.dx, cells), c.ci);
    }
    // A field of blanks only counts as empty, so the caret can only go to the start.
    EXPECT_EQ(fieldclick("          ", 1, 30, cells), 0);
}

// The text keeps its padded length: an insert uses up a trailing blank and a removal adds one. The
// caret's place in the whole text is first - 1 + ci, with first counted from 1.
TEST(Textfield, KeysChangeTextAndCaret)
{
    struct Case {
        const char* what;
        std::string text;
        int first, ci, maxlen, key, numeric;
        std::string after;
        int afterfirst, afterci;
        // False only where a full field refuses a character; a letter ignored by a numeric field
        // still returns true.
        bool accepted;
    };
    // Printable keys arrive as negated character codes. With first 4 and ci 0 the caret stands
    // before "d": backspace removes the hidden "c" and moves first to 3, while delete removes "d"
    // and leaves the view alone. End gives ci 5, since 3 hidden characters plus 5 make 8.
    const Case cases[] = {
        {"insert in the middle", "abcd  ", 1, 2, 6, -'X', 0, "abXcd ", 1, 3, true},
        {"backspace", "abcd  ", 1, 2, 6, -8, 0, "acd   ", 1, 1, true},
        {"backspace at the start does nothing", "abcd  ", 1, 0, 6, -8, 0, "abcd  ", 1, 0, true},
        {"backspace at a scrolled start deletes the hidden character", "abcdefgh", 4, 0, 8, -8, 0, "abdefgh ", 3, 0,
         true},
        {"left at a scrolled start scrolls back", "abcdefgh", 4, 0, 8, -1004, 0, "abcdefgh", 3, 0, true},
        {"home in a scrolled view goes to the text's start", "abcdefgh", 4, 2, 8, -1007, 0, "abcdefgh", 1, 0, true},
        {"end counts the hidden characters", "abcdefgh", 4, 0, 8, -1001, 0, "abcdefgh", 4, 5, true},
        {"delete at a scrolled start deletes the shown one", "abcdefgh", 4, 0, 8, -1011, 0, "abcefgh ", 4, 0, true},
        {"left", "abcd  ", 1, 2, 6, -1004, 0, "abcd  ", 1, 1, true},
        {"right stops at the end", "abcd  ", 1, 4, 6, -1006, 0, "abcd  ", 1, 4, true},
        {"home", "abcd  ", 1, 3, 6, -1007, 0, "abcd  ", 1, 0, true},
        {"end", "abcd  ", 1, 0, 6, -1001, 0, "abcd  ", 1, 4, true},
        {"delete after the caret", "abcd  ", 1, 1, 6, -1011, 0, "acd   ", 1, 1, true},
        {"delete at the end does nothing", "abcd  ", 1, 4, 6, -1011, 0, "abcd  ", 1, 4, true},
        {"full field refuses", "abcd  ", 1, 4, 4, -'e', 0, "abcd  ", 1, 4, false},
        {"numeric field ignores letters", "12    ", 1, 2, 6, -'x', 1, "12    ", 1, 2, true},
        {"numeric field takes a minus sign", "12    ", 1, 0, 6, -'-', 1, "-12   ", 1, 1, true},
        {"numeric field takes a point", "12    ", 1, 2, 6, -'.', 1, "12.   ", 1, 3, true},
        {"any other code changes nothing", "abcd  ", 1, 2, 6, -1003, 0, "abcd  ", 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        Txtedit st;
        st.first = c.first;
        st.ci = c.ci;
        EXPECT_EQ(fieldkey(text, st, c.maxlen, c.key, c.numeric), c.accepted);
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(st.first, c.afterfirst);
        EXPECT_EQ(st.ci, c.afterci);
    }
}

TEST(Textfield, AFullLengthNameSurvivesAnEdit)
{
    // 256-character field holding 255: one more fits, and a character typed
    // into the middle keeps every other one.
    std::string text = repeat("0123456789abcde", 17) + " "; // 255 + blank
    ASSERT_EQ(text.size(), 256u);
    // Copied first because fieldkey edits text in place.
    const std::string before = text.substr(0, 255);
    Txtedit st;
    st.ci = 100;
    ASSERT_TRUE(fieldkey(text, st, 256, -'#', 0));
    EXPECT_EQ(text, before.substr(0, 100) + "#" + before.substr(100));
    // The insert took the last blank, so all 256 places are in use and even a caret in the middle
    // gets no room.
    EXPECT_FALSE(fieldkey(text, st, 256, -'#', 0));
}

TEST(Textfield, ViewFollowsTheCaret)
{
    const std::string text = repeat("abcdefghij", 4) + "      "; // 40 characters
    struct Case {
        const char* what;
        int first, ci;
        int shown, caretx, afterfirst;
    };
    // At the end of the 40 characters the last full view starts at 31, with the caret 10 cells in,
    // at pixel 60. Starting at 35 would show only 6 characters, so the view moves back to 31.
    const Case cases[] = {
        // A 60-pixel field shows 10 characters.
        {"cut at the right, caret in view", 1, 3, 10, 18, 1},
        {"end: the view follows to the end", 1, 40, 10, 60, 31},
        {"typing at the end follows", 25, 16, 10, 60, 31},
        {"room left after the end brings hidden characters back", 35, 6, 10, 60, 31},
        {"a caret inside a scrolled view leaves it", 11, 2, 10, 12, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Txtedit st;
        st.first = c.first;
        st.ci = c.ci;
        const Fieldview v = fieldview(text, st, 60, cells);
        EXPECT_EQ(v.shown, c.shown);
        EXPECT_EQ(v.caretx, c.caretx);
        EXPECT_EQ(st.first, c.afterfirst);
        // Scrolling may shift first and ci only in opposite directions: 1 and 40 become 31 and 10,
        // both 40 characters into the text.
        EXPECT_EQ(st.first - 1 + st.ci, c.first - 1 + c.ci) << "the caret stays at its character";
    }
}

// The box spans x from 100 to 600 and starts at y 50. Its height is a sum of prompt, field rows
// and button row, so each expected value is spelled out by its parts.
TEST(Promptlayout, FieldsButtonsAndHeight)
{
    const Promptgeom g;
    std::vector<Promptfield> fields = {{20, "Name", "abc", 2}, {256, "Path", "", 2}, {5, "", "", 0}};
    // Prompt of one line; three rows of one field: P = 51, F = 100.
    const Promptlayout one = promptlayout(100, 50, 600, "Enter File Name", 1, 1, fields, 2, g, cells);
    EXPECT_EQ(one.lines, std::vector<std::string>{"Enter File Name"});
    EXPECT_EQ(one.y2, 50 + 10 + 20 + 51 + 100 + 40);
    ASSERT_EQ(one.boxes.size(), 3u);
    // After the widest label, a lineheight and a character.
    EXPECT_EQ(one.boxes[0].x1, 100 + 5 + 24 + 20 + 6);
    // A field that fits gets two cells more than its 20 characters.
    EXPECT_EQ(one.boxes[0].x2 - one.boxes[0].x1, 22 * 6);
    EXPECT_EQ(one.boxes[0].labelx, one.boxes[0].x1 - 24 - 6);
    // 256 characters: the box shows at most 80 and stops inside the window.
    EXPECT_EQ(one.boxes[1].x2, std::min(one.boxes[1].x1 + 80 * 6, 600 - 5 - 10));
    EXPECT_EQ(one.boxes[1].y1 - one.boxes[0].y1, 30);
    // A negative labelx marks a field without a label.
    EXPECT_LT(one.boxes[2].labelx, 0); // no label
    ASSERT_EQ(one.buttons.size(), 2u);
    // The buttons share the 490 inner pixels with equal gaps before, between and after them: (490
    // - 112) / 3 = 126.
    const int bw = 36 + 20, gap = (500 - 10 - 2 * bw) / 3;
    EXPECT_EQ(one.buttons[0].x1, 105 + gap);
    EXPECT_EQ(one.buttons[1].x1, 105 + 2 * gap + bw);
    EXPECT_EQ(one.buttons[0].y1, one.y2 - 5 - 30);
    // Two columns: fields side by side, every started row counted.
    const Promptlayout two = promptlayout(100, 50, 600, "", 11, 1, fields, 2, g, cells);
    EXPECT_EQ(two.boxes[1].x1 - two.boxes[0].x1, 490 / 2);
    EXPECT_EQ(two.boxes[1].y1, two.boxes[0].y1);
    EXPECT_EQ(two.boxes[2].y1 - two.boxes[0].y1, 30);
    // Three fields in two columns start two rows, so the field part is 70 instead of 100, and the
    // empty prompt shrinks its part from 51 to 10.
    EXPECT_EQ(two.y2, 50 + 10 + 20 + 10 + 70 + 40);
}
