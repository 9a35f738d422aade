#pragma once
// Pieces shared by the record I/O sources: the parsed form of a format text,
// the numeric field converter and the output editors, and the engines that
// run formatted and list-directed transfers over a source of records. Only
// platform/recio*.cpp include this; everything else uses recio.hpp.

#include "platform/recio.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace recio::detail {

// ---- format texts ---------------------------------------------------------

enum class OpKind { I, F, E, D, G, A, X, T, TL, TR, Slash, Colon, Lit, P, BN, BZ };

// One edit descriptor. w < 0: no width given; d, e < 0 likewise.
// n is the count of X, TL, TR, the column of T and the factor of P.
struct Op {
    OpKind kind = OpKind::X;
    int w = -1;
    int d = -1;
    int e = -1;
    int n = 0;
    std::string text; // quoted or H literal
};

// A format with its repeat counts and groups expanded into one sequence;
// `revert` is where the last top-level group begins (0 when there is none),
// the place format reversion goes back to.
struct Format {
    std::vector<Op> ops;
    size_t revert = 0;
};

bool isdataop(OpKind k);
bool parseformat(std::string_view text, Format& f); // false on a bad format text
bool islistformat(std::string_view fmt);           // "*" (blanks allowed around it)

// ---- numeric fields and output editing -------------------------------------

// Converts a numeric input field. Blanks are ignored (or read as zeros under
// BZ); an all-blank field is 0. Reals without "." get the implied decimal
// point d digits from the right; without an exponent the scale factor k
// divides by 10^k. The value is formed from the digit string, so implied
// decimals convert exactly. Integers (isint) take a sign and digits only.
// Returns false for anything else, or an integer outside the int range.
bool numfield(std::string_view field, bool isint, int d, int k, bool bz, double& value);

std::string editi(long long v, int w, int m);                 // Iw.m (m < 0: none)
std::string editf(double x, int w, int d, int k);             // Fw.d under kP
std::string edite(double x, int w, int d, int e, int k, char letter); // Ew.dEe, Dw.d
std::string editg(double x, int w, int d, int e, int k);      // Gw.dEe
std::string edita(std::string_view s, int w);                 // Aw (w < 0: the item's length)

// ---- transfers over a record source ----------------------------------------

// Delivers the next input record (ok), or end of file, or an error.
using RecordReader = std::function<IoResult(std::string&)>;

IoResult formattedread(const Format& f, const std::vector<InItem>& items, const RecordReader& next);
IoResult formattedwrite(const Format& f, const std::vector<OutItem>& items,
                        std::vector<std::string>& records);
IoResult listread(const std::vector<InItem>& items, const RecordReader& next);
std::string listwrite(const std::vector<OutItem>& items);

// Stores a text in a fixed-length character item: blank-padded or cut to the
// item's length, or taken whole when the item is empty.
void storetext(std::string& item, std::string_view text);

// ---- the unit table ----------------------------------------------------------

struct Unit {
    std::FILE* fp = nullptr;
    std::string name; // the file as opened; "" for a scratch file
    Form form = Form::formatted;
    Access access = Access::sequential;
    int recl = kRecordBytes; // bytes per direct-access record
    bool scratch = false;
    bool writing = false; // the last transfer was a write
    long records = 0;       // records read since the open or the last rewind
    std::string lastrecord; // the last of them
    long room = -1;         // bytes the file may hold (the full-disc hook); -1: no limit
    int lost = 0;           // the system's code of writes that never reached the file:
                            // every later flush and the close fail with it
};

Unit* findunit(int unit); // nullptr when nothing is connected

inline IoResult fail(IoClass cls, int code, int items = 0) { return IoResult{cls, code, items}; }

} // namespace recio::detail
