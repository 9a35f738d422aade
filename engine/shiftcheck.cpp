// Shift checks and blocked parameters (see shiftcheck.hpp).
#include "engine/shiftcheck.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "engine/lsstate.hpp"
#include "records/workarrays.hpp"
#include "engine/hklterms.hpp"
#include "engine/lsphasecell.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"

namespace {

// Cell shifts of the current cycle by phase and cell place 1 to 6. cellshift fills them and
// cellcheck reads them, so cellshift has to run first for the same phase.
std::array<std::array<double, 7>, kMaxPhases + 1> cellshifts{};

constexpr double kDeg = std::numbers::pi / 180.0;

// For a minor phase a rejected shift can block a whole group of parameters instead of one. The
// limit is the exact complement of the test in tolerated, so minor phases get no tolerated
// outliers.
bool minor(int p) { return wfraction[p] <= 0.1; }

// Returns a reference, so assigning to it changes the new value itself. The place comes first in
// newval but second here.
double& nv(int p, int place) { return phpars.newval(place, p); }

// New value back to the previous one; with e.s.d. when asked.
void restore(int p, int place, bool esd)
{
    // Only the value and, if asked, its e.s.d. go back; the refinement flags are untouched, so
    // callers follow with blockplace to keep the parameter from being refined again.
    phpars.newval(place, p) = phpars.prev(place, p);
    if (esd) phpars.esd(place, p) = phpars.prevesd(place, p);
}

void report(int code, const std::string& text, bool listingonly)
{
    if (!listingonly) {
        msgreport(code, text, 2);
        return;
    }
    // Both globals are zero only while msgreport runs and get their values back afterwards. A
    // return added between these steps would leave them cleared for the rest of the run.
    const int wm = winmode, go = grafopen;
    winmode = 0;
    grafopen = 0;
    msgreport(code, text, 2);
    winmode = wm;
    grafopen = go;
}

// Tolerance of out-of-range reflections: the count allowed for the phase.
int tolerance(int p, int least)
{
    // One per cent of the reflections, rounded down, but not below `least`: 250 reflections allow
    // 2 outliers, while 80 allow none with least = 0 and 2 with least = 2.
    const int l = int(0.01 * nphasework.nrefl[p]);
    return std::max(l, least);
}

// Whether reflection i out of range may be tolerated; counts it when so.
bool tolerated(int p, int i, int& tolcount, int limit, double col7)
{
    // The counter belongs to the caller and covers one scan. It goes up only when the outlier is
    // accepted, so exactly `limit` of them pass and the next one fails the check.
    if (wfraction[p] > 0.1 && tolcount < limit && setfc(i, 7, p) < col7) {
        ++tolcount;
        return true;
    }
    return false;
}

std::string reflmsg(const char* what, int p, int i, double tth)
{
    return std::string(what) + fmti(p, 4) + " Refl. #" + fmti(i, 6) + " (2-th :" + fmtf(tth, 8, 3) + ")";
}

// Any flag other than 0 counts as refined here, whereas cellcheck takes only cell places whose
// flag is exactly 1.
bool refined(int slot, int p, int place) { return refflags(slot, place, p) != 0; }

// Takes all six cell parameters back to their previous values with their e.s.d. and stops their
// refinement, including those whose own shift was acceptable.
void blockcell(int p)
{
    for (int j = 1; j <= 6; ++j) {
        restore(p, j, true);
        blockplace(p, j);
    }
    blockmarks.cell[p] = 1;
}

// Ties one anisotropic tensor set of six (11 22 33 12 13 23) by family.
void tieaniso(int p, int first)
{
    // t(k) is the k-th term of the set as a reference, so each assignment writes into the new
    // values. `first` must be the place of the 11 term. In families 4 and 5 the 23 term leads and
    // 13 follows it; in family 6 everything follows 11 and 12. Other families keep six independent
    // terms.
    auto t = [&](int k) -> double& { return nv(p, first + k - 1); };
    const int fam = phfamily[p];
    if (fam == 4 || fam == 5) {
        t(2) = t(1);
        t(5) = t(6);
    } else if (fam == 6) {
        t(2) = t(1);
        t(3) = t(1);
        t(5) = t(4);
        t(6) = t(4);
    }
}

// Anisotropic replacement of an isotropic term: d^2 sum T_k q_k.
double anisoterm(int p, int first, int i)
{
    // Uses the terms that hklterms left in anisoterms.t, so hklterms must have been called for
    // this same reflection just before. Column 3 of setfc is 1/(4 d^2) and must not be 0.
    const double d2 = 1.0 / (4 * setfc(i, 3, p));
    double s = 0;
    for (int k = 1; k <= 6; ++k) s += nv(p, first + k - 1) * anisoterms.t[std::size_t(k)];
    return d2 * s;
}

// Width at theta in radians. The usual form is the root of u tan^2 + v tan + w: with u = 0.04, v =
// -0.02, w = 0.01 and tan = 0.5 the square is 0.01 and the width 0.1. The Lorentzian width is
// linear, w tan + v / cos, without u, and squaring it drops its sign. A square that is not
// positive gives 0, which any positive lower limit then rejects.
double fwhmof(int type, double w, double v, double u, double theta)
{
    const double t = std::tan(theta);
    double h2 = u * t * t + v * t + w;
    if (type == profiletype::lorentzian) {
        const double q = w * t + v / std::cos(theta);
        h2 = q * q;
    }
    return h2 > 0 ? std::sqrt(h2) : 0.0;
}

} // namespace

