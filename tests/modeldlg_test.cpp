// The intensity-model dialog of the Rietveld prompts: two phases on the
// headless window, answered by scripts (controls of the level: 2 and 3 the
// options of phase 1, 4 and 5 those of phase 2, 6 OK, 7 Cancel).

#include "dlgsnap.hpp"
#include "starthelp.hpp"

#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "dialogs/modeldlg.hpp"
#include "records/workstore.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Drives the dialog with scripts and checks the stored models, the returned status and the screen.
// SetUp opens the window and fills phases 1 and 2 of the global stores; TearDown clears them again
// so that later tests start without phases. run loads the script before it calls modeldialog,
// which takes its input from there, and resets status to 99 so that an old result cannot pass.
struct Modeldlg : starthelp::Started {
    int status = 99;
    void SetUp() override
    {
        Started::SetUp();
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        nphasework.nphase = 2;
        phasefiles.name[1] = "/data/phases/corundum.pha";
        phasefiles.name[2] = "fluorite.pha";
        phasesets.intmodel[1] = 0;
        phasesets.intmodel[2] = 0;
        platform::clearlog();
    }
    void TearDown() override
    {
        nphasework.nphase = 0;
        phasefiles.name[1] = phasefiles.name[2] = "";
        phasesets.intmodel[1] = phasesets.intmodel[2] = 0;
        Started::TearDown();
    }
    std::array<int, 2> run(const std::string& script)
    {
        platform::loadscript(script);
        status = 99;
        modeldialog(100, 100, status);
        return {phasesets.intmodel[1], phasesets.intmodel[2]};
    }
};

TEST_F(Modeldlg, ChoicesOkAndCancel)
{
    // Status 1 means OK and 2 means Cancel. The keyboard cases show that OK has the focus at the
    // start: two Tabs go from 6 over Cancel to control 2, and four more return to OK. The stored
    // value 2 survives only because its phase's options are not touched.
    struct Case {
        const char* what;
        std::array<int, 2> before;
        std::string script;
        std::array<int, 2> after;
        int status;
    } cases[] = {
        {"Le Bail for phase 1", {0, 0}, "ctl 2\nctl 6\n", {1, 0}, 1},
        {"the Le Bail option that is on goes off", {1, 0}, "ctl 2\nctl 6\n", {0, 0}, 1},
        {"structures for a Le Bail phase", {0, 1}, "ctl 5\nctl 6\n", {0, 0}, 1},
        {"a stored table stays", {1, 2}, "ctl 6\n", {1, 2}, 1},
        {"Cancel keeps everything", {0, 0}, "ctl 2\nctl 4\nctl 7\n", {0, 0}, 2},
        {"Tab to the first option, Enter, Tab to OK, Enter", {0, 0},
         "key <Tab>\nkey <Tab>\nkey <Enter>\nkey <Tab>\nkey <Tab>\nkey <Tab>\nkey <Tab>\nkey <Enter>\n", {1, 0}, 1},
        {"Enter at once is OK", {0, 1}, "key <Enter>\n", {0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        phasesets.intmodel[1] = c.before[0];
        phasesets.intmodel[2] = c.before[1];
        EXPECT_EQ(run(c.script), c.after);
        EXPECT_EQ(status, c.status);
        // The dialog's own window level must be closed again, whichever way it ended.
        EXPECT_EQ(winlevel, 1);
    }
}

// The picture after Ctrl-L must equal the first one pixel for pixel, so the redraw has to restore
// the whole dialog. After Cancel the canvas must match the copy taken before the dialog opened.
TEST_F(Modeldlg, PictureAndRedraw)
{
    phasesets.intmodel[2] = 2;
    const platform::Rgb before = platform::canvas().snapshot();
    run("snap modeldlg_two\nkey <Ctrl-L>\nsnap modeldlg_again\nctl 7\n");
    expectdlgsnap("modeldlg_two");
    platform::Rgb a, b;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/modeldlg_two.png", a));
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/modeldlg_again.png", b));
    EXPECT_TRUE(a.px == b.px);
    EXPECT_TRUE(platform::canvas().snapshot().px == before.px);
    EXPECT_EQ(status, 2);
}

} // namespace
