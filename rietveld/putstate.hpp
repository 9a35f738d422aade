#pragma once
// Storing the refined state of the working storage in the binary structure
// file: putcoords stores one phase's atoms in list 15 (occupancies times
// 100), putcells every phase's cell in list 1.

void putcoords(int phase);
void putcells();
