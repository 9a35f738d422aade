// Real fonts: fontconfig finds the installed scalable families and their
// files, FreeType renders them monochrome and hinted. "Arial" is drawn with
// DejaVu Sans and "Courier" with DejaVu Sans Mono. A font is sized so that
// ascender plus descender is the cell height and the mean advance of "a" to
// "z" rounds to the cell width; every glyph of the 256 byte codes is made
// once per font and kept.

#include "platform/ftfont.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

namespace platform {

namespace {

// left runs from the pen to the first column and top from the baseline up to the first row. A
// default glyph has no pixels and draws nothing.
struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    std::vector<std::uint8_t> bits; // one byte per pixel, 1 set
};

struct Font {
    std::array<Glyph, 256> glyph;
    Fontinfo info;
};

struct Engine {
    bool tried = false, ok = false;
    FT_Library lib = nullptr;
    std::vector<std::string> families;
    // Keyed by the face name as requested, so "Arial" and "DejaVu Sans" get separate entries
    // although both use the same family. Entries are not removed, which keeps current valid while
    // the map grows.
    std::map<std::tuple<std::string, int, int, bool>, std::unique_ptr<Font>> fonts;
    // Borrowed from fonts; null until the first successful ftselect().
    const Font* current = nullptr;
};
Engine eng;

// Windows-1252 bytes 128-159; 0 where the code page leaves a hole.
const char32_t kCp1252[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Returns 0 for bytes without a character. From 160 up Windows-1252 agrees with Unicode, so the
// byte is its own code point; 128 goes through the table to 0x20AC.
char32_t unicode(unsigned char b)
{
    if (b < 32 || b == 127) return 0;
    if (b >= 128 && b < 160) return kCp1252[b - 128];
    return b;
}

// Fontconfig answers with its closest match, which can be another family than the one asked for;
// ftselect() therefore checks the name beforehand. An empty path means no match or no file.
std::string fontfile(const std::string& family, bool bold)
{
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to be applied before FcFontMatch(), which expects a completed
    // pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    std::string path;
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied before the pattern is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return path;
}

// Measures at the size currently set on the face, so it has to be called again after each size
// change. Advances are in 1/64 pixel. A letter that fails to load adds nothing, while the divisor
// stays 26.
double meanadvance(FT_Face face)
{
    double sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_TARGET_MONO) == 0) sum += static_cast<double>(face->glyph->advance.x) / 64.0;
    }
    return sum / 26.0;
}

// Opens the face, fits its height and then its width, renders all byte codes and closes the face
// again. Returns null when no file is found or it cannot be opened; a single glyph that fails to
// load does not stop the rest.
std::unique_ptr<Font> makefont(const std::string& family, int h, int w, bool bold)
{
    const std::string real = family == "Arial" ? "DejaVu Sans" : family == "Courier" ? "DejaVu Sans Mono" : family;
    const std::string path = fontfile(real, bold);
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(eng.lib, path.c_str(), 0, &face) != 0) return nullptr;
    auto font = std::make_unique<Font>();
    // Vertical size: ascender plus descender is h pixels.
    const double units = static_cast<double>(face->ascender - face->descender);
    // FreeType's descender is normally negative, so the subtraction adds the two extents. With
    // 2048 units per em, ascender 1900 and descender -500, a height of 15 gives 15 * 2048 / 2400 =
    // 12.8 pixels per em.
    const double px = h * static_cast<double>(face->units_per_EM) / (units > 0 ? units : face->units_per_EM);
    // Horizontal scale: the mean a-z advance rounds to w.
    double sx = 1.0;
    // At 72 dpi one point is one pixel, so these 1/64 point sizes are 1/64 pixels. The first
    // setting is unstretched, to measure the natural width.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(px * 64)), static_cast<FT_F26Dot6>(std::lround(px * 64)), 72, 72);
    const double m0 = meanadvance(face);
    if (w > 0 && m0 > 0) {
        sx = w / m0;
        // Hinted advances do not grow evenly with the size, so the first estimate is corrected up
        // to eight times. For w 6, a mean of 6.4 rounds to 6 and stops; 6.6 rounds to 7 and
        // multiplies sx by 6 / 6.6.
        for (int k = 0; k < 8; ++k) {
            FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(px * sx * 64)), static_cast<FT_F26Dot6>(std::lround(px * 64)), 72, 72);
            const double m = meanadvance(face);
            if (std::lround(m) == w) break;
            sx *= w / m;
        }
    }
    // The loop can end just after changing sx, so the final scale is applied again before anything
    // is rendered or measured.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(px * sx * 64)), static_cast<FT_F26Dot6>(std::lround(px * 64)), 72, 72);
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    int blank = 0;
    // Adding 32 before the shift rounds to the nearest pixel: 420/64 is 6.56 and gives 7.
    if (FT_Load_Char(face, ' ', FT_LOAD_TARGET_MONO) == 0) blank = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    for (int b = 0; b < 256; ++b) {
        Glyph& g = font->glyph[static_cast<std::size_t>(b)];
        const char32_t cp = unicode(static_cast<unsigned char>(b));
        // Set ahead of both skips below, so a code that cannot be drawn still moves the pen by one
        // blank.
        g.advance = blank;
        if (cp == 0) continue; // control bytes draw nothing and advance one blank
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
        const FT_GlyphSlot s = face->glyph;
        g.advance = static_cast<int>((s->advance.x + 32) >> 6);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.w = static_cast<int>(s->bitmap.width);
        g.h = static_cast<int>(s->bitmap.rows);
        g.bits.resize(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h));
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                // Monochrome bitmaps pack eight pixels to a byte, leftmost in the highest bit, and
                // rows lie pitch bytes apart, which can include padding. Column 10 is in byte 1,
                // shifted down by 5.
                const unsigned char byte = s->bitmap.buffer[static_cast<std::ptrdiff_t>(r) * s->bitmap.pitch + c / 8];
                g.bits[static_cast<std::size_t>(r * g.w + c)] = (byte >> (7 - c % 8)) & 1;
            }
    }
    Fontinfo& f = font->info;
    f.type = fixed ? 1 : 0;
    f.ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    f.height = h;
    f.pixwidth = fixed ? w : 0;
    double sum = 0;
    // Averages the rounded advances that text is really laid out with, not the fractional ones
    // used for fitting.
    for (char c = 'a'; c <= 'z'; ++c) sum += font->glyph[static_cast<unsigned char>(c)].advance;
    f.avgwidth = sum / 26.0;
    // The pixels and metrics have been copied by now; nothing in the font refers to the face.
    FT_Done_Face(face);
    return font;
}

} // namespace

