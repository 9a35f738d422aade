#pragma once
// Record-oriented file input and output in the manner of the Fortran run-time:
// numbered units connected to files, formatted reads and writes driven by an
// edit-descriptor format text, list-directed reads, internal files (text
// buffers), unformatted sequential scratch files and direct-access files of
// fixed-length records. This is the only place in the program that does
// record I/O; everything else calls these functions.
//
// Conventions:
//   * file names arrive as blank-padded fields: trailing blanks and NULs are
//     dropped, leading blanks kept; a missing exact name falls back to the one
//     entry of its directory that matches case-insensitively;
//   * unit 6 writes to standard output until a file is opened on it and again
//     after that file is closed; writing to a unit nothing opened creates
//     "fort.N" in the current directory (reading one reads "fort.N", which
//     must exist);
//   * every read or write returns an IoResult: its class, a stable numeric
//     code for the " code =" texts, and the number of list items completed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace recio {

enum class IoClass { ok, eof, conversion, other };

inline constexpr int kEofCode = -1;        // end of file
inline constexpr int kConversionCode = 6101; // bad character in a numeric field
inline constexpr int kFormatCode = 6102;   // bad format text
// any other failure: the system error number (positive)

struct IoResult {
    IoClass cls = IoClass::ok;
    int code = 0;
    int items = 0; // list items completed before the read or write stopped
    bool ok() const { return cls == IoClass::ok; }
};

enum class Status { scratch, old, unknown };
enum class Form { formatted, unformatted };
enum class Access { sequential, direct };

// Direct-access records hold 512 four-byte words.
inline constexpr int kRecordBytes = 2048;
inline constexpr int kRecordWords = 512;

// A character item is a fixed-length, blank-padded text: the string's size at
// the time of the call is its length. A string of size 0 given to a read
// receives the field as read (for "A" without a width, the rest of the record).
using InItem = std::variant<int*, float*, double*, std::string*>;
using OutItem = std::variant<int, float, double, std::string_view>;

// Name handling shared by every open.
std::string trimname(std::string_view padded);            // drop trailing blanks and NULs
std::string resolvename(std::string_view padded);         // trimmed, with the case-insensitive fallback
bool fileexists(std::string_view padded);

// Confinement of every named open, create and delete to one directory tree
// (after "..", absolute names and symbolic links are resolved); outside it
// an open fails with EACCES. Set only by the fuzzing harnesses and the soak;
// an empty root lifts it.
void confine(std::string_view root);

// Test hook: every later open of this file connects it read only, as a file
// without write permission is for an ordinary user (root may write any
// file, so permissions alone cannot show it). An empty name clears it.
void denywrite(std::string_view name);

// Test hook: every later open of this file connects it as a file on a file
// system that is full once the file holds `bytes` bytes: a write that would
// make it longer fails (code ENOSPC), and so does every later flush and
// close of the unit, as lines already taken never reach the disc. A
// negative size clears it.
void fillafter(std::string_view name, long bytes);

IoResult openunit(int unit, std::string_view name, Status status, Form form,
                  Access access = Access::sequential, int recl = kRecordBytes);
IoResult closeunit(int unit, bool remove = false);
IoResult rewindunit(int unit);
bool isconnected(int unit); // a file is connected (unit 6 on standard output is not)
std::string unitname(int unit); // the file a unit is connected to, "" when none

// Exclusive advisory lock on the file of a connected unit, held until the
// unit is closed. Fails (code EWOULDBLOCK) at once when another open of the
// file holds it; never waits.
IoResult lockunit(int unit);

// Whether openunit with this status would connect the file (and, with lock,
// whether lockunit would then take it), found without connecting a unit,
// creating a file or changing one: an existing file is opened and closed
// again, a missing one is judged by its directory. The result carries the
// code the open or the lock would fail with.
IoResult probeopen(std::string_view name, Status status, bool lock);

// Whether the file could be opened for writing: an existing file must take
// writes (a file held read only by denywrite fails with EACCES), a missing
// one is judged by its directory. Nothing is created or changed.
IoResult probewrite(std::string_view name);

// Records read from a formatted sequential unit since its open or last
// rewind, and the last of them ("" before the first).
long recordsread(int unit);
std::string lastrecord(int unit);

// Formatted sequential I/O. The format text is either an edit-descriptor text
// in parentheses, such as "(3i4,2f8.2)", or "*" for list-directed I/O.
IoResult readf(int unit, std::string_view fmt, const std::vector<InItem>& items);
IoResult writef(int unit, std::string_view fmt, const std::vector<OutItem>& items);

// One whole record as text, and one line of text as a record.
IoResult readline(int unit, std::string& line);
IoResult writeline(int unit, std::string_view line);

// Internal files: a text buffer is one record (reads may also span the
// records of a vector of lines through readf on a unit). Writes fill the
// buffer's whole length, blank-padded; a write longer than the buffer, or of
// more than one record, fails (code EOVERFLOW, the buffer keeping what fits).
// An empty buffer receives the record as written.
IoResult readstr(std::string_view buffer, std::string_view fmt, const std::vector<InItem>& items);
IoResult writestr(std::string& buffer, std::string_view fmt, const std::vector<OutItem>& items);

// Unformatted sequential records (scratch files only; layout is private).
IoResult writeu(int unit, std::span<const std::int32_t> words);
IoResult readu(int unit, std::span<std::int32_t> words);

// Direct access: record numbers from 1. Reading a record beyond the end of
// the file is an error of class other (code ENODATA), never zeros. A record
// shorter than the record length is padded with zero bytes.
IoResult writerec(int unit, int rec, std::span<const std::int32_t> words);
IoResult readrec(int unit, int rec, std::span<std::int32_t> words);

// Hands what was written on a unit to the system (unit 6 without a file:
// the standard output); a file that cannot take it (disk full) fails.
IoResult flushunit(int unit);
// Flush every unit (before a stop, or before another program reads a file).
void flushall();
// Close every unit: the first failure to write out what a unit held, with
// the file it was for ("" when every close succeeded).
struct Closefailure {
    std::string file;
    int code = 0;
};
Closefailure closeall();
int openunits();

// Program stop with a text: every unit is flushed and closed and a Stop is
// thrown. The main program (or a test driving the readers) catches it; main
// writes the text on its own line on standard output and exits with the
// status, 0 only for "OK". A file that cannot take what was written to it
// turns an "OK" into an error whose text names the file and the reason.
struct Stop {
    std::string text; // the stop text, trailing blanks dropped
    int status = 1;
};
[[noreturn]] void stopwith(std::string_view text);
void writestop(const Stop& stop); // the text and a newline on standard output

// Character <-> 32-bit word packers (little-endian byte order in the word).
std::int32_t pack4(std::string_view s);       // 4 characters
std::int32_t pack2(std::string_view s);       // 2 characters and 2 blanks
std::int32_t pack1(char c);                   // 1 character and 3 blanks
std::string unpack4(std::int32_t w);
std::string unpack2(std::int32_t w);
char unpack1(std::int32_t w);

} // namespace recio
