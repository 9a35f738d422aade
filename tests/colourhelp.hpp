#pragma once
// The colour and font tests: a palette file whose every line differs from
// the shipped one (set 2 in use, colour indices that run through each set,
// channels that differ from field to field) and a six-line configuration
// file, both in the scratch home of starthelp; the window opened on them.

#include "starthelp.hpp"

#include "dlgsnap.hpp"

#include "filehelp.hpp"
#include "gui/colours.hpp"

#include <string>
#include <vector>

namespace colourhelp {

inline std::string i3(const std::vector<int>& v)
{
    std::string s;
    for (int x : v) s += fmti(x, 3);
    return s;
}

// The 89 lines of the fixture palette file.
inline std::vector<std::string> fixturepal()
{
    std::vector<std::string> lines{"  2"};
    for (int s = 1; s <= 4; ++s) {
        int f = 0;
        for (int n : {20, 20, 11, 11, 11, 11}) {
            std::vector<int> v;
            for (int i = 0; i < n; ++i) v.push_back(((s - 1) * 84 + ++f) % 256);
            lines.push_back(i3(v));
        }
        for (int k = 1; k <= 16; ++k) {
            const int a = (13 * s + 3 * k) % 58;
            lines.push_back(i3({a, a + 1, a + 2, a + 3, a + 4, a + 5}));
        }
    }
    return lines;
}

// Line of base colour k (1 to 16) of set s, and of list j (1 to 6: the
// drawing and window colour lists) of set s, 0-based.
inline std::size_t baseline(int s, int k) { return static_cast<std::size_t>(1 + 22 * (s - 1) + 6 + k - 1); }
inline std::size_t colourline(int s, int j) { return static_cast<std::size_t>(1 + 22 * (s - 1) + j - 1); }

// The palette file after a write: its 89 lines as before but line
// (0-based), which reads changed.
inline void expectoneline(const std::vector<std::string>& after, const std::vector<std::string>& before,
                          std::size_t line, const std::string& changed)
{
    ASSERT_EQ(after.size(), 89u);
    for (std::size_t i = 0; i < 89; ++i) {
        if (i == line)
            EXPECT_EQ(after[i], changed);
        else
            EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    }
}

inline void writelines(const std::string& file, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    filehelp::writefile(file, text);
}

inline std::vector<std::string> cfglines()
{
    return {"/home/user/", "/home/user/work/", "quartz.vdl", "quartz.out", "  0  0*", "  0  0*"};
}

struct Colours : starthelp::Started {
    std::vector<std::string> pal;
    void SetUp() override
    {
        setenv("VARDEL_LOG_TEXT", "1", 1); // read when the display is set
        Started::SetUp();
        unsetenv("VARDEL_LOG_TEXT");
        pal = fixturepal();
        writelines(instpaths.palfile, pal);
        writelines(instpaths.cfgpath, cfglines());
    }
    // The window on the fixture (or the shipped file when shipped is set).
    void openwindow(bool shipped = false)
    {
        if (shipped) std::filesystem::copy_file(std::filesystem::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal",
                                                instpaths.palfile, std::filesystem::copy_options::overwrite_existing);
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        platform::clearlog();
    }
    std::vector<std::string> palnow() const { return filehelp::linesof(instpaths.palfile); }
};

// The palette indices of the whole canvas.
inline std::vector<int> indices()
{
    const platform::Canvas& cv = platform::canvas();
    std::vector<int> v;
    v.reserve(static_cast<std::size_t>(cv.width() * cv.height()));
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) v.push_back(cv.pixel(x, y));
    return v;
}

// A snapshot the script took, against its golden image in tests/golden.
inline void expectsnap(const std::string& name) { expectdlgsnap(name); }

inline platform::Rgb readsnap(const std::string& name)
{
    platform::Rgb img;
    EXPECT_TRUE(platform::readpng(platform::snapdir() + "/" + name + ".png", img)) << name;
    return img;
}

// The RGB of pixel (x, y) in a snapshot, as 8-bit channels.
inline std::array<int, 3> rgbat(const platform::Rgb& img, int x, int y)
{
    const std::size_t o = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x));
    return {img.px[o], img.px[o + 1], img.px[o + 2]};
}

inline std::array<int, 3> rgb8(int packed)
{
    return {platform::sixtoeight(static_cast<std::uint32_t>(packed) & 63u),
            platform::sixtoeight((static_cast<std::uint32_t>(packed) >> 8) & 63u),
            platform::sixtoeight((static_cast<std::uint32_t>(packed) >> 16) & 63u)};
}

// A log line beginning with prefix and holding every text of parts.
inline bool loggedwith(const std::string& prefix, const std::vector<std::string>& parts)
{
    for (const std::string& l : platform::eventlog()) {
        if (l.rfind(prefix, 0) != 0) continue;
        bool all = true;
        for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

} // namespace colourhelp
