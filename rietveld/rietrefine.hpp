#pragma once
// rietrefine: the least-squares refinement of the Rietveld step. It owns the
// derivative work arrays for the length of one call, runs least-squares
// cycles through the cycle slots of the refine flags, lets the automatic
// strategies fill the slots stage by stage (kstage 1 to 4; 5 is the user's
// refinement), reports the outcome of a stage, and at the end writes the
// final listings and stores the refined state in the binary structure file.
//
// Every loop is bounded: a call runs at most kMaxCycles cycles, and each
// round either repeats a stage once with reset damping or moves kstage on.
//
// The services of the Rietveld step and of the preliminary step that the
// driver calls go through the table `rietsvc`, whose entries are the
// program's own routines; tests replace entries with doubles.

#include <string_view>

#include "records/rietwords.hpp"
#include "records/workarrays.hpp"

inline constexpr int kMaxCycles = 500;  // cycles in one call
inline constexpr int kMaxRefined = 702; // parameters refined in one cycle slot

struct RietServices {
    void (*phaseprofiles)(int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&,
                          Array3<double>&);
    void (*rftable)();
    void (*peakwindows)(int, int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&);
    void (*autostratinit)(int&, int&);
    void (*autostrat1)(int&, int&);
    void (*autostrat2)(int&, int&);
    void (*autostrat3)(int&);
    void (*autostrat4)(int&, int);
    void (*opprocedure)(int&, int&, int&, Array2<double>&, Array3<int>&, Array3<double>&, Array3<double>&,
                        Array3<double>&, Array3<double>&, int&);
    void (*reflfiles)(int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, int, int, int&);
    void (*lscycle)(int, int, int, int);
    void (*cyclesummary)();
    void (*finalresults)(int);
    void (*finalparams)(int);
    void (*plotdata)(double, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&);
    void (*corrsnapshot)();
    void (*putcoords)(int);
    void (*putcells)();
    void (*putreflarr)(Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&);
    void (*wrpattern)(int);
    void (*wrphpar)(int);
    void (*savedirq)(int&, int&);
    void (*queuedir)(int&, std::string_view, int, int, int&);
    void (*loaddirq)(int, int);
    // The answers at the prompt: corrections, Save and Restore (false when
    // the saved state was refused).
    void (*usercorrect)(int&, Array3<double>&, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&,
                        int&);
    void (*savestate)(Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&);
    bool (*restorestate)(Array2<double>&, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&);
};

// The program's own routines.
RietServices rietservices();
inline RietServices rietsvc = rietservices();

// status: 1111 after the normal end; 0 after a restart request (the restart
// commands are then queued after the running one); any other action code of
// the prompt that the driver does not handle comes back unchanged.
void rietrefine(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, Array3<double>& fobs, int& status);

// The start-up choices from the phases, the RIETVELD find flag and the
// saved restart request (0, 1 Preliminary, 2 Rietveld): kstage, the
// strategy word (0 choose, 1 to 4 an automatic strategy) and `strat5req`.
void rrstartup(int savedrestart, int& kstage, int& strategy);

// What the automatic continuation does after a round (first matching row
// of its table); the stop words and kstage are updated on the way.
enum class rrnext { nextstage, cycles, prompt, end };
rrnext rrcontinue(int& kstage, int savedrestart);
