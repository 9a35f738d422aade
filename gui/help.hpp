#pragma once
// Help: the help file in the desktop's web browser (showurl), and the built-in
// viewer that shows one topic of the same file as paged text with links.

#include <string>
#include <string_view>
#include <vector>

// The help-context word: the menu item whose topic "?" asks for (the
// structure viewer sets 0 for its own help).
inline int viewcmd = 0;

// Shows the topic (viewcmd, curmenu) of the help file; returns when closed.
void helpview();
// The help window at (x1, y1)-(x2, y2) on a new level, titled " Help on "
// and the label of menu item k1 (of the viewer's command k1 for a topic of
// its menu, k2 = 1).
void helpwin(int x1, int y1, int x2, int y2, int k1, int k2);
// Reads unit forward to the next header "/" K1 K2 T1 T2 (I2 each) matching
// (k1, k2); notfound 1 at the end of the file. count grows for every line
// passed that begins with neither "/" nor "\".
void findtopic(int unit, int k1, int k2, int& notfound, int& t1, int& t2, int& count);

// The laid-out topic: rows (x from the row start origin, text), pages of
// rows and the links.
struct Helprow {
    int x = 0;
    std::string text;
};
struct Helplink {
    int left = 0, right = 0; // x range
    int line = 0;            // line on its page
    int row = 0;             // row number in the topic
    int t1 = 0, t2 = 0;      // target topic
};
struct Helplayout {
    std::vector<Helprow> rows;
    std::vector<Helplink> links;
    std::vector<int> pagefirst; // first row of each page (0-based)
    // paragraph builder state
    std::string para;
    int rowx = 0, start = 0, right = 0;
    int indent1 = 0, indent2 = 0;
    bool second = false;
    int rowsleft = 100, rowcount = 0, plainrows = 0;
    int perpage = 10;
    bool wrapped = false; // a word wider than the room was broken
};
// The paragraph builder for one text line of a section with target (t1, t2).
void helpfill(Helplayout& lay, std::string_view line, int t1, int t2);
// Registers the link of the row just written, if it holds "[".
void helplink(Helplayout& lay, int t1, int t2);

// Shows a file in the desktop's web browser; a failure is a warning box.
void showurl(std::string_view address);
