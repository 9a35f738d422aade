#pragma once
// Opening of the project's binary structure file at the end of the command
// layer (rdcommands calls it through bsfjobopener).

// Opens the project's binary structure file on unit 30 (jobfiles 1) and sets
// it up; newfile := 1 when it was created or initialised. On failure writes
// its text and sets status -1 and winmode 0.
void openbsfjob(int initflag, int& newfile, int& status);
