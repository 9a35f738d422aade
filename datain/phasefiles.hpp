#pragma once
// Phase files outside a project: the editor record that Add Phase and Edit
// hand to the phase-file editor, the reading of an existing phase file into
// it, and the deletion of a chosen phase file.
//
// All texts are blank-padded fields whose size is their declared length.

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Editor record of one phase file.
struct Phaserec {
    static constexpr int kMaxAtoms = 400;
    static constexpr int kTitleLen = 80;
    static constexpr int kFieldLen = 20;
    static constexpr int kPathLen = 256;

    std::string title;
    std::array<std::string, 7> cell;  // a, b, c, alpha, beta, gamma, space-group symbol
    std::array<std::array<std::string, 6>, kMaxAtoms> atoms; // type, x, y, z, B, occupancy
    std::string directory;            // blank for a new phase
    std::string filename;             // blank for a new phase
    // The file's "z", "cont" and "isot" records, left-justified and trimmed,
    // in file order: the editor does not show them, its save writes them
    // back after the atom records.
    std::vector<std::string> kept;

    Phaserec(); // all fields blank
};

// Blanks every field and drops the kept records.
void blankphaserec(Phaserec& rec);

// The path of a chosen phase file: the trimmed directory, "/" and the
// trimmed name (the name alone when the directory is blank).
std::string phasepath(std::string_view directory, std::string_view filename);

// Reads the phase file directory/filename into rec, which is blanked first;
// directory and file name are kept in it. Title, Cell, Space and Coord
// records fill the title, the cell fields and the atom rows (words keep
// their case); z, cont and isot records are kept; other lines are skipped.
// Returns 0, or -1 with errtext: "Wrong file name : " and the path when the
// file cannot be opened, or a text naming the file when it holds more atom
// records than the editor record has rows.
int rdphaserec(std::string_view directory, std::string_view filename, Phaserec& rec,
               std::string& errtext);

// Deletes the one chosen phase file directory/filename. No command
// interpreter is involved, so no character of the name has a meaning.
// Returns 0, or -1 with errtext naming the file and the reason.
int delphasefile(std::string_view directory, std::string_view filename, std::string& errtext);
