// The help viewer on a committed help file: pages and their buttons, links,
// the paragraph layout, a missing topic, limits, '?' in the event wait, and
// the help file in the web browser.

#include "dlgsnap.hpp"
#include "filehelp.hpp"
#include "guiharness.hpp"
#include "tmpdir.hpp"

#include "gui/help.hpp"
#include "gui/hardcopy.hpp"
#include "gui/msgbox.hpp"
#include "platform/opener.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

const std::string kTopics = std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/help/topics.htm";

void openhelp(const std::string& file, int k1, int menu, const std::string& script)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    instpaths.helpfile = file;
    viewcmd = k1;
    curmenu = menu;
    platform::clearlog();
    platform::loadscript(script);
    try {
        helpview();
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << "stop: " << s.text;
    }
    EXPECT_EQ(winlevel, 1);
    EXPECT_EQ(curmenu, menu);
}

// Texts drawn since the log was cleared, with their y.
std::vector<std::pair<int, std::string>> texts()
{
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& l : platform::eventlog()) {
        if (l.rfind("text ", 0) != 0) continue;
        int x = 0, y = 0, c = 0;
        char q = 0;
        std::sscanf(l.c_str(), "text %d %d %d %c", &x, &y, &c, &q);
        const std::size_t a = l.find('"');
        out.emplace_back(y, l.substr(a + 1, l.size() - a - 2));
    }
    return out;
}

int count(const std::string& text)
{
    int n = 0;
    for (const auto& t : texts()) n += t.second.find(text) != std::string::npos;
    return n;
}

int beeps()
{
    int n = 0;
    for (const std::string& l : platform::eventlog()) n += l == "beep 100 100";
    return n;
}

// Lays out lines with a room of 25 characters.
Helplayout layout(const std::vector<std::string>& lines)
{
    openmain();
    Helplayout lay;
    lay.start = 0;
    lay.right = 25 * pixwidth("x");
    lay.indent1 = lay.indent2 = 0;
    for (const std::string& l : lines) helpfill(lay, l, 7, 1);
    return lay;
}

std::vector<std::string> rowtexts(const Helplayout& lay)
{
    std::vector<std::string> out;
    for (const Helprow& r : lay.rows) out.push_back(r.text);
    return out;
}

} // namespace

TEST(Help, PagesAndTheirButtons)
{
    // One page: only Cancel (control 1 of the button row).
    openhelp(kTopics, 2, 1, "ctl 1\n");
    EXPECT_EQ(count("Cancel"), 1);
    EXPECT_EQ(count("Down"), 0);
    EXPECT_GT(count("Details of the stages"), 0);

    // A longer topic: Up, Down, Cancel; Up on page 1 and Down on the last do nothing.
    openhelp(kTopics, 3, 1, "ctl 1\nctl 2\nctl 2\nctl 1\nctl 3\n");
    EXPECT_EQ(count("Line 1 of a long topic."), 2);  // the first page, and again after Up
    EXPECT_EQ(count("Line 10."), 1);                  // the second page, once: Down on it does nothing
    EXPECT_EQ(count("Down"), 1);
}

TEST(Help, ALinkOpensItsTargetAndClosingItBringsBackTheFirstTopic)
{
    openhelp(kTopics, 1, 1, "ctl 2\nctl 1\nctl 1\n");
    EXPECT_EQ(count("Refinement menu."), 2);
    EXPECT_EQ(count("Details of the stages."), 1);
}

TEST(Help, ALinkRowAndItsDescriptionShareALine)
{
    openhelp(kTopics, 1, 1, "ctl 1\n");
    int ylink = -1, ydesc = -2;
    for (const auto& t : texts()) {
        if (t.second.find("Details ") != std::string::npos) ylink = t.first;
        if (t.second.find("how the stages") != std::string::npos) ydesc = t.first;
    }
    EXPECT_EQ(ylink, ydesc);
}

