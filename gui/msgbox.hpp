#pragma once
// Message boxes, the non-waiting message panel, and the centred box line of
// the listing that the message reporter and the steps write.

#include <string>
#include <string_view>

// Button sets of msgbox: 0 and 9 one OK button, 1 OK and Cancel, 4 YES and NO.
enum msgkind : int { msg_ok = 0, msg_okcancel = 1, msg_yesno = 4, msg_info = 9 };

// Modal message box; result := the number of the chosen button (1 = first),
// 0 when no box could be shown (window closed).
void msgbox(std::string_view title, std::string_view text, int kind, int& result);
void msgboxat(std::string_view title, std::string_view text, int kind, int& result);

// Framed panel without waiting; nothing when winmode is 0.
void msgpanel(std::string_view text);
void msgpanelclose();

// Centres text (up to its last non-blank) in the first width characters of
// line (start column (width - length) / 2 + 1, the rest blank) and, unless
// code is 2222, writes "  *" + those characters + "*" to the listing.
void msglistline(int code, int width, std::string& line, std::string_view text);
