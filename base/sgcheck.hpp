#pragma once
// The space-group symbol check and the blank squeezer that shares its code;
// the command-file reader squeezes its directive lines with it.

#include <string>
#include <string_view>

// Checks a space-group symbol or squeezes blanks. text is a blank-padded
// field of `length` characters (at most 256), changed in place: runs of
// blanks become one blank. count 0 squeezes only and returns the trimmed
// length in count; count >= 1 squeezes to 16 characters and checks the
// symbol. status: 0 accepted, -1 rejected.
void sgcheck(std::string& text, int length, int& count, int& status);

// The grammar of the direction parts: characters 2 onwards of a squeezed
// symbol (at most three parts of axes, screw axes, rotoinversions and
// planes). Returns 0 when they follow it, -1 otherwise.
int sgsyntax(std::string_view symbol);
