#pragma once
// Directory helpers of the dialogs: the current directory.

#include <string>

// name := the current directory; outlen := its length.
void getcurdir(std::string& name, int& outlen);
inline int curdirresult = 0; // result of the last directory query
