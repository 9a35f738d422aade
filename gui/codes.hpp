#pragma once
// The numbers the window speaks in, by name: what the event wait returns,
// the keys the input capture turns into those events, and the operations of
// the drawing entry `Graphs`. The values are fixed (stored scripts, event
// logs and callers of every folder rely on them); only the names are new.

// What getevent returns besides a control number k >= 1 of the level.
enum Evcode : int {
    kEvNone = 0,        // a release outside every control, a drag step, Ctrl-E,
                        // or Enter on a level without a default control
    kEvPress = 1,       // a button went down (menu tracking only; no hit test)
    kEvHelp = -1,       // the help viewer was shown for '?' and closed;
                        // also: the window is closed
    kEvMoved = -3,      // the pointer moved (menu tracking only)
    kEvBackspace = -8,
    kEvTab = -9,        // the focus has already moved
    kEvRedraw = -12,    // Ctrl-L: draw the level again
    kEvEnter = -13,     // Enter while rawenter is set
    kEvResize = -14,    // the main window's menu wait: the frame has a new size
    kEvCtrlP = -16,     // taken by the wait itself: save the window as an image
    kEvCtrlY = -25,
    kEvEscape = -27,
    kEvBlank = -32,     // printable characters come negated: -32 to -126
    kEvLastChar = -126,
    // Navigation keys, negated key codes (see Navkey).
    kEvEnd = -1001,
    kEvDown = -1002,
    kEvPageDown = -1003,
    kEvLeft = -1004,
    kEvRight = -1006,
    kEvHome = -1007,
    kEvUp = -1008,
    kEvPageUp = -1009,
    kEvDelete = -1011,
};

// The printable character an event stands for, or 0 when it is not one.
constexpr char evchar(int ev)
{
    return ev <= kEvBlank && ev >= kEvLastChar ? static_cast<char>(-ev) : '\0';
}

// The event of a printable character.
constexpr int charev(char c) { return -static_cast<int>(static_cast<unsigned char>(c)); }

// Key words of the input capture: control characters as typed, and the
// navigation keys numbered like the numeric keypad.
enum Keycode : int {
    kKeyCtrlA = 1,
    kKeyCtrlC = 3,
    kKeyCtrlE = 5,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyCtrlL = 12,
    kKeyEnter = 13,
    kKeyCtrlP = 16,
    kKeyCtrlY = 25,
    kKeyEscape = 27,
    kKeyEnd = 1001,
    kKeyDown = 1002,
    kKeyPageDown = 1003,
    kKeyLeft = 1004,
    kKeyRight = 1006,
    kKeyHome = 1007,
    kKeyUp = 1008,
    kKeyPageUp = 1009,
    kKeyDelete = 1011,
};

// Operations of Graphs (its second argument). Operations 19 to 28 store or
// restore the image buffer of that number.
enum Graphsop : int {
    kGopPrepare = -1,     // delete the frame's default menus, measure the frame
    kGopNothing = 0,      // also 5 and 7
    kGopOpen = 1,         // open or reopen the graphics window
    kGopLine = 2,
    kGopBeep = 3,
    kGopClear = 6,        // n = 1 the current level, else the whole window
    kGopFlush = 7,        // does nothing; ends a drawing
    kGopClip = 8,
    kGopTextBox = 9,      // text on a box of its own
    kGopCircle = 10,
    kGopDisc = 11,        // filled circle
    kGopHilite = 12,      // highlight colour
    kGopPolygon = 13,
    kGopFilledPolygon = 14,
    kGopStatus = 15,      // status line 1
    kGopCodes = 16,       // two-character code list of the structure viewer
    kGopRect = 17,
    kGopDeleteFiles = 18,
    kGopImageFirst = 19,  // image buffers 19 to 28
    kGopImageLast = 28,
    kGopImageSave1 = 19,  // the four slots of the screen save stack
    kGopImageSave2 = 20,
    kGopImageSave3 = 26,
    kGopImageSave4 = 27,
    kGopImagePressed = 21, // a pressed control and its inside; a restore
    kGopImageInside = 22,  // frees these two
    kGopImageLeftColumn = 23, // the plot under the interval editor's lines
    kGopImageRightColumn = 24,
    kGopImageKept = 25,   // the picture of keepimage
    kGopImageHandle = 28, // the interval editor's handle
    kGopPolyline = 29,
    kGopTextWidth = 30,
    kGopStatus2 = 31,     // status line 2, above the drawing area
    kGopFont = 32,        // select a font by its option text
    kGopFontMetrics = 33,
    kGopStdFont = 44,     // n = 1 the normal font, else the fixed one
    kGopText = 90,        // transparent text
    kGopPointer = 80,     // n = 1 hourglass, else arrow
    kGopFrameTitle = 81,
    kGopPointerShow = 82, // n = 1 show, else hide
};