// Clears the parameter's flag in every cycle slot in use, not just the current one, so it stays
// fixed in later cycles. Later calls of refined in the same pass see the cleared flag too, and
// shiftchecks relies on that. Phase 0 clears nothing.
void blockplace(int p, int place)
{
    // The cycle count may exceed the slots kept, so the loop stops at the smaller of the two.
    const int nslots = std::min(ncycslots, kCycleSlots);
    for (int k = 1; k <= nslots; ++k) {
        if (p == 0)
            continue;
        refflags(k, place, p) = 0;
    }
}

// Copies the first axis to the axes tied to it, the second in families above 3 and also the third
// in family 6. The shifts are taken after this, so that they describe the tied values.
void cellshift(int p)
{
    if (phfamily[p] > 3) {
        nv(p, 2) = nv(p, 1);
        phpars.shift(2, p) = phpars.shift(1, p);
    }
    if (phfamily[p] == 6) {
        nv(p, 3) = nv(p, 1);
        phpars.shift(3, p) = phpars.shift(1, p);
    }
    for (int j = 1; j <= 6; ++j) cellshifts[p][j] = nv(p, j) - phcells.cell[p][j];
}

// Checks each refined cell place on its own; result is 1 if at least one shift was rejected.
void cellcheck(int slot, int p, int& result)
{
    result = 0;
    for (int j = 1; j <= 6; ++j) {
        if (refflags(slot, j, p) != 1) continue;
        const double s = std::fabs(cellshifts[p][j]);
        // The same shift is taken as a percentage of the present value and of the starting value,
        // the second with twice the limit. With a limit of 1 and a cell edge of 5.00, a shift of
        // 0.06 is 1.2 % and is rejected; the limit is halved for a phase below a fraction of 0.1,
        // where 0.03 (0.6 %) is already too much.
        const double a = 100 * s / phcells.cell[p][j];
        const double b = 100 * s / startcell[p][j];
        double L = phasesets.cellvar[p][j];
        if (wfraction[p] < 0.1) L /= 2;
        if (!(a > L || b > 2 * L)) continue;
        restore(p, j, true);
        const std::string text = "Cell Parameter Shift for phase #" + fmti(p, 4) + " Param. " + fmti(j, 6) +
                                 " is too large (" + fmtf(a, 8, 3) + "%-" + fmtf(b, 8, 3) +
                                 "). Shift rejected and Par.blocked.";
        report(printlevel == 0 ? kMsgBoxOnly : 0, text, true);
        blockplace(p, j);
        blockmarks.cell[p] = 1;
        result = 1;
    }
}

// Only a negative scale is refused; 0 passes. The e.s.d. of the cycle is kept.
void scalecheck(int slot, int p)
{
    if (!refined(slot, p, parslot::scale)) return;
    if (nv(p, parslot::scale) < 0) {
        restore(p, parslot::scale, false);
        blockplace(p, parslot::scale);
    }
}

// Result is 0 when the widths are accepted, 1 when they are rejected and the rejected width had w
// alone, and 2 when v or u was also in use. shiftchecks extends the block to the shape parameters
// only on 1.
void fwhmcheck(int slot, int p, int& result)
{
    (void)slot;
    result = 0;
    int tolcount = 0;
    const int L = tolerance(p, 0);
    const int type = phasesets.profiletype[p];
    // Copies, not references: after the restore below, the last test still has to see the rejected
    // v and u.
    const double w = nv(p, parslot::w), v = nv(p, parslot::v), u = nv(p, parslot::u);
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        const double tth = setfc(i, 2, p);
        const double H = fwhmof(type, w, v, u, tth * kDeg / 2);
        // Both limits belong to the allowed range.
        if (H >= phasesets.fwhmmin[p] && H <= phasesets.fwhmmax[p]) continue;
        if (tolerated(p, i, tolcount, L, 1.1)) continue;
        if (printlevel != 0)
            report(0, reflmsg("FWHM for phase #", p, i, tth) + ", fwhm = " + fmtf(H, 10, 5) +
                          " is getting out of allowed values. Parameter blocked.", true);
        result = 1;
        break;
    }
    if (result == 0) return;
    for (int place : {parslot::w, parslot::v, parslot::u}) {
        restore(p, place, true);
        blockplace(p, place);
    }
    blockmarks.width[p] = 1;
    if (u != 0 || v != 0) result = 2;
}

