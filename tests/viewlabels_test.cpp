// Labels of the structure picture in the viewer's stroke font: where a
// label is drawn, its sizes, the label normaliser, the alphabet's grid and
// a snapshot of it; the star marker of unnamed points.

#include "guiharness.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "base/messages.hpp"
#include "platform/platform.hpp"

#include <cmath>

namespace {

using namespace viewhelp;
using windowhelp::px;

// The lit pixels' bounding box in a region (everything not background).
struct Bounds {
    int x1 = 99999, y1 = 99999, x2 = -1, y2 = -1;
    int n = 0;
};
Bounds lit(int x1, int y1, int x2, int y2, int background)
{
    Bounds b;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (px(x, y) != background) {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
                ++b.n;
            }
    return b;
}

class ViewLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetviewer();
        windowhelp::openwindow();
        clear();
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        resetviewer();
    }
    void clear() { Graphs(2, 6, "", 15, 15); }
    // One shown atom at pixel (200, 100).
    void atom(const std::string& label)
    {
        viewatoms.ndisp = 1;
        Viewentry& e = viewatoms.at(1);
        e = Viewentry{};
        e.label = (label + std::string(8, ' ')).substr(0, 8);
        e.radius = 0.3;
        e.px = 200;
        e.py = 100;
    }
};

TEST_F(ViewLabels, PlaceAndSize)
{
    double sx = 0, sy = 0;
    labelsize(10, sx, sy);
    EXPECT_EQ(sx, 1.0);
    EXPECT_EQ(sy, 1.5);
    struct Case {
        std::string label;
        int x1, y2; // first column, lowest row
    };
    // "C(12)" is drawn as "C12" centred on the atom, from x 191 with its
    // baseline at 103; a leading blank puts the baseline at 94.
    const Case cases[] = {{"C(12)", 191, 103}, {" C12", 191, 94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear();
        atom(c.label);
        labelpass(sx, sy, 0);
        const Bounds b = lit(150, 60, 260, 140, 15);
        if (c.label[0] != ' ') {
            EXPECT_EQ(b.x1, c.x1);
        }
        EXPECT_EQ(b.y2, c.y2);
        EXPECT_EQ(b.y1, c.y2 - 6); // capitals and digits are 4 high
    }
    EXPECT_EQ(noparens("C(12)   "), "C12");

    // A character outside the alphabet draws nothing and advances.
    clear();
    stroketext("C#1", 100, 200, 1, 1.5, 0);
    const platform::Rgb unknown = platform::canvas().snapshot();
    clear();
    stroketext("C 1", 100, 200, 1, 1.5, 0);
    EXPECT_EQ(platform::canvas().snapshot().px, unknown.px);
    EXPECT_GT(lit(90, 180, 140, 210, 15).x2, 114); // the "1" after the gap

    // Hidden atoms, hydrogens and peaks by their switches.
    struct Skip {
        std::string label;
        double radius;
        int hydrogens, peaks;
        bool drawn;
    };
    const Skip skips[] = {{"C(1)", -0.3, 1, 1, false}, {"H(1)", 0.3, 0, 1, false}, {"H(1)", 0.3, 1, 1, true},
                          {"Q1", 0.3, 1, 0, false},    {"Q1", 0.3, 1, 1, true},    {"        ", 0.3, 1, 1, false}};
    for (const Skip& s : skips) {
        SCOPED_TRACE(s.label);
        clear();
        atom(s.label);
        viewatoms.at(1).radius = s.radius;
        viewstate.hydrogens = s.hydrogens;
        viewstate.peaks = s.peaks;
        labelpass(sx, sy, 0);
        EXPECT_EQ(lit(150, 60, 260, 140, 15).n > 0, s.drawn);
    }
}

TEST(ViewLabelSizes, ByMeanPixelRadius)
{
    struct Case {
        double f, sx, sy;
    };
    const Case cases[] = {{9.99, 0.75, 1.0}, {10, 1.0, 1.5}, {14.99, 1.0, 1.5}, {15, 1.5, 2.0},
                          {22, 2.0, 2.8},    {29.9, 2.0, 2.8}, {30, 3.0, 4.0}};
    for (const Case& c : cases) {
        double sx = 0, sy = 0;
        labelsize(c.f, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.f;
        EXPECT_EQ(sy, c.sy) << c.f;
    }
}

TEST(ViewStrokeFont, AlphabetOnItsGrid)
{
    ASSERT_EQ(std::string(kStrokeAlphabet).size(), 72u);
    EXPECT_EQ(strokecount(1), 0);
    for (int d = 2; d <= 72; ++d) {
        SCOPED_TRACE(std::string(1, kStrokeAlphabet[d - 1]));
        const int n = strokecount(d);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 6);
        for (int k = 0; k < n; ++k) {
            const Stroke& s = strokes(d)[k];
            for (int x : {s.x1, s.x2}) EXPECT_TRUE(x >= 0 && x <= 5) << x;
            for (int y : {s.y1, s.y2}) EXPECT_TRUE(y >= -2 && y <= 4) << y;
        }
    }
}

TEST_F(ViewLabels, AlphabetSnapshot)
{
    const std::string a(kStrokeAlphabet + 1);
    for (int row = 0; row < 3; ++row) stroketext(a.substr(std::size_t(row) * 24, 24), 20, 80 + 60 * row, 3, 3, 0);
    windowhelp::expectgolden("viewer_alphabet");
}

TEST_F(ViewLabels, Normaliser)
{
    vspecies.count = 2;
    vspecies.sym[0] = "Cl";
    vspecies.sym[1] = "C ";
    platform::loadscript("wait 400\nwait 400\n"); // the two error boxes close by themselves
    platform::clearlog();
    struct Case {
        std::string label, result;
        int length, status;
    };
    const Case cases[] = {{"C12", "C(12)", 5, 0},       {"C(12)", "C(12)", 5, 0},  {"Cl3", "Cl(3)", 5, 0},
                          {"Zz3", "Zz3", 3, -1},        {"C123456", "C123456", 7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string result;
        int length = 0, status = 9;
        labelnorm(c.label, result, length, status);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(status, c.status);
    }
    int boxes = 0;
    for (const std::string& l : platform::eventlog())
        if (l.rfind("msgbox ", 0) == 0 && l.find("illegal label:Zz3") != std::string::npos) ++boxes;
    EXPECT_EQ(boxes, 1);
}

TEST_F(ViewLabels, StarMarker)
{
    plotcolours[13] = 4;
    struct Case {
        int r, d;
    };
    // Half-lengths 4, 1 and 0 give diagonals of 3, 1 and 1.
    for (const Case c : {Case{4, 3}, Case{1, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.r);
        clear();
        starmark(300, 300, c.r);
        EXPECT_EQ(px(300 + c.d, 300 + c.d), 4);
        EXPECT_EQ(px(300 - c.d, 300 + c.d), 4);
        EXPECT_EQ(px(300 + c.d + 1, 300 + c.d + 1), 15);
        EXPECT_EQ(px(300 + c.r, 300), 4);
        EXPECT_EQ(px(300 + c.r + 1, 300), 15);
        const Bounds b = lit(280, 280, 320, 320, 15);
        EXPECT_EQ(b.x2 - 300, std::max(c.r, c.d));
    }
}

} // namespace
