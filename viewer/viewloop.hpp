#pragma once
// The structure viewer's entry and its command loop, with the view tools
// the loop needs on every path: the step dialog of Rotate and Shift, the
// centring on an atom pair and on the centroid, the drag rotation, the
// shift and zoom of the view window, and the atom pick.
//
// No menu of the workflow opens the viewer: a caller with the current
// phase loaded enters it through viewstart.

#include "gui/coldlgs.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/molstore.hpp"
#include "viewer/plottype.hpp"
#include "viewer/geometry.hpp"
#include "viewer/names.hpp"
#include "viewer/scene.hpp"

#include <string>

// MODE 1 or 2: that style, the drawing area cleared first; any other value
// keeps the style (2 when none is set) and draws over the window.
void viewstart(int mode);
// One pass of the command loop; ret in: 4 asks for the thermal check (not
// built: nothing stores anisotropic parameters), out: 0 leave.
void viewloop(Mat3& m, int& ret);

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

// Entry points that the atom tools and the structure store fill in, and
// the colour and font dialogs the Settings command opens. A command whose
// entry is empty beeps.
// The font dialog over the viewer, in the rectangle the workflow gives it.
void viewfontdlg(int& status);

struct Viewhooks {
    // Commands 3, 4, 7 to 11, 17 and 18 of the column.
    void (*command[20])(Mat3& m, int& ret) = {
        nullptr,     //  0
        nullptr,     //  1 Exit: the loop's own
        nullptr,     //  2 Settings: the loop's own
        plottypecommand, //  3 Plot Type
        optionscommand, //  4 Options
        nullptr,     //  5 Rotate: the loop's own
        nullptr,     //  6 Shift: the loop's own
        polycommand, //  7 Polygon
        orientcommand, //  8 Orient
        infocommand, //  9 Info
        geomcommand, // 10 Geometry
        editcommand, // 11 Edit
        nullptr,     // 12
        nullptr,     // 13
        nullptr,     // 14 Help: the loop's own
        nullptr,     // 15 Save Image: the loop's own
        nullptr,     // 16
        savecommand, // 17 Save
        restorecommand, // 18 Restore
        nullptr,     // 19
    };
    // Settings entries 1 (palette), 2 (window colours), 3 (drawing colours)
    // and 4 (fonts): status -12 asks to open again, -13 applies.
    void (*settings[5])(int& status) = {nullptr, palettedlg, wincoldlg, molcoldlg, viewfontdlg};
    // Exit with YES: the molecule is stored.
    void (*store)() = exitstore;
};
inline Viewhooks viewhooks;

// The step dialog in the status strip: mode 1 rotate ("Angle"), 0 shift
// ("Shift"); draw 1 opens it, 0 waits again. status: 1 to 8 the direction
// buttons (-X, +X, -Y, +Y, -Z, +Z, -V, +V), 9 "Def V", -27 Cancel, -12.
void stepdlg(int mode, const std::string& label, int draw, int vdefined, int& status);
void stepclose();
void pairmid(int a, int b);
void recentre();
// One event of a drag in the drawing area at (x, y); dragging 1 while the
// button is held, 0 for the release. rot keeps the turn since the press.
void dragrot(int x, int y, int dragging, Mat3& rot, int& lastx, int& lasty);
void viewshift(int dir, double percent);
// Picks the shown atom under (x, y): mode 1 refuses one already picked, 2
// one whose base atom is picked; beeps when nothing is picked.
void pickatom(int x, int y, int mode);
// The species whose symbol equals the label's leading letters (compared
// without case), or 0.
int labelspecies(const std::string& label);
// Every atom takes its species' drawing colour, "Q" atoms the ghost colour.
void speciescolours();
