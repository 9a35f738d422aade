#pragma once
// New and Modify project: the project dialog over a record of its own,
// the project-file writer, and the hand-over of the written file to the
// workflow controller. Nothing of the running project (its units, job
// files, phases, settings or window mode) changes unless a new file has
// been written and is about to run.

#include "dialogs/projdlg.hpp"

#include <array>
#include <string>

// mode 0 from the menu, 1 for a project file name that does not exist.
// status: -2 a project file was written and is to be run, 2 declined or
// cancelled.
void newproject(int mode, std::string& name, int& status);

// Modify of the Load dialog: name the project file, dirs the dialog's home
// and working directories, project file and listing (the last three set
// after a file was written). status: 0 written, 2 cancelled, -1 the file
// could not be read (its error shown in a box).
void projreread(const std::string& name, std::array<std::string, 4>& dirs, int& status);

// The read-back: parses the project file at path into rec (title,
// mixture, the DATA directives with their number texts as written). It
// accepts and refuses what the command reader and the DATA directive
// reader accept and refuse, opens no listing or binary file and changes
// no storage. Returns "" or the reader's message.
std::string projparse(const std::string& path, Projrec& rec);
