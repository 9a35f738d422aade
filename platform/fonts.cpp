/*
 * Holds one current font and answers metric and drawing calls from it along one of two paths: cell
 * glyphs scaled here, or FreeType through the ft functions. selectfont() parses an option text,
 * completes the sizes and records the font; fontinfo(), textwidth() and drawtext() then branch on
 * its real flag. cellfontonly() settles which path a selection takes, and a display reset forgets
 * that. Until a real font has been selected, the cell font draws even where FreeType is available.
 */
#include "platform/fonts.hpp"

#include "platform/cellfont.hpp"
#include "platform/display.hpp"
#include "platform/ftfont.hpp"
#include "platform/hooks.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

struct Current {
    std::string face = "Arial";
    int h = 16, w = 8;
    bool bold = false;
    bool real = false; // drawn by FreeType
};
Current g_font;
int g_cellonly = -1; // -1 not decided yet

bool fixedface(const std::string& face) { return face == "Courier"; }

// Source columns of the 8-wide glyph behind target column cx of a cell w
// wide: the nearest one when enlarging; all it covers when shrinking, so
// that no one-pixel stroke is lost.
unsigned char columnmask(int cx, int w)
{
    // Rounds the start down and the end up. For w 4, column 1 covers source columns 2 and 3, mask
    // 0x30; for w 16, column 3 takes source column 1 alone, mask 0x40.
    const int a = cx * 8 / w, b = std::max(a + 1, ((cx + 1) * 8 + w - 1) / w);
    unsigned char m = 0;
    for (int c = a; c < b && c < 8; ++c) m |= static_cast<unsigned char>(0x80 >> c);
    return m;
}

struct Option {
    std::string face;
    int h = 0, w = 0;
    bool bold = false;
};

bool parseoption(std::string_view text, Option& o)
{
    std::size_t k = text.find_first_not_of(' ');
    if (k == std::string_view::npos || text.substr(k, 2) != "t'") return false;
    k += 2;
    const std::size_t e = text.find('\'', k);
    if (e == std::string_view::npos) return false;
    o.face = std::string(text.substr(k, e - k));
    while (!o.face.empty() && o.face.back() == ' ') o.face.pop_back();
    // Letters other than h, w and e are passed over, and a blank ends the option.
    // "t'Courier'h15be" gives height 15, width 0 and bold.
    for (k = e + 1; k < text.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        ++k;
        if (c == 'h' || c == 'w') {
            int v = 0;
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) v = v * 10 + (text[k++] - '0');
            (c == 'h' ? o.h : o.w) = v;
        } else if (c == 'e') {
            o.bold = true;
        } else if (c == ' ') {
            break;
        }
    }
    return !o.face.empty();
}

} // namespace

bool cellfontonly()
{
    if (g_cellonly < 0) {
        const char* f = std::getenv("VARDEL_FONT");
        // ftstart() is tested last, so a headless or forced cell run does not start fontconfig at
        // all.
        g_cellonly = (display() == Display::headless || (f && std::string_view(f) == "cell") || !ftstart()) ? 1 : 0;
    }
    return g_cellonly == 1;
}

void usecellfont(bool on)
{
    // Turning the cell font off still falls back to it when FreeType cannot start. The selected
    // font returns to the default either way.
    g_cellonly = on ? 1 : (ftstart() ? 0 : 1);
    g_font = Current{};
}

void resetfonts()
{
    g_cellonly = -1;
    g_font = Current{};
}

namespace {
// The comma expression registers the hook during static initialisation; without it a cell-or-real
// decision would outlive the display it was made for.
[[maybe_unused]] const bool installed = (ondisplayreset(resetfonts), true);
} // namespace

std::vector<std::string> facetable()
{
    std::vector<std::string> faces{"Arial", "Courier"};
    if (!cellfontonly()) {
        for (const std::string& f : ftfamilies()) faces.push_back(f);
    }
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    if (faces.size() > 200) {
        // Keep the two built-in faces within the first 200.
        std::vector<std::string> kept;
        // At most 198 names plus the two built-in ones where they sort later, so 200 at most,
        // still in sorted order.
        for (const std::string& f : faces)
            if (kept.size() < 198 || f == "Arial" || f == "Courier") kept.push_back(f);
        faces.assign(kept.begin(), kept.begin() + std::min<std::size_t>(kept.size(), 200));
    }
    return faces;
}

bool selectfont(std::string_view option)
{
    Option o;
    if (!parseoption(option, o)) return false;
    // A missing height or width follows the other in the 8 x 16 proportion.
    if (o.h <= 0 && o.w <= 0) {
        o.h = 16;
        o.w = 8;
    } else if (o.h <= 0) {
        o.h = 2 * o.w;
    } else if (o.w <= 0) {
        // Halving cuts, so h15 gives width 7; the lower bound keeps h1 from giving width 0.
        o.w = std::max(1, o.h / 2);
    }
    if (cellfontonly()) {
        if (o.face != "Arial" && o.face != "Courier") return false;
        g_font = Current{o.face, o.h, o.w, o.bold, false};
        return true;
    }
    // Done before g_font changes, so a refused face leaves the current font in place.
    if (!ftselect(o.face, o.h, o.w, o.bold)) return false;
    g_font = Current{o.face, o.h, o.w, o.bold, true};
    return true;
}

Fontinfo fontinfo()
{
    if (g_font.real) return ftinfo();
    Fontinfo f;
    // Arial is reported as proportional although its cells all advance by the same w here.
    f.type = fixedface(g_font.face) ? 1 : 0;
    f.ascent = g_font.h - g_font.h / 5;
    f.pixwidth = fixedface(g_font.face) ? g_font.w : 0;
    f.height = g_font.h;
    f.avgwidth = g_font.w;
    return f;
}

int textwidth(std::string_view bytes)
{
    if (g_font.real) return fttextwidth(bytes);
    return static_cast<int>(bytes.size()) * g_font.w;
}

void drawtext(Canvas& canvas, int x, int y, std::string_view bytes, int colour)
{
    if (g_font.real) {
        ftdrawtext(canvas, x, y, bytes, colour);
        return;
    }
    const int h = g_font.h, w = g_font.w;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char* g = cellglyph(static_cast<unsigned char>(bytes[i]));
        const long long x0 = static_cast<long long>(x) + static_cast<long long>(i) * w;
        // A cell ending just left of the clip area is kept when x0 + w equals clipX1, because bold
        // paints one pixel beyond the cell.
        if (!g || x0 > canvas.clipX2() || x0 + w < canvas.clipX1()) continue;
        for (int cy = 0; cy < h; ++cy) {
            unsigned char row = 0;
            // The row counterpart of columnmask(): at h 8 each target row merges two source rows,
            // at h 32 each source row serves two target rows.
            for (int r = cy * 16 / h; r < std::max(cy * 16 / h + 1, ((cy + 1) * 16 + h - 1) / h); ++r) row |= g[r];
            if (!row) continue;
            for (int cx = 0; cx < w; ++cx) {
                if (!(row & columnmask(cx, w))) continue;
                const int px = static_cast<int>(x0) + cx;
                canvas.plot(px, y + cy, colour);
                // Bold is a second copy one pixel to the right; the advance stays w.
                if (g_font.bold) canvas.plot(px + 1, y + cy, colour);
            }
        }
    }
}

} // namespace platform
