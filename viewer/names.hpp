#pragma once
// Atom names in the structure viewer: a new species for the picked atoms
// (chosen from the scene's species on a pop-up menu), a typed label for one
// picked atom or consecutive numbers for several, and the search that marks
// every displayed atom of a name.
//
// Labels have the form symbol, "(", number, ")" in at most 8 characters,
// first letter upper case and the rest lower case, e.g. "Cl(12)".

#include <string>

// K: the species chosen (1 to the species count), 0 after Cancel; left
// unchanged after a refresh request or without a pick.
void relabelsp(int& k);
// result: 0 after Cancel of the renumbering dialog.
void renumber(int& result);
// k > 0: displayed entry n (a base atom) gets species k in its label; k <= 0:
// the picked atoms, in pick order, are numbered n, n + 1, ...
void newlabel(int n, int k);
// The typed label text (length len, in and out) in stored form: status 0
// accepted, -1 refused (reported as "illegal label:" + text).
void labelcheck(const std::string& text, int& len, std::string& label, int& status);
// The largest starting number of the renumbering dialog for n picks: the
// last number must still fit four digits.
int renumbertop(int n);
// The Find atom tool: asks for a name and marks its displayed atoms.
void findatom();
