#pragma once
// Ends the run in error from inside the pattern calculation: writes the
// line (list-directed, so with one leading blank) to the listing, then the
// end line " Vardel ends in error", and stops with exit status 1.

#include <string_view>

[[noreturn]] void engineabort(std::string_view line);
