#pragma once
// File > Data Bank: the phase-file tools of the stage-0 prompt. Each takes
// the dialog position and a status word, which the workflow controller
// does not read further.
//
// addphase opens the phase-file editor on a blank record ("Create Phase
// File"); editphase chooses a phase file, reads it and opens the editor on
// it (an unreadable file is told in a box and the chooser comes again);
// delphase chooses a file and deletes it after "OK to delete the file(s)"
// (status: the answer, 1 OK); icsdimport and csdimport choose a CIF file
// and a target directory, write one phase file per structure and tell the
// outcome in a box. Cancel in any chooser ends the item with status 2.

void addphase(int x, int y, int& status);
void editphase(int x, int y, int& status);
void delphase(int x, int y, int& status);
void icsdimport(int x, int y, int& status);
void csdimport(int x, int y, int& status);
