// Palette shades and colour packing.

#include <gtest/gtest.h>

#include <array>

#include "gui/colours.hpp"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb unpack(int v)
{
    Rgb c{};
    rgbunpack(v, c.r, c.g, c.b);
    return c;
}

TEST(Colours, ShadesTintsAndWhiteOfPureRed)
{
    std::array<int, 256> pal{};
    pal[0] = rgbpack(63, 0, 0);
    pal[3] = rgbpack(0, 0, 3);
    shadepalette(pal);
    struct Case {
        int entry;
        Rgb want;
    } cases[] = {
        {16, {29, 0, 0}},  // shade 1: 0.475 x 63
        {64, {49, 0, 0}},  // shade 4: 0.778515625 x 63
        {80, {63, 4, 4}},  // tint 1
        {192, {63, 33, 33}}, // tint 8
        {208, {63, 63, 63}}, {224, {63, 63, 63}}, {240, {63, 63, 63}},
        {83, {4, 4, 7}},   // channel 3 at tint 1
        {0, {63, 0, 0}},   // the base colour itself stays
    };
    for (const Case& c : cases) EXPECT_EQ(unpack(pal[c.entry]), c.want) << "entry " << c.entry;
}

// The shades and tints are defined by a single-precision loop (the shade
// factor m := m + (1 - m)/4 from 0.3, the tint factor accumulated by adding
// 1/15); the integer forms must agree with it for every 8-bit channel.
TEST(Colours, IntegerShadesEqualTheSinglePrecisionLoop)
{
    for (int v = 0; v <= 255; ++v) {
        std::array<int, 256> pal{};
        pal[5] = v; // red channel only; channels above 63 take part as stored
        shadepalette(pal);
        float m = 0.3f;
        for (int j = 1; j <= 4; ++j) {
            m = m + (1.0f - m) / 4.0f;
            EXPECT_EQ(pal[5 + 16 * j] & 255, static_cast<int>(m * static_cast<float>(v))) << "v " << v << " shade " << j;
        }
        float t = 0.0f;
        const float step = 1.0f / 15.0f;
        for (int k = 1; k <= 8; ++k) {
            t += step;
            const int want = static_cast<int>(static_cast<float>(v) + t * static_cast<float>(63 - v));
            EXPECT_EQ(pal[5 + 64 + 16 * k] & 255, want) << "v " << v << " tint " << k;
        }
    }
}

TEST(Colours, PackAndUnpack)
{
    EXPECT_EQ(rgbpack(1, 2, 3), 197121);
    EXPECT_EQ(unpack(0x3f3f3f), (Rgb{63, 63, 63}));
    EXPECT_EQ(unpack(rgbpack(70, 64, 127)), (Rgb{6, 0, 63})) << "each channel its low 6 bits";
}

} // namespace
