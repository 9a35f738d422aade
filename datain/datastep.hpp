#pragma once
// The data step, run for the "data" command: it reads the DATA directives,
// the phase, parameter and pattern files, generates the reflections of all
// phases, narrows the pattern to the range the reflections need, and leaves
// the pattern (list 12), the reflections (list 6) and the phase-dependent
// refinement data (list 13) in the binary structure file, with the phase and
// reflection reports in the listing.

#include <string>
#include <string_view>

// status: 0 on success; negative after a reported error; 1111 when the user
// chose Exit at a prompt; another action code of a prompt unchanged.
void dataroutine(int& status);

// The data step from the pattern on, after the directives (whose pattern read
// settings are the arguments), the phase files and the parameter files have
// been read: the pattern, the reflections, the range, lists 12, 6 and 13 and
// the reports. status as for dataroutine.
void datapattern(const std::string& patfile, const std::string& patformat, int percount, int readmode,
                 int caption, double lowcut, int& status);

// Applies the processing window (first and last point of obspattern) to the
// pattern, reports it and generates the reflections again. status: -1 when
// the reflections of the new range do not fit the table.
void newrange(int& status);

// Drops the first m points of the pattern and moves the 2-theta minimum up
// by shift (degrees); tthfirst is the 2-theta of the first reflection, for
// the listing.
void cutrange(double tthfirst, double shift, int m, int& status);

// The status line of the window while the step reads (nothing without a
// window): the text, and with k >= 1 the progress bar filled to k / n.
void datastatus(std::string_view text, int k, int n);
