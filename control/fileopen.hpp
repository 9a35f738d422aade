#pragma once
// Opening files on numbered units with the program's status and form codes.
// status code: 1 scratch (no name), 2 old (must exist), any other unknown
// (created when missing). form code: 1 formatted, 2 unformatted.
// Both return 0 or -1 and write no message: the caller reports
// " *** error ***  open error, code =" with ierr and the name.

#include <string_view>

// Sequential file, positioned at its start. reclen is not used.
int opnseq(int unit, std::string_view name, int reclen, int status, int form, int& ierr);

// Direct-access unformatted file with records of reclen bytes.
int opndirect(int unit, std::string_view name, int reclen, int status, int& ierr);
