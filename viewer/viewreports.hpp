#pragma once
#include <string>
// The structure viewer's reports shown in the text browser: they fill the
// browser's text (brwstore) with 80-character records from record 1.

// The shown base atoms with coordinates, occupancy, height (the site
// factor), B and U (browser source 3).
void atomlist();
// Cell, space group with every operator, cell contents, the Wilson B, the
// figures of merit of list 16 when the structure file holds one, and the R
// factor of the coordinates (browser source 4). Writes through a formatted
// scratch file; when that cannot be opened the error is reported, nothing
// is written and the viewer goes on.
void GenInfo();

// One operator row as the report writes it: the translation brought into
// [0, 1) and written when above 0.001, then the signed letters of the
// rotation row r (each element times s).
std::string oprowtext(int k, int r, int s);

// Opens the report's work file on unit u (a formatted scratch file); 0 or
// -1 with the open status in ierr. Replaceable so that a failure can be shown.
inline int (*genworkopen)(int u, int& ierr) = nullptr;
