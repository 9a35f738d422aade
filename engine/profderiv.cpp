// Profile derivatives and the atomic chain (see profderiv.hpp).
#include "engine/profderiv.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/dspacing.hpp"
#include "engine/lsgroups.hpp"
#include "engine/profsetup.hpp"
#include "engine/shapes.hpp"
#include "engine/widenarrow.hpp"
#include "engine/thetarates.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"

namespace {

using profsetup::PassCtx;
using profsetup::Refl;

constexpr double kPi = std::numbers::pi;
constexpr double kLn2 = std::numbers::ln2;
constexpr double kDeg = kPi / 180.0;
// Delta (degrees 2-theta) changes by -2 x 180/pi per radian of theta
constexpr double kDeltaPerTheta = -360.0 / kPi;

constexpr bool pvii(int s) { return s == profiletype::pearson7; }
constexpr bool lorentz(int s) { return s == profiletype::lorentzian; }
// The two shapes with a shape parameter of their own (m or eta). Elsewhere gm is zero, so every
// shape column and shape tensor is gated by this test.
constexpr bool mixing(int s) { return s == profiletype::pearson7 || s == profiletype::pseudovoigt; }

// Per-point values of one reflection: Y' = K P A (without Scale) and its
// partial derivatives.
struct PointD {
    // Unlike the other members, this one leaves out K, so the orientation columns and the
    // intensity term of thetarate can multiply it by an intensity factor of their own.
    double pa = 0;     // P A
    double dD = 0;     // dY'/dDelta
    // The meaning follows the width law: the Lorentzian law gives H itself, the others give H^2.
    // Whatever multiplies gw (gf, cw, dwdth) has to be a derivative of the same quantity.
    double gw = 0;     // dY'/d(H^2), or dY'/dH for the Lorentzian
    double gm = 0;     // dY'/dm or dY'/deta
    double dasym = 0;  // dY'/dAsym
    double athe = 0;   // dY'/dtheta through the explicit tan(theta) of A
};

// Constants of one reflection for the per-point derivatives.
struct ReflD {
    // Used by the Pearson VII branch alone: q is 1/c4, the offset in the asymmetry denominator,
    // and cm0 to cm2 are the parts of the m derivative that do not vary from point to point. They
    // stay zero for the other shapes.
    double q = 0, cm0 = 0, cm1 = 0, cm2 = 0;
};

// f and g: the point's peak factors (profsetup::peakfactors).
template <int Shape>
inline void pointd(const PassCtx& ctx, const Refl& r, const ReflD& rd, double dl, double f, double g, PointD& o)
{
    const double K = r.K;
    const double d2 = dl * dl;
    const double asym = ctx.asym;
    if constexpr (pvii(Shape)) {
        // With f = u1^-m and g = ln u1, each line is the product rule on P A. For Delta, the two
        // parts of dA/dDelta combine through S - d2 = q into 3 asym d2 q / S^2.5. For H^2, c3 goes
        // as 1/H and c4 as 1/H^2, while q grows in proportion to H^2, hence the common factor 1/(2
        // H2).
        const double m = r.shp;
        const double u1 = 1.0 + r.c4 * d2;
        const double lg = g;
        const double P = r.c1 * r.c3 * f;
        const double S = d2 + rd.q;
        const double S15 = S * std::sqrt(S);
        const double S25 = S15 * S;
        const double a3 = asym * d2 * dl;
        const double A = 1.0 + a3 / S15;
        const double KP = K * P;
        o.pa = P * A;
        o.dD = KP * (-2.0 * m * r.c4 * dl / u1 * A + 3.0 * asym * d2 * rd.q / S25);
        o.gw = KP / (2.0 * r.H2) * (A * (2.0 * m * r.c4 * d2 / u1 - 1.0) - 3.0 * a3 * rd.q / S25);
        o.gm = KP * (A * (rd.cm0 - lg + d2 * rd.cm1 / u1) - a3 * rd.cm2 / S25);
        o.dasym = KP * d2 * dl / S15;
        // The Pearson VII asymmetry has no tan(theta) in it, so there is no explicit theta term.
        o.athe = 0.0;
    } else {
        // The sign changes at the peak centre, but its term carries d2, which is zero there, so A
        // and its slope dA stay continuous.
        const double s = dl >= 0 ? 1.0 : -1.0;
        const double A = 1.0 - s * asym * d2 / r.tanth;
        const double dA = -2.0 * s * asym * dl / r.tanth;
        const double sn2 = r.sinth * r.sinth;
        double P = 0, dP = 0;
        if constexpr (Shape == profiletype::gaussian) {
            const double gs = r.c1 * f;
            P = gs;
            dP = -2.0 * r.c2 * dl * gs;
            o.gw = K * A * gs / (2.0 * r.H2) * (2.0 * r.c2 * d2 - 1.0);
            o.gm = 0.0;
        } else if constexpr (Shape == profiletype::lorentzian) {
            const double u1 = 1.0 + r.c4 * d2;
            const double L = r.c3 / u1;
            P = L;
            dP = -2.0 * r.c4 * dl * L / u1;
            // This is dY'/dH, not dY'/d(H^2): c3 goes as 1/H, which gives -1/H, and c4 as 1/H^2,
            // which gives 2 c4 d2 / (H u1).
            o.gw = K * A * L * (2.0 * r.c4 * d2 / (r.H * u1) - 1.0 / r.H);
            o.gm = 0.0;
        } else {
            const double eta = r.shp;
            const double u1 = 1.0 + r.c4 * d2;
            const double L = r.c3 / u1;
            const double gs = r.c1 * f;
            P = eta * L + (1.0 - eta) * gs;
            dP = eta * (-2.0 * r.c4 * dl * L / u1) + (1.0 - eta) * (-2.0 * r.c2 * dl * gs);
            o.gw = K * A / (2.0 * r.H2) *
                   (eta * L * (2.0 * r.c4 * d2 / u1 - 1.0) + (1.0 - eta) * gs * (2.0 * r.c2 * d2 - 1.0));
            // P is linear in eta, so its derivative is the Lorentzian minus the Gaussian part,
            // both at the same width.
            o.gm = K * A * (L - gs);
        }
        o.pa = P * A;
        o.dD = K * (dP * A + P * dA);
        o.dasym = -K * P * s * d2 / r.tanth;
        // A holds -1/tan(theta), whose derivative with theta is 1/sin^2(theta). The shift of the
        // peak with theta is not included here; thetarate adds it through dD.
        o.athe = K * P * s * asym * d2 / sn2;
    }
}

// The per-point values of one reflection over its window, as arrays from
// the window's first point (pointd at each point), and the rate with theta
// of the cell chain (dyth, filled by thetarate); kept until the next call.
struct PointsD {
    double* pa = nullptr;
    double* dD = nullptr;
    double* gw = nullptr;
    double* gm = nullptr;
    double* dasym = nullptr;
    double* athe = nullptr;
    double* dyth = nullptr;
};
// One buffer serves all shapes and reflections. The pointers in a PointsD point into it, so the
// next pointsd call overwrites their values, and a resize leaves them dangling.
std::vector<double> pointbuf;

// The loop over the window, written so that the compiler runs it on
// vectors: the reflection's constants are local copies, every array its
// own. The values are those of pointd, operation for operation.
template <int Shape>
[[gnu::always_inline]] inline void pointsbody(const PassCtx& c0, const Refl& r0, const ReflD& rd0, int n,
                                              const double* __restrict tc, const double* __restrict f,
                                              const double* __restrict g, double* __restrict pa,
                                              double* __restrict dD, double* __restrict gw, double* __restrict gm,
                                              double* __restrict dasym, double* __restrict athe)
{
    // Asym is the one member of the context that pointd reads, so it alone is copied. If pointd
    // comes to use another member, it must be copied here as well, or the loop would see its
    // default.
    PassCtx ctx;
    ctx.asym = c0.asym;
    const Refl r = r0;
    const ReflD rd = rd0;
    for (int k = 0; k < n; ++k) {
        PointD o;
        // The tests are fixed at compile time and leave no branch in the loop. They also keep f
        // and g from being read for shapes that do not use them, where the pointers may be null.
        const double fk = Shape != profiletype::lorentzian ? f[k] : 0.0;
        const double gk = pvii(Shape) ? g[k] : 0.0;
        pointd<Shape>(ctx, r, rd, tc[k] - r.tthdeg, fk, gk, o);
        pa[k] = o.pa;
        dD[k] = o.dD;
        gw[k] = o.gw;
        gm[k] = o.gm;
        dasym[k] = o.dasym;
        athe[k] = o.athe;
    }
}

// Both lists must keep the parameter order of pointsbody. The arrays are all pointers to double,
// so two swapped names would still compile and put derivatives in the wrong columns.
#define VARDEL_POINTS_ARGS                                                                                       \
    const PassCtx &ctx, const Refl &r, const ReflD &rd, int n, const double *tc, const double *f, const double *g, \
        double *pa, double *dD, double *gw, double *gm, double *dasym, double *athe
#define VARDEL_POINTS_PASS ctx, r, rd, n, tc, f, g, pa, dD, gw, gm, dasym, athe

VARDEL_WIDE_NARROW(template <int Shape>, points, <Shape>, (VARDEL_POINTS_ARGS), (VARDEL_POINTS_PASS),
                   pointsbody<Shape>)

template <int Shape>
PointsD pointsd(const PassCtx& ctx, const Refl& r, const ReflD& rd, int n, const profsetup::PeakFactors& pf)
{
    // rows of 4 doubles more than the window, so that each array starts on
    // a 32-byte boundary of its own
    const std::size_t row = (std::size_t(n) + 3) / 4 * 4 + 4;
    // The buffer only grows. A window of 10 points takes rows of 16, so 112 doubles for the seven
    // arrays. Old values need no clearing: points writes the first n elements of six rows, and
    // thetarate fills dyth before addcell reads it.
    if (pointbuf.size() < 7 * row)
        pointbuf.resize(7 * row);
    double* b = pointbuf.data();
    PointsD o{b, b + row, b + 2 * row, b + 3 * row, b + 4 * row, b + 5 * row, b + 6 * row};
    // Points are numbered from 1 and ctx.tc is indexed by point number, so element k of each array
    // belongs to point i1 + k. The peak factors in pf start at i1 already.
    const double* tc = ctx.tc + r.i1;
    points<Shape>(ctx, r, rd, n, tc, pf.f, pf.g, o.pa, o.dD, o.gw, o.gm, o.dasym, o.athe);
    return o;
}

// col[k] += s v[k]
[[gnu::always_inline]] inline void addscaled(int n, double* __restrict col, double s, const double* __restrict v)
{
    for (int k = 0; k < n; ++k)
        col[k] += s * v[k];
}

// col[k] += (s v[k]) t
[[gnu::always_inline]] inline void addscaled(int n, double* __restrict col, double s, double t, const double* __restrict v)
{
    // The product is taken in the order (s v) t; folding s t into one factor beforehand could
    // change the last bits of the sums.
    for (int k = 0; k < n; ++k) {
        const double base = s * v[k];
        col[k] += base * t;
    }
}

// col[k] += s (a gw[k] + b gm[k])
[[gnu::always_inline]] inline void addwidthshape(int n, double* __restrict col, double s, double a, const double* __restrict gw, double b,
                   const double* __restrict gm)
{
    for (int k = 0; k < n; ++k) {
        const double v = a * gw[k] + b * gm[k];
        col[k] += s * v;
    }
}

// dY'/dtheta at fixed parameters: through Delta, the width, the shape, the
// asymmetry's tan(theta) and the intensity.
[[gnu::always_inline]] inline void thetarate(int n, const PointsD& o, double dwdth, double dshdth, double dkdth)
{
    // The first four terms carry K already through pointd. The last has dkdth, the theta rate of
    // K, in place of K, and so uses the bare P A.
    const double* __restrict dD = o.dD;
    const double* __restrict gw = o.gw;
    const double* __restrict gm = o.gm;
    const double* __restrict athe = o.athe;
    const double* __restrict pa = o.pa;
    double* __restrict dyth = o.dyth;
    for (int k = 0; k < n; ++k)
        dyth[k] = dD[k] * kDeltaPerTheta + gw[k] * dwdth + gm[k] * dshdth + athe[k] + dkdth * pa[k];
}

// col[k] += a dyth[k] + b gw[k] + c gm[k]
[[gnu::always_inline]] inline void addcell(int n, double* __restrict col, double a, const double* __restrict dyth, double b,
             const double* __restrict gw, double c, const double* __restrict gm)
{
    for (int k = 0; k < n; ++k)
        col[k] += a * dyth[k] + b * gw[k] + c * gm[k];
}

// What the points of one reflection add to the columns: the profile and
// anisotropic columns (factors of the width and shape derivatives, or the
// asymmetry derivative), the cell columns through theta, the width and the
// shape, and the orientation columns.
struct Spread {
    // The pointers refer to local arrays of derphase and are valid for the duration of one spread
    // call. Profile and orientation columns receive Scale through sc and kpo; the cell columns are
    // summed without it.
    int nprof = 0, ncell = 0, npo = 0;
    double* const* profcol = nullptr; // 1-based point columns
    const int* profc = nullptr;       // derprof column of each
    const double* gf = nullptr;       // factors by derprof column
    const double* mf = nullptr;
    double sc = 0;                    // Scale
    double* const* cellcol = nullptr;
    const double* dth = nullptr;      // per cell column
    const double* cw = nullptr;
    const double* cmx = nullptr;
    double dwdth = 0, dshdth = 0, dkdth = 0;
    double* const* pocol = nullptr;
    const double* pof = nullptr;      // per orientation column
    double kpo = 0;
};

[[gnu::always_inline]] inline void spreadbody(const Spread& sp, int i1, int len, const PointsD& o)
{
    // The column pointers stand one element before point 1, so adding i1 lands on the window's
    // first point. Column 4 is the asymmetry; every other column in this list takes a width and a
    // shape factor, one of which may be zero.
    for (int u = 0; u < sp.nprof; ++u) {
        double* col = sp.profcol[u] + i1;
        const int c = sp.profc[u];
        if (c == 4)
            addscaled(len, col, sp.sc, o.dasym);
        else
            addwidthshape(len, col, sp.sc, sp.gf[c], o.gw, sp.mf[c], o.gm);
    }
    if (sp.ncell > 0) {
        // This must come before the addcell loop, which reads dyth. The rate is common to all cell
        // parameters, so it is computed once per reflection and then scaled by each parameter's
        // theta change.
        thetarate(len, o, sp.dwdth, sp.dshdth, sp.dkdth);
        for (int u = 0; u < sp.ncell; ++u)
            addcell(len, sp.cellcol[u] + i1, sp.dth[u], o.dyth, sp.cw[u], o.gw, sp.cmx[u], o.gm);
    }
    for (int u = 0; u < sp.npo; ++u)
        addscaled(len, sp.pocol[u] + i1, sp.kpo, sp.pof[u], o.pa);
}
VARDEL_WIDE_NARROW(, spread, , (const Spread& sp, int i1, int len, const PointsD& o), (sp, i1, len, o), spreadbody)

bool flagged(int slot, int place, int p)
{
    // Any non-zero flag counts, which is wider than the exact 1 described for lsrefined, so a
    // column may be filled for a place that gets no row.
    return refflags(slot, place, p) != 0;
}

// What the routines wrote into the per-point columns of each phase since
// they were last cleared: the columns, and the points as merged windows.
struct Written {
    // clearwritten zeroes every listed column over every listed span. The two lists are therefore
    // kept independently, and a span need not say which column it came from.
    std::vector<std::pair<int, int>> spans;
    std::vector<std::pair<Array3<double>*, int>> cols;
};
// Indexed by phase number from 1, element 0 being unused. derphase and atomchain both add to it,
// and clearwritten empties it.
std::array<Written, kMaxPhases + 1> written;

void addspan(std::vector<std::pair<int, int>>& spans, int i1, int i2)
{
    // An empty window adds nothing. Otherwise only the last span is tried, which is cheap when
    // reflections come in order of angle: after (10, 20), a window (21, 30) extends it to (10,
    // 30), while (5, 12) starts too early and is appended for mergespans to join later.
    if (i2 < i1) return;
    if (!spans.empty() && i1 >= spans.back().first && i1 <= spans.back().second + 1) {
        spans.back().second = std::max(spans.back().second, i2);
        return;
    }
    spans.emplace_back(i1, i2);
}

// Merges the spans into as few disjoint, ordered ones as they make.
void mergespans(std::vector<std::pair<int, int>>& spans)
{
    // Sorting by first point lets one pass do the merge, with k the last finished span. For
    // example (30, 40), (10, 20), (15, 32) sort to (10, 20), (15, 32), (30, 40) and end as the
    // single span (10, 40). Spans that merely adjoin are joined too.
    std::sort(spans.begin(), spans.end());
    std::size_t k = 0;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first <= spans[k].second + 1)
            spans[k].second = std::max(spans[k].second, spans[i].second);
        else
            spans[++k] = spans[i];
    }
    // With no spans k is still 0, and resizing to k + 1 would invent a span (0, 0).
    if (!spans.empty()) spans.resize(k + 1);
}

