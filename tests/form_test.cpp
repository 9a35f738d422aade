// The form of the dialogs: what its wait returns for the keys and clicks a
// user gives, what the fields take, and what OK reads back.

#include "dlgsnap.hpp"
#include "guiharness.hpp"

#include "gui/codes.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace guiharness;

namespace {

std::string padded(const std::string& s)
{
    std::string t = s;
    t.resize(kFieldLen, ' ');
    return t;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Controls of the test dialog: 1 title, 2 a text field "abc", 3 a numeric
// field "1.5", 4 a field that is off "zz", 5 "OK", 6 "Cancel".
struct Outcome {
    int ctl;
    std::string text, number, off;
};

Outcome runform(const std::string& script, Form::Esckey esc)
{
    openmain();
    const int before = rawenter;
    std::string text = padded("abc"), number = padded("1.5"), off = padded("zz");
    int ctl = 0;
    {
        Dialoglevel dlg;
        Form form(dlg.base());
        int last = 0;
        winopen(50, 50, 450, 300, "Form", 0, last);
        form.restart(last);
        form.field(70, 90, 150, text, 20, Form::kText);
        form.field(70, 130, 150, number, 20, Form::kNumeric);
        form.field(70, 170, 150, off, 20, Form::kText, false);
        form.okcancel(55, 445, 260, esc);
        form.end();
        waitflagon();
        platform::loadscript(script);
        int px = 0, py = 0;
        try {
            do ctl = form.wait(px, py); // a dialog that ignores a release outside its controls
            while (ctl == kEvNone);
        } catch (const recio::Stop& s) {
            ADD_FAILURE() << "stop: " << s.text;
        }
    }
    EXPECT_EQ(rawenter, before) << "the form gives back the Enter mode";
    EXPECT_EQ(winlevel, 1);
    return {ctl, trimmed(text), trimmed(number), trimmed(off)};
}

} // namespace

TEST(Form, TheWaitOwnsTheKeys)
{
    struct Case {
        const char* name;
        std::string script;
        Form::Esckey esc;
        Outcome want;
    };
    const auto ignored = Form::kEscIgnored, cancels = Form::kEscCancels;
    const Case cases[] = {
        {"Enter chooses OK", "key <Enter>\n", ignored, {5, "abc", "1.5", "zz"}},
        {"Esc ignored unless the dialog lets it cancel", "key <Esc>\nctl 6\n", ignored, {6, "abc", "1.5", "zz"}},
        {"Esc cancels", "key <Esc>\n", cancels, {6, "abc", "1.5", "zz"}},
        {"Tab to Cancel, then Enter cancels", "key <Tab>\nkey <Enter>\n", ignored, {6, "abc", "1.5", "zz"}},
        {"typing at the click", "ctl 2\nkey \"de\"\nkey <Enter>\n", ignored, {5, "abcde", "1.5", "zz"}},
        {"a numeric field takes no letter", "ctl 3\nkey \"2x-\"\nctl 5\n", ignored, {5, "abc", "1.52-", "zz"}},
        {"Tab opens the next field at its start", "ctl 2\nkey <Tab>\nkey \"7\"\nkey <Enter>\n", ignored,
         {5, "abc", "71.5", "zz"}},
        {"a field that is off takes no click", "ctl 4\nkey \"q\"\nkey <Enter>\n", ignored, {5, "abc", "1.5", "zz"}},
        {"a click outside every control keeps the editing", "ctl 2\nclick 400 200\nkey \"z\"\nkey <Enter>\n", ignored,
         {5, "abcz", "1.5", "zz"}},
        {"a control character is not typed", "ctl 2\nkey <Ctrl-Y>\nkey <BS>\nkey <Enter>\n", ignored,
         {5, "ab", "1.5", "zz"}},
        {"the refresh request comes back", "ctl 2\nkey <Ctrl-L>\n", cancels, {kEvRedraw, "abc", "1.5", "zz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome got = runform(c.script, c.esc);
        EXPECT_EQ(got.ctl, c.want.ctl);
        EXPECT_EQ(got.text, c.want.text);
        EXPECT_EQ(got.number, c.want.number);
        EXPECT_EQ(got.off, c.want.off);
    }
}

// OK reads a number back only from a text the user changed: a value too
// wide for its field (asterisks) survives, a blank is 0, and a text that
// is no number is refused with a warning and leaves the value.
TEST(Form, OkReadsBackOnlyChangedTexts)
{
    struct Case {
        const char* name;
        std::string opened, typed;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"unchanged asterisks", "*********", "*********", false, 123456.0},
        {"trailing blanks are no change", "1.5", "1.5   ", false, 123456.0},
        {"a new number", "1.5", "2.25", true, 2.25},
        {"a blank is 0", "1.5", "", true, 0.0},
        {"no number", "1.5", "1.5.2", false, 123456.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openmain();
        platform::clearlog();
        platform::loadscript("key <Enter>\n");
        std::string text = padded(c.opened);
        Form form(0);
        form.field(70, 90, 150, text, 20, Form::kNumeric);
        text = padded(c.typed);
        double v = 123456.0;
        EXPECT_EQ(form.changed(text), c.opened != trimmed(c.typed));
        EXPECT_EQ(form.take(text, v, 2, "w%:"), c.taken);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(loggedbox("Phase #  2, w%: 1.5.2 is not a number. It will be ignored."),
                  std::string(c.name) == "no number");
    }
}