TEST(Help, ParagraphLayout)
{
    const Helplayout wrap = layout({"one two three four five", "six seven eight nine ten", ""});
    EXPECT_EQ(rowtexts(wrap), (std::vector<std::string>{"one two three four five", "six seven eight nine ten", ""}));
    const Helplayout rewrap = layout({"aaa bbb", "ccc ddd eee fff ggg hhh iii", ""});
    EXPECT_EQ(rowtexts(rewrap), (std::vector<std::string>{"aaa bbb ccc ddd eee fff", "ggg hhh iii", ""}));
    // One blank line: one empty row; a second right after: two more.
    const Helplayout blanks = layout({"text", "", ""});
    EXPECT_EQ(rowtexts(blanks), (std::vector<std::string>{"text", "", "", ""}));
    // A link row followed by "@@": the link's row, then the description at the second indent.
    Helplayout link = layout({"  &", "@[Target]", "@@ the description", ""});
    const int cw = pixwidth("x");
    ASSERT_EQ(link.rows.size(), 3u);
    EXPECT_EQ(link.rows[0].text, "[Target]");
    EXPECT_EQ(link.rows[0].x, 0);
    EXPECT_EQ(link.rows[1].text, " the description");
    EXPECT_EQ(link.rows[1].x, 2 * cw);
    ASSERT_EQ(link.links.size(), 1u);
    EXPECT_EQ(link.links[0].t1, 7);
    EXPECT_EQ(link.links[0].left, 0);
    EXPECT_EQ(link.links[0].right, 8 * cw + static_cast<int>(fontcell.width / 2));
}

TEST(Help, AWordWiderThanTheRowIsBrokenAndTheLayoutEnds)
{
    const Helplayout lay = layout({std::string(300, 'w'), ""});
    EXPECT_TRUE(lay.wrapped);
    ASSERT_FALSE(lay.rows.empty());
    EXPECT_EQ(lay.rows[0].text, std::string(25, 'w'));
}

TEST(Help, TheLastUnclosedParagraphIsLostAndAMissingTopicIsABox)
{
    openhelp(kTopics, 5, 1, "ctl 1\n");
    EXPECT_EQ(count("A closed paragraph."), 1);
    EXPECT_EQ(count("no closing line"), 0);

    openhelp(kTopics, 99, 1, "key <Enter>\n");
    bool sorry = false;
    for (const std::string& l : platform::eventlog())
        sorry = sorry || l.rfind("msgbox \"W A R N I N G ...\" \"Sorry ! Help not available.\"", 0) == 0;
    EXPECT_TRUE(sorry);
    EXPECT_EQ(count(" Help on "), 0);
}

TEST(Help, TwelvePagesAndSeventyLinks)
{
    tmpdir::Here here;
    std::string text = "<html>\n#\n/ 1 1 2 1\n                &\n";
    for (int i = 1; i <= 70; ++i) text += "@[Link " + std::to_string(i) + "]\n@@ about it\n";
    text += "@\n";
    for (int i = 1; i <= 40; ++i) text += "row " + std::to_string(i) + "\n\n";
    text += "\\\n";
    filehelp::writefile(here.root / "big.htm", text);
    std::string script;
    for (int i = 0; i < 11; ++i) script += "ctl 2\n";
    script += "ctl 3\n";
    openhelp((here.root / "big.htm").string(), 1, 1, script);
    EXPECT_EQ(count("row 40"), 1); // on the twelfth page
    EXPECT_EQ(count("Link 70 "), 1);
    // Every link shares its line with its description, at a page's end too.
    const auto t = texts();
    int pairs = 0;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].second.find(" Link ") != 0) continue;
        EXPECT_NE(t[i + 1].second.find("about it"), std::string::npos) << t[i].second;
        EXPECT_EQ(t[i].first, t[i + 1].first) << t[i].second;
        ++pairs;
    }
    EXPECT_GE(pairs, 70);
}

TEST(Help, QuestionMarkInTheEventWait)
{
    openmain();
    instpaths.helpfile = kTopics;
    viewcmd = 2;
    curmenu = 1;
    helpon = 1;
    platform::clearlog();
    // '?' inside the viewer beeps; Ctrl-P inside it does nothing.
    const auto reports = run("key \"?\"\nkey \"?\"\nkey <Ctrl-P>\nctl 1\n", 1);
    EXPECT_EQ(reports[0].ctl, -1);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(helpbusy, 0);
    for (const std::string& l : platform::eventlog()) EXPECT_EQ(l.find("Information needed"), std::string::npos);
    EXPECT_EQ(winlevel, 1);
}

