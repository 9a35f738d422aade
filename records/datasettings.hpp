#pragma once
// Settings of the data step that the pattern calculation reads: the
// per-phase profile settings `phasesets`, the wavelengths `wavecount` and the
// switches of `datasettings`. The DATA directive reader fills them and
// completes these areas with its remaining words. Phases are numbered 1 to
// kMaxPhases; arrays carry an unused entry 0 so that indices match.

#include <array>
#include <string>

inline constexpr int kMaxPhases = 10;

// Peak-shape codes of `phasesets.profiletype`.
namespace profiletype {
inline constexpr int pearson7 = 1;
inline constexpr int gaussian = 2;
inline constexpr int lorentzian = 3;
inline constexpr int pseudovoigt = 4;
} // namespace profiletype

// Places of the 44-value phase record `phrecord`.
namespace phrec {
inline constexpr int asym = 1, m0 = 2, m1 = 3, m2 = 4, w = 5, v = 6, u = 7, scale = 8;
// first place of each anisotropic group of six (11 22 33 12 13 23):
// w, v, u, b0 (for m0), b1 (for m1), b2 (for m2)
inline constexpr int aniso_w = 9, aniso_v = 15, aniso_u = 21;
inline constexpr int aniso_b0 = 27, aniso_b1 = 33, aniso_b2 = 39;
} // namespace phrec

// Places of the five preferred-orientation values `po`.
namespace poval {
inline constexpr int po1 = 1, po2 = 2, po3 = 3, f02 = 4, f03 = 5;
} // namespace poval

struct PhaseSets {
    std::array<int, kMaxPhases + 1> profiletype{};        // profiletype:: code
    std::array<int, kMaxPhases + 1> intmodel{};           // 0 atoms, 1 Le Bail, 2 stored amplitudes
    std::array<double, kMaxPhases + 1> fwhmmin{};         // degrees 2-theta
    std::array<double, kMaxPhases + 1> fwhmmax{};
    std::array<double, kMaxPhases + 1> mixmin{};          // clamp of the shape parameter m or eta
    std::array<double, kMaxPhases + 1> mixmax{};
    std::array<std::array<double, 45>, kMaxPhases + 1> phrecord{}; // places 1..44 (phrec::)
    std::array<int, kMaxPhases + 1> npoplanes{};          // orientation planes 0..3
    std::array<std::array<double, 6>, kMaxPhases + 1> po{}; // places 1..5 (poval::)
    // h, k, l of orientation planes 1..3: poplane[p][plane][1..3]
    std::array<std::array<std::array<double, 4>, 4>, kMaxPhases + 1> poplane{};
    // allowed variation of a, b, c, alpha, beta, gamma in per cent, places 1..6
    std::array<std::array<double, 7>, kMaxPhases + 1> cellvar{};
    // the three integers of an external-intensity file, places 1..3: 1
    // amplitudes or 2 intensities; 1 when every reflection has a sigma;
    // reflections per record
    std::array<std::array<int, 4>, kMaxPhases + 1> extwords{};
};
extern PhaseSets phasesets;

// Wavelengths in Angstrom; count is 2 when a second wavelength is in use,
// otherwise 0. ratio is the intensity of the second relative to the first.
struct WaveCount {
    int count = 0;
    double lambda1 = 1.540598, lambda2 = 0, ratio = 0;
};
extern WaveCount wavecount;

struct DataSettings {
    int neutron = 0;      // 1: neutron data
    int synchrotron = 0;  // 1: synchrotron data
    int polcode = 0;      // polarization code 0, 1 or 2
    double polfrac = 0;   // polarization fraction K
    int absorb = 0;       // 1: surface roughness (Abs1, Abs2) in use
    int sigma = 0;        // 1: the pattern file holds counts and their sigmas
    int anomalous = 1;    // 0: anomalous scattering off
    int sfacfile = 1;     // -1: scattering factors from the scattering-factor file
    int debye = 0;        // 1: Debye-Scherrer absorption correction
    int bbtrans = 0;      // 1: Bragg-Brentano transmission correction
    double mut = 0;       // mu times R (or t) of the absorption correction
    int stdphase = -1;    // standard phase: -1 none given, 0 given but not matched
    double stdweight = 0; // weight per cent of the standard phase
    std::string stdfile;  // standard file as given
    int zeroflag = 0;     // 1 after the zero directive
    int printlevel = 0;   // data print level
    int wavegiven = 0;    // 1 after a wavelength directive
    // How the pattern reader reads the pattern.
    std::string patfile;  // pattern file (whole name)
    std::string patformat; // edit-descriptor format text, blank when none
    int percount = 10;    // counts per record, 1..10
    int readmode = 2;
    int caption = 0;      // 1: the first record of the pattern file is skipped
    double lowcut = 0;    // low 2-theta cut, degrees
    int patunit = 34;     // unit of the counts (5 when they follow in the project file)
};
extern DataSettings datasettings;

// Zero shift of the pattern in degrees: the corrected 2-theta is 2-theta
// minus 2 * patzero.
extern double patzero;

// (sin theta / lambda)^2 below which the reader of external intensities
// reduces indices to their representative (reflection generation reduces
// every reflection).
extern double reductlimit;
