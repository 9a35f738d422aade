#pragma once
// The Load and Old Project dialogs. Both show the four names that the
// configuration file keeps on its lines 1 to 4 (home directory, working
// directory, project or structure file, listing), let the user edit and
// browse them, check them, write them back and hand the working directory,
// the file and the listing to the workflow controller. On the way the
// current directory becomes the working directory, against which the
// returned file names are relative.

#include <string>

// Load: runs a project file. x is replaced to centre the dialog, y is its
// top. status 1 OK (workdir, input and listing set), 2 cancelled or the
// current project kept. "Browse" chooses a project file, "Edit" opens it in
// the browser's editor, "Modify" rereads it into the project dialog; a
// missing project file is offered to New.
void loaddlg(int x, int y, std::string& workdir, std::string& input, std::string& listing, int& status);

// Old Project: reopens a binary structure file. As loaddlg, with the
// structure file in place of the project file and only "Browse" beside OK
// and Cancel; every configuration line after the sixth is kept.
void oldprojdlg(int x, int y, std::string& workdir, std::string& binary, std::string& listing, int& status);
