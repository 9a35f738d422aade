#pragma once
// The key words the input capture queues (raw key events) and the event
// wait turns into its event codes (gui/codes.hpp); the values are fixed.

// Key words of the input capture: control characters as typed, and the
// navigation keys numbered like the numeric keypad.
enum Keycode : int {
    kKeyCtrlA = 1,
    kKeyCtrlC = 3,
    kKeyCtrlE = 5,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyCtrlL = 12,
    kKeyEnter = 13,
    kKeyCtrlP = 16,
    kKeyCtrlY = 25,
    kKeyEscape = 27,
    kKeyEnd = 1001,
    kKeyDown = 1002,
    kKeyPageDown = 1003,
    kKeyLeft = 1004,
    kKeyRight = 1006,
    kKeyHome = 1007,
    kKeyUp = 1008,
    kKeyPageUp = 1009,
    kKeyDelete = 1011,
};
