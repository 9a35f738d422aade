#pragma once
// The window start-up inside the test process: a headless display, a copy
// of the shipped palette file in a scratch directory (the reader appends a
// line to it), and the storage areas the start-up reads put back to the
// program's start values before and after each test.

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "base/listing.hpp"
#include "base/sysdir.hpp"
#include "gui/crosshair.hpp"
#include "gui/drawwrap.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/scrsave.hpp"
#include "gui/statusline.hpp"
#include "gui/winbusy.hpp"
#include "gui/winstart.hpp"
#include "platform/platform.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"
#include "plot/pointinfo.hpp"
#include "tmpdir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace starthelp {

namespace fs = std::filesystem;

inline void resetwords()
{
    runctlreset();
    gwinreset();
    patplotreset();
    palettereset();
    scrsavereset();
    crosshairreset();
    statuslinereset();
    pointinforeset();
    busyreset();
    guisvcreset();
    winstartreset();
    recio::denywrite("");
}

// The start values, then what every window test starts from.
inline void startwords()
{
    resetwords();
    winflag = -1;     // as when the project is named on the command line
    firstopening = 0; // the plot file and the About box have their own tests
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
        dir = tmpdir::scratchbase() / ("vardel_start_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal", dir / "BelvoroV.pal");
        use();
    }
    void use() const
    {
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
        startwords();
        files.use();
        platform::setdisplay(platform::Display::headless);
        setclocksource(nullptr);
    }
    // Back to the start values within a test, on the same scratch files.
    void restart()
    {
        startwords();
        files.use();
    }
    // The next test, or a program run forked from this process, starts as
    // the program does: the display chosen again from the environment.
    void TearDown() override
    {
        resetwords();
        platform::redecide();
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
