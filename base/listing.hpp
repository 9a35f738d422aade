#pragma once
// Writing the listing: one text line per record on the listing unit (unit 6,
// the standard output until a listing file is open), with trailing blanks
// dropped, and the fixed-width number fields of the listing layouts.

#include <string>
#include <string_view>

// Writes text as one listing line without its trailing blanks.
void listline(std::string_view text);

// Hands every line written so far to the system, so that a run killed while
// it waits for the user leaves a listing of what it did.
void listflush();

// An integer right-aligned in w columns; "*" x w when it does not fit.
std::string fmti(long value, int w);

// A real right-aligned in w columns with d decimals; "*" x w when it does not fit.
std::string fmtf(double value, int w, int d);

// Text cut or blank-padded to exactly n characters.
std::string padto(std::string_view text, std::size_t n);

// Text without its trailing blanks and NULs.
std::string_view rtrim(std::string_view text);
