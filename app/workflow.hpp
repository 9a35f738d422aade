#pragma once
// The workflow controller: the single place where the steps hand control to
// the user between their stages, and the words it owns (plot switches and
// window, menu stage, prompt step, action code, run requests). While no
// window is open it returns at once, so unattended runs pass every prompt.

// What the pattern plot shows (13 words; word 9 is real, the others switches).
struct Plotswitch {
    int observed = 0;    // 1
    int calculated = 0;  // 2
    int background = 0;  // 3
    int unused4 = 0;     // 4
    int difference = 0;  // 5
    int xaxis = 0;       // 6
    int reflmarks = 0;   // 7
    int unused8 = 0;     // 8
    float ymaxfixed = 0; // 9: fixed y maximum used when autoscale is 0
    int bkgmarks = 0;    // 10
    int xunit = 0;       // 11: 1 two-theta, 0 d-spacing
    int autoscale = 1;   // 12
    int intervals = 0;   // 13: single-peak interval marks
};
inline Plotswitch plotswitch;

// Window of the pattern plot.
struct Plotwin {
    int first = 0, last = 0;      // point indices shown
    float tthmin = 0, tthmax = 0; // 2-theta window
    float ymax = 0, ymin = 0;
    int yaxis = 0;                // vertical layout 0, 1 or 2
};
inline Plotwin plotwin;

inline int menustage = 0;  // which menu items are enabled: 0, 1, 2, 3, 5, 6 or 7

// 1 while the plot-options dialog may switch phase profiles on: after the
// first refinement cycles or at a prompt past step 2. Set by Plot Options
// before the dialog opens; its phase page reads it.
inline int profilecolumn = 0;
inline int promptstep = 0; // prompt of the last wait

// Action codes of the wait.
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

// Requests to the Rietveld step.
struct Runflags {
    int restart = 0; // 0 none, 1 preliminary, 2 Rietveld
    int save = 0;
    int restore = 0;
    int noauto = 0;  // 1: no automatic strategy, the refinement is the user's
};
inline Runflags runflags;

// stage < 0: wait only; plotmode := 1; waitflag 0 redraws only and -1 comes
// back after Exit; step is the prompt; action receives the action code.
void stagewait(int stage, int& plotmode, int& waitflag, int step, int& action);
