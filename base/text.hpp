#pragma once
// Text helpers of run control: in-place work on fixed-length, blank-padded
// text fields (the blank is the only word separator), the number reader of
// directive and data lines, and the in-place sort of reflection records.
//
// A field is a std::string whose size is its declared length; the explicit
// length argument says how many of its first characters take part (a length
// beyond the field's size is cut to the size, so no routine writes past it).

#include <cstdint>
#include <span>
#include <string>

// Capacity of the number arrays of getnumbers: a further number on the line
// is an error, never a write past the arrays.
inline constexpr int kMaxNumbers = 40;

// Reads the blank-separated numbers of line(1:length) (digits, at most one
// ".", a "-" only in first place, at least one digit). Both arrays are
// cleared; reals get the values, ints the signed whole parts before the point.
// status in: how many numbers to read (0: all). Out: 1 when the line ended
// right after a number, -1 at a bad word or a 41st number, else unchanged.
// A carriage return in the last non-blank position of line is blanked.
void getnumbers(std::string& line, int length, std::span<double, kMaxNumbers> reals,
                std::span<int, kMaxNumbers> ints, int& count, int& status);

// Moves text(1:length) left to its first non-blank and blanks the rest;
// sig := characters from the first to the last non-blank, -1 (text unchanged)
// for a blank text.
void leftjust(std::string& text, int length, int& sig);

// Cuts the first word (up to the first blank or NUL) off text(1:length) into
// word(1:wordlen), which is blanked first; the word is blanked in text and
// text is left-justified, restlen being leftjust's significant length.
// wordused := the characters stored in word.
void cutword(std::string& text, int length, int& restlen, std::string& word, int wordlen,
             int& wordused);

// Upper-cases (lower-cases) the ASCII letters of text(1:length).
void upcase(std::string& text, int length);
void lowcase(std::string& text, int length);

// NULs become blanks, every blank of text(1:length) is removed and the rest
// moved to the start; count := the characters left; the rest is blanked.
void squeeze(std::string& text, int length, int& count);

// Sorts n records of w 32-bit words, starting at record first (from 1), by
// the real held in word |k| of each record: ascending for k > 0, descending
// for k < 0. A diminishing-increment exchange sort (increments n/2, n/4, ...,
// 1, each repeated until a pass exchanges nothing); equal keys are not
// exchanged, but the sort is not stable. Reals in a word array are the bits
// of a 32-bit float; in a double array the element itself.
void gapsort(std::span<std::int32_t> work, int first, int n, int w, int k);
void gapsort(std::span<double> work, int first, int n, int w, int k);
