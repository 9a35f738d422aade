#pragma once
// Writing the listing: one text line per record on the listing unit (unit 6,
// the standard output until a listing file is open), with trailing blanks
// dropped, and the fixed-width number fields of the listing layouts.

#include <string>
#include <string_view>

// The first write of the listing file that failed (disk full, file
// removed from under the run): the file and the system's code, and whether
// the user was told. From then on listing lines are dropped, so that the
// file never carries a silent gap; opening a listing clears it.
struct Listingfault {
    std::string file;
    int code = 0; // 0: every write so far went through
    bool told = false;
};
inline Listingfault listfault;

// Shows the user the text of a listing fault in a box that waits. The
// message layer installs it (its boxes depend on the listing, not the other
// way round); unset, the fault is only kept.
inline void (*listfaultbox)(const std::string& text) = nullptr;

// Writes text as one listing line without its trailing blanks.
void listline(std::string_view text);

// Hands every line written so far to the system, so that a run killed while
// it waits for the user leaves a listing of what it did. Called at every
// prompt: a listing that could not be written is told there, in a box naming
// the file and the system's reason, and the prompt keeps the work as it is;
// without a window the run ends in error with that text.
void listflush();

// Closes the listing file, its last lines written out; a failure is told as
// at a prompt.
void listclose();

// An integer right-aligned in w columns; "*" x w when it does not fit.
std::string fmti(long value, int w);

// A real right-aligned in w columns with d decimals; "*" x w when it does not fit.
std::string fmtf(double value, int w, int d);

// Text cut or blank-padded to exactly n characters.
std::string padto(std::string_view text, std::size_t n);

// Text without its trailing blanks and NULs.
std::string_view rtrim(std::string_view text);
