#pragma once
// Mouse and keyboard input: raw events in a locked queue, filled by the UI
// thread (sdl) or the script player (headless), taken by the program thread.
// Keys and mouse events wait in two FIFOs; a poll gives a key first when both
// are pending. Only consecutive moves merge; presses, releases and keys are
// all kept. Pointer coordinates are signed (a pointer left of the window is
// negative).

#include <functional>
#include <string>
#include <vector>
#include <string_view>

namespace platform {

struct RawEvent {
    enum Kind { None, Char, Nav, Move, Press, Release, Close, FocusLost, Resize };
    Kind kind = None;
    int code = 0;   // Char 1-255, Nav 1001-1011; Close: 1 the window system was lost
    int x = 0, y = 0; // Resize: the frame's new client width and height
    int button = 0; // Press, Release: 1 left, 2 right
};

// Adds an event (any thread). A FocusLost while a button is down adds a
// Release at the last position first. A Resize replaces one still pending.
void pushinput(const RawEvent& e);
// Takes the next event without waiting. When the queue is empty: publishes
// the canvas and, in headless mode, takes the next script step (so an empty
// poll may fill the queue; the call then returns its first event).
bool poll(RawEvent& e);
// Blocks until input is pending or maxhundredths have passed (headless: the
// virtual clock); true when input is pending.
bool waitinput(int maxhundredths);
// True when an event is pending (never takes a script step).
bool inputpending();
// Drops everything pending and the pressed-button state (tests).
void clearinput();
// The window system went away (any thread): one line on standard error
// saying why, "display lost" in the log, and a Close (code 1) in the input
// queue, so that the program ends the run as by the close button.
void displaylost(std::string_view why);

// Script player (headless; VARDEL_SCRIPT). Script lines are read when the
// first poll needs them; loadscript() replaces them from a text (tests).
// A bad line stops the run before its first step, naming the line.
void loadscript(std::string_view text, std::string_view name = "script");
// Resolves "ctl N" (absolute false: control N of the current level) and
// "entry N" (absolute true) to the centre of the control; false when N is no
// control. Installed by the window-level code.
using Ctlresolver = std::function<bool(bool absolute, int n, int& x, int& y)>;
void setctlresolver(Ctlresolver r);
// Resolves a step of "menu "Bar label" "Item" ...": the centre of the last
// label of path, each label looked up in the menu the one before it opens;
// false when a label is no shown item. Installed by the menu bar.
using Menuresolver = std::function<bool(const std::vector<std::string>& path, int& x, int& y)>;
void setmenuresolver(Menuresolver r);
// Resolves "atom N" and "atom "LABEL"" (quoted true) to the pixel centre
// of an atom of the structure viewer's last projection, when the step is
// taken; false when there is no such atom. Installed by the viewer.
using Atomresolver = std::function<bool(const std::string& arg, bool quoted, int& x, int& y)>;
void setatomresolver(Atomresolver r);
// Says where the program waited when the script ran out; its text follows
// "HEADLESS SCRIPT EXHAUSTED " in the stop text. Installed by the event wait.
using Exhaustnote = std::function<std::string()>;
void setexhaustnote(Exhaustnote n);
// Test hook: told the name of each "snap" step as it is taken, while the
// window shows what the image holds (a test checks the shown dialog there).
using Snapnote = std::function<void(const std::string& name)>;
void setsnapnote(Snapnote n);

} // namespace platform
