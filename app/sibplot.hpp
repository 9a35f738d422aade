#pragma once
// The plot file of the sibling program ("brimo.plt" in the home directory),
// shown on the first opening of the window, and the About box.

#include <array>
#include <string>
#include <vector>

// What the plot file holds beside the six point columns, which go to
// obspattern (columns 1, 2, 3, 5, 7 and 8 of points first..last).
struct Sibplot {
    static constexpr int kTables = 20;     // capacity of m and n
    static constexpr int kRefl = 20000;    // reflections
    static constexpr int kExtra = 10000;   // k of the last two groups
    double scale1 = 0, scale2 = 0;
    int first = 0, last = 0;               // points of the pattern
    int n = 0, wfirst = 0, wlast = 0, nrefl = 0, m = 0;
    std::array<std::vector<int>, 2> mtables;    // two tables of m integers
    std::array<std::vector<int>, 3> ntables;    // three tables of n integers
    std::array<double, 5> reals{};
    std::vector<double> refl;                   // one real per reflection
    int k = 0;
    std::array<std::vector<double>, 2> extra;   // two groups of k reals
    bool loaded = false;
};
inline Sibplot sibplot;

// Opens "brimo.plt" in the home directory and shows it; an absent file is
// passed over in silence, one that cannot be opened writes the open-error
// line, a damaged one " *** error ***  bad plot file ".
void sibplotfile();

// Reads the plot file open on the rewrite unit into the plot storage and
// draws it. Every count is checked against its capacity and the file's
// records before anything is stored: a bad file stores and draws nothing and
// returns false.
bool drawplotfile();

// The About box; waits until OK is clicked (or the armed auto-continue
// time-out expires).
void aboutbox();

// Its texts; the release is the one the listing's step headers give.
inline const std::string kAboutTitle = "About VARDEL (Release 00.10)";
std::string abouttext();
inline const std::string kAboutSupport = "Report problems through the project's issue tracker (see README).";