namespace {

// Scans the phase's reflections for a mixing parameter out of range: `mix` gives it at 2-theta,
// `inrange` judges it, `col7` is the intensity bound below which a few outliers are tolerated.
// The first one beyond the tolerance restores and blocks the shape places (asym..m2): 1, else 0.
template <class Mix, class InRange>
int mixblock(int p, double col7, Mix mix, InRange inrange)
{
    int tolcount = 0;
    // At least two outliers may be tolerated here even in a phase with few reflections, unlike in
    // the width checks.
    const int L = tolerance(p, 2);
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        const double tth = setfc(i, 2, p);
        const double m = mix(tth);
        if (inrange(m)) continue;
        if (tolerated(p, i, tolcount, L, col7)) continue;
        if (printlevel != 0)
            report(0, reflmsg("Mixing Parameter for phase #", p, i, tth) + ", mix = " + fmtf(m, 10, 5) +
                          " is getting out of allowed values. Parameter blocked.", true);
        // The loop counts on asym to m2 being consecutive places, so asymmetry is taken back
        // together with the mixing terms.
        for (int place = parslot::asym; place <= parslot::m2; ++place) {
            restore(p, place, true);
            blockplace(p, place);
        }
        return 1;
    }
    return 0;
}

} // namespace

// Evaluates m over the whole reflection list. The result has the same meaning as in fwhmcheck: 1
// for a rejected constant m, 2 when m1 or m2 made it vary with angle.
void mixpviicheck(int slot, int p, int& result)
{
    (void)slot;
    const double m0 = nv(p, parslot::m0), m1 = nv(p, parslot::m1), m2 = nv(p, parslot::m2);
    result = mixblock(
        p, 1.3,
        [&](double tth) {
            // The full 2-theta in radians, not theta. With m0 = 1, m1 = 0.5 and x = 0.5, m is 1 +
            // 1 = 2. The upper limit below is exclusive, the lower one inclusive.
            const double x = tth * kDeg;
            return m0 + m1 / x + m2 / (x * x);
        },
        [&](double m) { return m >= phasesets.mixmin[p] && m < phasesets.mixmax[p]; });
    if (result == 0) return;
    blockmarks.shape[p] = 1;
    if (m1 != 0 || m2 != 0) result = 2;
}

// Eta is a polynomial in tan theta, hence the halved angle, and both 0 and 1 are valid values.
void mixpvcheck(int slot, int p, int& result)
{
    (void)slot;
    const double m0 = nv(p, parslot::m0), m1 = nv(p, parslot::m1), m2 = nv(p, parslot::m2);
    result = mixblock(
        p, 1.1,
        [&](double tth) {
            const double t = std::tan(tth * kDeg / 2);
            return m0 + m1 * t + m2 * t * t;
        },
        [](double eta) { return eta <= 1 && eta >= 0; });
}

namespace {

// Anisotropic sets set0..set0+2 (six places each, switches set0+1..set0+3),
// each falling back to its isotropic place in `iso` when switched off;
// `value` combines the three at 2-theta and `inrange` judges the result. The
// first reflection out of range beyond the tolerance blocks all 18 places.
static_assert(anisosw::w == 1 && anisosw::v == 2 && anisosw::u == 3 && anisosw::m0 == 4 && anisosw::m1 == 5 &&
              anisosw::m2 == 6);

// Works on three consecutive tensor sets at once and stops at the first reflection that is not
// tolerated.
template <class Value, class InRange>
void aniblock(int p, int set0, const std::array<int, 3>& iso, const char* what, Value value, InRange inrange)
{
    // The tied terms must be in place before the scan, since anisoterm reads the new values
    // directly.
    for (int s = set0; s < set0 + 3; ++s) tieaniso(p, parslot::aniso + 6 * s);
    int tolcount = 0;
    const int L = tolerance(p, 0);
    const auto& sw = anisoflags.sw[p];
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        // Must come before anisoterm, which reads the terms of the reflection prepared last.
        hklterms(p, i, ihkl);
        double t[3];
        for (int k = 0; k < 3; ++k)
            t[k] = sw[set0 + k + 1] > 0 ? anisoterm(p, parslot::aniso + 6 * (set0 + k), i)
                                        : nv(p, iso[std::size_t(k)]);
        const double tth = setfc(i, 2, p);
        if (inrange(value(t[0], t[1], t[2], tth))) continue;
        if (tolerated(p, i, tolcount, L, 1.1)) continue;
        report(printlevel == 0 ? kMsgBoxOnly : 0,
               std::string(what) + " for phase #" + fmti(p, 4) + " Refl. #" + fmti(i, 6) + " 2-th :" +
                   fmtf(tth, 8, 3) + " is getting out of allowed values. Param.blocked.",
               false);
        // All three sets go back and are blocked, even if only one was switched on, because the
        // check judges their combined value. Their e.s.d. are left as they are.
        for (int place = parslot::aniso + 6 * set0; place < parslot::aniso + 6 * set0 + 18; ++place) {
            restore(p, place, false);
            blockplace(p, place);
        }
        return;
    }
}

} // namespace

