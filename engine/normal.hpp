#pragma once
// The normal equations of one least-squares cycle: the rows refined in a
// cycle slot, the derivative row of every pattern point, the weighted sums
// `normalmat` and `lsrhs`, and `buildnormal`, which builds them (the cycle
// solves them through lssolve and runs the shift checks).
//
// Rows come in this order: the background terms (nb of them), then zero,
// Abs1 and Abs2 when refined, then phase by phase the refined places in
// place order (cell, profile, anisotropic, atoms, orientation). A cell
// parameter tied to a by the crystal family (b in families 4 to 6, c in
// family 6) and an atom merged into another (site count 0) get no row.

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "records/workarrays.hpp"

inline constexpr int kMaxLsParams = 702;

// Storage of the fixed-capacity matrices: zero from the allocation itself
// (calloc), so that only the pages a run uses, the leading n x n block,
// become resident.
template <class T>
struct ZeroedAlloc {
    using value_type = T;
    ZeroedAlloc() = default;
    template <class U>
    ZeroedAlloc(const ZeroedAlloc<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // value-initialised elements are the zero bits calloc gave
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const ZeroedAlloc&, const ZeroedAlloc&) { return true; }
};
using LsMatrix = std::vector<double, ZeroedAlloc<double>>;

// One row of the normal equations: phase 0 with place 1..39 for the global
// values, or phase p with its place 1..2055.
struct LsRow {
    int p = 0;
    int place = 0;
};

struct NormalEq {
    LsMatrix mat = LsMatrix(std::size_t(kMaxLsParams) * kMaxLsParams);
    std::vector<double> rhs = std::vector<double>(kMaxLsParams + 1, 0.0);
    int n = 0;   // rows in use
    int nb = 0;  // background rows
    std::vector<LsRow> rows = std::vector<LsRow>(kMaxLsParams + 1); // 1..n
    // element (i, j) of the column-major n x n block, 1-based
    double& operator()(int i, int j) { return mat[std::size_t(i - 1) + std::size_t(kMaxLsParams) * std::size_t(j - 1)]; }
};
extern NormalEq normaleq;

// True when the place of phase p gets a row in the slot: its flag is exactly
// 1 and its group is on (atoms: flag above 0, atoms on and a non-zero site
// count), and it is not tied.
bool lsrefined(int slot, int p, int place);

// Numbers the rows of the slot into normaleq.rows, n and nb; returns n.
int lsnumber(int slot);

// The derivative rows of the m points pts[0..m) for the rows numbered by
// lsnumber: the derivative of point pts[t] for row c + 1 at J[t rs + c cs]
// (rs 1 and cs >= m: column by column). The background powers come by
// recurrence along the terms, as the background curve has them. With cols
// (and rs 1), cols[c] gets where the derivatives of row c + 1 start: in J,
// or, for a run of consecutive points of a column taken as it stands, in the
// column itself, which is then not copied.
void lsderrows(const int* pts, int m, double* J, std::size_t rs, std::size_t cs, const double** cols = nullptr);
// The derivative row of point i alone, row[c] for row c + 1.
void lsderrow(int i, double* row);

// Adds the m rows of J (element (t, c) at J[t rs + c cs]), weighted by w[t],
// to the normal equations: w J J^T to the upper triangle of the n x n block
// and w delta J to the right-hand side, by tiles of 4 x 4 to 8 x 16 held in
// registers (AVX-512 or AVX2 where the processor has them). Every element
// takes its terms one at a time in row order, as a point-by-point sum does
// (with fused multiply-adds where the processor has them: the same sums to
// rounding, and the same bits for AVX2 and AVX-512).
void lsaccumulate(int n, int m, const double* J, std::size_t rs, std::size_t cs, const double* w,
                  const double* delta);
// The same with column c of the rows at cols[c][0 .. m).
void lsaccumulate(int n, int m, const double* const* cols, const double* w, const double* delta);
// Lets lsaccumulate use instructions up to widest (0 plain vectors, 1 AVX2,
// 2 AVX-512; 2 at start) and returns the widest it will use on this processor.
int lskernel(int widest);
// Mirrors the upper triangle into the lower one.
void lsmirror(int n);

// The n x n normal matrix and right-hand side summed over every point of
// non-zero weight from the derivative columns as they stand, both triangles.
void sumnormal(int n);

// Clears the derivative columns of phase p and makes its metric current.
void clearders(int p);

// The cycle's normal equations for the slot with n refined parameters:
// prepares the reflection terms, the derivative columns and sums the
// equations over every point; the cycle then solves them (lssolve) and runs
// the shift checks.
void buildnormal(int slot, int n);

// The per-reflection derivatives of |F|^2 of phase p with respect to every
// atom's x, y, z, B and stored occupancy, the |F| column and the theta rates
// of |F|^2; needs the phase's symmetry, atoms and types selected.
void atomderivs(int p, int mode);
