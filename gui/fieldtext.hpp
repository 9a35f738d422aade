#pragma once
// Texts of the parameter dialogs: values written into fixed-width fields
// with Fortran edit descriptors, and read back only when the user changed
// them. A field keeps the text it had when the dialog opened; on OK a text
// equal to it leaves the stored value alone (so a value too wide for its
// field, shown as asterisks, or one with more digits than the field shows,
// survives an OK untouched). A changed text must be blank or one decimal
// number; anything else is refused with a warning box and the stored value
// stays.

#include <string>
#include <string_view>

// Field length of the dialogs' text tables.
inline constexpr int kFieldLen = 20;

// v written with Fw.d (w asterisks when it does not fit), at the start of a
// field of length len (blank-padded); len 0: just the w characters.
std::string ftext(double v, int w, int d, int len = kFieldLen);
// n written with Iw, likewise.
std::string itext(int n, int w, int len = kFieldLen);

// True for a blank text or one decimal number: digits with at most one '.',
// a '-' only as its first character, blanks only around it.
bool numtext(std::string_view text);

// The warning of a refused text: "Phase #" + I3 + ", " when phase > 0, then
// label + " " + the trimmed text + " is not a number. It will be ignored.",
// in a box titled "W A R N I N G ...".
void notnumber(int phase, std::string_view label, std::string_view text);

// True when text differs from orig once trailing blanks and NULs are ignored.
bool fieldchanged(std::string_view text, std::string_view orig);

// Reads text back into value when it differs from orig: a valid text gives
// its value (blank 0), an invalid one the warning and value unchanged.
// Returns true when value was set.
bool takefield(std::string_view text, std::string_view orig, double& value, int phase, std::string_view label);

// Where an edit field drawn by editfield(x, y, w, ...) shows its text: the
// origin and width that textfield takes.
struct Fieldspot {
    int tx = 0, ty = 0, tw = 0;
};
Fieldspot fieldspot(int x, int y, int w);
