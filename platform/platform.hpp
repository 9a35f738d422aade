#pragma once
// The window platform: the only code that talks to a window system, fonts or
// picture files. Everything above it draws through `Graphs` (gui/), which
// uses these pieces:
//
// - Canvas (canvas.hpp): the program's 8-bit indexed framebuffer with its
//   256-entry palette of packed 6-bit colours, and the exact rasteriser
//   (lines, rectangles, ellipses, polygons, get and put of rectangles).
//   `canvas()` is the canvas of the window; it belongs to the program thread.
// - Fonts (fonts.hpp): option texts "t'Arial'h15w6be", text width and
//   drawing; the built-in 8 x 16 cell font in headless mode, real fonts
//   through fontconfig and FreeType otherwise.
// - Display (display.hpp): the backend chosen by VARDEL_DISPLAY (none,
//   headless, sdl, auto), `openwindow`, `publish` (a copy of the canvas to
//   the window), title, cursor, pointer, beep, the clock `now()` in
//   hundredths (virtual in headless mode), the event log (`logevent`,
//   `eventlog`, VARDEL_LOG) and `shutdown()`, which every end of the run
//   passes through.
// - Input (input.hpp): raw events (Char, Nav, Move, Press, Release, Close,
//   FocusLost) in a locked queue; `poll` takes one (a key before a mouse
//   event) and, when nothing is pending, publishes the canvas and lets the
//   headless script player take its next step; `waitinput` blocks.
// - Script (input.hpp): headless runs replay VARDEL_SCRIPT: input steps
//   (move, press, release, click, drag, key, close, focus-lost, ctl, entry),
//   `wait N` on the virtual clock, and checks (snap, expect, expect-pixel,
//   expect-log). `setctlresolver` lets the window-level code resolve
//   "ctl N" and "entry N" to control centres.
// - Images (images.hpp): PNG read and write, BMP write and the exact
//   comparer of the snapshot tests (VARDEL_UPDATE_GOLDEN=1 rewrites).

#include "platform/canvas.hpp"
#include "platform/display.hpp"
#include "platform/fonts.hpp"
#include "platform/images.hpp"
#include "platform/input.hpp"
