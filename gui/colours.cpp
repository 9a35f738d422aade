#include "gui/colours.hpp"

#include "platform/platform.hpp"

#include <cstdint>

namespace {

// Shade j of a channel: trunc(m_j v) with m_1 = 0.3 + 0.7/4 and
// m_{j+1} = m_j + (1 - m_j)/4, that is 19/40, 97/160, 451/640, 1993/2560.
// Integer arithmetic gives the exact truncation (a product such as 0.475 x 40
// must give 19, not 18.999...).
constexpr int kShadeNum[4] = {19, 97, 451, 1993};
constexpr int kShadeDen[4] = {40, 160, 640, 2560};

// Tint k of 8 moves a channel k/15 of the way towards 63, truncated.
int tint(int v, int k) { return (15 * v + (63 - v) * k) / 15; }

constexpr int kWhite = 0x3f3f3f;

} // namespace

int rgbpack(int r, int g, int b) { return r + 256 * g + 65536 * b; }

void rgbunpack(int colour, int& r, int& g, int& b)
{
    r = colour & 63;
    g = (colour >> 8) & 63;
    b = (colour >> 16) & 63;
}

void shadepalette(std::array<int, 256>& pal)
{
    for (std::size_t c = 0; c < 16; ++c) {
        // The channels as stored: a value above 63 takes part unmasked.
        const int r = pal[c] & 255, g = (pal[c] >> 8) & 255, b = (pal[c] >> 16) & 255;
        for (int j = 1; j <= 4; ++j) {
            const int n = kShadeNum[j - 1], d = kShadeDen[j - 1];
            pal[c + 16 * j] = rgbpack(r * n / d, g * n / d, b * n / d);
        }
        for (int k = 1; k <= 8; ++k) pal[c + 64 + 16 * k] = rgbpack(tint(r, k), tint(g, k), tint(b, k));
        pal[c + 208] = pal[c + 224] = pal[c + 240] = kWhite;
    }
}

void palshades(std::array<int, 256>& pal)
{
    shadepalette(pal);
    platform::Canvas& cv = platform::canvas();
    for (int i = 0; i < 256; ++i) cv.setPaletteEntry(i, static_cast<std::uint32_t>(pal[static_cast<std::size_t>(i)]));
}

void palentry(int index, int colour)
{
    const int i = index & 0xffff;
    if (i > 255) return;
    platform::canvas().setPaletteEntry(i, static_cast<std::uint32_t>(colour));
}