void markcol(int p, Array3<double>& a, int c)
{
    // The array is remembered by address, so the Array3 object must stay in place until
    // clearwritten has run. The search keeps a column from being listed again when a phase is
    // processed more than once between clearings.
    auto& cols = written[std::size_t(p)].cols;
    for (const auto& e : cols)
        if (e.first == &a && e.second == c) return;
    cols.emplace_back(&a, c);
}

// Adds the derivatives of phase p to the point columns of its flagged profile, anisotropic,
// orientation and cell parameters. It first settles which columns are on, then for each wavelength
// and reflection finds the factors that hold over the whole window and lets pointsd and spread do
// the point loops. It adds to what the columns hold, so they must have been cleared beforehand.
template <int Shape>
void derphase(int p, Array3<double>& derprof, Array3<double>& derps, Array3<double>& derop,
              const Array3<int>& ihkl, const Array3<double>& phkl, const Array3<double>& setfc,
              const Array3<double>& setfc1, int slot)
{
    const int nrefl = nphasework.nrefl[p];
    if (nrefl <= 0)
        return;
    profsetup::selectrecip(p);

    const bool gprof = lsgroups.profile[p] == 1;
    const bool ganw = lsgroups.anisow[p] == 1;
    const bool ganb = lsgroups.anisob[p] == 1;
    const bool gcell = lsgroups.cell[p] == 1;
    const bool gplanes = lsgroups.poplanes[p] > 0;
    const bool gfracs = lsgroups.pofracs[p] >= 1;
    // The array may have fewer than 44 columns, so the loops over anisotropic columns also stop at
    // this extent.
    const int ncols = derprof.n2;

    // Columns of derprof fed by the width derivative (gcol) and by the
    // shape derivative (mcol), as factors filled per reflection.
    PassCtx ctx0;
    // This context is used only for its switches: on[1] to on[3] tell that a tensor replaces w, v
    // or u, and on[4] to on[6] that one replaces m0, m1 or m2. The passes below set up contexts of
    // their own.
    profsetup::passctx(p, Shape, 1, ctx0);
    std::array<bool, 45> on{};
    const int isoplace[8] = {0, parslot::w, parslot::v, parslot::u, parslot::asym,
                             parslot::m0, parslot::m1, parslot::m2};
    if (gprof) {
        // An isotropic term replaced by a tensor has no effect on the pattern, so its column stays
        // off. The Lorentzian law has no u term, which rules out column 3.
        for (int c = 1; c <= 3; ++c)
            on[c] = flagged(slot, isoplace[c], p) && !ctx0.on[c] && !(lorentz(Shape) && c == 3);
        on[4] = flagged(slot, parslot::asym, p);
        for (int c = 5; c <= 7; ++c)
            on[c] = mixing(Shape) && flagged(slot, isoplace[c], p) && !ctx0.on[c - 1];
    }
    on[8] = gplanes && flagged(slot, parslot::po1, p);
    bool anyaniso = false;
    // Six columns per tensor: column 29 gives (29 - 9) / 6 + 1 = 4, the b0 tensor, and is its
    // third component, with its flag at aniso + 20. Width tensors follow the anisow group, shape
    // tensors the anisob group and a shape that has m or eta.
    for (int c = 9; c <= 44 && c <= ncols; ++c) {
        const int group = (c - 9) / 6 + 1; // 1 w, 2 v, 3 u, 4 b0, 5 b1, 6 b2
        const bool width = group <= 3;
        bool use = ctx0.on[group] && flagged(slot, parslot::aniso + c - 9, p);
        use = use && (width ? ganw : (ganb && mixing(Shape)));
        on[c] = use;
        anyaniso = anyaniso || use;
    }
    // Orientation terms are split over two arrays: po1 has column 8 of derprof, while po2, f02,
    // po3 and f03 have columns 1 to 4 of derop. The order must match opf[1] to opf[4] below.
    const bool opon[5] = {false, gplanes && flagged(slot, parslot::po2, p),
                          gfracs && flagged(slot, parslot::f02, p),
                          gplanes && flagged(slot, parslot::po3, p),
                          gfracs && flagged(slot, parslot::f03, p)};
    std::array<bool, 6> cellon{};
    bool anycell = false;
    for (int k = 0; k < 6; ++k) {
        cellon[k] = gcell && flagged(slot, parslot::cell + k, p);
        anycell = anycell || cellon[k];
    }
    std::array<std::array<double, 6>, 3> dxs{};
    if (anycell)
        recipderivs(p, dxs);
    const bool anyprof = on[1] || on[2] || on[3] || on[4] || on[5] || on[6] || on[7] || anyaniso;
    const bool anypo = on[8] || opon[1] || opon[2] || opon[3] || opon[4];
    if (!anyprof && !anycell && !anypo)
        return;

    // Columns are registered before anything is added, so clearwritten knows each one the loops
    // below can touch. A new kind of output column needs its own markcol here, or its old sums
    // would remain into the next use.
    Written& wr = written[std::size_t(p)];
    for (int c = 1; c <= 44 && c <= ncols; ++c)
        if (on[c])
            markcol(p, derprof, c);
    for (int k = 0; k < 6; ++k)
        if (cellon[k])
            markcol(p, derps, k + 1);
    for (int c = 1; c <= 4; ++c)
        if (opon[c])
            markcol(p, derop, c);

    // The columns the points add to, as 1-based pointers: profile and
    // anisotropic columns (c), cell columns (parameter kk), orientation
    // columns (factor opf[k]).
    int profc[45], cellk[6], poc[5];
    double* profcol[45];
    double* cellcol[6];
    double* pocol[5];
    int nprof = 0, ncell = 0, npo = 0;
    // Column 8 is left out because it takes P A times an orientation factor rather than a width or
    // shape derivative; it joins the orientation list below as factor 0.
    for (int c = 1; c <= 44 && c <= ncols; ++c)
        if (on[c] && c != 8 && (c <= 7 || anyaniso)) {
            profc[nprof] = c;
            profcol[nprof++] = derprof.column(c, p) - 1;
        }
    for (int kk = 0; kk < 6; ++kk)
        if (cellon[kk]) {
            cellk[ncell] = kk;
            cellcol[ncell++] = derps.column(kk + 1, p) - 1;
        }
    if (on[8]) {
        poc[npo] = 0;
        pocol[npo++] = derprof.column(8, p) - 1;
    }
    for (int c = 1; c <= 4; ++c)
        if (opon[c]) {
            poc[npo] = c;
            pocol[npo++] = derop.column(c, p) - 1;
        }

    // Both wavelengths add to the same columns. Each pass has its own context, from which the
    // wavelength and intensity ratio are taken.
    const int passes = wavecount.count == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        PassCtx ctx;
        profsetup::passctx(p, Shape, pass, ctx);
        const double Sc = ctx.scale;
        for (int i = 1; i <= nrefl; ++i) {
            Refl r;
            if (!profsetup::reflsetup(ctx, i, ihkl, phkl, setfc, setfc1, r))
                continue;
            addspan(wr.spans, r.i1, r.i2);
            ReflD rd;
            if constexpr (pvii(Shape)) {
                // Constant parts of d ln P/dm and dA/dm, where rr stands for d ln c1/dm and tm for
                // 2^(1/m), whose derivative is -ln2 tm / m^2. With m = 1 and H2 = 0.04: tm = 2, c4
                // = 100, q = 0.01, cm0 = rr - 0.693, cm1 = 138.6 and cm2 = 0.0208.
                const double m = r.shp, tm = r.tm;
                rd.q = 1.0 / r.c4;
                rd.cm0 = r.rr - kLn2 * tm / (2.0 * (tm - 1.0) * m * m);
                rd.cm1 = 4.0 * kLn2 * tm / (m * r.H2);
                const double f4 = 4.0 * (tm - 1.0);
                rd.cm2 = 6.0 * kLn2 * tm * r.H2 / (m * m * f4 * f4);
            }
            const double tn = r.tanth;
            // factors of the shape columns 5-7 (and of the b0, b1, b2 tensors)
            const double wm1 = pvii(Shape) ? 1.0 / r.x : tn;
            const double wm2 = pvii(Shape) ? 1.0 / (r.x * r.x) : tn * tn;

            // derprof factors: column += Sc (gf[c] gw + mf[c] gm)
            std::array<double, 45> gf{}, mf{};
            // Derivatives of the width law by w, v and u: H = w tan + v / cos for the Lorentzian,
            // H^2 = u tan^2 + v tan + w for the others.
            if (lorentz(Shape)) {
                gf[1] = tn;
                gf[2] = 1.0 / r.costh;
            } else {
                gf[1] = 1.0;
                gf[2] = tn;
                gf[3] = tn * tn;
            }
            mf[5] = 1.0;
            mf[6] = wm1;
            mf[7] = wm2;
            // A tensor replaces its term by d^2 times the sum of t[k] times coefficient k, so each
            // factor is the isotropic one times d^2 t[k]. For g = 1, k = 3 the shape column is 27
            // + 6 + 2 = 35, in the b1 tensor. The mf of width columns and the gf of shape columns
            // remain zero.
            if (anyaniso) {
                for (int k = 1; k <= 6; ++k) {
                    const double dt = r.d2 * r.t[k];
                    for (int g = 0; g < 3; ++g)
                        gf[9 + 6 * g + k - 1] = gf[g + 1] * dt;
                    for (int g = 0; g < 3; ++g)
                        mf[27 + 6 * g + k - 1] = mf[g + 5] * dt;
                }
            }

            // cell: per parameter the theta change and the width and shape
            // changes at fixed theta
            std::array<double, 6> dth{}, cw{}, cmx{};
            double dwdth = 0, dshdth = 0, dkdth = 0;
            if (anycell) {
                std::array<double, 6> dinv{};
                std::array<double, 3> wres{};
                dtthcell(i, dinv, p, r.H, wres, r.theta, ihkl, setfc);
                const double d = std::sqrt(r.d2);
                const double h = ihkl(i, 1, p), k = ihkl(i, 2, p), l = ihkl(i, 3, p);
                // width law at fixed Q of the replaced quantities: its share in d^2
                double wd2 = 0;
                // A replaced width term is d^2 times a form in h, k, l. With that form held fixed
                // it is proportional to d^2, so dividing the terms by d^2 gives the rate of the
                // width with d^2. Terms without a tensor do not depend on d in this way and are
                // left out.
                if (lorentz(Shape)) {
                    wd2 = ((ctx.on[1] ? r.w * tn : 0.0) + (ctx.on[2] ? r.v / r.costh : 0.0)) / r.d2;
                } else {
                    wd2 = ((ctx.on[1] ? r.w : 0.0) + (ctx.on[2] ? r.v * tn : 0.0) +
                           (ctx.on[3] ? r.u * tn * tn : 0.0)) / r.d2;
                }
                // shape tensors
                std::array<std::array<double, 3>, 3> dqm{};
                double qm[3] = {0, 0, 0};
                const int first[3] = {phrec::aniso_b0, phrec::aniso_b1, phrec::aniso_b2};
                const double wmx[3] = {1.0, wm1, wm2};
                // For each shape tensor in use, anisograd supplies both the value of the form and
                // its gradient, since the product d^2 times form needs both below.
                if (mixing(Shape)) {
                    for (int g = 0; g < 3; ++g)
                        if (ctx.on[4 + g])
                            qm[g] = anisograd(&ctx.coef[first[g]], h, k, l, curcell(7), curcell(8),
                                              curcell(9), dqm[g]);
                }
                for (int kk = 0; kk < 6; ++kk) {
                    if (!cellon[kk])
                        continue;
                    // Angles are refined in degrees, so the change of 1/d with an angle is scaled
                    // by pi/180; lengths are left as they are.
                    const double conv = kk >= 3 ? kDeg : 1.0;
                    const double di = dinv[kk] * conv;
                    // From sin(theta) = lambda / (2 d). For reflection 1 0 0 of a cubic cell with
                    // a = 4 and lambda 1.6, taking the a axis alone, di = -1/16 and cos(theta) =
                    // 0.98, so theta changes by -0.051 radian per unit of a and d^2 by -2 x 64 x
                    // (-1/16) = 8, which is 2 a.
                    dth[kk] = ctx.lambda / (2.0 * r.costh) * di;
                    const double dd2 = -2.0 * d * d * d * di;
                    double dw = 0;
                    for (int x = 0; x < 3; ++x)
                        dw += wres[x] * dxs[x][kk];
                    // dw is a change of H. It becomes one of H^2 through 2 H, except for the
                    // Lorentzian, whose gw is already per H. The d^2 share is in the matching
                    // quantity by construction.
                    cw[kk] = (lorentz(Shape) ? dw : 2.0 * r.H * dw) + wd2 * dd2;
                    double dm = 0;
                    for (int g = 0; g < 3; ++g) {
                        if (!mixing(Shape) || !ctx.on[4 + g])
                            continue;
                        double dq = 0;
                        for (int x = 0; x < 3; ++x)
                            dq += dqm[g][x] * dxs[x][kk];
                        // Product rule on the weight times d^2 times the form: one part from the
                        // change of d^2, the other from the change of the form. The change of the
                        // weight with theta is left to dshdth, so it is not counted twice.
                        dm += wmx[g] * (qm[g] * dd2 + r.d2 * dq);
                    }
                    cmx[kk] = dm;
                }
                // rates with theta at fixed parameters
                const double c2 = r.costh * r.costh;
                if (lorentz(Shape))
                    dwdth = (r.w + r.v * r.sinth) / c2;
                else
                    dwdth = (2.0 * r.u * tn + r.v) / c2;
                // The Pearson VII law is m0 + m1 / x + m2 / x^2 with x rising by 2 per radian of
                // theta, hence -2 and -4. The pseudo-Voigt law is a polynomial in tan(theta),
                // hence the division by cos^2.
                if constexpr (pvii(Shape))
                    dshdth = -2.0 * r.m1 / (r.x * r.x) - 4.0 * r.m2 / (r.x * r.x * r.x);
                else if constexpr (Shape == profiletype::pseudovoigt)
                    dshdth = (r.m1 + 2.0 * r.m2 * tn) / c2;
                const double rpo = ctx.f1 * setfc1(i, 3, p) + ctx.f2 * setfc1(i, 9, p) +
                                   ctx.f3 * setfc1(i, 12, p);
                const double rf2 = setfc1(i, pass == 1 ? 4 : 5, p);
                const double dlp = thetarates::lprate(r.theta);
                const double dsr = thetarates::srrate(r.theta);
                // Product rule on K = mult x ratio x F2 x pos x lp x sr, one term each for the
                // orientation, |F|^2, lp and sr. Writing out the products rather than scaling K by
                // relative rates avoids dividing by a factor that may be zero.
                dkdth = r.mult * ctx.ratio *
                        (r.F2 * rpo * r.lp * r.sr + rf2 * r.pos * r.lp * r.sr +
                         r.F2 * r.pos * dlp * r.sr + r.F2 * r.pos * r.lp * dsr);
            }

            // preferred orientation: Scale x K / (f1 PO1 + f2 PO2 + f3 PO3)
            const double kpo = Sc * r.mult * r.F2 * r.lp * r.sr * ctx.ratio;
            const double po1 = setfc1(i, 1, p), po2 = setfc1(i, 10, p), po3 = setfc1(i, 13, p);
            // Derivatives of f1 PO1 + f2 PO2 + f3 PO3. A fraction f2 or f3 grows at the expense of
            // f1, so its factor is a difference: with PO1 = 1.1 and PO2 = 0.8 it is -0.3.
            const double opf[5] = {ctx.f1 * setfc1(i, 2, p), ctx.f2 * setfc1(i, 8, p), po2 - po1,
                                   ctx.f3 * setfc1(i, 11, p), po3 - po1};

            const profsetup::PeakFactors pf = profsetup::peakfactors(ctx, i, r);
            const int len = r.i2 - r.i1 + 1;
            const PointsD o = pointsd<Shape>(ctx, r, rd, len, pf);
            // Packs the factors of the cell parameters in use into the order of cellcol, so that
            // entry u of each array belongs to column u. The orientation factors are packed the
            // same way through poc.
            std::array<double, 6> cdth{}, ccw{}, ccmx{};
            for (int u = 0; u < ncell; ++u) {
                const std::size_t kk = std::size_t(cellk[u]);
                cdth[std::size_t(u)] = dth[kk];
                ccw[std::size_t(u)] = cw[kk];
                ccmx[std::size_t(u)] = cmx[kk];
            }
            double pof[5];
            for (int u = 0; u < npo; ++u)
                pof[u] = opf[poc[u]];
            Spread sp;
            sp.nprof = nprof;
            sp.profcol = profcol;
            sp.profc = profc;
            sp.gf = gf.data();
            sp.mf = mf.data();
            sp.sc = Sc;
            sp.ncell = anycell ? ncell : 0;
            sp.cellcol = cellcol;
            sp.dth = cdth.data();
            sp.cw = ccw.data();
            sp.cmx = ccmx.data();
            sp.dwdth = dwdth;
            sp.dshdth = dshdth;
            sp.dkdth = dkdth;
            sp.npo = anypo ? npo : 0;
            sp.pocol = pocol;
            sp.pof = pof;
            sp.kpo = kpo;
            spread(sp, r.i1, len, o);
        }
    }
    // Done once after both wavelengths, as their windows largely overlap and would otherwise be
    // cleared repeatedly.
    mergespans(wr.spans);
}

