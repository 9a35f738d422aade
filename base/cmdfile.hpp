#pragma once
// The command layer of a project file: the "%" command words, the list of
// commands with their directive lines that the dispatcher runs, the job file
// names built from the mixture name, the job title and the sine table.

#include <array>
#include <string>
#include <string_view>

// How the user's texts name the form-factor file "cont" directives need.
inline constexpr std::string_view kFormFile = "the form-factor file";

// Command codes: the number of a word's entry in cmdtable.
enum cmdcode : int {
    cmd_icsd = 2,
    cmd_cambridge = 3,
    cmd_data = 4,
    cmd_prelim = 5,
    cmd_rietveld = 6,
    cmd_end = 7,
    cmd_continue = 8,
    cmd_mixture = 28,
    cmd_window = 29,
    cmd_nowindow = 30,
    cmd_initialize = 31,
    cmd_job = 32,
    cmd_blank = 33,
    cmd_save = 34,
    cmd_percent = 35,
};

// The marker "%>" (command line, skipped line) and 35 words of 14 characters,
// matched on their first four characters, the last match winning.
struct Cmdtable {
    static constexpr int kEntries = 35;
    static constexpr int kWordLen = 14;
    std::string marker = "%>";
    std::array<std::string, kEntries + 1> words{}; // 1-based; words[0] unused
    const std::string& word(int code) const { return words.at(code); }
};
extern Cmdtable cmdtable;

// The listed commands of the project being run.
struct Cmdlist {
    static constexpr int kMaxCommands = 200;
    static constexpr int kMaxDirectives = 100;
    static constexpr int kDirLen = 256;
    std::array<int, kMaxCommands + 2> codes{};    // 1-based; 0 ends the list
    std::array<int, kMaxCommands + 2> dircount{}; // directive lines of each command
    int limit = kMaxCommands;
    int count = 0;     // listed commands
    int dircursor = 0; // last directive line consumed
    int dispos = 0;    // command being dispatched
    std::array<std::string, kMaxDirectives + 1> dirlines{}; // 1-based, 256 characters each
    int& code(int i) { return codes.at(i); }
    std::string& dirline(int i) { return dirlines.at(i); }
};
inline Cmdlist cmdlist;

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

// Opens the project's binary structure file on unit 30 (jobfiles 1) and sets
// it up; newfile := 1 when it was created or initialised. On failure writes
// its text and sets status -1 and winmode 0.
void openbsfjob(int initflag, int& newfile, int& status);

// Longest project-file line, in characters.
inline constexpr int kMaxProjectLine = 256;
