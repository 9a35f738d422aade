#pragma once
// The message reporter: a boxed text in the listing (50 columns, severity
// banner, module word and the wrapped message) and, with the window open, a
// message box; code 1111 ends the run in error. Also the end-of-run panel.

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

// As msgreport, the box waiting for a click even where the run goes on by
// itself (auto-continue).
void msgwait(int code, std::string_view text, int severity);

// While set, msgreport hands text and severity here and does nothing else:
// a reader run as a dry check (the project dialog's read-back) reports
// into it instead of the listing and the screen.
inline void (*msgdivert)(std::string_view text, int severity) = nullptr;

// Breaks a message into box lines of at most width characters at blanks; a
// stretch with no blank is broken at width characters. Each line after the
// first starts with the blank at which the text was broken.
std::vector<std::string> msgwrap(std::string_view message, int width = kMsgWidth);

// The module word: the command being dispatched, or "Main program".
std::string moduleword();

// End-of-run panel: the time of day and the first n characters of text,
// shown while the window is open; waits for one click.
void clickfinish(std::string_view text, int n);
