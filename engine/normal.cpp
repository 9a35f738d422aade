// Normal equations of a least-squares cycle (see normal.hpp).
#include "engine/normal.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "base/messages.hpp"
#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "engine/lsstate.hpp"
#include "engine/profderiv.hpp"
#include "engine/shapes.hpp"
#include "engine/profsetup.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"

// The vector helpers of the accumulation are always inlined into the
// routine of their instruction set: no vector crosses a call, so the note
// on the calling convention of vector returns does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

NormalEq normaleq;

namespace {

// Where the derivative of a row comes from at point i: a * src_a[i] + b *
// src_b[i] (src_b may be absent); the background and zero rows are formed
// from the point's angle.
enum class RowKind { column, bkgpoly, bkgcheb, zero };
struct RowSrc {
    RowKind kind = RowKind::column;
    int term = 0;                // background term k (0-based)
    const double* a = nullptr;   // 1-based columns: a[i] is point i
    double fa = 1;
    const double* b = nullptr;
    double fb = 0;
};
std::vector<RowSrc> rowsrc(kMaxLsParams + 1);

// Column of a per-point array as a 1-based pointer.
const double* col1(Array3<double>& a, int c, int p) { return a.column(c, p) - 1; }

int atomsof(int p) { return std::min(phatomcount[p], derx.n2); }

bool placerefined(int slot, int p, int place)
{
    const int flag = refflags(slot, place, p);
    if (place <= 6) {
        if (flag != 1 || lsgroups.cell[p] != 1) return false;
        if (place == 2 && phfamily[p] > 3) return false;
        if (place == 3 && phfamily[p] == 6) return false;
        return true;
    }
    if (place <= parslot::scale) return flag == 1 && lsgroups.profile[p] == 1;
    if (place < parslot::aniso + 18) return flag == 1 && lsgroups.anisow[p] == 1;
    if (place < 51) return flag == 1 && lsgroups.anisob[p] == 1;
    if (place <= 2050) {
        const int a = (place - 51) / 5 + 1;
        return flag > 0 && lsgroups.atoms[p] > 0 && a <= phatomcount[p] && sitecount[p][a] != 0;
    }
    if (place <= parslot::po3) return flag == 1 && lsgroups.poplanes[p] > 0;
    return flag == 1 && lsgroups.pofracs[p] > 0;
}

// Ends the run when a column the rows of phase p need lies outside array a
// (rows x cols of the phase: "points" or "reflections" by "atoms" or
// "columns").
void needs(int p, const Array3<double>& a, const char* name, int rows, const char* rowword, int cols,
           const char* colword, const char* what)
{
    if (a.n1 >= rows && a.n2 >= cols && a.n3 >= p) return;
    engineabort("Phase " + std::to_string(p) + ": refining its " + what + " needs " + name + " of " +
                std::to_string(rows) + " " + rowword + " x " + std::to_string(cols) + " " + colword +
                ", but it holds " + std::to_string(a.n1) + " x " + std::to_string(a.n2) + " for " +
                std::to_string(a.n3) + " phases");
}

// The refined atoms and anisotropic terms read and write derivative columns
// whose extents the refinement driver chose: one atom of one point in
// automatic mode, eight profile columns until the anisotropic groups are
// switched on. A refinement that flags them without the driver's new
// allocation ends here instead of writing past the arrays.
void derivextents(const NormalEq& q)
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (lsgroups.atoms[p] <= 0 || phatomcount[p] <= 0) continue;
        const int na = phatomcount[p], np = patarrays.npts, nr = nphasework.nrefl[p];
        const std::pair<const Array3<double>*, const char*> pts[5] = {
            {&derx, "derx"}, {&dery, "dery"}, {&derz, "derz"}, {&derocc, "derocc"}, {&derbfac, "derbfac"}};
        const std::pair<const Array3<double>*, const char*> refl[5] = {
            {&derxph, "derxph"}, {&deryph, "deryph"}, {&derzph, "derzph"}, {&derbph, "derbph"}, {&derocph, "derocph"}};
        for (const auto& [a, name] : pts) needs(p, *a, name, np, "points", na, "atoms", "atoms");
        for (const auto& [a, name] : refl) needs(p, *a, name, nr, "reflections", na, "atoms", "atoms");
    }
    for (int r = 1; r <= q.n; ++r) {
        const LsRow row = q.rows[r];
        if (row.p > 0 && row.place >= parslot::aniso && row.place < 51)
            needs(row.p, derprof, "derprof", patarrays.npts, "points", row.place - 6, "columns", "anisotropic terms");
    }
}

} // namespace

