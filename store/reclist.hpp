#pragma once
// Record lists of the binary structure file: a list header followed by
// fixed-length records that move one at a time between the file and a
// one-record buffer in the store, so the store never holds more than the
// header and one record. The pattern lists (12, and its saved copy 32) and
// the reflection lists (6, and 36) are record lists.
//
// Header words (reals): 1-5 the list header, 6 record type, 7 record length,
// 8 number of data records, 9 0.0, 10 header length, 11 onward the list's own
// settings. Record i (from 1) starts at first + header length +
// (i - 1) * record length. After the last data record comes the end record:
// word 1 the integer 11111 (its bit pattern, not the real 11111.0), the other
// words those of the record before it (zeros when there is none). The list's
// length is header length + (records + 1) * record length; its directory
// entry carries the header length.

#include "store/lists.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Sequential position in one open record list.
struct Recreader {
    int next = 0;     // word address of the next record
    int first = 0;    // first word address of the list
    int buf = 0;      // store index of the one-record buffer
    int reclen = 0;   // words per record
    int list = 0;     // list number
    int done = 0;     // records read or written so far
    int hdrlen = 0;   // header words before record 1
    int hdrindex = 0; // store index of the header
};
extern Recreader patreader;  // lists 12 and 32
extern Recreader reflreader; // lists 6 and 36

inline constexpr int kEndRecordMark = 11111;

// Words a record list of nrec records occupies in the file.
int reclistlength(int hdrlen, int reclen, int nrec);

// Header words 6 to 10 at store index `index` (the list header in 1 to 5).
void putrechdr(int index, int rectype, int reclen, int nrec, int hdrlen);

// Sets up the header of list k at the store's base: the list header, words 6
// to hdrlen zero, then words 6 to 10 as putrechdr. Gives its store index.
int rechdrstart(listtype k, int rectype, int reclen, int nrec, int hdrlen);

// Writes list k whose header (words 6 to 10 set) lies at store index `index`:
// the header, nrec data records, record i (from 1) filled by fill(i, rec) into
// a record buffer that starts zero, and the end record.
void reclistwrite(listtype k, int index, int nrec,
                  const std::function<void(int, std::uint32_t*)>& fill);

// Word w of a record: v as a 32-bit real.
void putreal(std::uint32_t* w, double v);

// A real header word that must hold a whole number in [lo, hi]; gives it in out.
bool wholein(float v, int lo, int hi, int& out);

// Writing: the header of list k, with its words 6 to 10 set, lies at store
// index `index`. Gives the list its space by the listalloc rule, writes the
// header (times stored in word 3) and sets the state for the records.
void recliststart(Recreader& st, listtype k, int index);
// Writes the next data record (st.reclen words).
void reclistput(Recreader& st, const std::uint32_t* rec);
// Writes the end record, sets the directory entry and flushes.
void reclistend(Recreader& st);

// Reading: loads the header of list k at the store's top index and sets the
// state at record 1. A missing list ends the run (fetchlist).
void reclistopen(Recreader& st, listtype k);
// Reading a list of fixed layout: sets the store's top to its base, opens
// list k there and returns its record count. A header that does not hold
// records of reclen words behind hdrlen words, at most maxrec of them, in
// the list's stored length ends the run as a damaged file.
int reclistfixed(Recreader& st, listtype k, int reclen, int hdrlen, int maxrec);

// Next record of the open pattern list: words 1 to 6, then three zeros.
void getpatrec(std::uint32_t* rec);
// Next record of the open reflection list: 17 words.
void getreflrec(std::uint32_t* rec);

// The trial phase sets of list 16, which the program family's other
// programs write and this one only reads. Header words 6 to 11: head length
// of a record (11), item multiplier, packed items per record, the header
// word after which the two per-set arrays begin, header length, number of
// sets. Each record is the head, then the items, each an integer word
// code * 512 + index with the value code / 1,000,000.
struct Trialreader {
    int headlen = 0;  // head words of a record
    int mult = 0;     // item multiplier
    int items = 0;    // packed items per record
    int offset = 0;   // header word after which the two arrays begin
    int hdrlen = 0;   // header words
    int nsets = 0;
    int rec1 = 0;     // word address of record 1
    int reclen = 0;   // mult * items + headlen
    int headbuf = 0;  // store index of the head buffer
    int itembuf = 0;  // store index of the item buffer
};
extern Trialreader trialreader;

// Opens list 16 with the store top at its base (opentrialsets).
void ldtrialsets(std::vector<double>& values1, std::vector<double>& values2, int& nsets);
// Loads the header of list 16 at the store top, fills trialreader and gives
// the number of sets and the header's two arrays. A header that does not
// describe its own records ends the run as a damaged file.
void opentrialsets(std::vector<double>& values1, std::vector<double>& values2, int& nsets);
// Record n (1 to nsets) of the open list 16: its 11 head words (reals) and
// its items unpacked into values and indices.
void gettrialset(int n, std::array<double, 11>& head, std::vector<double>& values, std::vector<int>& indices);
