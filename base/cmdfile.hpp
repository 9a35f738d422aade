#pragma once
// The command layer of a project file: the "%" command words, the list of
// commands with their directive lines that the dispatcher runs, the job file
// names built from the mixture name, the job title and the sine table.

#include <array>
#include <string>
#include <string_view>

// How the user's texts name the form-factor file "cont" directives need.
inline constexpr std::string_view kFormFile = "the form-factor file";

#include "base/cmdlist.hpp"

// Job file names: 1 to 11 the mixture name with the extensions of jobext,
// 14 the project file, 15 the listing.
struct Jobfiles {
    std::array<std::string, 16> names{}; // 1-based
    std::string& operator[](int i) { return names.at(i); }
};
inline Jobfiles jobfiles;

inline const std::array<std::string, 12> jobext = {
    "", ".bin", ".hkl", ".xyz", ".plt", ".mod", ".enw", ".fo0", ".fc ", ".bmp", ".pow", ".ext"};

// Job title, 80 characters.
inline std::string jobtitle = std::string(80, ' ');

// Sine of 0 to 449 degrees in single precision, then pi, 2 pi, pi/180 and
// 180/pi. The degree constant 0.017453294 is the program's own, one unit in
// the last place above the nearest float of pi/180.
struct Sintable {
    std::array<float, 450> sine{};
    float pi = 0, twopi = 0, deg2rad = 0, rad2deg = 0;
    float entry(int i) const { return sine.at(i - 1); } // entry i = sin(i - 1 degrees)
};
inline Sintable sintable;
void fillsintable();

// Reads the command layer from unit 5 into cmdlist, opens the binary structure
// file and writes the head of the listing. linebuf receives each line read
// (so that a failing line can be reported); initflag is set to 1 by
// "%initialize". status: 0, or -1 after a failure (its text already written).
void rdcommands(std::string& linebuf, int& initflag, int& status);

// The message of an unknown command line: "Wrong command: %foo" for the line
// "%foo" (the "%" of the line is not doubled).
std::string wrongcommand(std::string_view line);

// The listing line of rdcommands' last failure (blank after an unknown
// command, which the reader reports itself, and after a good read).
inline std::string rdfailure;

// Appends the default commands that follow the last listed one after
// "%continue".
void queuefollow(int& lastcode, int& status);

// The opener of the project's binary structure file that rdcommands calls
// once the commands are read (openbsfjob of store/bsfjob.hpp, which installs
// itself here).
inline void (*bsfjobopener)(int initflag, int& newfile, int& status) = nullptr;

// Longest project-file line, in characters.
inline constexpr int kMaxProjectLine = 256;
