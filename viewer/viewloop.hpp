#pragma once
// The structure viewer's entry and its command loop; the view tools it
// needs on every path are in viewer/viewtools.hpp.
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
#include "viewer/viewtools.hpp"

#include <string>

// MODE 1 or 2: that style, the drawing area cleared first; any other value
// keeps the style (2 when none is set) and draws over the window.
void viewstart(int mode);
// One pass of the command loop; ret in: 4 asks for the thermal check (not
// built: nothing stores anisotropic parameters), out: 0 leave.
void viewloop(Mat3& m, int& ret);


// Entry points that the atom tools and the structure store fill in, and
// the colour and font dialogs the Settings command opens. A command whose
// entry is empty beeps.
// The font dialog over the viewer, in the rectangle the workflow gives it.
void viewfontdlg(int& status);
// The drawing colours of the structure drawing (structcoldlg, gui/coldlgs.hpp)
// for the species on view (vspecies, at most 8); the cell-edge colour is
// also the colour of every peak of viewatoms. status as drawcoldlg.
void molcoldlg(int& status);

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
    // and 4 (fonts): status kEvRedraw asks to open again, kEvEnter applies.
    void (*settings[5])(int& status) = {nullptr, palettedlg, wincoldlg, molcoldlg, viewfontdlg};
    // Exit with YES: the molecule is stored.
    void (*store)() = exitstore;
};
inline Viewhooks viewhooks;