bool lsrefined(int slot, int p, int place) { return placerefined(slot, p, place); }

int lsnumber(int slot)
{
    NormalEq& q = normaleq;
    int n = 0;
    auto add = [&](int p, int place) {
        if (n >= kMaxLsParams) engineabort(" TOO MANY PARAMETERS TO REFINE ");
        q.rows[++n] = LsRow{p, place};
    };
    q.nb = globflags(slot, globgroup::bkg) > 0 ? bkgmode.nbkgterms : 0;
    for (int k = 1; k <= q.nb; ++k) add(0, k);
    if (globflags(slot, globgroup::zero) == 1) add(0, globslot::zero);
    if (globflags(slot, globgroup::abs1) == 1) add(0, globslot::abs1);
    if (globflags(slot, globgroup::abs2) == 1) add(0, globslot::abs2);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const int last = 50 + 5 * std::min(phatomcount[p], kMaxAtomsPerPhase);
        for (int place = 1; place <= parslot::nphase; ++place) {
            if (place > last && place < parslot::po1) place = parslot::po1;
            if (placerefined(slot, p, place)) add(p, place);
        }
    }
    q.n = n;
    derivextents(q);

    // Sources of the rows.
    for (int r = 1; r <= n; ++r) {
        const LsRow row = q.rows[r];
        RowSrc s;
        const int p = row.p, pl = row.place;
        if (p == 0) {
            if (pl <= q.nb) {
                s.kind = bkgmode.code == 3 ? RowKind::bkgcheb : RowKind::bkgpoly;
                s.term = pl - 1;
            } else if (pl == globslot::zero) {
                s.kind = RowKind::zero;
                s.a = derglob.column(1) - 1;
            } else {
                s.a = derglob.column(pl - globslot::zero + 1) - 1;
            }
        } else if (pl <= 6) {
            s.a = col1(derps, pl, p);
            s.fa = phasesets.phrecord[p][phrec::scale];
        } else if (pl == parslot::scale) {
            s.a = phprofile.column(p) - 1;
        } else if (pl <= parslot::u) {
            // Asym m0 m1 m2 -> columns 4..7; w v u -> 1..3
            const int c = pl <= parslot::m2 ? pl - parslot::asym + 4 : pl - parslot::w + 1;
            s.a = col1(derprof, c, p);
        } else if (pl < 51) {
            s.a = col1(derprof, pl - 6, p);
        } else if (pl <= 2050) {
            const int a = (pl - 51) / 5 + 1, qd = (pl - 51) % 5;
            Array3<double>* arrs[5] = {&derx, &dery, &derz, &derbfac, &derocc};
            s.a = col1(*arrs[qd], a, p);
            const int c = sitecount[p][a];
            const int partner = sitepartner[p][a];
            if (c > 1 && partner >= 1 && partner <= atomsof(p)) {
                s.b = col1(*arrs[qd], partner, p);
                // Occupancies of a shared site move against each other.
                s.fb = qd == 4 ? -(c - 1) : (c - 1);
            }
        } else if (pl == parslot::po1) {
            s.a = col1(derprof, 8, p);
        } else {
            const int c = pl == parslot::po2 ? 1 : pl == parslot::f02 ? 2 : pl == parslot::po3 ? 3 : 4;
            s.a = col1(derop, c, p);
        }
        rowsrc[r] = s;
    }
    return n;
}

namespace {

// Scratch of the block builder and of the accumulation, kept between calls:
// grown to the largest block a run needs, never shrunk.
struct Scratch {
    std::vector<double> x, pw;       // per point: X; per term and point: X^k
    std::vector<unsigned char> small; // |X| <= 1e-7
    std::vector<double> cheb;        // per term and point: T_k(t)
    std::vector<double> jp, wjp;     // padded rows and weighted rows
    std::vector<const double*> cols; // where each column of a block starts
    template <class T>
    static T* fit(std::vector<T>& v, std::size_t n)
    {
        if (v.size() < n) v.resize(n);
        return v.data();
    }
};
Scratch scratch;

// The accumulation of one block of rows. The rows are packed in panels: the
// weighted rows by K columns (w j(t, k0 + a) at wp[K t + a] of the panel of
// k0), the rows by P = NV L columns (j(t, j0 + b) at jp[P t + b] of the
// panel of j0), so that a tile of the matrix, K rows by P columns held in
// registers of L doubles while the block passes, reads contiguous memory.
// Every element takes its terms one by one in row order; where the
// processor has fused multiply-add, each term is added with one rounding
// instead of two (the same sums, whatever the tile shape or vector width).
typedef double v2d __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));

