#pragma once
// Ends the run in error from inside the pattern calculation.

#include <string_view>

// Writes the line list-directed (one leading blank) to the listing, then two
// blank lines and " Vardel ends in error", and stops the run with exit
// status 1; used for exhausted fixed limits and failed allocations.
[[noreturn]] void engineabort(std::string_view line);

// A failing digamma function of the Pearson VII profile: reports
// "ERROR IN MMPSI" as a fatal message, which ends the run in error.
[[noreturn]] void mmpsistop();
