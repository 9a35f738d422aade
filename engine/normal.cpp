// Normal equations of a least-squares cycle (see normal.hpp).
#include "engine/normal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "control/messages.hpp"
#include "datain/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "engine/lssolve.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "engine/lsstate.hpp"
#include "engine/profderiv.hpp"
#include "engine/profsetup.hpp"
#include "engine/shiftcheck.hpp"
#include "prelim/background.hpp"
#include "rietveld/params.hpp"
#include "rietveld/workstore.hpp"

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

void lsderrow(int i, double* row)
{
    const NormalEq& q = normaleq;
    const int n = q.n;
    const int poly = bkgmode.polydegree;
    const bool polymode = (bkgmode.code == 1 || bkgmode.code == 4) && poly > 1;
    const bool chebmode = bkgmode.code == 3 && bkgmode.chebdegree > 1;
    double X = 0;
    bool xsmall = true;
    if (polymode) {
        X = patarrays.tthcorr[i] / bkgmode.reftth - 1.0;
        xsmall = std::fabs(X) <= 1e-7;
    }
    double cheb[37] = {};
    if (chebmode && q.nb > 0) {
        const double zero = globpars[globslot::zero];
        const double lo = patarrays.tthmin - 2 * zero, hi = patarrays.tthmax - 2 * zero;
        const double t = 2 * (patarrays.tthcorr[i] - lo) / (hi - lo) - 1;
        cheb[0] = 1;
        cheb[1] = t;
        for (int k = 1; k + 1 < 37; ++k) cheb[k + 1] = 2 * t * cheb[k] - cheb[k - 1];
    }
    for (int r = 1; r <= n; ++r) {
        const RowSrc& s = rowsrc[r];
        double d = 0;
        switch (s.kind) {
        case RowKind::column:
            d = s.fa * s.a[i];
            if (s.b) d += s.fb * s.b[i];
            break;
        case RowKind::bkgpoly:
            if (s.term == 0) d = 1;
            else if (polymode && !xsmall) d = std::pow(X, s.term);
            break;
        case RowKind::bkgcheb:
            if (!chebmode) d = s.term == 0 ? 1 : 0;
            else d = s.term == 0 ? 0.5 : cheb[s.term];
            break;
        case RowKind::zero: {
            double zb = 0;
            if (polymode) {
                // d(background)/d(zero) through 2theta_c = 2theta - 2 zero
                double sum = 0;
                for (int k = 1; k < poly; ++k) {
                    const double xk = k == 1 ? 1.0 : (xsmall ? 0.0 : std::pow(X, k - 1));
                    sum += k * globpars[k + 1] * xk;
                }
                zb = -(2.0 / bkgmode.reftth) * sum;
            }
            d = zb + s.a[i];
            break;
        }
        }
        row[r - 1] = d;
    }
}

void lsaccumulate(int n, const double* row, double w, double delta)
{
    NormalEq& q = normaleq;
    double* m = q.mat.data();
    for (int k = 0; k < n; ++k) {
        const double dk = row[k];
        if (dk == 0) continue;
        const double wd = w * dk;
        q.rhs[k + 1] += wd * delta;
        // upper triangle of column j: rows 0..j
        for (int j = k; j < n; ++j) m[std::size_t(k) + std::size_t(kMaxLsParams) * std::size_t(j)] += wd * row[j];
    }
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
    const int np = patarrays.npts;
    auto zero = [np](Array3<double>& a, int c, int ph) {
        if (a.n1 < np || c > a.n2 || ph > a.n3) return;
        std::fill_n(a.column(c, ph), np, 0.0);
    };
    for (int c = 1; c <= derprof.n2; ++c) zero(derprof, c, p);
    for (int c = 1; c <= 6; ++c) zero(derps, c, p);
    if (phasesets.npoplanes[p] > 1)
        for (int c = 1; c <= 4; ++c) zero(derop, c, p);
    if (lsgroups.atoms[p] > 0)
        for (int a = 1; a <= atomsof(p); ++a) {
            zero(derx, a, p);
            zero(dery, a, p);
            zero(derz, a, p);
            zero(derocc, a, p);
            zero(derbfac, a, p);
        }
}

void buildnormal(int slot, int n)
{
    NormalEq& q = normaleq;
    std::fill(phpars.shift.v.begin(), phpars.shift.v.end(), 0.0);
    const int built = lsnumber(slot);
    if (built != n)
        msgreport(kMsgFatal, "Normal equations: " + std::to_string(built) + " rows for " + std::to_string(n) +
                                 " refined parameters", 1);
    std::fill(q.rhs.begin(), q.rhs.begin() + n + 1, 0.0);
    for (int j = 0; j < n; ++j) std::fill_n(q.mat.begin() + std::size_t(kMaxLsParams) * j, n, 0.0);

    const int nph = nphasework.nphase;
    for (int p = 1; p <= nph; ++p) {
        const bool prep = lsgroups.cell[p] == 1 || lsgroups.atoms[p] > 0 || lsgroups.anisow[p] == 1 ||
                          lsgroups.anisob[p] == 1 || lsgroups.poplanes[p] > 0 || lsgroups.pofracs[p] > 0;
        if (!prep) continue;
        selphsym(p);
        const int model = phasesets.intmodel[p];
        if (phatomcount[p] > 0 && model == 0) {
            selphatoms(p);
            selphtypes(p);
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
        switch (phasesets.profiletype[p]) {
        case profiletype::pearson7:
            derpvii(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
            if (atoms) derpviiat(p, at, ihkl, phkl, setfc, setfc1, slot);
            break;
        case profiletype::gaussian:
            dergauss(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
            if (atoms) dergaussat(p, at, ihkl, phkl, setfc, setfc1, slot);
            break;
        case profiletype::lorentzian:
            derlorentz(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
            if (atoms) derlorentzat(p, at, ihkl, phkl, setfc, setfc1, slot);
            break;
        default:
            derpvoigt(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
            if (atoms) derpvoigtat(p, at, ihkl, phkl, setfc, setfc1, slot);
            break;
        }
    }

    static std::vector<double> row(kMaxLsParams);
    for (int i = 1; i <= patarrays.npts; ++i) {
        const double w = patarrays.w[i];
        if (w == 0) continue;
        lsderrow(i, row.data());
        const double delta = patarrays.y[i] - patarrays.bkg[i] - patarrays.yc[i];
        lsaccumulate(n, row.data(), w, delta);
    }
    lsmirror(n);

    lssolve(slot, n);
    shiftchecks(slot);
}
