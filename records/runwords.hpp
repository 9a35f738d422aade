#pragma once
// The words of the workflow that the steps and the window share: what the
// pattern plot shows and its window, the menu stage, the prompt step and
// the requests to the Rietveld step.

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

// Requests to the Rietveld step.
struct Runflags {
    int restart = 0; // 0 none, 1 preliminary, 2 Rietveld
    int save = 0;
    int restore = 0;
    int noauto = 0;  // 1: no automatic strategy, the refinement is the user's
};
inline Runflags runflags;