template <int K>
struct KVec;
template <>
struct KVec<4> {
    using type = v4d;
    typedef double unaligned __attribute__((vector_size(32), aligned(8), may_alias));
    [[gnu::always_inline]] static v4d load(const double* p) { return *reinterpret_cast<const unaligned*>(p); }
};
template <>
struct KVec<8> {
    using type = v8d;
    typedef double unaligned __attribute__((vector_size(64), aligned(8), may_alias));
};

template <class V, int NV, int K>
struct Accum {
    static constexpr int L = sizeof(V) / sizeof(double);
    static constexpr int P = NV * L;
    static_assert(P % K == 0 && K % 4 == 0);
    typedef double VU __attribute__((vector_size(sizeof(V)), aligned(8), may_alias));
    // K doubles: one weighted row of a panel, the K sums of the right-hand side
    using VK = typename KVec<K>::type;
    using VKU = typename KVec<K>::unaligned;

    [[gnu::always_inline]] static V load(const double* p) { return *reinterpret_cast<const VU*>(p); }
    [[gnu::always_inline]] static VK loadk(const double* p) { return *reinterpret_cast<const VKU*>(p); }
    template <class W>
    [[gnu::always_inline]] static W splat(double x)
    {
        W v;
        for (int i = 0; i < int(sizeof(W) / sizeof(double)); ++i) v[i] = x;
        return v;
    }

    // Element (k, j) of the tiles: the matrix for j < n, the right-hand side
    // for j = n (the deltas are column n of the packed rows).
    [[gnu::always_inline]] static double* element(NormalEq& q, int n, int k, int j)
    {
        if (k >= n || j > n) return nullptr;
        if (j == n) return &q.rhs[std::size_t(k) + 1];
        return &q.mat[std::size_t(k) + std::size_t(kMaxLsParams) * std::size_t(j)];
    }

    [[gnu::always_inline]] static void tile(NormalEq& q, int n, int k0, int j0, const double* wp, const double* jp, int m)
    {
        double tmp[K][P];
        for (int a = 0; a < K; ++a)
            for (int b = 0; b < P; ++b) {
                const double* e = element(q, n, k0 + a, j0 + b);
                tmp[a][b] = e ? *e : 0.0;
            }
        V acc[K][NV];
        for (int a = 0; a < K; ++a)
            for (int v = 0; v < NV; ++v) acc[a][v] = load(tmp[a] + v * L);
        for (int t = 0; t < m; ++t) {
            const double* wr = wp + std::size_t(K) * std::size_t(t);
            V jv[NV];
            for (int v = 0; v < NV; ++v) jv[v] = load(jp + std::size_t(P) * std::size_t(t) + v * L);
            for (int a = 0; a < K; ++a) {
                V wv;
#if defined(__clang__)
                wv = splat<V>(wr[a]);
#else
                if constexpr (L == 4)
                    // straight from memory: a load, not a shuffle on the
                    // ports the arithmetic needs
                    asm("vbroadcastsd %1, %0" : "=x"(wv) : "m"(wr[a]));
                else if constexpr (L == 8)
                    asm("vbroadcastsd %1, %0" : "=v"(wv) : "m"(wr[a]));
                else
                    wv = splat<V>(wr[a]);
#endif
                for (int v = 0; v < NV; ++v) acc[a][v] += wv * jv[v];
            }
        }
        for (int a = 0; a < K; ++a)
            for (int v = 0; v < NV; ++v)
                for (int b = 0; b < L; ++b) tmp[a][v * L + b] = acc[a][v][b];
        for (int a = 0; a < K; ++a)
            for (int b = 0; b < P; ++b)
                if (double* e = element(q, n, k0 + a, j0 + b)) *e = tmp[a][b];
    }

