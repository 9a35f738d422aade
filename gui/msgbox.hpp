#pragma once
// Message boxes, the non-waiting message panel, and the centred box line of
// the listing that the message reporter and the steps write.
//
// A box is a window level of its own: a title, the text broken into at most
// ten lines, an icon (msgbox only) and a row of buttons chosen by the kind.
// It waits for a button, Enter or the armed auto-continue time-out, logs
//   msgbox "TITLE" "LINE1|LINE2|..." kind K default D result R
// when it closes, and puts back the screen it saved. While the window is
// closed (winmode or grafopen 0) every routine returns at once.

#include <string>
#include <string_view>
#include <vector>

// Button sets of msgbox (units digit of the kind): 0 and 9 "   OK ", 1 OK and
// Cancel, 2 Cancel, Retry, Ignore, 3 YES, NO, Cancel, 4 YES and NO, 5 Retry
// and Cancel. The tens digit of a msgbox kind is the default button; for
// msgboxat it puts the box at the bottom of the drawing area.
enum msgkind : int { msg_ok = 0, msg_okcancel = 1, msg_yesno = 4, msg_info = 9 };

// Modal message box; result := the number of the chosen button (1 = first),
// -12 for a redraw request, 0 when no box could be shown (window closed).
void msgbox(std::string_view title, std::string_view text, int kind, int& result);
// The plainer box in the middle (kind 0 to 5) or at the bottom (10 to 15) of
// the drawing area; kind comes back as its units digit. Its first button is
// the default, it does not beep when it opens and sets boxclosed when done.
void msgboxat(std::string_view title, std::string_view text, int& kind, int& result);
void msgboxat(std::string_view title, std::string_view text, int&& kind, int& result);

// Framed warning panel without waiting; it stays drawn until msgpanelclose.
// Nothing when winmode is 0.
void msgpanel(std::string_view text);
void msgpanelclose();

// 0 while a box is open; msgboxat sets it to 1 when it closes, msgbox puts
// back what it found. The structure viewer reads it.
inline int boxclosed = 0;

// The rectangle of the open message panel, kept for msgpanelclose.
struct Msgpanelrect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool saved = false; // its screen save stored an image
};
inline Msgpanelrect msgpanelrect;

// ---------------------------------------------------------------------------
// Layout, shared with the prompt dialog and open to the tests.

// Pixel width of a text in the current font.
using Textmeasure = int (*)(std::string_view);
// The measure of the window: every character counts, blanks included.
int pixwidth(std::string_view text);

// Breaks text into lines of at most maxchars characters and width pixels,
// at most maxlines of them: each line ends before the last blank (or after
// the last "/") that lets it fit, and a word wider than a whole line is
// broken after its last character that fits. Leading blanks of every line
// but the first are dropped. An empty text gives one empty line.
std::vector<std::string> boxlines(std::string_view text, int width, int maxchars, int maxlines,
                                  Textmeasure measure);

// Where a box goes: its rectangle, the x of its text and its lines.
struct Boxlayout {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int textx = 0;
    std::vector<std::string> lines;
};

// What a box is laid out in: the inner rectangle of level 1, the border and
// title height of the box's level, lineheight and the character height, and
// the left edge msgboxat centres from.
struct Boxframe {
    int ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
    int border = 5, title = 20, lineheight = 20;
    double charheight = 15;
    int leftedge = 0;
};

enum class Boxstyle { msgbox, msgboxat, msgboxatbottom };

// The box of msgbox (icon, 79-character lines) or msgboxat (no icon, 80),
// widened by a fifth at a time while its text needs four lines or more and
// it is not yet as wide as the drawing area less a lineheight on each side.
Boxlayout boxlayout(Boxstyle style, std::string_view text, const Boxframe& frame, Textmeasure measure);
