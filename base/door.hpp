#pragma once
// The one door from the steps to the person at the window. The steps report
// progress, ask a yes/no question, wait at a stage prompt and show the box
// of a reported message only through the door `door`; the application
// installs the window's door at start. Until then the unattended door is in
// force: it shows nothing and never waits.

#include <string_view>

// A yes/no question of a step.
struct Question {
    std::string_view title;
    std::string_view text;
    // Multiples of the default auto-continue time-out after which an
    // unanswered question counts as YES; 0 waits for the answer.
    int timeout = 0;
    // The window shows itself idle while asking and busy afterwards.
    bool idle = true;
};

// Action codes of a stage prompt.
enum waitaction : int {
    wa_goon = 0,
    wa_again = 1,
    wa_runproject = 2,
    wa_oldproject = 3,
    wa_flags = 10,
    wa_params = 11,
    wa_both = 12,
    wa_save = 20,
    wa_restore = 30,
    wa_peaks = 100,
};

// The door's entries; the application installs the window's own, tests
// replace entries with doubles.
struct Door {
    // The status line: text, and a progress bar at k of n (n 0: none).
    void (*progress)(std::string_view text, int k, int n);
    // Asks the question; returns 1 for YES.
    int (*ask)(const Question& question);
    // The prompt at the end of a stage (see stagewait: stage < 0 waits
    // only; plotmode becomes 1; waitflag 0 redraws only and comes back -1
    // after Exit; step is the prompt; action receives the action code).
    void (*stage)(int stage, int& plotmode, int& waitflag, int step, int& action);
    // The box of a reported message, after its listing lines: head is the
    // severity banner, kind 9 information and 0 any other; click makes the
    // box wait for a click instead of going on by itself. A fatal message
    // ends the run: fatalend is its end text, shown before the listing's
    // last lines are written (empty for any other message).
    void (*message)(std::string_view head, std::string_view text, int kind, bool click,
                    std::string_view fatalend);
};

// Nobody is there: no status line and no box, every question takes the
// answer it takes when nobody answers (YES after a time-out, else NO), and
// every prompt is passed.
Door unattendeddoor();

// The door in force.
extern Door door;