void anifwhmcheck(int p)
{
    aniblock(
        p, 0, {parslot::w, parslot::v, parslot::u}, "FWHM Anis.",
        [](double W, double V, double U, double tth) {
            const double t = std::tan(tth * kDeg / 2);
            return W + V * t + U * t * t;
        },
        [](double h2) { return h2 > 1e-5; });
}

// Same form in 2-theta as mixpviicheck, but the upper limit is the fixed value 20 instead of the
// phase's mixmax.
void anibetacheck(int p)
{
    aniblock(
        p, 3, {parslot::m0, parslot::m1, parslot::m2}, "BETA Anis.",
        [](double M0, double M1, double M2, double tth) {
            const double x = tth * kDeg;
            return M0 + M1 / x + M2 / (x * x);
        },
        [&](double m) { return m < 20 && m >= phasesets.mixmin[p]; });
}

void bcheck(int p)
{
    for (int a = 1; a <= phatomcount[p]; ++a) {
        // Each atom has five places from 51 on, and the fourth is B: atom 1 has it at 54, atom 3
        // at 64. Accepted values lie above 0 and up to 15; others are taken back without a
        // message.
        const int place = 50 + 5 * (a - 1) + 4;
        const double B = nv(p, place);
        if (B > 0 && B <= 15) continue;
        restore(p, place, false);
        blockplace(p, place);
    }
}

// Handles the occupancy, the fifth place of an atom, and then carries refined places 1 to 4 over
// to the partner on the same site.
void occcheck(int slot, int p)
{
    for (int a = 1; a <= phatomcount[p]; ++a) {
        const int base = 50 + 5 * (a - 1);
        const int partner = sitepartner[p][a];
        const int pbase = 50 + 5 * (partner - 1);
        // A partner number outside the phase's atoms means there is none; without this test pbase
        // would point at places of no atom.
        const bool haspartner = partner >= 1 && partner <= phatomcount[p];
        if (refflags(slot, base + 5, p) > 0) {
            if (sitecount[p][a] == 1) {
                const double occ = nv(p, base + 5);
                if (occ > 1 || occ < 0) {
                    restore(p, base + 5, false);
                    report(0, "Occupancy factor for atom #" + fmti(a, 4) + " of phase #" + fmti(p, 4) +
                                  " is getting out (" + fmtf(occ, 8, 5) + "). Shift rejected and Par.blocked.",
                           false);
                    blockplace(p, base + 5);
                }
            } else if (haspartner) {
                // the site total stays as before the cycle
                nv(p, pbase + 5) = phpars.prev(base + 5, p) + phpars.prev(pbase + 5, p) - nv(p, base + 5);
                phpars.esd(pbase + 5, p) = 0;
            }
        }
        if (sitecount[p][a] > 1 && haspartner)
            for (int q = 1; q <= 4; ++q)
                if (refflags(slot, base + q, p) > 0) {
                    nv(p, pbase + q) = nv(p, base + q);
                    phpars.esd(pbase + q, p) = 0;
                }
    }
}