bool ftstart()
{
    if (eng.tried) return eng.ok;
    // Set before the attempt, so a failure is neither retried nor reported twice.
    eng.tried = true;
    if (FT_Init_FreeType(&eng.lib) != 0 || !FcInit()) {
        std::fprintf(stderr, "vardel: FreeType or fontconfig cannot start; using the built-in cell font\n");
        return false;
    }
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // The function is variadic, so the end marker must have pointer type; a plain 0 could be
    // passed as an int.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(nullptr, pat, os);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* fam = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch) eng.families.emplace_back(reinterpret_cast<const char*>(fam));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // ftselect() searches this list by bisection, and unique() drops just neighbouring duplicates,
    // so both depend on the sort.
    std::sort(eng.families.begin(), eng.families.end());
    eng.families.erase(std::unique(eng.families.begin(), eng.families.end()), eng.families.end());
    eng.ok = true;
    return true;
}

std::vector<std::string> ftfamilies() { return ftstart() ? eng.families : std::vector<std::string>{}; }

bool ftselect(const std::string& face, int h, int w, bool bold)
{
    if (!ftstart() || h <= 0) return false;
    // The two built-in names pass without being installed because makefont() maps them to other
    // families. Any other name must match exactly, or fontconfig would quietly supply a different
    // font.
    if (face != "Arial" && face != "Courier" && !std::binary_search(eng.families.begin(), eng.families.end(), face)) return false;
    const auto key = std::make_tuple(face, h, w, bold);
    auto it = eng.fonts.find(key);
    if (it == eng.fonts.end()) {
        std::unique_ptr<Font> f = makefont(face, h, w, bold);
        // A failure is not stored: current stays as it was and the next request tries again.
        if (!f) return false;
        it = eng.fonts.emplace(key, std::move(f)).first;
    }
    eng.current = it->second.get();
    return true;
}

Fontinfo ftinfo() { return eng.current ? eng.current->info : Fontinfo{}; }

int fttextwidth(std::string_view bytes)
{
    if (!eng.current) return 0;
    int w = 0;
    // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
    for (char c : bytes) w += eng.current->glyph[static_cast<unsigned char>(c)].advance;
    return w;
}

void ftdrawtext(Canvas& canvas, int x, int y, std::string_view bytes, int colour)
{
    if (!eng.current) return;
    // Turns the top-left anchor into a baseline. With y 100, ascent 12 and a glyph top of 9, the
    // glyph's first row lands on 103.
    const int base = y + eng.current->info.ascent;
    long long pen = x;
    for (char c : bytes) {
        const Glyph& g = eng.current->glyph[static_cast<unsigned char>(c)];
        for (int r = 0; r < g.h; ++r)
            for (int k = 0; k < g.w; ++k)
                if (g.bits[static_cast<std::size_t>(r * g.w + k)]) canvas.plot(static_cast<int>(pen + g.left + k), base - g.top + r, colour);
        pen += g.advance;
        if (pen > canvas.clipX2()) break;
    }
}

} // namespace platform
