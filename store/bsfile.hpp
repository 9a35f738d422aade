#pragma once
// Binary structure file, word layer: the file on unit 30 seen as one long
// array of 32-bit words (word address a at byte 4a, records of 512 words,
// record p + 1 holding page p), read and written through a pool that holds
// one page and writes it back when it was changed.
//
// Words move as raw bit patterns; the int32 and float views copy the bits
// and never convert a value.

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kBsfRecWords = 512;  // words per record, and per page
inline constexpr int kBsfEmpty = -10000;  // page number of an empty buffer

// One recorded record transfer, for tests that watch the pool's traffic.
struct BsfIoEvent {
    char op;    // 'r' read, 'w' write
    int record; // record number, from 1
    bool operator==(const BsfIoEvent&) const = default;
};

// Page-buffer pool and transfer state.
struct Bsfbuf {
    int ready = -1;       // buffers-ready flag: -1 until bsfbufinit, then 1
    int unit = 30;        // unit of the binary structure file
    int page = kBsfEmpty; // page held by the buffer
    int dirty = 0;        // -1 changed since read, 0 clean
    bool noextend = false; // pages past the end of the file read as zeros, nothing is written
    std::array<std::uint32_t, kBsfRecWords> words{};
    // Traffic counters: records read and written (zero records included).
    long reads = 0;
    long writes = 0;
    bool tracing = false;            // when set, every transfer is appended to trace
    std::vector<BsfIoEvent> trace;
};
extern Bsfbuf bsfbuf;

// Empties the pool and makes it ready; leaves the no-extend mode off.
void bsfbufinit();
// No-extend mode for a file opened to be read as it is (set after bsfbufinit).
void bsfsetnoextend(bool on);

// n words between the file at word `address` and the caller's array; n <= 0
// moves nothing.
void bsfget(int address, std::uint32_t* dest, int n);
void bsfput(int address, const std::uint32_t* src, int n);
void bsfget(int address, std::int32_t* dest, int n);
void bsfput(int address, const std::int32_t* src, int n);
void bsfget(int address, float* dest, int n);
void bsfput(int address, const float* src, int n);

// Ends the run with the damaged-file message (code 1111).
[[noreturn]] void bsfcorrupt();

// Writes the buffer back when it was changed.
void bsfflush();

// Record page + 1 into a buffer of `length` words (zeros when the record is
// missing, which is then written unless the no-extend mode is on), and a
// buffer written as record page + 1.
void xftch(int page, std::uint32_t* buffer, int length);
void xstor(int page, const std::uint32_t* buffer, int length);