TEST(Help, ShowurlHandsTheFileToTheOpener)
{
    tmpdir::Here here;
    openmain();
    platform::clearlog();
    unsetenv("VARDEL_OPENER");
    showurl("Vardel.htm");
    const std::string want = "open-url " + (here.root / "Vardel.htm").string();
    EXPECT_TRUE(logged(want));

    // A long home directory.
    const fs::path home = here.root / std::string(150 - here.root.string().size() - 12, 'h');
    const std::string file = (home / "Vardel.htm").string();
    ASSERT_GE(file.size(), 150u);
    showurl(file);
    EXPECT_TRUE(logged("open-url " + file));

}

// An opener that cannot start, or that ends in failure (xdg-open without a
// web browser): a warning box names the help file and the failure, and the
// run goes on. One that ends well shows nothing.
TEST(Help, ShowurlTellsWhyTheOpenerFailed)
{
    tmpdir::Here here;
    auto script = [&](const std::string& file, int status) {
        const fs::path p = here.root / file;
        filehelp::writefile(p, "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    };
    const std::string help = (here.root / "Vardel.htm").string();
    const std::string xdg = script("xdg-open", 3), other = script("opener", 5), good = script("good", 0);
    struct Case {
        std::string opener, box; // the box's text after the file's name; empty: no box
    };
    const Case cases[] = {
        {"/no/such/opener", "/no/such/opener: No such file or directory"},
        {xdg, xdg + " ended with status 3 (no web browser or other program to open it was found)"},
        {other, other + " ended with status 5"},
        {good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        openmain();
        platform::clearlog();
        setenv("VARDEL_OPENER", c.opener.c_str(), 1);
        platform::loadscript("key <Enter>\n");
        showurl("Vardel.htm");
        unsetenv("VARDEL_OPENER");
        // The box's lines joined, blanks aside: a long name may break anywhere.
        auto squeezed = [](std::string t) {
            std::erase_if(t, [](char ch) { return ch == ' ' || ch == '|'; });
            return t;
        };
        std::string boxes;
        for (const std::string& l : platform::eventlog())
            if (l.rfind("msgbox \"W A R N I N G ...\"", 0) == 0) boxes += squeezed(l);
        if (c.box.empty())
            EXPECT_EQ(boxes, "");
        else
            EXPECT_NE(boxes.find(squeezed("Unable to display URL " + help + ": " + c.box)), std::string::npos) << boxes;
        EXPECT_EQ(winlevel, 1);
    }
}

TEST(Help, Golden)
{
    tmpdir::Here here;
    openhelp(kTopics, 1, 1, "snap help_topic\nctl 1\n");
    expectdlgsnap("help_topic");
}

// The structure viewer's pages in the shipped help file: the command
// column's topic (key 0 of the viewer's menu 1) over several pages, whose
// links open one page per command; closing such a page brings the column's
// topic back.
TEST(Help, TheViewersPagesInTheShippedFile)
{
    const std::string shipped = std::string(VARDEL_SOURCE_DIR) + "/data/Vardel.htm";
    progmode = 3;
    // Buttons Up, Down, Cancel; the first link (Exit) is control 4.
    openhelp(shipped, 0, 1, "ctl 4\nctl 1\nctl 3\n");
    EXPECT_FALSE(logged("Sorry ! Help not available."));
    EXPECT_EQ(count("Structure viewer."), 2);
    EXPECT_EQ(count("Exit. A box asks"), 1);
    EXPECT_EQ(count("Down"), 2);
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 17, 18}) {
        SCOPED_TRACE(code);
        openhelp(shipped, code, 1, "ctl 1\n");
        EXPECT_FALSE(logged("Sorry ! Help not available."));
        EXPECT_EQ(count("Down"), 0) << "one page";
    }
}
