#pragma once
// Directory listing of the file dialogs: the entries of one directory that
// match a wildcard mask, without a shell.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Rows "  " + name (the name exactly as it is on disc) of the entries of dir
// whose names match mask ("*" any run, "?" one character; letters match
// without regard to case; a blank mask matches everything): directories only
// when dirsonly, else every other entry. "." and ".." never appear. Sorted
// without regard to case, ties by bytes. status: 0, or -1 when dir cannot be
// read (the result is then empty).
std::vector<std::string> listdir(std::string_view dir, std::string_view mask, bool dirsonly, int& status);

// Whether name matches the wildcard mask, letters compared without regard to case.
bool maskmatch(std::string_view mask, std::string_view name);

} // namespace platform
