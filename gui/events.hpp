#pragma once
// The event wait. getinput turns one raw input event of the platform's queue
// into an event code; getevent (declared in gui/gwin.hpp) waits until there
// is something to report and hit-tests the controls of the current window
// level: a control number relative to the level, 0 for a release outside
// every control or a drag step, or a negative key code.

// Press tracking of getevent, kept between its calls: armed (no press being
// tracked), down (from a press to its release), the press and release passes
// (the pass of the wait that handles the press or the release), the control
// showing the press look, the control under the press, the last control hit,
// the time stamp and interval of the next repeat (hundredths of clock100),
// whether the last mouse event had a button down, and the last position
// reported during a drag.
struct Btnstate {
    int armed = 1;
    int down = 0;
    int presspass = 0;
    int releasepass = 0;
    int framed = 0;
    int pressed = 0;
    int lasthit = 0;
    int stamp = 0;
    int interval = 0;
    int lastdown = 0;
    int lastx = 0, lasty = 0;
};
inline Btnstate btnstate;

// Drag of a rubber band or handle: set by the plot tools and the viewer.
inline int dragmode = 0;
// The drag in progress: start position, moved flag, active flag and the
// release mark. The picture under the drag learns of its start and of every
// release through the drag service (guisvc.drag).
struct Dragstate {
    int startx = 0, starty = 0;
    int moved = 0;
    int active = 0;
    int releasemark = 0;
    int button = 0;     // button of the press that started it (1 left, 2 right)
};
inline Dragstate dragstate;

// Enter is reported as -13 instead of the level's default control while set
// (dialogs with text fields).
inline int rawenter = 0;
// 1 while the help viewer runs from a wait.
inline int helpbusy = 0;
// 1 while the menu bar tracks the pointer: a press comes back as code 1.
inline int menutrack = 0;

// One poll of the input queue. event: 0 nothing; 2 Esc, Enter or Ctrl-E
// (ctl set for Esc and Enter); 1 press, 3 release, 333 move (button 0, 1
// left, 2 right; x, y the position); -3 a move while the menu bar tracks; a
// negative key code. first, last and base are the current level's entries.
// Ctrl-C and the window's close button end the run. x and y always hold the
// last pointer position.
void getinput(int& event, int& button, int& x, int& y, int& ctl, int first, int last, int base);

// A drag that follows the pointer itself (the interval editors' handles):
// dragstep waits for the next press, move or release on the current level
// (event 1, 333 or 3, with the button held and the position), passing over
// every other input; dragdone ends the drag at its release, so that the next
// wait starts with no press.
void dragstep(int& event, int& button, int& x, int& y);
void dragdone();
// The tracked button is up: no press is tracked, and the next pass of the
// wait handles its release (release true) or nothing.
void btnup(bool release);

// Forgets every press: btnstate armed with its other words 0, and no button
// held in getinput's words (the window start, before a new window's input).
void btnreset();
