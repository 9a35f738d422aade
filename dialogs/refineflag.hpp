#pragma once
// The dialog "Set parameters to refine": automatic refinement or the user's
// own strategy, the convergence criterion, weighting, the zero and
// background flags, the number of cycles, the damping factors, and the
// refine flags of every phase parameter and atom in grids on five tabs.

#include "records/datasettings.hpp"

#include <array>
#include <vector>

// status 0 after "OK", kEvEscape after "Cancel", kEvRedraw when a refresh request
// closed the dialog.
void refineflagdlg(int& status);

// "# of Cycles": the cycle slots the flags are written into (1 to 10; 10
// when unset or out of range). Kept between openings.
inline int refcycles = 0;

// The flags of the grids: per phase and grid column (26), and per phase,
// atom (400) and atom column (x y z B occ).
inline constexpr int kGridCols = 26;
inline constexpr int kGridAtoms = 400;
struct Flaggridbuf {
    std::array<std::array<int, kGridCols + 1>, kMaxPhases + 1> f{};
};
struct Atomflagbuf {
    std::vector<int> f = std::vector<int>(static_cast<std::size_t>(kMaxPhases + 1) * (kGridAtoms + 1) * 6, 0);
    int& operator()(int p, int a, int c)
    {
        return f[(static_cast<std::size_t>(p) * (kGridAtoms + 1) + static_cast<std::size_t>(a)) * 6 + static_cast<std::size_t>(c)];
    }
};
inline Flaggridbuf flaggridbuf;
inline Atomflagbuf atomflagbuf;

// Grid columns per tab ("Profile", "Pref.Orient.", "Cell", "Anis. Peaks").
inline constexpr std::array<int, 4> kGridCounts{8, 6, 6, 6};

// Transfers between the grids and the flag tables, over the phases of the
// refinement work area: loading from cycle slot 1, storing into slots 1 to
// refcycles (storephflags also sets the zero and background groups and
// ncycslots).
void loadphflags(Flaggridbuf& grid);
void loadatflags(Atomflagbuf& atoms);
void storephflags(const Flaggridbuf& grid, int zero, int background);
void storeatflags(Atomflagbuf& atoms);
