#pragma once

#include <string>

// The system's reason for an I/O error code, for the user to read:
// "Permission denied", "No space left on device" and the like; a write on a
// unit whose file is not open for writing says so.
std::string ioreason(int code);
