#pragma once
// Text and path helpers of the graphics layer and the dialogs: significant
// length, removal of leading blanks, the value of a typed decimal number, the
// wrap column of a line, and the split of a path into directory and name.
// Texts are fixed-length, blank-padded fields (a std::string's size is the
// field length); the path separator is "/".

#include <string>
#include <string_view>

// Position of the last character that is neither a blank nor a NUL; 0 for an
// empty or all-blank text.
int trimlen(std::string_view text);

// Removes the leading blanks of the whole text in place, blank-padding the
// end; a blank text stays blank.
void stripleft(std::string& text);

// Value of the decimal number in text: an optional leading "-", digits and
// one ".", blanks around it. No "+" and no power-of-ten part; callers check
// the characters first. A blank text gives 0. The text is not changed.
double str2real(std::string_view text);

// Moves pos (a column from 1) back to the nearest blank or "/" at or before
// it and then one further, so that a line broken after column pos ends before
// that blank or separator; 0 when none is found. Returns the new pos.
int wrapcol(std::string_view text, int& pos);

// Splits path at its last "/" (a trailing "/" is dropped first): dir := the
// part before it (blank when the "/" is the first character or there is
// none), name := the part after it (the whole path without a "/"). Both
// fields are blank-padded to their size.
void splitpath(std::string_view path, std::string& dir, std::string& name);

// text without the blanks and NULs at its start and the blanks at its end.
std::string blankstripped(std::string_view text);

// The first word of text (up to the first blank after the leading blanks)
// and the rest after it, both without leading and trailing blanks: the
// keyword of a command line and its arguments.
void splitfirst(std::string_view text, std::string& word, std::string& rest);
