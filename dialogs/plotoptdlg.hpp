#pragma once
// The dialog "Set Plot Options": what the pattern plot shows. Page
// "General" holds the eight curve and mark switches (each clickable only
// while its enabled flag is 1; a disabled one beeps) and the unit of the x
// axis (plotswitch.xunit, edited in place); page "Phases" holds, per phase,
// the kept copies of its profile and reflection-stick switches
// (phaseswitch.keptprofile, keptsticks, edited in place), at most one of
// them on. The profile buttons work only once the Rietveld refinement has
// run or the prompt step is above 2.

#include <array>
#include <string>
#include <vector>

// (x, y) the top-left corner; labels: count texts of 30 characters; status
// 1 after "OK", 2 after "Cancel". The caller puts back what it wants kept
// on Cancel.
void plotoptdlg(int x, int y, const std::vector<std::string>& labels, int count, std::array<int, 8>& switches,
                const std::array<int, 8>& enabled, int& status);

// The column (1 or 2) of phase p among n phases on page "Phases": phases
// from NINT(n/2 + 1) on go into the second column.
int plotoptcolumn(int p, int n);
