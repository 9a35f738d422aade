#pragma once
// cyclesummary: the quantitative result after every least-squares cycle and
// in the starting values. From the scale factors S (the Scale value of
// every phase's phrecord), the cell volumes V and ZMV of `zmvtab` (fresh
// from calczmv) and the scale e.s.d.s of `phpars` it computes
//   t(p) = S(p) ZMV(p),  T = sum t,  w(p) = t(p) / T        (`wfraction`,
// the `phweight` of every phase) with the e.s.d.s of first-order propagation
// from the scale e.s.d.s alone, the scales taken as uncorrelated and V, ZMV
// as exact (`phwesd`). Covariances between the scales are not included, so
// these e.s.d.s understate the real uncertainty.
//
// With the Brindley correction (`brindley`) the same is done with ZMV / tau
// in place of ZMV, tau from the mixture coefficient `cycmumix` of the
// corrected fractions of the previous call (`brindleyw`, `brindleyesd`,
// `brindleytau`), so the correction converges over the cycles.
//
// The listing block (agreement values; for a mixture the fractions in
// groups of five phases) is written unless `printlevel` is 0.
//
// A total T <= 0 (or T' <= 0) leaves every fraction and e.s.d. 0, and a
// phase without cell-content mass (ZMV <= 0) gets fraction 0; each of these
// warnings is reported once per step (wfwarnreset starts a step).

#include <array>

#include "engine/brindley.hpp"
#include "engine/wfwarn.hpp"
#include "records/datasettings.hpp"

// t(p) = S(p) ZMV(p).
inline std::array<double, kMaxPhases + 1> szmv{};
// E.s.d. of the weight fraction of every phase (a fraction).
inline std::array<double, kMaxPhases + 1> phwesd{};
// Whether the fraction e.s.d.s and the agreement factors Re and GoF rest on
// a least-squares solution of the values in use: set by cyclesummary from
// the scale e.s.d.s. Values loaded from the structure file (a reopened
// project) carry none until a cycle of this run has refined them.
inline bool esdsknown = false;
// E.s.d. of the corrected fraction of every phase.
inline std::array<double, kMaxPhases + 1> brindleyesd{};
// Mixture absorption coefficient (1/cm) of the per-cycle correction.
inline double cycmumix = 0;

// Weight fractions of n phases from their scales s, the factors z (ZMV or
// ZMV / tau) and the scale e.s.d.s sigs: t = s z, w = t / T and the
// first-order e.s.d.s. Returns T; when T <= 0 every w and esd is 0.
double weightfractions(int n, const std::array<double, kMaxPhases + 1>& s, const std::array<double, kMaxPhases + 1>& z,
                       const std::array<double, kMaxPhases + 1>& sigs, std::array<double, kMaxPhases + 1>& t,
                       std::array<double, kMaxPhases + 1>& w, std::array<double, kMaxPhases + 1>& esd);

void cyclesummary();

// When set, cyclesummary calls this routine instead of computing and
// writing the summary; tests install a stand-in here.
inline void (*cyclesummaryhook)() = nullptr;
