#pragma once
// The window's door for the steps (base/door.hpp): the status line, the
// yes/no box, the workflow's stage prompt and the message box. While the
// window is closed it does what the window would do without anybody there.

#include <string_view>

#include "base/door.hpp"

// The window's door; the program installs it at start.
Door windowdoor();

// End-of-run panel: the time of day and the first n characters of text,
// shown while the window is open; waits for one click.
void clickfinish(std::string_view text, int n);
