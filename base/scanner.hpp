#pragma once
// Free-format line scanner: the items of one line of up to 80 characters
// (numbers, integers, words) taken in turn from a shared scanner state, as the
// form-factor file and the cell-content list writer read them; plus the small
// matrix helpers of the structure-list writers.
//
// Positions are cell numbers from 1; position -1 means the line is exhausted.
// Items are separated by blanks (and commas where a routine says so); a number
// ends only at a blank or the end of the line, has no power-of-ten part, and
// takes a sign only as its first character.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kScanCells = 80; // characters of a scanner line
inline constexpr int kScanWords = 40; // 32-bit words of a packed item

// The scanner state, one per program.
struct ScanLine {
    std::array<char, kScanCells> cells{}; // the line, one character per cell
    int position = -1;                    // next cell to examine; -1 exhausted
    int itemstart = -1;                   // first cell of the last item of scskipset
    int lastcell = kScanCells;            // last cell that belongs to the line
    int perword = 2;                      // characters per packed word
    char cell(int i) const { return cells[i - 1]; } // i in 1..kScanCells
};
extern ScanLine scanline;

// The separator and number characters, one per cell: "(", ")", blank, ",",
// "*", "#", the digits "0" to "9", "+", "-", ".".
struct ScanChars {
    std::array<char, 19> cells{'(', ')', ' ', ',', '*', '#', '0', '1', '2', '3',
                               '4', '5', '6', '7', '8', '9', '+', '-', '.'};
};
extern ScanChars scanchars;

// Blanks the scanner line, copies the first 80 characters of text into it
// and sets the position to 1 and the last cell to 80.
void scanload(std::string_view text);

// Parses the number that starts at the position; 0 success, 1 no number
// there, -1 a bad number (a second ".", no digit, or a character other than a
// digit before the next blank). The position is left after the number.
int scnumber(double& value);

// Reads n numbers, skipping blanks and commas before each; 0 all read, -1 the
// line ended first (position -1), 1 a bad number (position moved to the next
// blank or comma).
int scnums(std::span<double> values, int n);

// Clears n values, then reads up to n numbers; 0 all read, 1 the line ended
// first (the rest stay 0), -1 a bad number.
int scnumsz(std::span<double> values, int n);

// The signed whole value of the next item after "(", ")", blanks and commas;
// digits after a "." are skipped; 0 on an exhausted line.
int scitem();

// Takes the next item delimited by blanks or commas into word (packed two
// characters a word, blank-padded) with its length in characters; 0, or -1
// when the line holds no further item (word blank, length 0).
int scword(std::span<std::int32_t, kScanWords> word, int& length);

// Skips the cells of set from the position and takes the item up to the next
// cell of set; word and length as scword. 0, or -1 when no item is left.
int scskipset(std::span<std::int32_t, kScanWords> word, int& length, std::string_view set);

// The first position at or after pos whose cell is (is not) in set; -1 when
// none, or when pos lies outside the line.
int scfindin(int pos, std::string_view set);
int scfindout(int pos, std::string_view set);

// C(i, j) = sum over l = 1..k of A(i, l) B(l, j) for i = 1..m, j = 1..n, C
// filled consecutively with i fastest. A(i, l) is a[(i-1) ea + (l-1) sa] and
// B(l, j) is b[(j-1) eb + (l-1) sb], strides in elements.
void matprod(std::span<const double> a, std::span<const double> b, std::span<double> c,
             int m, int k, int n, int sa, int ea, int sb, int eb);

// r := the inverse of m (both 3 x 3, stored by columns), each element
// truncated toward zero; meant for matrices with an integral inverse such as
// symmetry rotations. A singular matrix stops the run.
void inv3x3(std::span<const double, 9> m, std::span<int, 9> r);
