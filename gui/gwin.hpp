#pragma once
// The graphics window and its drawing entry `Graphs`, the event wait and the
// words shared with them. `Graphs` draws on the platform canvas
// (platform/platform.hpp); the coordinate arrays `graphx` and `graphy`
// carry its points and some of its results.

#include "gui/codes.hpp"
#include "platform/canvas.hpp"

#include <array>
#include <string>
#include <string_view>

// Opens the graphics window (size from graphwin); when it cannot be opened
// it sets winmode to 0 and the run goes on unattended.
void gwinstart();
// Rebuilds the window title with the time of day.
void gwintitle();

// The single drawing entry: n a count, length, switch or size by operation
// (its low 16 bits, a negative count taken as 0); colour1 the line, border and
// text colour, colour2 the fill or background colour (palette indices, their
// low 8 bits; colour2 < 0 means no fill for operation 17). Points 1 to n come
// in graphx/graphy; operations 1, 30 and 44 return results there.
void Graphs(int n, int operation, std::string_view text, int colour1, int colour2);

// Points of Graphs, 1-based: point k is (graphx[k], graphy[k]) in window
// pixels, x to the right, y downward.
inline constexpr int kGraphPoints = 768;
inline std::array<int, kGraphPoints + 1> graphx{};
inline std::array<int, kGraphPoints + 1> graphy{};
// Points 1 and 2 := (x1, y1) and (x2, y2): the corners of a rectangle.
void graphcorners(int x1, int y1, int x2, int y2);

// Set to 1 by Graphs 2, 10 and 11 when a point lies at or left of the plot's
// x origin or at or above its y origin; the structure viewer clears it.
inline int marginhit = 0;

// Two-character codes set by Graphs 16 for the structure viewer.
struct Graphcodes {
    int count = 0;
    std::array<std::string, 21> code{}; // 1..20
};
inline Graphcodes graphcodes;

// The ten image buffers of Graphs 19 to 28, one byte per pixel.
struct Imgbuffer {
    std::array<platform::Image, 29> image{}; // 19..28
    std::array<bool, 29> full{};
};
inline Imgbuffer imgbuffer;

// Font faces found when the window opens and the configured fonts.
struct Fonttable {
    static constexpr int kFaces = 200;
    int count = 0;
    std::array<std::string, kFaces + 1> face{}; // 1..count sorted; 0 the fixed font's face
    std::string normface = "*"; // configured normal face
    int normh = 0, normw = 0;   // configured normal cell height and width
    int fixh = 0, fixw = 0;     // configured fixed cell height and width
    int inuse = 0, defidx = 0;  // table index of the normal face in use and of the default
    int defh = 0, defw = 0;     // default height and width
};
inline Fonttable fonttable;

// The font in use: type (1 fixed pitch), ascent, character width, character
// height and average width in pixels; every dialog lays out its text by the
// width and height.
struct Fontcell {
    double type = 0.0;
    double ascent = 0.0;
    double width = 10.0;
    double height = 15.0;
    double average = 0.0;
};
inline Fontcell fontcell;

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
// Saves (mode 1) the screen rectangle (x1, y1)-(x2, y2) in the first free
// slot of the screen-save stack, or restores (any other mode) the last one
// saved with its top left at (x1, y1) (gui/scrsave.hpp). Returns whether it
// stored or restored: false when no slot is free (or none is filled), or the
// image could not be allocated; a caller that could not save must not draw
// over the screen.
bool scrsave(int x1, int y1, int x2, int y2, int mode);
// Stores (mode 1) or puts back (any other mode) the kept image (buffer 25).
void keepimage(int x1, int y1, int x2, int y2, int mode);
// Draws control k of ctrltable as a push button (gui/buttons.hpp): state 0
// plain, 1 framed (focused), 2 default.
void drawbutton(int control, int state, std::string_view caption);
void drawline(int x1, int y1, int x2, int y2, int colour);
void gbeep(int frequency, int milliseconds);

// Waits for the next event of the current window level (gui/events.hpp):
// control k >= 1 of the level, 0 for a release outside every control or a
// drag step, the default control for Enter or an expired auto-continue, -1
// when the help viewer was shown, or a negative key code. x and y hold the
// last pointer position. While the window is closed: -1 and (0, 0) at once.
void getevent(int& x, int& y, int& control);

// Auto-continue of message boxes in hundredths of a second: a negative word
// arms a time-out for the next wait, 0 disarms it.
struct Autocont {
    int word = 0;
    int amount = 300; // default time-out; callers may set it to 0 for a while
    int deadline = 0; // clock100 at which a running time-out expires
};
inline Autocont autocont;

// Pick mode of the event wait: 0 plain events, 1 or 2 for the plot tools.
inline int pickmode = 0;

// Time of day in hundredths of a second within the hour.
int clock100();

// Window levels: the current level and, per level, the outer and inner
// rectangles (X1, Y1, X2, Y2), the colour scheme, the last control of the
// level in the control table, the frame type (0 bevelled frame), the
// title-bar height, the border width and the default control. Seven levels
// hold the deepest nesting of windows the program opens (see raiselevel);
// the spare levels above them take windows beyond it, the last one shared by
// all beyond those, and the entry above kTop is there only for code that
// reads the level above the current one before raising it.
struct Winstack {
    static constexpr int kLevels = 7;
    static constexpr int kSpare = 4;
    static constexpr int kTop = kLevels + kSpare;
    static constexpr int kSize = kTop + 2;
    int outer[kSize][4] = {};
    int scheme[kSize] = {};
    int lastentry[kSize] = {};
    int frametype[kSize] = {};
    int inner[kSize][4] = {};
    int titleheight[kSize] = {};
    int border[kSize] = {};
    int deffocus[kSize] = {};
};
inline int winlevel = 1;
inline Winstack winstack;
inline int helpon = 0;     // help on "?" switch
inline int lineheight = 0; // dialog line height
inline int hilite = 1;     // highlight colour

// Status strip of the main window: its height and the column width of its fields.
struct Statusgeom {
    int stripheight = 0;
    int colwidth = 0;
};
inline Statusgeom statusgeom;

// Limits of the window size; the maximum is the frame maximum measured by Graphs -1.
struct Winlimits {
    int minw = 0, minh = 0;
    int maxw = 0, maxh = 0;
};
inline Winlimits winlimits;

// The client size the user gave the window's frame, taken by the prompt.
struct Framesize {
    int w = 0, h = 0;
};
inline Framesize framesize;

inline int statwidth = 0; // usable width of a status line
inline int linepitch = 0; // pixel pitch of a text line
inline int btndepth = 0;  // depth of a button's raised edge
inline int curscheme = 1; // colour scheme the widgets draw with (1 main window, 2 dialogs)

// The clip rectangle as last given to setclip, and the switch that makes
// cleararea fill only the main window's drawing area.
inline std::array<int, 4> cliprect{};
inline int clearinner = 0;

// Puts every word of the window above back to its value at program start.
inline void gwinreset()
{
    graphx.fill(0);
    graphy.fill(0);
    marginhit = 0;
    graphcodes = Graphcodes{};
    imgbuffer = Imgbuffer{};
    fonttable = Fonttable{};
    fontcell = Fontcell{};
    waitflag = 0;
    autocont = Autocont{};
    pickmode = 0;
    winlevel = 1;
    winstack = Winstack{};
    helpon = 0;
    lineheight = 0;
    hilite = 1;
    statusgeom = Statusgeom{};
    winlimits = Winlimits{};
    statwidth = 0;
    linepitch = 0;
    btndepth = 0;
    curscheme = 1;
    cliprect.fill(0);
    clearinner = 0;
}