// Runs the checks of one cycle for every phase, only for the parameter groups the phase has in
// lsgroups. Each check may clear flags that later steps test, so the order matters.
void shiftchecks(int slot)
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (lsgroups.cell[p] == 1) {
            cellshift(p);
            int res = 0;
            cellcheck(slot, p, res);
            // A minor phase loses its whole cell refinement after one rejected shift. Otherwise
            // lsphasecell goes on with the new cell, in which rejected parameters already have
            // their previous values.
            if (res != 0 && minor(p)) blockcell(p);
            else lsphasecell(p);
        }
        if (lsgroups.profile[p] == 1) {
            // Notes whether a profile place was refined before the checks; this has to be read
            // first because the checks clear the flags.
            bool before = false;
            for (int place = parslot::asym; place <= parslot::u; ++place) before = before || refined(slot, p, place);
            scalecheck(slot, p);
            int rf = 0, rm = 0;
            if (refined(slot, p, parslot::w) || refined(slot, p, parslot::v) || refined(slot, p, parslot::u))
                fwhmcheck(slot, p, rf);
            bool shape = false;
            for (int place = parslot::asym; place <= parslot::m2; ++place) shape = shape || refined(slot, p, place);
            if (shape) {
                if (phasesets.profiletype[p] == profiletype::pearson7) mixpviicheck(slot, p, rm);
                else if (phasesets.profiletype[p] == profiletype::pseudovoigt) mixpvcheck(slot, p, rm);
            }
            // In a minor phase a rejected constant width also stops the shape parameters, and a
            // rejected constant shape stops the widths. These places are only blocked and keep
            // their new values.
            if (minor(p)) {
                if (rf == 1) {
                    blockmarks.shape[p] = 1;
                    for (int place = parslot::asym; place <= parslot::m2; ++place) blockplace(p, place);
                }
                if (rm == 1) {
                    blockmarks.width[p] = 1;
                    for (int place = parslot::w; place <= parslot::u; ++place) blockplace(p, place);
                }
            }
            bool after = false;
            for (int place = parslot::asym; place <= parslot::u; ++place) after = after || refined(slot, p, place);
            // The checks have just blocked the last refined profile place, so the cell is taken
            // back and fixed as well, and lsphasecell runs again on the restored cell.
            if (before && !after) {
                blockcell(p);
                lsphasecell(p);
            }
        }
        if (lsgroups.anisow[p] == 1) anifwhmcheck(p);
        if (lsgroups.anisob[p] == 1 && phasesets.profiletype[p] == profiletype::pearson7) anibetacheck(p);
        if (lsgroups.atoms[p] > 0) {
            bcheck(p);
            occcheck(slot, p);
        }
        if (lsgroups.poplanes[p] > 0 || lsgroups.pofracs[p] > 0) blockparam(p);
    }
}

// Checks the mixing parameter, not the width, and works on the phase record rather than on the new
// values. The first reflection out of range replaces the angle dependence by a constant: mixmin
// for Pearson VII, whichever limit was passed, and the nearer of 0 and 1 for pseudo-Voigt. A
// constant needs no further scan, so it returns; the other shapes leave at once.
void fwhmcaglioti(int p)
{
    auto& rec = phasesets.phrecord[p];
    const int type = phasesets.profiletype[p];
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        const double tth = setfc(i, 2, p);
        if (type == profiletype::pearson7) {
            const double x = tth * kDeg;
            const double m = rec[phrec::m0] + rec[phrec::m1] / x + rec[phrec::m2] / (x * x);
            if (m < phasesets.mixmin[p] || !(m < phasesets.mixmax[p])) {
                rec[phrec::m0] = phasesets.mixmin[p];
                rec[phrec::m1] = rec[phrec::m2] = 0;
                return;
            }
        } else if (type == profiletype::pseudovoigt) {
            const double t = std::tan(tth * kDeg / 2);
            const double eta = rec[phrec::m0] + rec[phrec::m1] * t + rec[phrec::m2] * t * t;
            if (eta < 0 || eta > 1) {
                rec[phrec::m0] = eta < 0 ? 0.0 : 1.0;
                rec[phrec::m1] = rec[phrec::m2] = 0;
                return;
            }
        } else {
            return;
        }
    }
}

// The first width outside the limits resets the phase's width terms, with no tolerated outliers
// and no message.
void fwhmrange(int p)
{
    auto& rec = phasesets.phrecord[p];
    const int type = phasesets.profiletype[p];
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        const double tth = setfc(i, 2, p);
        const double H = fwhmof(type, rec[phrec::w], rec[phrec::v], rec[phrec::u], tth * kDeg / 2);
        if (H >= phasesets.fwhmmin[p] && H <= phasesets.fwhmmax[p]) continue;
        // For the shapes with a squared width 0.01 means a constant 0.1 degrees. For the
        // Lorentzian w multiplies tan theta, so 0.1 gives a width of 0.1 tan theta.
        rec[phrec::w] = type == profiletype::lorentzian ? 0.1 : 0.01;
        rec[phrec::v] = rec[phrec::u] = 0;
        rec[phrec::asym] = 0;
        return;
    }
}
