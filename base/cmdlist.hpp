#pragma once
// The command words and the list of commands of the project being run, with
// their directive lines (filled by the command-file reader, cmdfile.hpp).

#include <array>
#include <string>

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
