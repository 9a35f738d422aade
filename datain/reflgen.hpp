#pragma once
// Reflection generation: every reflection that each phase can produce inside
// the 2-theta range of the pattern (plus one degree above it), reduced to one
// representative of its symmetry-equivalent set (Friedel mates included),
// with its multiplicity and 2-theta, sorted by 2-theta over all phases in
// `refltab`; the second-wavelength copies; and the small geometry helpers
// dstar, tthlambda1 and multiplicity.

#include <array>
#include <vector>

// One row of the reflection table: integer columns 1-6 (h, k, l, phase,
// component 0 first / -1 second wavelength, multiplicity) and real columns
// 7-13 (column 12 the 2-theta in degrees; the others 0 at generation).
struct Reflrow {
    std::array<int, 7> i{};     // places 1..6
    std::array<double, 14> r{}; // places 7..13
};

struct Refltab {
    static constexpr int kMaxRows = 20000;
    int nrows = 0;
    std::vector<Reflrow> rows = std::vector<Reflrow>(kMaxRows + 1); // 1-based
    Reflrow& row(int n) { return rows.at(n); }
};
extern Refltab refltab;

// The metric g1..g6 of (sin theta / lambda)^2 = g1 h^2 + g2 k^2 + g3 l^2 +
// g4 hk + g5 hl + g6 kl (places 1..6).
using Metric = std::array<double, 7>;

// sin theta / lambda of (h, k, l).
double dstar(const Metric& g, int h, int k, int l);
// 2-theta in degrees of the first wavelength for s2 = (sin theta / lambda)^2.
double tthlambda1(double s2);
// Multiplicity of (h, k, l) in the current group: H and -H counted together.
void multiplicity(const int (&hkl)[3], int& mult);
// Index ranges of the current crystal family for the largest magnitudes
// hmax, kmax, lmax.
void hkllimits(int hmax, int kmax, int lmax, int& hmin, int& hmaxo, int& kmin, int& kmaxo,
               int& lmin, int& lmaxo);

// Replaces (h, k, l) by the representative of its equivalents under the
// current group and their negatives: the largest h, then k, then l (so its
// first non-zero index is positive). s2 receives (sin theta / lambda)^2 with
// the metric g. Mode 0 (generation) always reduces; mode 1 (external
// intensities) reduces only below reductlimit (the word the DATA directives
// reset to 1.0) and tracks the largest index magnitudes and s2 of the
// representatives in hklreduce.
void uniquehkl(int mode, const Metric& g, int& h, int& k, int& l, double& s2);

// Trackers of mode 1.
struct Hklreduce {
    int maxh = -100, maxk = -100, maxl = -100;
    double maxs2 = 0.0;
};
extern Hklreduce hklreduce;

// Largest index words left by the last scan of a phase's reflections (k and
// l), read by the preferred-orientation factors.
struct Hklmax {
    int k = -99, l = -99;
};
extern Hklmax hklmax;

// Index bounds |h|, |k|, |l| of the box holding every reflection with
// s2 <= s2max of a cell with edges a, b, c. False when a bound reaches
// kMaxIndexBound or the box holds more than kMaxIndexBox index triples.
inline constexpr double kMaxIndexBound = 1e6;
inline constexpr double kMaxIndexBox = 2e8;
bool indexbox(double a, double b, double c, double s2max, double (&box)[3]);

// Expected number of rows of one phase up to s2max: the reciprocal lattice
// points inside the sphere (from the metric g) merged by the current
// symmetry (symcodes).
double expectedrows(const Metric& g, double s2max);

// Generates the rows of one phase with the current symmetry (symops and
// symcodes) and the metric g; a, b, c are the cell edges (Angstrom) that
// bound the indices (nothing is generated when indexbox refuses them). Rows with s2min <= s2 <= s2max are appended to rows.
void genreflph(int phase, const Metric& g, double a, double b, double c, double s2min,
               double s2max, std::vector<Reflrow>& rows);

// Sorts rows by 2-theta (stable: equal angles keep their generation order).
void sortrefl(std::vector<Reflrow>& rows);

// Generates all phases (list 1 and 2 of each) over the range of tthrange
// into refltab, copies it to reftable and sets the per-phase counts of
// phasefiles. overflow := 1 when more
// than 20000 rows were generated and only the 20000 of lowest 2-theta were
// kept. status: unchanged, or negative after a reported error.
void genrefl(int& overflow, int& status);

// Appends the second-wavelength copies (component -1) of every row and sorts
// again. More than 10000 rows: the error "TOO MANY REFLECTIONS", status -1.
void doublerefl(int& status);