// Adds the derivatives by each atom's x, y, z, occupancy and B to the point columns: every
// reflection contributes its profile without |F|^2, times the derivative of |F|^2 found in the
// per-reflection arrays. Those arrays must be filled before the call, and the output columns
// cleared.
template <int Shape>
void atomchain(int p, AtomDerivs& at, const Array3<int>& ihkl, const Array3<double>& phkl,
               const Array3<double>& setfc, const Array3<double>& setfc1, int /*slot*/)
{
    if (lsgroups.atoms[p] != 1)
        return;
    const int nrefl = nphasework.nrefl[p];
    const int natoms = phatomcount[p];
    if (nrefl <= 0 || natoms <= 0)
        return;
    profsetup::selectrecip(p);
    // Scratch indexed by point number, so element 0 is unused. Each reflection writes its own
    // window before reading it back, and values left outside the window are never used.
    static std::vector<double> pa;
    if (pa.size() < std::size_t(patarrays.npts) + 1)
        pa.resize(std::size_t(patarrays.npts) + 1);
    // The two lists are matched by position (x, y, z, occupancy, B), so a change in the order of
    // one must be made in the other.
    Array3<double>* out[5] = {&at.derx, &at.dery, &at.derz, &at.derocc, &at.derbfac};
    const Array3<double>* in[5] = {&at.derxph, &at.deryph, &at.derzph, &at.derocph, &at.derbph};
    Written& wr = written[std::size_t(p)];
    for (int a = 1; a <= natoms; ++a)
        for (Array3<double>* o : out)
            markcol(p, *o, a);
    auto visit = [&](const PassCtx& ctx, int, int i, const Refl& r) {
        if (!r.eval)
            return;
        addspan(wr.spans, r.i1, r.i2);
        // Scale x intensity without |F|^2
        const double base = ctx.scale * r.mult * r.pos * r.lp * r.sr * ctx.ratio;
        // Only P A is wanted here, for which q is enough; the constants of the m derivative can
        // stay unset.
        ReflD rd;
        if constexpr (pvii(Shape))
            rd.q = 1.0 / r.c4;
        const profsetup::PeakFactors pf = profsetup::peakfactors(ctx, i, r);
        for (int j = r.i1; j <= r.i2; ++j) {
            const double dl = ctx.tc[j] - r.tthdeg;
            // Some shapes leave one or both factor arrays null; zero then stands in for a factor
            // that the shape does not use.
            const double f = pf.f ? pf.f[j - r.i1] : 0.0, g = pf.g ? pf.g[j - r.i1] : 0.0;
            double v;
            if constexpr (pvii(Shape)) {
                const double d2 = dl * dl;
                const double P = r.c1 * r.c3 * f;
                const double S = d2 + rd.q;
                v = P * (1.0 + ctx.asym * d2 * dl / (S * std::sqrt(S)));
            } else {
                PointD o;
                pointd<Shape>(ctx, r, rd, dl, f, g, o);
                v = o.pa;
            }
            // The profile part is the same for every atom and parameter, so it is computed once
            // per reflection and reused in the loops below.
            pa[j] = base * v;
        }
        for (int a = 1; a <= natoms; ++a) {
            for (int q = 0; q < 5; ++q) {
                const double f = (*in[q])(i, a, p);
                if (f == 0.0)
                    continue;
                // This pointer is to point 1 itself, hence j - 1, unlike the shifted column
                // pointers of derphase.
                double* col = out[q]->column(a, p);
                for (int j = r.i1; j <= r.i2; ++j)
                    col[j - 1] += pa[j] * f;
            }
        }
    };
    profsetup::eachrefl(p, Shape, nrefl, ihkl, phkl, setfc, setfc1, visit);
    mergespans(wr.spans);
}

} // namespace

