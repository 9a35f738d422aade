#pragma once
// External intensities of a phase: the reader of an external-intensity file
// (h, k, l, an amplitude |F| or an intensity I, optionally its sigma), the
// checks against the phase's space group, the merging of symmetry
// equivalents with Rsym(F), and the hand-over of the independent reflections
// to `refltab`; then the scaling of the amplitudes, to the model's |Fc| for a
// phase with atoms or by the Wilson plot for a phase without.
//
// File layout: an optional first line holding a format text in
// parentheses (nested groups allowed), else every line is data read in free
// format. Each read takes, per reflection, h k l, then F (or I) and, with the
// sigma flag, sigma; r3 reflections per read. The data end at 0 0 0 or at the
// end of the file.
//
// The reflections read are kept in memory (`extblocks`), in reading order.

#include <array>
#include <string>
#include <vector>

#include "records/datasettings.hpp"
#include "records/workarrays.hpp"

// Fixed capacities: accepted reflections of one file, independent
// reflections of one phase (the stored amplitude table), reflections per
// read, and index magnitudes.
inline constexpr int kMaxExtAccepted = 20000;
inline constexpr int kMaxExtIndependent = 5000;
inline constexpr int kMaxExtPerRecord = 12;
inline constexpr int kMaxExtIndex = 63;
// Largest super-index the merge accepts, and the size of its direct table.
inline constexpr int kMaxSuperIndex = 200000;
inline constexpr int kSuperTable = 350000;

// One reflection as read, checked and reduced: unique h, k, l; F and sigma
// (amplitudes); 2-theta of the first wavelength in degrees.
struct Extrefl {
    int h = 0, k = 0, l = 0;
    double f = 0, sigma = 0, tth = 0;
};

// The reflections of the phase being read, in reading order (serial numbers
// from 1 are positions + 1); equiv holds per reflection the serial of the
// first reflection with the same unique indices, 0 for that first one.
struct Extblocks {
    std::vector<Extrefl> refl;
    std::vector<int> equiv;
    int sigmaflag = 0;      // 1 while the sigmas are used as weights
    int inputcount = 0;     // reflections read (before any rejection)
    double s2min = 0;       // (sin theta / lambda)^2 range of the phase
    double s2max = 0;
    std::string file;       // the file being read, for messages
};
extern Extblocks extblocks;

// Running total of external reflections handed to refltab in this data step.
extern int extrows;

// The Wilson results of the last phase scaled by the Wilson plot: the fitted
// line of ln<Fo^2 / (eps lattmult Sigma(s))> against s^2, the temperature
// factor B (Angstrom^2) and the absolute scale K of
// f(absolute)**2 = scale*f(observed)**2. The DATA directives reset scale to
// -99.9 and B to 0.
struct Wilsonres {
    double slope = 0, intercept = 0, bfactor = 0, scale = -99.9;
};
extern Wilsonres wilsonres;

// Reads, checks and merges phase's external-intensity file and appends its
// independent reflections to refltab. counts[phase] receives their number;
// order is 1 for the first external-intensity phase of the step, 2 for the
// second, ...; after the last one (extphasecount) refltab holds exactly the
// external reflections of all those phases, sorted by 2-theta.
// status: 0, or -1 after a reported error.
void rdextint(int phase, std::array<int, kMaxPhases + 1>& counts, int order, int& status);

// Number of phases read from external-intensity files in this data step:
// those with a file whose model is the stored amplitude table.
int extphasecount();

// Reads and checks the reflections of the open file on the data unit and
// merges equivalents: accepted and independent receive the counts. The
// metric of the current phase is phasecell words 1-6 and its symmetry
// symcodes. format is the format text ("" for free format); countcode q:
// |q| reflections per read, q <= 0 intensities. status: 0 or -1.
void rdextrefl(double s2min, double s2max, const std::string& file, const std::string& format,
               int& accepted, int countcode, int& status, int& independent);

// Merges the values of equivalent reflections of extblocks (weights 1/sigma^2,
// or 1 without the sigma flag) and returns Rsym(F) in per cent.
void wrreflblk(double& rsym);

// Appends the reflections of extblocks with F >= 0 to refltab (status -1 and
// a message when refltab would overflow).
void rdreflblk(int phase, std::array<int, kMaxPhases + 1>& counts, int order, int& status);

// The external-intensity phases of the data step: every phase whose model is
// the stored amplitude table (intmodel 2) is read with rdextint in phase
// order; a phase that has a file but another model (Le Bail chosen in its
// parameter file) gets a warning that its file is ignored. Returns the number
// of phases read; status -1 after a reported error.
int readextphases(std::array<int, kMaxPhases + 1>& counts, int& status);

// Scales the external amplitudes of phase (its rows of refltab) and hands
// them to the work arrays: ihkl (h, k, l, multiplicity), setfc column 2
// (2-theta), 3 (s^2) and 5 (2-theta of the second wavelength) and the stored
// amplitude table (scale x |Fo|). On entry nphasework.nrefl[phase] counts the
// model reflections of the phase in the work arrays, whose |Fc| (setfc column
// 1) the amplitudes are scaled to when the phase has atoms; on return it is
// counts[phase].
void scalefo(int phase, const std::array<int, kMaxPhases + 1>& counts, Array3<int>& ihkl,
             Array3<double>& setfc);

// The Wilson plot of phase from the working records left by scalefo: Sigma(s),
// epsilon and the reduced intensities, then wilsonfit and wilsonnorm.
void wilsonset(int phase);
// Least-squares line of the Wilson plot; status -1 on a shell without data.
void wilsonfit(double lattmult, int& status);
// Normalised intensities E^2 (multiplicity-weighted mean 1) and the final
// absolute scale in wilsonres.scale.
void wilsonnorm();

// Sum over the cell content of phase of n f(s)^2 at s = sin theta / lambda
// (1/Angstrom), on the grid 0, 0.01, ... up to smax (at least 1.41), and its
// quadratic interpolation.
std::vector<double> wilsonsums(int phase, double smax);
double wilsoninterp(const std::vector<double>& table, double s);

// One working record of the scaling (words 1-15): h k l, |Fo|, s^2,
// multiplicity; 7 zero; 8 E^2; 9, 10 Fo^2 / (eps lattmult Sigma(s));
// 11 Sigma(s); 12 1.0; 15 eps. used is 1 when it takes part in the fit.
struct Scalerec {
    int h = 0, k = 0, l = 0;
    double fo = 0, s2 = 0;
    int mult = 0;
    double w7 = 0, e2 = 0, w9 = 0, w10 = 0, sigmas = 0, w12 = 0, eps = 1;
    bool used = false;
};
extern std::vector<Scalerec> scalerecs;
