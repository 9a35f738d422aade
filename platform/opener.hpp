#pragma once
// Hands a file to the desktop's opener (the web browser for the help file).
// The program is started directly with an argument vector; no shell ever
// sees the path.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Openresult {
    bool ok = true;
    std::string reason;  // why the opener could not start
    bool started = false; // a child was started
    std::string program;  // the opener started
};

// Starts the opener on the absolute path as its only argument and returns
// without waiting: the program named by VARDEL_OPENER, else "xdg-open"
// (searched on PATH). Logs "open-url PATH"; in headless mode without
// VARDEL_OPENER nothing is started. A platform thread waits for the child
// and logs "open-url-exit STATUS" (128 + the signal when it was killed).
Openresult openurl(const std::string& path);

// Waits up to ms milliseconds until every started opener has been reaped;
// true when none is left.
bool openerswait(int ms);

// Waits up to ms milliseconds for the opener started last to end; its exit
// status (128 + the signal when it was killed), or nothing while it runs.
std::optional<int> openerexit(int ms);

} // namespace platform
