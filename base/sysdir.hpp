#pragma once
// Thin services around the file system: the current directory and the
// drive list.

#include <string>
#include <string_view>
#include <vector>

// Changes the current directory; a failure leaves it unchanged.
void chdirto(std::string_view dir);

// The current directory.
void curdir(std::string& name);

// The available drives, each as two blanks and its letter; here the root "/".
void drivelist(std::vector<std::string>& items, int& count);
