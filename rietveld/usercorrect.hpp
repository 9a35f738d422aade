#pragma once
// The user's corrections at a workflow prompt. corrsnapshot records, before
// the prompt, the values the dialogs may change: the background settings,
// the reference values of zero, Abs1 and Abs2, and per phase the intensity
// model, profile type, weight fraction, particle radius and orientation
// planes, with the cell, the 44 profile and anisotropic values, the atoms and
// the five orientation values as the reference vector `phpars.prev`.
// usercorrect compares the current values with the snapshot (tolerance
// 0.001), validates them, recomputes what depends on them (Brindley
// classification, orientation planes, widths, structure factors, scales for
// the weight fractions the user entered) and counts the differences.
// A failed check leaves error -1, keeps the user's values, shows its message
// and recomputes nothing after it.

#include <array>

#include "records/datasettings.hpp"
#include "records/workarrays.hpp"

struct CorrSnapshot {
    int bkgpoly = 0, bkgdeg = 0, bkgmode = 0, bkgfit = 0;
    std::array<int, kMaxPhases + 1> intmodel{};
    std::array<int, kMaxPhases + 1> profiletype{};
    std::array<double, kMaxPhases + 1> weight{};
    std::array<double, kMaxPhases + 1> radius{};
    // h k l of the three orientation planes, 0 0 0 for a plane not in use
    // (whole numbers, kept as the phase settings keep them).
    std::array<std::array<std::array<double, 4>, 4>, kMaxPhases + 1> plane{};
};
inline CorrSnapshot corrsnap;

void corrsnapshot();

// changed: the number of differences found; error: 0 or -1.
void usercorrect(int& changed, Array3<double>& setfc, Array3<int>& ihkl, Array3<double>& setfc1,
                 Array3<double>& fobs, Array3<double>& phkl, int& error);

// After the user's changes were taken: the calculated pattern again, and a
// message with the new Rp and Rwp.
void usermodapplied(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                    Array3<double>& setfc1);

// Accepts orientation plane k of phase p when some reflection (h, k, l) of
// the phase has (h - H) + (k - K) + (l - L) = 0; otherwise error := -1 after
// a message.
void poplanecheck(int p, int k, Array3<int>& ihkl, int& error);
