#pragma once
// The DATA directives: `rddatadir` reads the directive lines of the current
// data command from `cmdlist`, resets and fills the data-step settings
// (datain/datasettings.hpp) and the defaults of the background and global
// parameters, matches parameter, external-intensity and standard files to the
// phases by their root names and checks that the project is complete.
// `normpath` completes a file name given in a directive.

#include <string>
#include <string_view>

// Reads the directives of the command being dispatched. The pattern read
// settings are also returned through the arguments (and kept in
// `datasettings`). status: 0, or -1 after one reported error.
void rddatadir(std::string& patfile, std::string& patformat, int& percount, int& readmode,
               int& caption, double& lowcut, int& status);

// Backslashes become "/"; a relative name that holds a directory part and an
// extension gets the job directory in front of it.
void normpath(std::string& name);

// The root of a file name: its file-name part (after the last "/") up to the
// first "." of that part.
std::string fileroot(std::string_view name);

// A name whose file-name part is empty or begins with "." has no root to
// match by; the directives refuse it ("The full path is required").
bool rootless(const std::string& name);

// Resets every data-step setting to its default for all ten phases (the
// first work of rddatadir).
void datadefaults();
