// Fonts of the window: the option texts, the built-in cell font, and real
// fonts through fontconfig and FreeType (skipped without DejaVu).

#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "platform/fonts.hpp"
#include "platform/ftfont.hpp"
#include "gui/fonts.hpp"
#include "windowhelp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Both families must be listed under exactly these names; one alone is not enough, and the fixture
// then skips its tests.
bool havedejavu()
{
    const auto faces = platform::ftfamilies();
    return std::find(faces.begin(), faces.end(), "DejaVu Sans") != faces.end() &&
           std::find(faces.begin(), faces.end(), "DejaVu Sans Mono") != faces.end();
}

struct RealFonts : ::testing::Test {
    void SetUp() override
    {
        platform::setdisplay(platform::Display::none);
        // Real fonts have to be requested before the check below, because cellfontonly() may still
        // report that only the cell font can be used.
        platform::usecellfont(false);
        if (platform::cellfontonly() || !havedejavu()) GTEST_SKIP() << "fontconfig finds no DejaVu";
    }
    // GoogleTest calls this even after a skip in SetUp, so the font choice is reset either way.
    void TearDown() override { platform::resetfonts(); }
};

} // namespace

TEST(FontOption, AsTheConfigurationNamesIt)
{
    struct Case {
        const char* face;
        int flen, h, w;
        const char* want;
    };
    // flen is the count of face characters that matter, so the padded "Arial     " with 5 gives
    // 'Arial'. A height of 0 drops the h part, a width of 0 drops both w and "be", and a height of
    // 120 comes out as h20.
    const Case cases[] = {{"Arial     ", 5, 15, 6, "t'Arial'h15w6be"},  {"Arial", 5, 0, 6, "t'Arial'w6be"},
                          {"Arial", 5, 15, 0, "t'Arial'h15"},        {"Courier New", 11, 16, 8, "t'Courier New'h16w8be"},
                          {"Arial", 5, 120, 7, "t'Arial'h20w7be"},   {"Arial", 5, 8, 8, "t'Arial'h8w8be"},
                          {"Lucida Sans Typewriter Bold Wide", 32, 9, 5, "t'Lucida Sans Typewriter Bold Wide'h9w5be"}};
    for (const Case& c : cases) {
        std::string want = c.want;
        // Only short texts are padded. The last case is 41 characters long, and an unconditional
        // resize would cut its end off.
        if (want.size() < 30) want.resize(30, ' ');
        EXPECT_EQ(fontoption(c.face, c.flen, c.h, c.w), want);
    }
}

TEST(CellFont, ConfiguredFontsAndWidths)
{
    windowhelp::openwindow();
    // Two characters of 6 pixels each; after fixfont() the same text takes 2 x 8 = 16.
    EXPECT_EQ(textwidth("OK"), 12);
    fixfont();
    EXPECT_EQ(fontcell.width, 8.0);
    EXPECT_EQ(fontcell.height, 16.0);
    EXPECT_EQ(fontcell.type, 1.0);
    EXPECT_EQ(fontcell.ascent, 13.0);
    EXPECT_EQ(textwidth("OK"), 16);
    normfont();
    EXPECT_EQ(fontcell.width, 6.0);
    EXPECT_EQ(fontcell.height, 15.0);
    EXPECT_EQ(fontcell.ascent, 12.0);
    // An unknown face keeps the font in use.
    Graphs(0, 32, "t'Helvetica'h20w10be", 0, 0);
    Graphs(0, 33, "", 0, 0);
    // It would be 10 if the request for the unknown face had taken effect.
    EXPECT_EQ(fontcell.width, 6.0);
    windowhelp::closewindow();
}

TEST_F(RealFonts, SizesFacesAndDrawing)
{
    ASSERT_TRUE(platform::selectfont("t'Arial'h15w6be"));
    platform::Fontinfo f = platform::fontinfo();
    EXPECT_EQ(f.height, 15);
    EXPECT_NEAR(f.avgwidth, 6.0, 0.5);
    // A pixwidth of 0 goes with a proportional face; the fixed face below reports its 8 pixels and
    // type 1.
    EXPECT_EQ(f.pixwidth, 0);
    EXPECT_EQ(f.type, 0);

    ASSERT_TRUE(platform::selectfont("t'Courier'h16w8be"));
    f = platform::fontinfo();
    EXPECT_EQ(f.pixwidth, 8);
    EXPECT_EQ(f.type, 1);
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(platform::textwidth(std::string(1, c)), 8) << c;
    EXPECT_EQ(platform::textwidth("W.\x01\xe9"), 32); // a control byte advances one blank

    EXPECT_FALSE(platform::selectfont("t'NoSuchFace'h15w6be"));
    // The refused face leaves the 8 x 16 font selected, and the drawing below relies on that cell
    // size.
    EXPECT_EQ(platform::fontinfo().pixwidth, 8);

    // Text is transparent: the box colour stays between the strokes.
    platform::Canvas c;
    c.resize(100, 30);
    c.fillRect(0, 0, 99, 29, 7);
    platform::drawtext(c, 2, 2, "Hm", 0);
    int ink = 0, box = 0;
    // Two 8 x 16 cells starting at (2, 2) cover x and y from 2 to 17, 256 pixels in all. Every
    // pixel that is not colour 0 counts as box.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 18; ++x) (c.pixel(x, y) == 0 ? ink : box) += 1;
    EXPECT_GT(ink, 20);
    EXPECT_GT(box, 100);
    EXPECT_EQ(c.pixel(60, 20), 7);

    const auto faces = platform::facetable();
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    // adjacent_find sees only neighbouring duplicates, so this check depends on the sorted order
    // tested just above.
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    EXPECT_LE(faces.size(), 200u);
    for (const char* want : {"Arial", "Courier", "DejaVu Sans"}) EXPECT_NE(std::find(faces.begin(), faces.end(), want), faces.end()) << want;
}
