#pragma once
// The dialog of the reflection-list copies: for the phases the user marks,
// the reflection list of kind 80 (structure factors, name.f80), 81
// (intensities, name.f81) or 82 (corrections, name.f82) that the last
// refinement wrote at print level 2 is shown in the text browser and, when
// accepted, copied to name.fo, name.int or name.cor in the current
// directory, replacing that file (Overwrite) or added to its end (Append).
// A list that is missing or empty is reported and its target left alone;
// a target that cannot be written is reported as such.

#include <string>

// kind 80, 81 or 82; title the browser's title (80 characters); status 1
// after "OK" (also with nothing chosen), 2 after "Cancel".
void reflistdlg(int kind, const std::string& title, int& status);

// The names of the copy of phase p for kind: the list the refinement wrote
// and the file it is copied to (no directory; in the case of the phase
// file's name).
struct Reflcopynames {
    std::string source, target;
};
Reflcopynames reflcopynames(int p, int kind);

// Copies phase p's list of kind in mode 1 (Overwrite) or 2 (Append),
// showing it first in the browser under title; returns 1 when the target
// was written, 0 when the browser was rejected, -1 on a failure (reported
// in a box).
int reflcopy(int p, int kind, int mode, const std::string& title);
