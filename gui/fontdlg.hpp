#pragma once
// The dialog " Define Window Fonts ...": the face and the width of the
// normal font, with a sample drawn in the candidate font. OK makes the font
// the one in use and stores it as line 5 of the configuration file; Cancel
// keeps the font in use; Default takes the font the window started with.

// The dialog in the window (x1, y1)-(x2, y2).
void fontdlg(int x1, int y1, int x2, int y2);

// The rectangle the font dialog opens in, from the workflow's Fonts item and
// the viewer's Settings: 20.5 cells wide and 10 lines high at (160, 40),
// with the title and border of the level above the current one.
void fontdlgrect(int& x1, int& y1, int& x2, int& y2);

// The sample box on the rectangle, its text in the font selected now.
void fontsample(int x1, int y1, int x2, int y2);

// The candidate width stays within these bounds; the height follows it as
// 15/6 of the width.
inline constexpr int kFontWidthMin = 4, kFontWidthMax = 39;
