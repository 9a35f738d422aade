#pragma once
// The window start-up inside the test process: a headless display, a copy
// of the shipped palette file in a scratch directory (the reader appends a
// line to it), and the shared words the start-up reads put back to the
// program's start values before and after each test.

#include "control/clock.hpp"
#include "control/cmdfile.hpp"
#include "control/runctl.hpp"
#include "control/listing.hpp"
#include "control/sysdir.hpp"
#include "gui/crosshair.hpp"
#include "gui/drawwrap.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/scrsave.hpp"
#include "gui/statusline.hpp"
#include "gui/winstart.hpp"
#include "platform/platform.hpp"
#include "platform/recio.hpp"
#include "plot/palette.hpp"
#include "plot/patplot.hpp"
#include "plot/pointinfo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace starthelp {

namespace fs = std::filesystem;

inline void resetwords()
{
    winmode = 1;
    grafopen = 0;
    winflag = -1;
    progmode = 3;
    graphwin = Graphwin{};
    plotxform = Plotxform{};
    fonttable = Fonttable{};
    fontcell = Fontcell{};
    imgbuffer = Imgbuffer{};
    scrstack = Scrstack{};
    plotcursor = Plotcursor{};
    statmsg = Statmsg{};
    winstack = Winstack{};
    winlevel = 1;
    curscheme = 1;
    pickmode = 0;
    infoshown = 0;
    busystate = -1;
    hilite = 1;
    clearinner = 0;
    colschemes = builtinschemes();
    colset = builtincolset();
    palwritable = 1;
    plotcolours = {};
    winscheme = {};
    guisvc = guiservices();
    autocont = Autocont{};
    firstopening = 0; // the plot file and the About box have their own tests
    recio::denywrite("");
}

// A scratch directory with BelvoroV.pal copied from data/ as the palette file
// and BelvoroV.cfg (absent until a test writes it) as the configuration.
struct Startdir {
    fs::path dir;
    Startdir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::temp_directory_path() / ("vardel_start_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal", dir / "BelvoroV.pal");
        instpaths.palfile = (dir / "BelvoroV.pal").string();
        instpaths.cfgpath = (dir / "BelvoroV.cfg").string();
    }
    ~Startdir()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct Started : ::testing::Test {
    Startdir files;
    void SetUp() override
    {
        resetwords();
        platform::setdisplay(platform::Display::headless);
        setclocksource(nullptr);
    }
    void TearDown() override
    {
        resetwords();
        platform::setdisplay(platform::Display::none);
        setclocksource(nullptr);
    }
};

inline int px(int x, int y) { return platform::canvas().pixel(x, y); }

inline bool logged(const std::string& line)
{
    const auto& log = platform::eventlog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

inline int countlogged(const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : platform::eventlog()) n += l.rfind(prefix, 0) == 0;
    return n;
}

inline void expectgolden(const std::string& name)
{
    const platform::Imagediff d = platform::compareimage(
        platform::canvas().snapshot(), std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png", ".", name);
    EXPECT_TRUE(d.same) << d.text;
}

} // namespace starthelp
