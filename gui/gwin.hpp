#pragma once
// The graphics window and its drawing entry, the event wait and the words
// shared with them. In this build no graphics window can be opened: the
// window start leaves window mode off and every other routine does nothing,
// or returns at once with a neutral result, while the window is closed.

#include <string>
#include <string_view>

// Opens the graphics window (size from graphwin); when it cannot be opened
// it sets winmode to 0 and the run goes on unattended.
void gwinstart();
// Rebuilds the window title with the time of day.
void gwintitle();

// The single drawing entry: operation 80 sets the cursor (n = 1 hourglass,
// otherwise arrow), operation 7 flushes.
void Graphs(int n, int operation, std::string_view text, int colour1, int colour2);

// Status strip: text in its left part; with k >= 1 a progress bar k/n.
void statusbar(std::string_view text, int k, int n);
// Shows the plot tools' prompt in the status line.
void statprompt();

void waitflagon();
void waitflagoff();
inline int waitflag = 0; // 1 while waiting for input

// Highlight colour back to 1 and grafopen to 0.
void hiliteoff();
void sethilite(int colour);
void setclip(int x1, int y1, int x2, int y2);
void cleararea();
// Saves (mode 1) or restores (mode 0) a screen rectangle.
void scrsave(int x1, int y1, int x2, int y2, int mode);
// Stores (mode 1) or puts back (mode 0) the window image.
void keepimage(int x1, int y1, int x2, int y2, int mode);
void drawbutton(int control, int state, std::string_view caption);
void drawline(int x1, int y1, int x2, int y2, int colour);
void winopen(int x1, int y1, int x2, int y2, std::string_view title, int style, int lastcontrol);
void gbeep(int frequency, int milliseconds);

// Waits for the next event and returns the control hit in control: 0 outside
// every control, -1 when there is nothing to do (always while the window is
// closed), -12 for a refresh request.
void getevent(int& x, int& y, int& control);

// Auto-continue of message boxes in hundredths of a second: a negative word
// arms a time-out for the next wait, 0 disarms it.
struct Autocont {
    int word = 0;
    int amount = 300; // default time-out; callers may set it to 0 for a while
};
inline Autocont autocont;

// Pick mode of the event wait: 0 plain events, 1 or 2 for the plot tools.
inline int pickmode = 0;

// Time of day in hundredths of a second within the hour.
int clock100();

// Window levels: the current level and the stack of inner and outer
// rectangles of at most 5 levels, with the default control of each.
struct Winstack {
    static constexpr int kLevels = 5;
    int inner[kLevels + 1][4] = {};
    int outer[kLevels + 1][4] = {};
    int deffocus[kLevels + 1] = {};
};
inline int winlevel = 1;
inline Winstack winstack;
inline int helpon = 0;     // help on "?" switch
inline int lineheight = 0; // dialog line height
inline int statusgeom = 0; // status-strip height
inline int hilite = 1;     // highlight colour
