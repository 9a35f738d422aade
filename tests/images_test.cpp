// The picture files of the snapshot tests and the hard copy: the exact
// comparer of the goldens and the 24-bit BMP writer, byte by byte.

#include "filehelp.hpp"
#include "tmpdir.hpp"

#include "platform/images.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A w x h picture whose pixel (x, y) is red x, green y, blue 200.
platform::Rgb ramp(int w, int h)
{
    platform::Rgb img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.px.insert(img.px.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200});
    return img;
}

void setpixel(platform::Rgb& img, int x, int y, std::uint8_t blue)
{
    img.px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x)) * 3 + 2] = blue;
}

} // namespace

TEST(Imagecompare, FindsEveryDifferenceOutsideTheMasks)
{
    struct Case {
        const char* what;
        platform::Rgb actual;
        std::vector<platform::Maskrect> masks;
        bool same;
        long count;
        int x1, y1, x2, y2;
    };
    platform::Rgb onepixel = ramp(6, 4);
    setpixel(onepixel, 4, 2, 7);
    platform::Rgb twopixels = onepixel;
    setpixel(twopixels, 1, 3, 9);
    const Case cases[] = {
        {"the same pixels", ramp(6, 4), {}, true, 0, 0, 0, -1, -1},
        {"one pixel off", onepixel, {}, false, 1, 4, 2, 4, 2},
        {"one pixel off inside a mask", onepixel, {{3, 1, 4, 2}}, true, 0, 0, 0, -1, -1},
        {"a mask beside the pixel", onepixel, {{0, 0, 3, 3}}, false, 1, 4, 2, 4, 2},
        {"one of two pixels masked", twopixels, {{4, 2, 4, 2}}, false, 1, 1, 3, 1, 3},
        {"two pixels, their box", twopixels, {}, false, 2, 1, 2, 4, 3},
        {"another width", ramp(7, 4), {}, false, 28, 0, 0, 6, 3},
        {"another height, all masked", ramp(6, 3), {{0, 0, 9, 9}}, false, 18, 0, 0, 5, 2},
    };
    tmpdir::Here here;
    ASSERT_TRUE(platform::writepng("golden.png", ramp(6, 4)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("t.diff.png");
        const platform::Imagediff d = platform::compareimage(c.actual, "golden.png", ".", "t", c.masks);
        EXPECT_EQ(d.same, c.same) << d.text;
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ((std::vector<int>{d.x1, d.y1, d.x2, d.y2}), (std::vector<int>{c.x1, c.y1, c.x2, c.y2}));
        EXPECT_EQ(std::filesystem::exists("t.diff.png"), !c.same);
        EXPECT_EQ(d.text.empty(), c.same);
    }
    platform::Rgb back;
    ASSERT_TRUE(platform::readpng("golden.png", back));
    EXPECT_TRUE(back.px == ramp(6, 4).px); // the golden itself is never touched
}

TEST(Imagecompare, AMissingGoldenIsADifference)
{
    tmpdir::Here here;
    const platform::Imagediff d = platform::compareimage(ramp(2, 2), "none.png", ".", "t");
    EXPECT_FALSE(d.same);
    EXPECT_EQ(d.text, "t: no golden image none.png");
    EXPECT_TRUE(std::filesystem::exists("t.actual.png"));
}

// Two rows of three pixels: 9 bytes of pixels padded to 12 per row, the
// bottom row first, each pixel blue, green, red.
TEST(Bmpwriter, HeaderRowsPaddingAndByteOrder)
{
    tmpdir::Here here;
    const platform::Rgb img{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}};
    ASSERT_TRUE(platform::writebmp("t.bmp", img));
    const std::vector<int> want = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                 // file header: size 54 + 24, pixels at 54
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,               // 40-byte info header: 3 x 2, 1 plane, 24 bits
        0, 0, 0, 0, 24, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0,    // no compression, 24 bytes, 2835 pixels a metre
        0, 0, 0, 0, 0, 0, 0, 0,                                         // no colour table
        12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,                    // bottom row
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};                            // top row
    const std::string bytes = filehelp::slurp("t.bmp");
    EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.end()), want);
}

TEST(Bmpwriter, AnEmptyPictureWritesNoFile)
{
    tmpdir::Here here;
    EXPECT_FALSE(platform::writebmp("t.bmp", platform::Rgb{}));
    EXPECT_FALSE(std::filesystem::exists("t.bmp"));
}