    // Columns c .. c + 3 of the rows t0 .. t0 + 3 (each column contiguous
    // from src[c]) into the panel rows at dst (P apart), and the same rows
    // weighted by w[t] into the weighted panel rows at wdst (K apart): a
    // 4 x 4 transpose.
    [[gnu::always_inline]] static void transpose4(const double* const* src, int t0, const double* w, double* dst,
                                                  double* wdst)
    {
        const v4d r0 = KVec<4>::load(src[0] + t0), r1 = KVec<4>::load(src[1] + t0);
        const v4d r2 = KVec<4>::load(src[2] + t0), r3 = KVec<4>::load(src[3] + t0);
        const v4d e0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6), e1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
        const v4d e2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6), e3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
        const v4d o[4] = {__builtin_shufflevector(e0, e2, 0, 1, 4, 5), __builtin_shufflevector(e1, e3, 0, 1, 4, 5),
                          __builtin_shufflevector(e0, e2, 2, 3, 6, 7), __builtin_shufflevector(e1, e3, 2, 3, 6, 7)};
        for (int i = 0; i < 4; ++i) {
            const v4d x = splat<v4d>(w[t0 + i]) * o[i];
            std::memcpy(dst + std::size_t(P) * std::size_t(i), &o[i], sizeof o[i]);
            std::memcpy(wdst + std::size_t(K) * std::size_t(i), &x, sizeof x);
        }
    }

    [[gnu::always_inline]] static void block(int n, int m, const double* const* J, std::size_t rs, const double* w,
                                             const double* delta)
    {
        NormalEq& q = normaleq;
        // the rows and, as column n, the deltas
        const int lp = (n + 1 + P - 1) / P * P;
        const std::size_t um = std::size_t(m), size = um * std::size_t(lp);
        double* jp = Scratch::fit(scratch.jp, size);
        double* wp = Scratch::fit(scratch.wjp, size);
        // pack the rows and the weighted rows panel by panel, four columns
        // at a time, the padding columns zero
        for (int k0 = 0; k0 < lp; k0 += P) {
            double* jpan = jp + std::size_t(k0) * um;
            for (int b = 0; b < P; b += 4) {
                double* wpan = wp + std::size_t(k0 + b / K * K) * um + b % K;
                const double* src[4];
                std::size_t step[4];
                bool whole = rs == 1;
                for (int i = 0; i < 4; ++i) {
                    const int c = k0 + b + i;
                    src[i] = c < n ? J[c] : c == n ? delta : nullptr;
                    step[i] = c < n ? rs : 1;
                    whole = whole && src[i];
                }
                int t = 0;
                if (whole)
                    for (; t + 4 <= m; t += 4)
                        transpose4(src, t, w, jpan + std::size_t(P) * std::size_t(t) + b, wpan + std::size_t(K) * std::size_t(t));
                for (; t < m; ++t)
                    for (int i = 0; i < 4; ++i) {
                        const double j = src[i] ? src[i][std::size_t(t) * step[i]] : 0.0;
                        jpan[std::size_t(P) * std::size_t(t) + b + i] = j;
                        wpan[std::size_t(K) * std::size_t(t) + i] = w[t] * j;
                    }
            }
        }
        // the upper triangle and the right-hand side by tiles; the tiles
        // across the diagonal also fill part of the lower half, which the
        // mirror overwrites
        for (int j0 = 0; j0 <= n; j0 += P)
            for (int k0 = 0; k0 < std::min(n, j0 + P); k0 += K)
                tile(q, n, k0, j0, wp + std::size_t(k0) * um, jp + std::size_t(j0) * um, m);
    }
};

// Tiles of K x P held in registers over the upper triangle of an n-column
// block and its right-hand side (the tiles on the diagonal count whole).
int tilecount(int n, int K, int P)
{
    int t = 0;
    for (int j0 = 0; j0 <= n; j0 += P) t += (std::min(n, j0 + P) + K - 1) / K;
    return t;
}

// Accumulates the block with the tiling of the least cost, the first of
// equal costs; inlined into the caller, it is compiled for the caller's
// instruction set.
template <class A, class B, class C>
[[gnu::always_inline]] inline void cheapest(int ca, int cb, int cc, int n, int m, const double* const* J,
                                            std::size_t rs, const double* w, const double* delta)
{
    if (ca <= cb && ca <= cc)
        A::block(n, m, J, rs, w, delta);
    else if (cb <= cc)
        B::block(n, m, J, rs, w, delta);
    else
        C::block(n, m, J, rs, w, delta);
}

