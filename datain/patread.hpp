#pragma once
// Pattern files: the readers of the measured counts (rdpattern) and of the
// counts with their standard deviations (rdpatsig). Both fill `obspattern`
// on the grid of `tthrange`, apply the absorption correction of the sample
// geometry and reset `tthrange` to the range read.
//
// Layouts by the pattern file type (project option 2) with n values per
// record: 0 the user's format text; 1 n pairs 2-theta, count (the 2-theta
// read and ignored); 2 n counts; 3 as 2 with a row of 2-theta values before
// every row of counts (read mode 1). With sigmas every count is followed by
// its sigma. The caption flag skips the first record of the file. The 2-theta
// of the k-th value is min + (k - 1) step, computed in units of 1e-5 degree.

#include <string>

// The lowest count of the pattern and its 2-theta, where the background
// model starts; the first background coefficient b1 is set to that count.
struct Patlowest {
    double count = 0.0;
    double tth = 0.0;
};
extern Patlowest patlowest;

// Reads the counts from datasettings.patunit: unit 34 opened on the file, or
// the project file (unit 5) after the line where the command reader stopped.
// status: unchanged on success, -1 after a reported error.
void rdpattern(const std::string& file, const std::string& format, int percount, int readmode,
               int caption, double lowcut, int& status);
void rdpatsig(const std::string& file, const std::string& format, int percount, int readmode,
              int caption, double lowcut, int& status);
