#pragma once
// Keeping the viewer's edits and turning the picture to a preferred view:
// the molecule store (the base atoms written back as the phase's atom list,
// with the user bond list and the restraints renumbered), the Save and
// Restore commands, the store at Exit, the orientation presets with their
// command, and the idealisation of a six-membered ring.

#include "viewer/scene.hpp"

#include <vector>

// ------------------------------------------------------------------ store

// Writes the edited structure back: the scene returns to its base atoms,
// deleted atoms (drawing radius below -10) and atoms without a species are
// dropped, the others keep their order and every record as loaded; the user
// bond list and the restraint records follow the new numbering, list 31 is
// written when restraints exist and list 15 is rewritten with every phase,
// the current orientation in its header. mode is not read.
void molstore(int mode);

// Per atom kept by the last molstore (new numbering, from 1): true when it
// was hidden in the viewer.
const std::vector<bool>& storedhidden();

// The scene built again from the stored phase, as the viewer's entry builds
// it: base atoms, bonds from the user bond list, the kept orientation.
void scenerebuild();

// Command 17 (Save), 18 (Restore) and the store of Exit YES.
void savecommand(Mat3& m, int& ret);
void restorecommand(Mat3& m, int& ret);
void exitstore();

// ------------------------------------------------------------ orientation

// code 1 to 3: view along principal axis code of the shown atoms (1 least,
// 3 largest spread); 4 to 6: along the cell axis a, b or c as turned now;
// 7: perpendicular to the best plane of the picked atoms. arg goes on to
// autoorient.
void orientpreset(int code, int arg);
// Command 8: the pages of menus 7 and 8.
void orientcommand(Mat3& m, int& ret);
// Writes the captions of menus 7 and 8 into the menu tree.
void orientmenus();

// ---------------------------------------------------------------- ring fit

// The six picked atoms become a regular hexagon of the chosen side, in the
// scene and in atomtab; the first pick stays where it was.
void ringfit();
// list: six displayed entries; the only entries with a positive radius
// must be those six.
void ringplace(const std::vector<int>& list, double side);
// list: six atoms of atomtab, moved in their Cartesian frame.
void ringplacefrac(const std::vector<int>& list, double side);