// Tiles of 4 x 4, 4 x 8 or 4 x 12 with four doubles to a register and fused
// multiply-add (the compiler fuses w j j and its sum): the width of the
// fewest instructions for n, each tile row of P costing P / 4 loads, four
// broadcasts and P fused multiply-adds per point.
[[gnu::target("avx2,fma")]] void blockwide(int n, int m, const double* const* J, std::size_t rs, const double* w,
                                       const double* delta)
{
    const int c1 = tilecount(n, 4, 4) * 9, c2 = tilecount(n, 4, 8) * 14, c3 = tilecount(n, 4, 12) * 19;
    cheapest<Accum<v4d, 3, 4>, Accum<v4d, 2, 4>, Accum<v4d, 1, 4>>(c3, c2, c1, n, m, J, rs, w, delta);
}

// Tiles of 8 x 8, 4 x 16 or 8 x 16 with eight doubles to a register (twice
// the work of an AVX2 instruction where the processor executes them whole)
// and the same fused multiply-adds: the fewest cycles for n, a point costing
// a tile its multiply-adds, two to a cycle, and no fewer than the four
// cycles a sum waits for its last term.
[[gnu::target("avx512f,avx2,fma")]] void blockwide512(int n, int m, const double* const* J, std::size_t rs, const double* w,
                                                   const double* delta)
{
    const int c1 = tilecount(n, 8, 8) * 4, c2 = tilecount(n, 4, 16) * 4, c3 = tilecount(n, 8, 16) * 8;
    cheapest<Accum<v8d, 1, 8>, Accum<v8d, 2, 4>, Accum<v8d, 2, 8>>(c1, c2, c3, n, m, J, rs, w, delta);
}

// Tiles of 4 x 4 with two doubles to a register.
void blocknarrow(int n, int m, const double* const* J, std::size_t rs, const double* w, const double* delta)
{
    Accum<v2d, 2, 4>::block(n, m, J, rs, w, delta);
}

const bool haveavx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
const bool haveavx512 = haveavx2 && __builtin_cpu_supports("avx512f");
int kernelcap = 2;

} // namespace

