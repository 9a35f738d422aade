#pragma once
// Start-up values of the shared storage that the unattended readers touch:
// the command list and job files, the DATA settings, the phase, parameter,
// pattern and external-intensity words, the structure-file buffers, the word
// store and the working tables of the phases. Every unit is closed first.
// One run of the program starts from these values; a caller that drives the
// readers over many inputs in one process (the fuzzing harnesses) puts them
// back before each input.
void startstate();
