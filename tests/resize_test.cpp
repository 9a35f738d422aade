// The window-size dialog on the default headless screen (1280 x 1024, frame
// maximum 1280 x 987): its labels and steps, the arrows of "User defined",
// what OK, Cancel, -12 and stray clicks leave behind, and its look.

#include "dlgsnap.hpp"
#include "starthelp.hpp"

#include "gui/files.hpp"
#include "gui/levels.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Resize : starthelp::Started {
    void open()
    {
        setenv("VARDEL_LOG_TEXT", "1", 1);
        platform::setdisplay(platform::Display::headless);
        gwinstart();
        winlimits.minw = 720;
        winlimits.minh = 490;
        statmsg.text = "Ready";
        statmsg.text.resize(80, ' ');
        statmsg.count = 5;
        platform::clearlog();
    }
    void TearDown() override
    {
        unsetenv("VARDEL_LOG_TEXT");
        Started::TearDown();
    }
};

// Dialog (140, 70)-(572, 260): options at (170, 123), (170, 147), (170,
// 171); width arrows up (483, 119) and down (483, 140); height arrows up
// (483, 169) and down (483, 190); "   OK  " at x 232-312 and " Cancel" at
// 399-479, y 225-245.
const std::string kMaximize = "click 179 153\n", kUser = "click 179 177\n", kWidthUp = "click 493 129\n",
                  kOK = "click 272 235\n", kCancel = "click 439 235\n";

bool shows(const std::string& text)
{
    for (const std::string& l : platform::eventlog())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string times(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace

TEST_F(Resize, LabelsStepsAndResults)
{
    struct Case {
        std::string name;
        std::string script;
        int status, width, height;
        bool beep, samescreen;
        std::string shown; // a text drawn during the dialog
    };
    const Case cases[] = {
        {"OK unchanged", kOK, 0, 720, 485, false, true, "\"Width  ( 720-1280)\""},
        {"arrows idle until user defined", kWidthUp + kCancel, 0, 720, 485, false, true, "\"Height ( 490- 987)\""},
        {"six ups stop at the maximum", kUser + times(kWidthUp, 6) + kCancel, 0, 720, 485, false, true, "\" 1280\""},
        {"one up then OK", kUser + kWidthUp + kOK, 10, 832, 485, false, false, "\"  832\""},
        {"maximize", kMaximize + kOK, 10, 1280, 982, false, false, ""},
        {"cancel", kMaximize + kCancel, 0, 720, 485, false, true, ""},
        {"-12", kMaximize + "key <Ctrl-L>", 0, 720, 485, false, true, ""},
        {"stray click", "click 300 215\n" + kCancel, 0, 720, 485, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        open();
        ASSERT_EQ(winlimits.maxw, 1280);
        ASSERT_EQ(winlimits.maxh, 987);
        const platform::Rgb before = platform::canvas().snapshot();
        platform::loadscript(c.script);
        sethilite(14);
        int status = -1;
        resizewin(0, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(hilite, 1) << "the dialog ends with an update of the window";
        EXPECT_EQ(graphwin.width, c.width);
        EXPECT_EQ(graphwin.height, c.height);
        EXPECT_EQ(winlevel, 1);
        EXPECT_EQ(shows("beep 100 100"), c.beep);
        if (!c.shown.empty()) {
            EXPECT_TRUE(shows(c.shown)) << c.shown;
        }
        if (c.samescreen) {
            EXPECT_TRUE(platform::canvas().snapshot().px == before.px);
        }
        if (c.status == 10) {
            // The status strip redrawn across the new width with the message.
            EXPECT_EQ(statwidth, c.width - 4);
            EXPECT_EQ(rtrim(statmsg.text), "Ready");
            EXPECT_NE(platform::canvas().pixel(c.width - 2, c.height - 2), 0);
        }
        for (int s = 1; s <= Scrstack::kSlots; ++s) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(s)]) << s;
    }
}

// Before "User defined" is chosen the field labels are greyed, not drawn in
// the white of the highlight on the white body.
TEST_F(Resize, GreyedLabelsAreLegible)
{
    restart();
    open();
    platform::loadscript("snap resize_dialog\n" + kCancel);
    int status = -1;
    resizewin(0, status);
    expectdlgsnap("resize_dialog");
}