void lsderrows(const int* pts, int m, double* J, std::size_t rs, std::size_t cs, const double** cols)
{
    const NormalEq& q = normaleq;
    const int n = q.n;
    const int poly = bkgmode.polydegree;
    const bool polymode = (bkgmode.code == 1 || bkgmode.code == 4) && poly > 1;
    const bool chebmode = bkgmode.code == 3 && bkgmode.chebdegree > 1;
    bool zerorow = false;
    for (int r = 1; r <= n; ++r) zerorow = zerorow || rowsrc[r].kind == RowKind::zero;

    // Powers of X by recurrence along the terms, as the background curve
    // forms them; the zero row needs them up to poly - 2, the background
    // rows up to nb - 1.
    const int npow = polymode ? std::max(q.nb, zerorow ? poly - 1 : 0) : 0;
    const std::size_t um = std::size_t(m);
    double* x = Scratch::fit(scratch.x, um);
    unsigned char* small = Scratch::fit(scratch.small, um);
    double* pw = Scratch::fit(scratch.pw, um * std::size_t(std::max(npow, 1)));
    if (polymode) {
        for (int t = 0; t < m; ++t) {
            x[t] = patarrays.tthcorr[pts[t]] / bkgmode.reftth - 1.0;
            small[t] = std::fabs(x[t]) <= 1e-7;
        }
        // pw[k m + t] = X^k, k = 0 .. npow - 1
        if (npow > 0)
            for (int t = 0; t < m; ++t) pw[t] = 1.0;
        for (int k = 1; k < npow; ++k)
            for (int t = 0; t < m; ++t) pw[std::size_t(k) * um + t] = pw[std::size_t(k - 1) * um + t] * x[t];
    }
    double* cheb = nullptr;
    if (chebmode && q.nb > 0) {
        const int nt = std::max(q.nb, 2);
        cheb = Scratch::fit(scratch.cheb, um * std::size_t(nt));
        const double zero = globpars[globslot::zero];
        const double lo = patarrays.tthmin - 2 * zero, hi = patarrays.tthmax - 2 * zero;
        for (int t = 0; t < m; ++t) {
            const double tt = 2 * (patarrays.tthcorr[pts[t]] - lo) / (hi - lo) - 1;
            cheb[t] = 1;
            cheb[um + t] = tt;
        }
        for (int k = 1; k + 1 < nt; ++k)
            for (int t = 0; t < m; ++t) {
                const double tt = cheb[um + t];
                cheb[std::size_t(k + 1) * um + t] = 2 * tt * cheb[std::size_t(k) * um + t] - cheb[std::size_t(k - 1) * um + t];
            }
    }

    bool consecutive = m > 0;
    for (int t = 1; t < m && consecutive; ++t) consecutive = pts[t] == pts[0] + t;
    for (int r = 1; r <= n; ++r) {
        const RowSrc& s = rowsrc[r];
        double* col = J + std::size_t(r - 1) * cs;
        if (cols) cols[r - 1] = col;
        switch (s.kind) {
        case RowKind::column:
            if (cols && consecutive && !s.b && s.fa == 1) {
                // a run of points of a plain column: read where it stands
                cols[r - 1] = s.a + pts[0];
            } else if (consecutive && !s.b) {
                // a run of points: the source read straight along
                const double* __restrict a = s.a + pts[0];
                const double fa = s.fa;
                if (rs == 1)
                    for (int t = 0; t < m; ++t) col[t] = fa * a[t];
                else
                    for (int t = 0; t < m; ++t) col[std::size_t(t) * rs] = fa * a[t];
            } else if (s.b)
                for (int t = 0; t < m; ++t) {
                    double d = s.fa * s.a[pts[t]];
                    d += s.fb * s.b[pts[t]];
                    col[std::size_t(t) * rs] = d;
                }
            else
                for (int t = 0; t < m; ++t) col[std::size_t(t) * rs] = s.fa * s.a[pts[t]];
            break;
        case RowKind::bkgpoly:
            for (int t = 0; t < m; ++t) {
                double d = 0;
                if (s.term == 0) d = 1;
                else if (polymode && !small[t]) d = pw[std::size_t(s.term) * um + t];
                col[std::size_t(t) * rs] = d;
            }
            break;
        case RowKind::bkgcheb:
            for (int t = 0; t < m; ++t) {
                double d;
                if (!chebmode) d = s.term == 0 ? 1 : 0;
                else d = s.term == 0 ? 0.5 : cheb[std::size_t(s.term) * um + t];
                col[std::size_t(t) * rs] = d;
            }
            break;
        case RowKind::zero:
            for (int t = 0; t < m; ++t) {
                double zb = 0;
                if (polymode) {
                    // d(background)/d(zero) through 2theta_c = 2theta - 2 zero
                    double sum = 0;
                    for (int k = 1; k < poly; ++k) {
                        const double xk = k == 1 ? 1.0 : (small[t] ? 0.0 : pw[std::size_t(k - 1) * um + t]);
                        sum += k * globpars[k + 1] * xk;
                    }
                    zb = -(2.0 / bkgmode.reftth) * sum;
                }
                col[std::size_t(t) * rs] = zb + s.a[pts[t]];
            }
            break;
        }
    }
}

void lsderrow(int i, double* row) { lsderrows(&i, 1, row, 1, 1, nullptr); }

namespace {

void accumulate(int n, int m, const double* const* cols, std::size_t rs, const double* w, const double* delta)
{
    if (n <= 0 || m <= 0) return;
    if (haveavx512 && kernelcap >= 2) blockwide512(n, m, cols, rs, w, delta);
    else if (haveavx2 && kernelcap >= 1) blockwide(n, m, cols, rs, w, delta);
    else blocknarrow(n, m, cols, rs, w, delta);
}

} // namespace

void lsaccumulate(int n, int m, const double* J, std::size_t rs, std::size_t cs, const double* w, const double* delta)
{
    const double** cols = Scratch::fit(scratch.cols, std::size_t(std::max(n, 0)));
    for (int c = 0; c < n; ++c) cols[c] = J + std::size_t(c) * cs;
    accumulate(n, m, cols, rs, w, delta);
}

void lsaccumulate(int n, int m, const double* const* cols, const double* w, const double* delta)
{
    accumulate(n, m, cols, 1, w, delta);
}

