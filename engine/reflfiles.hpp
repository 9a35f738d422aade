#pragma once
// R(F) of the phases and the reflection-list files.
//
// reflfiles closes the intensity work of one phase: it brings |Fo| of the
// first wavelength to the scale of |Fc| (fobs column 1 := k1 |Fo1| with
// k1 = sum |Fc| / sum |Fo1|; column 2 keeps its own scale), computes the
// Bragg agreement factor R(F) = 100 sum | k |Fo| - |Fc| | / sum |Fc| of
// each wavelength into `rfphase`, and at print level 2 writes the phase's
// three reflection-list files in the current directory: structure factors
// (name.f80), intensities (name.f81) and corrections (name.f82), named after
// the phase file without its directory, cut after its first "."; every file
// it writes is recorded in `reflwritten` so that the end of the run removes
// exactly those. R(F) uses |Fo| scaled to sum |Fc|, not a refined scale.
// The sums of k and R(F) take only the reflections whose line (at the
// wavelength's own 2-theta) lies within the measured range, the corrected
// 2-theta of the first to the last point: the list also holds reflections
// beyond the ends whose tails reach into the pattern, and their |Fo| comes
// from a fraction of the profile only. Every |Fo1| is rescaled all the same.
// A sum of |Fo| of 0 gives k = 0 (R(F) 100.00); a sum of |Fc| of 0 gives
// R(F) 100.00 with a warning; a file that cannot be opened is reported as
// a warning and the phase's files are skipped.
//
// rftable writes the R(F) of every phase to the listing, five phases a line.

#include <array>
#include <string>

#include "records/datasettings.hpp"
#include "records/workarrays.hpp"

// R(F) in per cent of every phase, first (or only) and second wavelength.
struct RfPhase {
    std::array<double, kMaxPhases + 1> rf1{};
    std::array<double, kMaxPhases + 1> rf2{};
};
inline RfPhase rfphase;

// Reflections first..last of the phase; mode is not used.
void reflfiles(int phase, Array3<int>& ihkl, Array3<double>& fobs, Array3<double>& setfc, Array3<double>& setfc1,
               int first, int last, int& mode);
void rftable();

// The root of phase p's reflection-list file names: the phase file without
// its directory, cut after its first "." (the whole name when it has none);
// the extension letters are appended to it.
std::string reflroot(int p);
