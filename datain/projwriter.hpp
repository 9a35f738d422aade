#pragma once
// The project-file writer: turns the settings of the project dialog into the
// command file (".vdl") that the command reader and the DATA directive reader
// read back at the start of every run.

#include "records/projopts.hpp"

#include <array>
#include <string>

// What the project dialog hands to the writer. Texts are taken up to their
// last non-blank character unless a line says otherwise; slots are 1-based.
struct Projrecord {
    static constexpr int kSlots = 10;
    std::string workdir;   // directory the project file is written in (used whole)
    std::string name;      // project name; its root (up to the first "." of the file part) names the files
    std::string title;     // job title
    int nphases = 0;
    std::array<std::string, kSlots + 1> phasedir{}, phasename{}; // phase files
    std::array<std::string, kSlots + 1> paramdir{}, paramname{}; // parameter file of each phase
    std::array<std::string, kSlots + 1> extdir{}, extname{};     // external-intensity files
    std::array<std::string, kSlots + 1> extints{};               // their three integers (3I3 text)
    int extcount = 0;      // out: slots written
    std::string patfile, percount, userformat;
    std::string tthstart, tthend, tthstep;   // the first 15 characters are used
    std::string wave1, wave2, ratio;         // blanks are removed
    std::string polfrac = std::string(20, ' '); // 20-character texts, written untrimmed
    std::string mut = std::string(20, ' ');
    std::string stdweight = std::string(20, ' ');
    std::array<std::string, 6> short15{};    // out: range and wavelengths cut to 15 characters
    ProjOpts opts;
    bool outfile = false; // the user asked for the scattering-factor file (a loaded project names it)
};

// Writes the project file root + ".vdl" in rec.workdir (which becomes the
// current directory) and returns its name and the listing's (root + ".out");
// sets jobtitle. Returns 0, or -1 with message naming the directory or the
// file that could not be used (nothing is written then).
int wrproject(Projrecord& rec, std::string& projfile, std::string& listfile, std::string& message);
