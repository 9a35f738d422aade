#pragma once
// The head of a step's listing (data, preliminary and Rietveld routines, and
// the correlation-matrix file).

#include <string>
#include <string_view>
#include <vector>

// A rule, `gap` blank lines, the routine's line with the release
// ("VARDEL   : Data Routine"), the job title and a closing rule.
std::vector<std::string> routinehead(std::string_view routine, int gap);
