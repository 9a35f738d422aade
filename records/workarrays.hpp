#pragma once
// Work arrays of a refinement step, column-major and indexed from 1 like the
// tables they mirror: element (i, c, p) is row i (reflection or point),
// column c, phase p.
//
// Per-reflection arrays (rows: reflections of a phase, up to
// nphasework.maxrefl), allocated by allocreflarrays when a step starts:
//   ihkl   (4 columns, integers): 1 h, 2 k, 3 l, 4 multiplicity
//   phkl   (5): 1-4 the peak-shape constants left by the profile routines
//          (Pearson VII: R = Gamma(m)/Gamma(m-1/2), dR/dm, the height factor
//          2 sqrt((2^(1/m)-1)/pi)/H, C4 = 4(2^(1/m)-1)/H^2; Gaussian and
//          pseudo-Voigt: G0, CG, then L0, CL for the Lorentzian part;
//          Lorentzian: 0, 0, L0, CL); 5 the half-width of the summation
//          window in units of the FWHM (5 at set-up, 2..20 once adapted)
//   setfc  (7): 1 |F|; 2 2-theta of wavelength 1 (degrees); 3 (sin theta /
//          lambda1)^2; 4 Lorentz-polarisation factor of wavelength 1;
//          5 2-theta of wavelength 2 (degrees); 6 Lorentz-polarisation factor
//          of wavelength 2; 7 window factor 1 + I1/I1max (1 to 2)
//   setfc1 (19): 1, 10, 13 preferred-orientation factors of planes 1, 2, 3;
//          2, 8, 11 their derivatives with respect to PO-1, PO-2, PO-3;
//          3, 9, 12 their rates of change with theta (per radian);
//          4, 5 rate of |F|^2 with theta (per radian) for wavelength 1, 2;
//          6, 7 unused (the derivative routines compute the rate of the
//          Lorentz-polarisation factor themselves);
//          14, 15 surface-roughness factor SR of wavelength 1, 2;
//          16, 17 dSR/dAbs1, dSR/dAbs2 for wavelength 1; 18, 19 for wavelength 2
//   fobs   (5): 1, 2 observed |F| of wavelength 1, 2; 3, 4 observed
//          integrated intensities of wavelength 1, 2; 5 cleared by the
//          reflection routines
//
// Per-point arrays (rows: pattern points):
//   derglob (points, 3): derivative of the calculated pattern with respect
//          to zero, Abs1, Abs2
//   phprofile (10000, phases): the unscaled calculated profile of each phase
//   derprof (points, 8 or 44, phases): 1 w, 2 v, 3 u, 4 Asym, 5 m0, 6 m1,
//          7 m2, 8 PO-1, 9-14 w11..w23, 15-20 v11..v23, 21-26 u11..u23,
//          27-32 b011..b023, 33-38 b111..b123, 39-44 b211..b223
//   derps  (points, 6, phases): a, b, c (per Angstrom), alpha, beta, gamma
//          (per degree) of the pattern without the Scale factor
//   derop  (points, 4, phases): 1 PO-2, 2 f0-2, 3 PO-3, 4 f0-3
//   derx, dery, derz, derocc, derbfac (points, atoms, phases)
// Per-reflection atomic derivatives of |F|^2:
//   derxph, deryph, derzph, derbph, derocph (reflections, atoms, phases)

#include <cassert>
#include <cstddef>
#include <vector>

template <class T>
struct Array2 {
    std::vector<T> data;
    int n1 = 0, n2 = 0;
    void allocate(int rows, int cols)
    {
        n1 = rows;
        n2 = cols;
        data.assign(std::size_t(rows) * std::size_t(cols), T{});
    }
    void release()
    {
        data = {};
        n1 = n2 = 0;
    }
    T& operator()(int i, int c)
    {
        assert(i >= 1 && i <= n1 && c >= 1 && c <= n2);
        return data[std::size_t(i - 1) + std::size_t(n1) * std::size_t(c - 1)];
    }
    const T& operator()(int i, int c) const
    {
        assert(i >= 1 && i <= n1 && c >= 1 && c <= n2);
        return data[std::size_t(i - 1) + std::size_t(n1) * std::size_t(c - 1)];
    }
    // pointer to element (1, c): rows of a column are contiguous
    T* column(int c) { return &(*this)(1, c); }
};

template <class T>
struct Array3 {
    std::vector<T> data;
    int n1 = 0, n2 = 0, n3 = 0;
    void allocate(int rows, int cols, int planes)
    {
        n1 = rows;
        n2 = cols;
        n3 = planes;
        data.assign(std::size_t(rows) * std::size_t(cols) * std::size_t(planes), T{});
    }
    void release()
    {
        data = {};
        n1 = n2 = n3 = 0;
    }
    std::size_t index(int i, int c, int p) const
    {
        assert(i >= 1 && i <= n1 && c >= 1 && c <= n2 && p >= 1 && p <= n3);
        return std::size_t(i - 1) + std::size_t(n1) * (std::size_t(c - 1) + std::size_t(n2) * std::size_t(p - 1));
    }
    T& operator()(int i, int c, int p) { return data[index(i, c, p)]; }
    const T& operator()(int i, int c, int p) const { return data[index(i, c, p)]; }
    // pointer to element (1, c, p): rows of a column are contiguous
    T* column(int c, int p) { return &data[index(1, c, p)]; }
};

extern Array3<int> ihkl;
extern Array3<double> phkl, setfc, setfc1, fobs;
extern Array2<double> derglob;
extern Array2<double> phprofile;
extern Array3<double> derprof, derps, derop;
extern Array3<double> derx, dery, derz, derocc, derbfac;
extern Array3<double> derxph, deryph, derzph, derbph, derocph;
// fobsold (reflections, phases): column 1 of fobs before the cycle's Le Bail
// partition, brought back when the cycle is rejected.
extern Array2<double> fobsold;

// Extents of the derivative arrays: profile columns (8 or 44), reflections,
// atoms, points.
struct DerDims {
    int profcols = 8, refls = 0, atoms = 0, points = 0;
};
extern DerDims derdims;

// Allocates (cleared) derglob (points x 3) and the five per-reflection
// arrays for maxrefl reflections of nphase phases; on failure writes
// "<array> Allocation error" and ends the run.
void allocreflarrays(int maxrefl, int nphase, int npoints);
void freereflarrays();

// Allocates (cleared) derprof, derps, derop, the five per-point atomic arrays
// and the five per-reflection atomic arrays, and records their extents in
// derdims; atom extents below 1 are taken as 1.
void allocderivs(int npoints, int profcols, int maxrefl, int maxatoms, int nphase);
void freederivs();
