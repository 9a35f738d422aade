#pragma once
// The busy/idle switch of the window, and the help display in the desktop's
// web browser.

#include <string_view>

// 1 busy (hourglass, wait flag off), 0 idle (arrow, wait flag on); nothing
// while the window is closed or when the state is already the requested one.
void selwindow(int state);
inline int busystate = -1; // last state set, -1 before the first switch
inline void busyreset() { busystate = -1; }

// Shows an address or file in the system web browser.
void helpbrowser(std::string_view address);
