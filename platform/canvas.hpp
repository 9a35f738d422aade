#pragma once
// The program's own framebuffer: W x H pixels of 8-bit palette indices and a
// 256-entry palette of packed 6-bit colours (red + 256 green + 65536 blue).
// Every pixel the program shows is set here by the exact rasteriser below:
// no anti-aliasing, corners in any order, ends inclusive, everything cut to
// the clip rectangle (inclusive bounds; the whole canvas by default).
// Coordinates are 32-bit; far-off line ends are clipped exactly, so the
// visible part of a line is what the whole line would set.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct Point {
    int x = 0, y = 0;
};

// A stored rectangle of indices (image buffers, screen saves): one byte per pixel.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
};

// An RGB picture, 3 bytes per pixel, rows top down.
struct Rgb {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
};

// One 6-bit channel value shown as 8 bits.
inline std::uint8_t sixtoeight(std::uint32_t v) { return static_cast<std::uint8_t>(((v & 63u) * 255u + 31u) / 63u); }

class Canvas {
public:
    Canvas() { resize(0, 0); }
    // New size: every pixel index 0, clip the whole canvas; the palette stays.
    void resize(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    void setPaletteEntry(int index, std::uint32_t packed) { pal_[static_cast<std::size_t>(index & 255)] = packed; }
    std::uint32_t paletteEntry(int index) const { return pal_[static_cast<std::size_t>(index & 255)]; }
    const std::array<std::uint32_t, 256>& palette() const { return pal_; }

    // Clip rectangle, inclusive; cut to the canvas.
    void setClip(int x1, int y1, int x2, int y2);
    void clearClip() { setClip(0, 0, w_ - 1, h_ - 1); }
    int clipX1() const { return cx1_; }
    int clipY1() const { return cy1_; }
    int clipX2() const { return cx2_; }
    int clipY2() const { return cy2_; }

    int pixel(int x, int y) const; // -1 outside the canvas
    void plot(int x, int y, int c)
    {
        if (x >= cx1_ && x <= cx2_ && y >= cy1_ && y <= cy2_) px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(c);
    }
    // Horizontal run x1..x2 (x1 <= x2) on row y, clipped.
    void hspan(int x1, int x2, int y, int c);

    void line(int x1, int y1, int x2, int y2, int c);
    void rect(int x1, int y1, int x2, int y2, int c);     // outline
    void fillRect(int x1, int y1, int x2, int y2, int c); // outline and inside
    // Ellipse inscribed in the box (x1, y1)-(x2, y2); a point box sets one pixel.
    void ellipse(int x1, int y1, int x2, int y2, int c);
    void fillEllipse(int x1, int y1, int x2, int y2, int c);
    void polygon(std::span<const Point> pts, int c); // closed outline
    // Even-odd rule at pixel centres plus the outline, so a fill covers its outline.
    void fillPolygon(std::span<const Point> pts, int c);

    // The rectangle cut to the canvas (ignores the clip).
    Image get(int x1, int y1, int x2, int y2) const;
    // Top-left at (x, y); ignores the clip, cut at the canvas edges.
    void put(const Image& img, int x, int y);

    Rgb snapshot() const;
    const std::vector<std::uint8_t>& indices() const { return px_; }

private:
    template <class F> void ellipseSpans(int x1, int y1, int x2, int y2, F&& row) const;
    int w_ = 0, h_ = 0;
    int cx1_ = 0, cy1_ = 0, cx2_ = -1, cy2_ = -1;
    std::vector<std::uint8_t> px_;
    std::array<std::uint32_t, 256> pal_{};
};

} // namespace platform
