// The flag buffers of the refine-flag grids and their transfers to and from
// the refinement's flag tables. One grid column stands for one parameter
// place, or for a whole anisotropic tensor (its first component shown, all
// six stored); the column "f1" has no place of its own (f1 follows from f2
// and f3) and is never stored.

#include "dialogs/refineflag.hpp"

#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"

#include <algorithm>

namespace {

// Parameter place of each grid column; 0 for "f1".
constexpr std::array<int, kGridCols + 1> kColPlace{
    0,
    parslot::scale, parslot::w, parslot::v, parslot::u, parslot::m0, parslot::m1, parslot::m2, parslot::asym,
    parslot::po1, 0, parslot::po2, parslot::f02, parslot::po3, parslot::f03,
    1, 2, 3, 4, 5, 6,
    parslot::aniso, parslot::aniso + 6, parslot::aniso + 12, parslot::aniso + 18, parslot::aniso + 24, parslot::aniso + 30};

constexpr int kFirstTensorCol = 21;

int nphase() { return std::clamp(nphasework.nphase, 0, kMaxPhases); }
int natoms(int p) { return std::clamp(phatoms.ph[p].natoms, 0, kGridAtoms); }
int cycles() { return std::clamp(refcycles, 1, kCycleSlots); }

} // namespace

void loadphflags(Flaggridbuf& grid)
{
    grid = Flaggridbuf{};
    for (int p = 1; p <= nphase(); ++p)
        for (int c = 1; c <= kGridCols; ++c)
            if (kColPlace[c] > 0) grid.f[p][c] = refflags(1, kColPlace[c], p);
}

void loadatflags(Atomflagbuf& atoms)
{
    std::fill(atoms.f.begin(), atoms.f.end(), 0);
    for (int p = 1; p <= nphase(); ++p)
        for (int a = 1; a <= natoms(p); ++a)
            for (int c = 1; c <= 5; ++c) atoms(p, a, c) = refflags(1, atomplace(a, c), p);
}

void storephflags(const Flaggridbuf& grid, int zero, int background)
{
    const int n = cycles();
    for (int k = 1; k <= n; ++k) {
        globflags(k, globgroup::zero) = zero;
        globflags(k, globgroup::bkg) = background;
        for (int p = 1; p <= nphase(); ++p)
            for (int c = 1; c <= kGridCols; ++c) {
                if (kColPlace[c] == 0) continue;
                const int span = c >= kFirstTensorCol ? 6 : 1;
                for (int j = 0; j < span; ++j) refflags(k, kColPlace[c] + j, p) = grid.f[p][c];
            }
    }
    ncycslots = n;
}

void storeatflags(Atomflagbuf& atoms)
{
    const int n = cycles();
    for (int k = 1; k <= n; ++k)
        for (int p = 1; p <= nphase(); ++p)
            for (int a = 1; a <= natoms(p); ++a)
                for (int c = 1; c <= 5; ++c) refflags(k, atomplace(a, c), p) = atoms(p, a, c);
}
