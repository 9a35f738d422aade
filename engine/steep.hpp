#pragma once
// STEEP search of the weight fractions before the first least-squares
// cycle: weight is moved from the other phases to one phase (steep1), to
// each pair (steep2, three phases or more) and to each triple (steep3, four
// or more) in steps of 0.005 up to 0.1, each trial evaluated by steeptrial;
// a trial becomes the best when it lowers Rwp by more than 0.3 per cent.
// Scale and weight fraction are tied by ZMV: scale(p) ~ W(p) / ZMV(p).
// Every trial starts from the fractions the search began with and keeps
// their sum.

#include <array>

#include "records/datasettings.hpp"

// Per phase the scale of the last trial.
inline std::array<double, kMaxPhases + 1> trialscale{};

void steep1();
void steep2();
void steep3();

// Evaluates the current wfraction: trialscale(p) = T W(p) / ZMV(p) with
// T = sum of Scale x ZMV, yc := sum of trialscale x phprofile, and Rp, Rwp
// (percent) against the observed counts and background; the four sums go to
// rfacs.
void steeptrial(double& rp, double& rwp);
