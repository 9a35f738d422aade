#pragma once
// The message reporter: a boxed text in the listing (50 columns, severity
// banner, module word and the wrapped message) and, with the window open, a
// message box through the door (base/door.hpp); code 1111 ends the run in
// error.

#include <string>
#include <string_view>
#include <vector>

inline std::string msgbuf = std::string(200, ' '); // callers' message text
inline int msgsev = 1;    // 1 error, 9 information, any other warning
inline int stopcode = 0;  // 1111 fatal, 2222 message box only, else ordinary

inline constexpr int kMsgFatal = 1111;
inline constexpr int kMsgBoxOnly = 2222;
inline constexpr int kMsgWidth = 50;

// Reports text (its whole length) with the given code and severity.
void msgreport(int code, std::string_view text, int severity);

// While set, msgreport hands text and severity here and does nothing else:
// a reader run as a dry check (the project dialog's read-back) reports
// into it instead of the listing and the screen.
inline void (*msgdivert)(std::string_view text, int severity) = nullptr;

// Centres text (up to its last non-blank) in the first width characters of
// line (start column (width - length) / 2 + 1, the rest blank) and, unless
// code is 2222, writes "  *" + those characters + "*" to the listing.
void msglistline(int code, int width, std::string& line, std::string_view text);

// Reports like msgreport with a box that waits for a click.
void msgreportclick(int code, std::string_view text, int severity);

// While a ClickWait lives, the boxes of msgreport wait for a click instead
// of going on by themselves after the auto-continue time-out.
inline int msgclickwaits = 0;
class ClickWait {
public:
    ClickWait() { ++msgclickwaits; }
    ~ClickWait() { --msgclickwaits; }
    ClickWait(const ClickWait&) = delete;
    ClickWait& operator=(const ClickWait&) = delete;
};

// Breaks a message into box lines of at most width characters at blanks; a
// stretch with no blank is broken at width characters. Each line after the
// first starts with the blank at which the text was broken.
std::vector<std::string> msgwrap(std::string_view message, int width = kMsgWidth);

// The module word: the command being dispatched, or "Main program".
std::string moduleword();

