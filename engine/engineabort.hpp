#pragma once
// Ends the run in error from inside the pattern calculation.

#include <string_view>

// Writes the line list-directed (one leading blank) to the listing and stops
// the run in error; used for failed allocations of the work arrays.
[[noreturn]] void engineabort(std::string_view line);

// A failing digamma function of the Pearson VII profile: reports
// "ERROR IN MMPSI" as a fatal message, which ends the run in error.
[[noreturn]] void mmpsistop();
