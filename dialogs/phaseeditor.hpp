#pragma once
// The phase-file editor: a modal dialog over one Phaserec with the title
// above two pages, "Cell" (the six cell parameters and the space-group
// symbol) and "Structure" (the atom rows under a scroll bar), and its save
// as a phase file that the phase reader takes.
//
// Controls within the dialog's level: 1 title bar, 2 the title field,
// 3 "OK" (the default), 4 "Cancel", 5 and 6 the tabs "Cell" and
// "Structure"; page controls from 7. Cell page: 7 to 12 a, b, c, alf, bet,
// gam, 13 the space-group symbol. Structure page: 7 to 11 the scroll bar,
// then six fields per shown row (type, x, y, z, B, occ).

#include "datain/phasefiles.hpp"
#include "gui/form.hpp"

#include <string>
#include <vector>

// The records of the phase file of rec, one per line: "Title " and the
// trimmed title; "Cell " and each cell field's first 8 characters followed
// by two blanks; "Space " and the 20-character symbol field; one "Coord "
// record per atom row up to the first row with a blank type (the type's
// first 3 characters and the first 10 of x, y, z, B and occupancy, each
// followed by two blanks); then the kept records in file order.
std::vector<std::string> phaserecords(const Phaserec& rec);

// The editor on rec at (x, y): titled "Create Phase File" when rec's file
// name is blank, else "Edit Phase File: " and the name. "OK" asks for the
// file in the chooser "Save files as :" and writes it; the record's
// directory and name then become those of the written file. status 1 when
// a file was written, 2 after "Cancel" (the typed texts stay in rec).
void phasedlg(int x, int y, Phaserec& rec, int& status);

// The pages: each draws itself in the page rectangle rect (x1, y1, x2, y2)
// on the dialog's form, edits rec in place and returns in event the control of the dialog that
// ended it (3 "OK", 4 "Cancel", 5 or 6 a tab) or -12 for a redraw request.
void phasecellpg(const int rect[4], Phaserec& rec, Form& form, int& event);
void phaseatompg(const int rect[4], Phaserec& rec, Form& form, int& event);
