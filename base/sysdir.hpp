#pragma once
// Thin services around the window and the file system: the busy/idle switch,
// the current directory, the drive list and the help display.

#include <string>
#include <string_view>
#include <vector>

// 1 busy (hourglass, wait flag off), 0 idle (arrow, wait flag on); nothing
// while the window is closed or when the state is already the requested one.
void selwindow(int state);
inline int busystate = -1; // last state set, -1 before the first switch
inline void sysdirreset() { busystate = -1; }

// Changes the current directory; a failure leaves it unchanged.
void chdirto(std::string_view dir);

// The current directory.
void curdir(std::string& name);

// The available drives, each as two blanks and its letter; here the root "/".
void drivelist(std::vector<std::string>& items, int& count);

// Shows an address or file in the system web browser.
void helpbrowser(std::string_view address);
