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

#include <cstdint>
#include <functional>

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

// Next record of the open pattern list: words 1 to 6, then three zeros.
void getpatrec(std::uint32_t* rec);
// Next record of the open reflection list: 17 words.
void getreflrec(std::uint32_t* rec);
