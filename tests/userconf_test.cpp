// The home directory is never written: the palette and the configuration a
// user changes go to $XDG_CONFIG_HOME/vardel/ (else ~/.config/vardel/),
// made on the first write and read before the home directory's files.

#include "colourhelp.hpp"

#include "base/listing.hpp"
#include "base/userconf.hpp"
#include "gui/colours.hpp"
#include "gui/palfile.hpp"
#include "platform/display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using filehelp::slurp;

namespace {

// The environment word name set to value for one scope (unset for nullptr).
struct Envword {
    std::string name, old;
    bool had = false;
    Envword(const char* n, const char* value) : name(n)
    {
        if (const char* v = std::getenv(n)) {
            had = true;
            old = v;
        }
        if (value != nullptr)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~Envword()
    {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// The colours fixture with its scratch folder as the home directory and a
// scratch configuration folder of the user's beside it.
struct Userconf : colourhelp::Colours {
    fs::path xdg;
    std::unique_ptr<Envword> env;
    void SetUp() override
    {
        Colours::SetUp();
        instpaths.homedir = files.dir.string() + "/";
        xdg = files.dir.parent_path() / (files.dir.filename().string() + "_xdg");
        fs::remove_all(xdg);
        env = std::make_unique<Envword>("XDG_CONFIG_HOME", xdg.c_str());
    }
    void TearDown() override
    {
        env.reset();
        std::error_code ec;
        fs::remove_all(xdg, ec);
        instpaths.homedir.clear();
        Colours::TearDown();
    }
    std::string copyof(const char* name) const { return (xdg / "vardel" / name).string(); }
};

} // namespace

TEST_F(Userconf, TheUsersFolder)
{
    const std::string home = files.dir.string();
    struct Case {
        const char* what;
        const char* xdg;
        const char* home;
        std::string dir;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME first", "/cfg/", "/home/u", "/cfg/vardel"},
        {"else the home's .config", nullptr, "/home/u", "/home/u/.config/vardel"},
        {"a relative XDG_CONFIG_HOME is ignored", "cfg", "/home/u", "/home/u/.config/vardel"},
        {"neither: none", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Envword x("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(userconfdir(), c.dir);
    }
}

TEST_F(Userconf, CopiesReadAndWritten)
{
    const std::string pal = instpaths.palfile, outside = (xdg.parent_path() / "other.pal").string();
    EXPECT_TRUE(inhome(pal));
    EXPECT_FALSE(inhome(outside));
    EXPECT_EQ(readablecopy(pal), pal) << "no copy yet";
    EXPECT_FALSE(fs::exists(xdg)) << "nothing made by reading";

    std::string target, reason;
    ASSERT_TRUE(writablecopy(pal, target, reason)) << reason;
    EXPECT_EQ(target, copyof("BelvoroV.pal"));
    EXPECT_EQ(slurp(target), slurp(pal)) << "the copy starts as the file it replaces";
    EXPECT_EQ(readablecopy(pal), target);

    ASSERT_TRUE(writablecopy(outside, target, reason));
    EXPECT_EQ(target, outside) << "a file outside the home directory is its own";

    // A configuration folder that cannot be made: the reason comes back.
    fs::remove_all(xdg);
    filehelp::writefile(xdg, "a file, no folder\n");
    EXPECT_FALSE(writablecopy(pal, target, reason));
    EXPECT_FALSE(reason.empty());
    fs::remove(xdg);
}

TEST_F(Userconf, ThePaletteOfTheHomeDirectoryStaysAsShipped)
{
    const std::string shipped = slurp(instpaths.palfile);
    openwindow();
    EXPECT_EQ(slurp(instpaths.palfile), shipped) << "the start's write test leaves the home directory alone";
    EXPECT_EQ(palwritable, 1);
    EXPECT_FALSE(fs::exists(xdg)) << "nothing made before the first write";

    colset = 3;
    int status = 1;
    wrpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(slurp(instpaths.palfile), shipped);
    ASSERT_TRUE(fs::exists(copyof("BelvoroV.pal")));

    // The next read takes the user's copy, and its write test is the copy's.
    colset = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(colset, 3);
    EXPECT_EQ(filehelp::linesof(copyof("BelvoroV.pal")).size(), 90u);
    EXPECT_EQ(slurp(instpaths.palfile), shipped);
}

TEST_F(Userconf, TheConfigurationIsMadeAndRewrittenInTheUsersFolder)
{
    const fs::path homecfg = files.dir / "BelvoroV.cfg";
    fs::remove(homecfg);
    cfgfile();
    EXPECT_FALSE(fs::exists(homecfg)) << "a missing file is made in the user's folder";
    EXPECT_EQ(instpaths.cfgpath, copyof("BelvoroV.cfg"));
    EXPECT_EQ(filehelp::linesof(instpaths.cfgpath).size(), 6u);

    // A shipped file is read until the first rewrite, which goes to the copy.
    fs::remove_all(xdg);
    colourhelp::writelines(homecfg.string(), {"/h", "/w", "old.vdl", "old.out", " 15  6Arial", " 16  8Courier"});
    const std::string shipped = slurp(homecfg);
    cfgfile();
    EXPECT_EQ(instpaths.cfgpath, homecfg.string());
    cfgremember("new.vdl", "new.out");
    EXPECT_EQ(slurp(homecfg), shipped);
    EXPECT_EQ(instpaths.cfgpath, copyof("BelvoroV.cfg"));
    const auto lines = filehelp::linesof(instpaths.cfgpath);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "new.vdl");
    EXPECT_EQ(lines[4], " 15  6Arial") << "the rest comes from the file it replaces";
    cfgfile();
    EXPECT_EQ(instpaths.cfgpath, copyof("BelvoroV.cfg")) << "the copy is read from then on";
}

TEST_F(Userconf, AUsersOwnPaletteKeepsItsColours)
{
    // A copy saved with earlier shipped values (the lighter grey of set 1
    // and its axis grey) is read and drawn with as it stands.
    auto lines = filehelp::linesof(fs::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal");
    lines[colourhelp::baseline(1, 3)] = " 48 48 48 48 48 48";
    lines[colourhelp::baseline(1, 5)] = " 32 32 32 32 32 32";
    fs::create_directories(xdg / "vardel");
    colourhelp::writelines(copyof("BelvoroV.pal"), lines);
    openwindow();
    EXPECT_EQ(colschemes.set[1].curpal[2], rgbpack(48, 48, 48));
    EXPECT_EQ(colschemes.set[1].curpal[4], rgbpack(32, 32, 32));
    EXPECT_EQ(static_cast<int>(platform::canvas().paletteEntry(2)), rgbpack(48, 48, 48));
    lines.push_back("  1");
    EXPECT_EQ(filehelp::linesof(copyof("BelvoroV.pal")), lines) << "only the write test's line is added";
}
