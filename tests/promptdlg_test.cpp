// The prompt dialog on the headless window: fields typed into, moved
// between with Tab, Up and Down, and the buttons that end it.

#include "guiharness.hpp"

#include "gui/promptdlg.hpp"
#include "gui/textfield.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace guiharness;

namespace {

// Plays scripted keys and clicks into the prompt dialog, then checks the result code, the field
// texts and the state of the screen. The table cases go through runprompt, which opens a fresh
// main window, queues the script and blocks in the dialog; the other two tests call the dialog
// directly. The dialog writes its answers into the caller's field vector.
struct Promptcase {
    const char* what;
    std::vector<Promptfield> fields;
    std::string script;
    int result;
    std::vector<std::string> values;
};

int runprompt(std::vector<Promptfield>& fields, const std::string& script)
{
    openmain();
    // A global shared with the other tests, so it goes back to 0 after the dialog.
    rawenter = 1;
    platform::loadscript(script);
    int result = 0;
    promptdlg(100, 100, 600, "Information needed ", "Enter the values", 1, 1, fields, 2, result);
    rawenter = 0;
    return result;
}

} // namespace

TEST(Promptdlg, FieldsAndButtons)
{
    // With one field, OK is control 3 and Cancel control 4, hence "ctl 4" below.
    const std::vector<Promptfield> one = {{20, "Name", "", 2}};
    const std::vector<Promptfield> number = {{10, "Value", "", 1}};
    // The last member is 0 for read-only, 1 for numeric and 2 for free text. Coming back to a
    // field puts the caret at its start: "z", then Up and "w", gives "wz".
    const std::vector<Promptfield> three = {{10, "First", "", 2}, {10, "Fixed", "ro", 0}, {10, "Third", "", 2}};
    // Controls: the title bar 1, the fields 2.., then "OK" and "Cancel".
    const Promptcase cases[] = {
        {"Enter gives OK", one, "key \"abc\"\nkey <Enter>\n", 1, {"abc"}},
        {"Cancel keeps what was typed", one, "key \"abc\"\nctl 4\n", 2, {"abc"}},
        {"a numeric field ignores letters", number, "key \"x-1.5\"\nkey <Enter>\n", 1, {"-1.5"}},
        {"Down on the last field goes to the first, past the read-only one", three,
         "key <Down>\nkey \"z\"\nkey <Down>\nkey \"y\"\nkey <Up>\nkey \"w\"\nkey <Enter>\n", 1, {"y", "ro", "wz"}},
        {"Tab: fields, OK, Cancel, field 1", three,
         "key <Tab>\nkey \"c\"\nkey <Tab>\nkey <Tab>\nkey <Tab>\nkey \"a\"\nkey <Enter>\n", 1, {"a", "ro", "c"}},
        {"a click outside every control beeps", one, "click 10 10\nkey \"q\"\nkey <Enter>\n", 1, {"q"}},
        {"a redraw request", one, "key <Ctrl-L>\n", -12, {""}},
    };
    for (const Promptcase& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog edits the fields in place, so each case works on a copy.
        std::vector<Promptfield> fields = c.fields;
        EXPECT_EQ(runprompt(fields, c.script), c.result);
        ASSERT_EQ(fields.size(), c.values.size());
        for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].value, c.values[i]) << i;
        // Back at level 1, the dialog's own window level has been closed.
        EXPECT_EQ(winlevel, 1);
    }
}

TEST(Promptdlg, NothingEditableReturnsAtOnce)
{
    openmain();
    const platform::Rgb before = snap();
    std::vector<Promptfield> fields = {{10, "A", "x", 0}, {10, "B", "y", 0}};
    int result = 0;
    promptdlg(100, 100, 600, "T", "", 1, 1, fields, 2, result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(snap().px == before.px);
}

TEST(Promptdlg, ALongPathScrollsInItsField)
{
    std::string path = "/home/user";
    while (path.size() < 200) path += "/subdirectory";
    // The loop stops at 10 + 15 * 13 = 205 characters, so the tail is cut.
    path.resize(200);
    std::vector<Promptfield> fields = {{256, "Directory", "", 2}};
    openmain();
    rawenter = 1;
    const platform::Rgb before = snap();
    platform::loadscript("key \"" + path + "\"\nsnap prompt_longpath\nkey <Enter>\n");
    int result = 0;
    promptdlg(60, 100, 660, "Information needed ", "Enter the working directory", 1, 1, fields, 2, result);
    rawenter = 0;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields[0].value, path);
    // Control 2 is the field, after the title bar. Its level 2 entry is read after the dialog has
    // returned, so it must outlast the window.
    EXPECT_LE(ctrltable[levelbase(2) + 2].x2 - ctrltable[levelbase(2) + 2].x1, 80 * 6);
    EXPECT_GT(txtedit.first, 1) << "the view scrolled with the caret";
    EXPECT_TRUE(snap().px == before.px);
}