int lskernel(int widest)
{
    kernelcap = std::clamp(widest, 0, 2);
    return haveavx512 && kernelcap >= 2 ? 2 : haveavx2 && kernelcap >= 1 ? 1 : 0;
}

void lsmirror(int n)
{
    NormalEq& q = normaleq;
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k) q(k, j) = q(j, k);
}

void clearders(int p)
{
    profsetup::selectrecip(p);
    clearwritten(p);
}

void sumnormal(int n)
{
    NormalEq& q = normaleq;
    std::fill(q.rhs.begin(), q.rhs.begin() + n + 1, 0.0);
    for (int j = 0; j < n; ++j) std::fill_n(q.mat.begin() + std::size_t(kMaxLsParams) * j, n, 0.0);
    // The points of non-zero weight, a block at a time.
    const int bp = std::clamp(16384 / std::max(n, 1), 32, 256);
    static std::vector<int> pts;
    static std::vector<double> rows, wt, delta;
    static std::vector<const double*> cols;
    pts.resize(std::size_t(bp));
    rows.resize(std::size_t(bp) * std::size_t(n));
    cols.resize(std::size_t(n));
    wt.resize(std::size_t(bp));
    delta.resize(std::size_t(bp));
    int m = 0;
    auto flush = [&] {
        // column by column: each derivative source is read and written in
        // point order, a run of a plain column read where it stands
        lsderrows(pts.data(), m, rows.data(), 1, std::size_t(bp), cols.data());
        for (int t = 0; t < m; ++t) {
            const int i = pts[std::size_t(t)];
            wt[std::size_t(t)] = patarrays.w[i];
            delta[std::size_t(t)] = patarrays.y[i] - patarrays.bkg[i] - patarrays.yc[i];
        }
        lsaccumulate(n, m, cols.data(), wt.data(), delta.data());
        m = 0;
    };
    for (int i = 1; i <= patarrays.npts; ++i) {
        if (patarrays.w[i] == 0) continue;
        pts[std::size_t(m++)] = i;
        if (m == bp) flush();
    }
    if (m > 0) flush();
    lsmirror(n);
}

void buildnormal(int slot, int n)
{
    // the shifts of the global values and of the phases in use (every
    // reader takes them of the rows of the current cycle)
    const std::size_t inuse = std::size_t(parslot::nphase) * std::size_t(nphasework.nphase + 1);
    std::fill_n(phpars.shift.v.begin(), std::min(inuse, phpars.shift.v.size()), 0.0);
    const int built = lsnumber(slot);
    if (built != n)
        msgreport(kMsgFatal, "Normal equations: " + std::to_string(built) + " rows for " + std::to_string(n) +
                                 " refined parameters", 1);

    const int nph = nphasework.nphase;
    for (int p = 1; p <= nph; ++p) {
        const bool prep = lsgroups.cell[p] == 1 || lsgroups.atoms[p] > 0 || lsgroups.anisow[p] == 1 ||
                          lsgroups.anisob[p] == 1 || lsgroups.poplanes[p] > 0 || lsgroups.pofracs[p] > 0;
        if (!prep) continue;
        selphsym(p);
        const int model = phasesets.intmodel[p];
        if (phatomcount[p] > 0 && model == 0) {
            selphatoms(p);
            selphaux(p);
            atomderivs(p, 3);
        } else if (phasesets.npoplanes[p] > 0) {
            pofactors(p, ihkl, setfc1);
        }
        if (model == 1 || model == 2) {
            for (int r = 1; r <= nphasework.nrefl[p]; ++r) {
                setfc(r, 1, p) = model == 1 ? fobs(r, 1, p) : storedamp(p, r);
                setfc1(r, 4, p) = 0;
                setfc1(r, 5, p) = 0;
            }
        }
        maxintens(p, ihkl, setfc, setfc1);
    }

    for (int p = 1; p <= nph; ++p) {
        clearders(p);
        AtomDerivs at{derx, dery, derz, derocc, derbfac, derxph, deryph, derzph, derbph, derocph};
        const bool atoms = lsgroups.atoms[p] > 0;
        const int shape = shapeor(phasesets.profiletype[p], profiletype::pseudovoigt);
        dershape(shape, p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
        if (atoms) dershapeat(shape, p, at, ihkl, phkl, setfc, setfc1, slot);
    }

    sumnormal(n);
}
