#pragma once
// Storing the refined state of the working storage in the binary structure
// file: putcoords stores a phase's atoms in list 15 (type index x 100, the
// site factor back in the fourth word, B from the atom table), putcells
// every phase's cell in list 1. putcoordsav and putcellsav write the saved
// copies, lists 35 and 34, the same way.
//
// List 15 keeps the blocks of the phases before the one written and drops
// those after it, so putcoords writes the blocks of the later phases again
// from the working tables: storing one phase never loses another.

void putcoords(int phase);
void putcells();
void putcoordsav(int phase);
void putcellsav();
