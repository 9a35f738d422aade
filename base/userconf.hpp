#pragma once
// The user's own copies of the files of the home directory. The home
// directory (a source checkout's data folder or an installed one) holds
// read-only defaults: the palette and the configuration a user changes are
// written to a folder of the user's, $XDG_CONFIG_HOME/vardel/ (else
// ~/.config/vardel/), made on the first write; a copy there is read before
// the file it came from.

#include <string>
#include <string_view>

// The user's folder without a trailing "/"; blank when neither an absolute
// XDG_CONFIG_HOME nor HOME is set.
std::string userconfdir();

// True when path names a file of the home directory (instpaths.homedir).
bool inhome(std::string_view path);

// The file to read for path: the user's copy of a home-directory file when
// it exists, else path itself.
std::string readablecopy(std::string_view path);

// Prepares the write of path: a home-directory file is redirected to the
// user's copy, whose folder is made and which starts as a copy of the file
// (when that exists and the copy does not yet). target receives the file to
// write. False, with the system's reason in reason, when the folder or the
// copy cannot be made; a file outside the home directory is its own target.
bool writablecopy(std::string_view path, std::string& target, std::string& reason);

// writablecopy for the configuration file: on success instpaths.cfgpath
// names the user's copy from then on; a failure is written to the listing.
bool cfgwritable();
