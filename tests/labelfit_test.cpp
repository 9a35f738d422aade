// Dialog texts in the fonts the window starts with: with no font configured
// and with the font lines Load writes back, no text of the project dialog's
// pages, the file chooser and a question box runs out of the window or into
// the control after it.

#include "filehelp.hpp"
#include "starthelp.hpp"

#include "dialogs/projdlg.hpp"
#include "gui/chooser.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Span {
    int x = 0, y = 0;
    std::string text;
};

// The texts logged after the last one equal to marker.
std::vector<Span> textsafter(const std::string& marker)
{
    std::vector<Span> out;
    for (const std::string& l : platform::eventlog()) {
        if (l.rfind("text ", 0) != 0) continue;
        Span s;
        int colour = 0;
        std::istringstream in(l.substr(5));
        in >> s.x >> s.y >> colour;
        const std::size_t q = l.find('"');
        s.text = q == std::string::npos ? std::string() : l.substr(q + 1, l.size() - q - 2);
        if (s.text == marker)
            out.clear();
        else
            out.push_back(s);
    }
    return out;
}

// Texts of level lv that run out of its window or into a control to their
// right on the same row (a field or button drawn over their end).
std::vector<std::string> overlaps(const std::vector<Span>& spans, int lv)
{
    std::vector<std::string> out;
    const int ch = static_cast<int>(fontcell.height);
    for (const Span& s : spans) {
        // Trailing blanks draw nothing.
        const std::string shown = s.text.substr(0, s.text.find_last_not_of(' ') + 1);
        const int x2 = s.x + platform::textwidth(shown), my = s.y + ch / 2;
        if (x2 > winstack.inner[lv][2]) out.push_back("\"" + s.text + "\" leaves the window");
        for (int k = levelbase(lv) + 1; k <= winstack.lastentry[lv]; ++k) {
            const Ctrlentry& e = ctrltable[k];
            if (e.x2 <= e.x1 || my < e.y1 || my > e.y2) continue;
            if (s.x < e.x1 && x2 > e.x1) out.push_back("\"" + s.text + "\" runs into control " + std::to_string(k));
        }
    }
    return out;
}

struct Labelfit : starthelp::Started {};

} // namespace

TEST_F(Labelfit, DialogsInTheStartFonts)
{
    for (const char* fontline : {"  0  0*", " 15  6Arial"}) {
        SCOPED_TRACE(fontline);
        restart();
        setenv("VARDEL_LOG_TEXT", "1", 1); // read when the display is set
        platform::setdisplay(platform::Display::headless);
        unsetenv("VARDEL_LOG_TEXT");
        filehelp::writefile(instpaths.cfgpath, "h\nw\n*.vdl \n \n" + std::string(fontline) + "\n 16  8Courier\n");
        winflag = 1;
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        for (int page = 1; page <= 5; ++page) {
            SCOPED_TRACE(page);
            Projrec rec;
            projnew(rec);
            platform::clearlog();
            platform::loadscript("ctl " + std::to_string(page + 3) + "\nctl 3\n"); // page, Cancel
            int st = 0;
            projdlg(80, 50, 1, rec, st);
            // The page drawn last follows the last row of the page list.
            const std::vector<Span> spans = textsafter("Corrections");
            EXPECT_GT(spans.size(), 3u);
            EXPECT_EQ(overlaps(spans, 2), std::vector<std::string>{});
        }
        platform::clearlog();
        platform::loadscript("ctl 24\n"); // Cancel
        Chooserreq req;
        req.dir = files.dir.string();
        req.mask = "*.pha";
        req.types = {"  Phase file: *.pha           ", "  All files: *.*              "};
        int st = 0;
        filechooser(req, st);
        EXPECT_GT(textsafter("").size(), 3u);
        EXPECT_EQ(overlaps(textsafter(""), 2), std::vector<std::string>{}) << "the file chooser";
        platform::clearlog();
        platform::loadscript("ctl 3\n"); // NO
        msgbox("Message Window: EXIT ...", "Do you really want to stop the program?", msg_yesno, st);
        EXPECT_GT(textsafter("").size(), 2u);
        EXPECT_EQ(overlaps(textsafter(""), 2), std::vector<std::string>{}) << "a question";
    }
}
