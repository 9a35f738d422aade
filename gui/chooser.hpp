#pragma once
// The file chooser and the small path and text helpers it shares with the
// rest of the program. Paths use "/"; there are no drives on this platform.

#include <string>
#include <string_view>
#include <vector>

// What the chooser is asked and what it gives back (texts without padding).
struct Chooserreq {
    std::string drive = " "; // in, out: blank on this platform
    std::string dir;         // in, out: the directory
    std::string mask;        // in: a wildcard mask, or a file name whose extension gives it
    std::string name;        // in, out: the file name
    // The file types, "  Description: *.ext"; the chooser appends
    // "  Files : " + the mask when no entry has it.
    std::vector<std::string> types;
    int keepname = 0;  // 0: the name field follows the directory
    std::string title; // blank: "Select File :"
    int multi = 0;     // not 0: multiple selection and the list file belvoro.tmp on OK
    // in: where to open when dir is blank and no folder was used yet for
    // this kind of file (blank: the current directory)
    std::string workdir;
};

// True when name names a file: not blank and without a wildcard.
bool isfilename(std::string_view name);

// Modal "open file" box. status 1 OK (drive, dir and name set), 2 Cancel
// or Esc (nothing changed), and 2 also when the list file cannot be
// written. A blank dir opens the folder of the last OK for the same mask,
// else workdir. A new mask typed into the name field filters the list
// instead of being chosen (the mask in force is returned as the name: see
// isfilename); a typed absolute path is returned as its own dir and name.
void filechooser(Chooserreq& req, int& status);

// The tree items of directory dir: "  /", each directory on the path down to
// dir (item k indented by 2 + 2k blanks), dir's item marked ">", then dir's
// subdirectories. status -1 (items, n, depth unchanged) when dir cannot be
// listed.
void dirtree(std::string_view dir, std::vector<std::string>& items, int& n, int& depth, int& status);

// First position k >= start (from 1) where pat (without trailing blanks, at
// least one character) stands in text up to its last non-blank; 0 when none.
int findfwd(std::string_view text, std::string_view pat, int start);
// Last position k where pat ends at or before from (0: the last non-blank).
int findback(std::string_view text, std::string_view pat, int from);
// The next token of text (trailing blanks dropped, "/" appended unless it
// ends with one) from pos up to the next delim; pos moves past it. When
// there is no further delim, pos and token are left unchanged.
void nexttoken(int& pos, std::string_view text, char delim, std::string& token);
// The runs of text between one or more delim characters into words[0],
// words[1], ... (an element with a size is cut or padded to it; the vector
// grows when it has no element for a word).
void splitwords(std::string_view text, char delim, std::vector<std::string>& words);
// name when no such file exists, else the first free BASEnn.EXT (BASE the
// part before the first "." cut to 6 characters, nn = 01..99); the name
// itself when all 99 are taken.
void freename(std::string_view name, std::string& freed);