// Zeroes what derphase and atomchain wrote for phase p since the last call, touching only the
// recorded windows instead of whole columns. Both routines add to their columns, so this has to
// run before a phase's derivatives are built afresh. A phase number out of range is ignored.
void clearwritten(int p)
{
    if (p < 1 || p > kMaxPhases)
        return;
    Written& wr = written[std::size_t(p)];
    for (const auto& [a, c] : wr.cols) {
        // arrays allocated again since are cleared already; their extents
        // may be smaller than those of the writes
        if (c > a->n2 || p > a->n3)
            continue;
        double* col = a->column(c, p);
        for (const auto& [i1, i2] : wr.spans) {
            const int hi = std::min(i2, a->n1);
            if (i1 <= hi)
                std::fill(col + (i1 - 1), col + hi, 0.0);
        }
    }
    // Emptied together, so the next derivatives start a fresh record and the old array addresses
    // are dropped.
    wr.cols.clear();
    wr.spans.clear();
}

// Turns the run-time shape into a template argument, so the shape tests inside the point loops are
// settled at compile time.
void dershape(int shape, int p, Array3<double>& derprof, Array3<double>& derps, Array3<double>& derop,
              const Array3<int>& ihkl, const Array3<double>& phkl, const Array3<double>& setfc,
              const Array3<double>& setfc1, int slot)
{
    byshape(shape, [&](auto s) { derphase<s()>(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot); });
}

// The counterpart of dershape for the atomic parameters; it does nothing unless the phase's atoms
// group is exactly 1.
void dershapeat(int shape, int p, AtomDerivs& at, const Array3<int>& ihkl, const Array3<double>& phkl,
                const Array3<double>& setfc, const Array3<double>& setfc1, int slot)
{
    byshape(shape, [&](auto s) { atomchain<s()>(p, at, ihkl, phkl, setfc, setfc1, slot); });
}
