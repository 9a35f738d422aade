#pragma once
// Opening files on numbered units with the program's status and form codes.
// status code: 1 scratch (no name), 2 old (must exist), any other unknown
// (created when missing). form code: 1 formatted, 2 unformatted.
// Both return 0 or -1 and write no message: the caller reports
// " *** error ***  open error, code =" with ierr and the name.

#include "base/ioreason.hpp"

#include <string>
#include <string_view>

// Sequential file, positioned at its start. reclen is not used.
int opnseq(int unit, std::string_view name, int reclen, int status, int form, int& ierr);

// Direct-access unformatted file with records of reclen bytes.
int opndirect(int unit, std::string_view name, int reclen, int status, int& ierr);


// A file that cannot be opened: openline is the listing's line with the
// error code, opentext what the user reads, "Cannot open WHAT FILE: REASON".
std::string openline(int code, const std::string& file);
std::string opentext(std::string_view what, const std::string& file, int code);
// A file that opened but cannot be read: "Cannot read WHAT FILE: REASON".
std::string readtext(std::string_view what, const std::string& file, int code);

// A write to a file of the project (structure file, listing, project file)
// that failed while the window is open: the caller that can keep the user's
// state catches it, tells the user what failed, on which file and why, and
// goes back to the prompt. Without a window the run ends in error instead.
struct Writefailure {
    std::string file;
    int code = 0;
    std::string text() const; // "Cannot write FILE: REASON"
};

// Reports the failed write: the code goes to the listing with `detail`, and
// then either a Writefailure is thrown (window open) or the run ends in error.
[[noreturn]] void writefailed(const std::string& file, int code, std::string_view detail);

// The user's text of the last failure to open a project's files (project
// file, listing, structure file); "" when the open succeeded.
inline std::string jobfailure;
