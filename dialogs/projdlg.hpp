#pragma once
// The project dialog "New project" / "Modify project": one window with the
// pages General, Pattern, Phases, Instrument and Corrections, each editing
// the dialog's own project record. Nothing of the running project is read
// or written here: New and Modify (dialogs/newproject.hpp) hand the record
// to the project-file writer once the user has accepted it.

#include "datain/projwriter.hpp"
#include "gui/chooser.hpp"
#include "gui/form.hpp"

#include <string>
#include <vector>

// The record the dialog edits: what the writer takes, plus the home
// directory shown on General and the pattern file as chosen with Browse.
// Texts are kept blank-padded to their edit length (256 for the names and
// numbers, 80 for the user format, 20 for the factor, mut and weight).
struct Projrec : Projrecord {
    std::string home;
    std::string patdir, patname;
};

inline constexpr int kProjText = 256;  // names and numbers of the pages
inline constexpr int kProjShort = 20;  // polarization factor, mut, standard weight
inline constexpr int kProjFormat = 80; // user format (40 typed at most)

// A record in its New-mode state: home and working directory the current
// directory, every text blank, no phases, the standard weight "0.00" and
// the option words at their defaults.
void projnew(Projrec& rec);

// Runs the dialog at (x, y); mode 1 New, other Modify (the title only).
// status: 2 "OK" (the record passed the checks), 3 "Cancel".
inline constexpr int kProjOK = 2, kProjCancel = 3;
void projdlg(int x, int y, int mode, Projrec& rec, int& status);

// The checks of "OK", in order. Returns "" or the message of the first
// failure (shown titled "W A R N I N G ..."). Cleans the working directory
// and the project name of their leading blanks.
std::string projcheck(Projrec& rec);

// A page and what it works in: its area, the dialog's form (the frame's
// controls up to the absolute entry framelast, the page's after them) and
// the frame's corner and mode, to draw the frame again after a chooser or
// a dialog covered it. A page draws itself, edits the record and returns in
// event the first control that is not its own (a frame control).
struct Pagearea {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct Pagectx {
    Pagearea area;
    Form& form;
    int framelast = 0;
    int x = 0, y = 0, mode = 1;
    int page = 1; // the page shown, 1 General to 5 Corrections
};
void pagegeneral(Pagectx& c, Projrec& rec, int& event);
void pagepattern(Pagectx& c, Projrec& rec, int& event);
void pagephases(Pagectx& c, Projrec& rec, int& selector, int& event);
void pageinstr(Pagectx& c, Projrec& rec, int& event);
void pagecorr(Pagectx& c, Projrec& rec, int& event);

// Draws the frame (window, "OK", "Cancel", the page list with row page
// selected) on the form, anew or after a chooser or a dialog covered it;
// returns the last frame control.
int projframe(int x, int y, int mode, int page, Form& form);

// The file chooser the pages use; tests put a double here.
inline void (*projchooser)(Chooserreq& req, int& status) = filechooser;

// The files a chooser left: the pairs of directory and name lines of the
// list file "belvoro.tmp" in the current directory (whole lines, trimmed),
// which is removed once read; without a list file or pairs, the one file
// req names (no wildcard).
struct Chosenfile {
    std::string dir, name;
};
std::vector<Chosenfile> chosenfiles(const Chooserreq& req);

// The Phases page's work on the record, open to the tests.
// Appends phases until the list holds ten; returns how many were added.
int addphases(Projrec& rec, const std::vector<Chosenfile>& files);
// Gives each file to the first phase whose name has the same root (the
// name up to and including its first "."), kind 2 parameter files, 3
// intensity files; returns the phases that got one (in the files' order),
// dropping names that match no phase.
std::vector<int> addcompanions(Projrec& rec, int kind, const std::vector<Chosenfile>& files);
// Deletes for the marked phases (1-based numbers): kind 1 the phases with
// their files, settings and standard mark; 2 their parameter files; 3 their
// intensity files with their settings.
void deletephases(Projrec& rec, int kind, const std::vector<int>& marked);

// The intensity-file information dialog: reflections per record, content
// (1 Fo, 2 Fo**2) and the sigma flag, edited in place on "OK".
// status: 1 OK, 2 Cancel.
void reflinfodlg(int x, int y, const std::string& name, int& sigma, int& perrec, int& content, int& status);
// The three settings as the "refl" line carries them (3I3).
std::string reflwords(int content, int sigma, int perrec);

// "Set the standard phase and its weight percentage" on the caller's
// level: the standard phase (option word 3) and the weight text of rec.
// status: the control that closed it, 10 "OK" or 11 "Cancel".
void stdphdlg(int x, int y, Projrec& rec, int& status);
