/*
 * Moves pixels of three bytes (red, green, blue, rows from the top without gaps) between memory
 * and picture files, and judges a picture against a stored one. PNG goes through a cairo surface,
 * so each pixel is packed into or unpacked from a 32-bit word; BMP is laid out by hand. The
 * comparer builds on the PNG pair and leaves pictures behind as evidence when the golden cannot be
 * read or differs. No state is kept between calls.
 */
#include "platform/images.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {

// An empty picture is refused before cairo is asked. The px array must hold w * h * 3 bytes.
bool writepng(const std::string& path, const Rgb& img)
{
    if (img.w <= 0 || img.h <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.w, img.h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.h; ++y) {
        // Cairo's stride counts bytes and may exceed w * 4, so it is applied to the byte pointer
        // before the cast to words.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < img.w; ++x) {
            const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x)) * 3;
            // Red, green and blue go to bits 16-23, 8-15 and 0-7: 0x12, 0x34, 0x56 become
            // 0xff123456. RGB24 leaves the top byte unused.
            row[x] = 0xff000000u | (std::uint32_t(img.px[k]) << 16) | (std::uint32_t(img.px[k + 1]) << 8) | img.px[k + 2];
        }
    }
    // Cairo must be told of pixels written directly into its memory before it uses the surface
    // again.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// On failure img stays as it was; on success its size and pixels are both replaced.
bool readpng(const std::string& path, Rgb& img)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    img.w = cairo_image_surface_get_width(s);
    img.h = cairo_image_surface_get_height(s);
    img.px.assign(static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h) * 3, 0);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < img.w; ++x) {
            const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x)) * 3;
            img.px[k] = static_cast<std::uint8_t>(row[x] >> 16);
            img.px[k + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            img.px[k + 2] = static_cast<std::uint8_t>(row[x]);
        }
    }
    cairo_surface_destroy(s);
    return true;
}

bool writebmp(const std::string& path, const Rgb& img)
{
    if (img.w <= 0 || img.h <= 0) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 + 3 = 18, cut down to
    // 16.
    const std::uint32_t rowbytes = (static_cast<std::uint32_t>(img.w) * 3 + 3) & ~3u;
    const std::uint32_t imagebytes = rowbytes * static_cast<std::uint32_t>(img.h);
    unsigned char head[54] = {'B', 'M'};
    // Stores v lowest byte first, whatever the byte order of the host. Header bytes that nobody
    // sets stay zero from the initialiser.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(2, 54 + imagebytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(img.w));
    // A positive height announces rows from bottom to top, so the writing loop starts at the last
    // row.
    put32(22, static_cast<std::uint32_t>(img.h));
    head[26] = 1;  // planes
    head[28] = 24; // bits per pixel
    put32(34, imagebytes);
    put32(38, 2835); // 72 dpi
    put32(42, 2835);
    bool ok = std::fwrite(head, 1, 54, f) == 54;
    // One buffer serves every row. Its padding stays zero because the loop fills just the first w
    // * 3 bytes.
    std::vector<unsigned char> row(rowbytes, 0);
    for (int y = img.h - 1; ok && y >= 0; --y) { // bottom-up rows, BGR
        for (int x = 0; x < img.w; ++x) {
            const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x)) * 3;
            row[static_cast<std::size_t>(x) * 3] = img.px[k + 2];
            row[static_cast<std::size_t>(x) * 3 + 1] = img.px[k + 1];
            row[static_cast<std::size_t>(x) * 3 + 2] = img.px[k];
        }
        ok = std::fwrite(row.data(), 1, rowbytes, f) == rowbytes;
    }
    // The file is closed even after a failed write, and a failing close counts too, as buffered
    // bytes may reach the disc only then.
    return std::fclose(f) == 0 && ok;
}

Imagediff compareimage(const Rgb& actual, const std::string& golden, const std::string& outdir,
                       const std::string& name, const std::vector<Maskrect>& masks)
{
    Imagediff d;
    const char* upd = std::getenv("VARDEL_UPDATE_GOLDEN");
    // Returns before the golden is read, so masks play no part and no evidence is written.
    if (upd && std::string_view(upd) == "1") {
        d.same = writepng(golden, actual);
        if (!d.same) d.text = name + ": cannot write the golden " + golden;
        return d;
    }
    Rgb want;
    // Without a readable golden the result is a mismatch with count 0 and an empty box; the actual
    // picture is saved for inspection.
    if (!readpng(golden, want)) {
        d.text = name + ": no golden image " + golden;
        writepng((std::filesystem::path(outdir) / (name + ".actual.png")).string(), actual);
        return d;
    }
    auto masked = [&](int x, int y) {
        return std::any_of(masks.begin(), masks.end(), [&](const Maskrect& m) { return x >= m.x1 && x <= m.x2 && y >= m.y1 && y <= m.y2; });
    };
    Rgb diff = actual;
    // With unequal sizes no pixels are compared and masks are ignored: the whole of actual counts
    // as differing.
    if (want.w != actual.w || want.h != actual.h) {
        d.count = static_cast<long>(actual.w) * actual.h;
        d.x1 = 0;
        d.y1 = 0;
        d.x2 = actual.w - 1;
        d.y2 = actual.h - 1;
        d.text = name + ": size " + std::to_string(actual.w) + "x" + std::to_string(actual.h) + " differs from the golden's " +
                 std::to_string(want.w) + "x" + std::to_string(want.h);
    } else {
        // The box starts inside out, with x1, y1 past the far edge and x2, y2 at their default -1,
        // so the first differing pixel sets all four.
        d.x1 = actual.w;
        d.y1 = actual.h;
        for (int y = 0; y < actual.h; ++y)
            for (int x = 0; x < actual.w; ++x) {
                const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(actual.w) + static_cast<std::size_t>(x)) * 3;
                const bool same = actual.px[k] == want.px[k] && actual.px[k + 1] == want.px[k + 1] && actual.px[k + 2] == want.px[k + 2];
                if (same || masked(x, y)) {
                    // Equal and masked pixels fade to a grey from 64 (black) to 765 / 6 + 64 = 191
                    // (white), against which the red stands out.
                    const auto g = static_cast<std::uint8_t>((actual.px[k] + actual.px[k + 1] + actual.px[k + 2]) / 6 + 64);
                    diff.px[k] = diff.px[k + 1] = diff.px[k + 2] = g;
                    continue;
                }
                ++d.count;
                d.x1 = std::min(d.x1, x);
                d.y1 = std::min(d.y1, y);
                d.x2 = std::max(d.x2, x);
                d.y2 = std::max(d.y2, y);
                diff.px[k] = 255;
                diff.px[k + 1] = 0;
                diff.px[k + 2] = 0;
            }
        if (d.count == 0) {
            d.same = true;
            // Undoes the inside-out start, so that a match reports the default empty box.
            d.x1 = d.y1 = 0;
            return d;
        }
        d.text = name + ": " + std::to_string(d.count) + " pixels differ within (" + std::to_string(d.x1) + "," + std::to_string(d.y1) +
                 ")-(" + std::to_string(d.x2) + "," + std::to_string(d.y2) + ")";
    }
    const std::filesystem::path dir(outdir);
    writepng((dir / (name + ".actual.png")).string(), actual);
    writepng((dir / (name + ".diff.png")).string(), diff);
    return d;
}

} // namespace platform
