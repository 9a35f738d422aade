#pragma once
// The view tools the structure viewer's loop and its commands need on every
// path: the loop's own words, the step dialog of Rotate and Shift, the
// centring on an atom pair and on the centroid, the drag rotation, the
// shift and zoom of the view window, the atom pick and the species colours.

#include "viewer/scene.hpp"

#include <functional>
#include <string>

// The loop's own words: the title-bar controls in front of the command
// column (4, or 0 with the drawing over the whole window), the maximised
// state (0 normal, 1 title bar without border, 2 whole window), the
// rotation vector V (defined flag and its two atoms), the centring on a
// pair (flag, centre, the auto-fit switch saved), the rotation and shift
// steps, and the seven viewer options copied on entry.
struct Viewloopstate {
    int titlecount = 4;
    int maxstate = 0;
    int vdefined = 0;
    int vatom[2] = {0, 0};
    int paircentred = 0;
    Vec3 paircentre{};
    int savedautofit = 1;
    int rotstep = 5;
    double shiftstep = 10.0;
    int options[8] = {};
    int cmd = 0; // viewcmd
};
inline Viewloopstate viewloopstate;

// The step dialog in the status strip: mode 1 rotate ("Angle"), 0 shift
// ("Shift"); draw 1 opens it, 0 waits again. status: 1 to 8 the direction
// buttons (-X, +X, -Y, +Y, -Z, +Z, -V, +V), 9 "Def V", kEvEscape Cancel, kEvRedraw.
void stepdlg(int mode, const std::string& label, int draw, int vdefined, int& status);
void stepclose();
// Waits on the current level and hands each event's control and pointer
// position to act until act ends the wait (true); a refresh request ends
// it with status kEvRedraw.
void dlgwait(int& status, const std::function<bool(int ctl, int x, int y)>& act);
void pairmid(int a, int b);
void recentre();
// One event of a drag in the drawing area at (x, y); dragging 1 while the
// button is held, 0 for the release. rot keeps the turn since the press.
void dragrot(int x, int y, int dragging, Mat3& rot, int& lastx, int& lasty);
// One event of the drawing area for a drag rotation: a step of the drag
// while it lasts (dragging set), its end at the release (dragging cleared).
// False when the event belongs to no drag.
bool dragfollow(int x, int y, bool& dragging, Mat3& turn, int& lastx, int& lasty);
// A drag rotation in progress: the turn since the press and the pointer's
// last position; follow is dragfollow for one event of the drawing area.
struct Dragturn {
    Mat3 turn = kUnit3;
    int lastx = 0, lasty = 0;
    bool dragging = false;
    bool follow(int x, int y) { return dragfollow(x, y, dragging, turn, lastx, lasty); }
};
void viewshift(int dir, double percent);
// Picks the shown atom under (x, y): mode 1 refuses one already picked, 2
// one whose base atom is picked; beeps when nothing is picked.
void pickatom(int x, int y, int mode);
// The species whose symbol equals the label's leading letters (compared
// without case), or 0.
int labelspecies(const std::string& label);
// Every atom takes its species' drawing colour, "Q" atoms the ghost colour.
void speciescolours();
