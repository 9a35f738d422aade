// Refine-flag routines (see flags.hpp).
#include "rietveld/flags.hpp"

#include <cmath>

#include "records/datasettings.hpp"
#include "engine/lsstate.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"

namespace {

// Tensors in place order: w, v, u, b0, b1, b2, each of six components
// 11 22 33 12 13 23. Component c (1..6) of tensor t (1..6) sits at place
// 14 + 6 (t - 1) + c of the parameter vector, record place 8 + 6 (t - 1) + c.
constexpr int kTensors = 6;
enum comp : int { c11 = 1, c22 = 2, c33 = 3, c12 = 4, c13 = 5, c23 = 6 };

int tplace(int t, int c) { return parslot::aniso - 1 + 6 * (t - 1) + c; }
int trec(int t, int c) { return phrec::aniso_w - 1 + 6 * (t - 1) + c; }

// The isotropic record place that tensor t replaces: w, v, u, m0, m1, m2.
constexpr int kIsoRec[kTensors + 1] = {0, phrec::w, phrec::v, phrec::u, phrec::m0, phrec::m1, phrec::m2};
// The six cell parameters head the parameter vector but are no part of the phase record, hence the
// offset of 6.
int isoplace(int t) { return kIsoRec[t] + 6; }

int nphase() { return nphasework.nphase; }

void clearall(int p, int place)
{
    for (int s = 1; s <= kCycleSlots; ++s) refflags(s, place, p) = 0;
}

// Slots above ncycslots keep their flags, unlike in clearall; the second bound keeps the index
// inside the flag slots should ncycslots be larger.
void clearused(int p, int place)
{
    for (int s = 1; s <= ncycslots && s <= kCycleSlots; ++s) refflags(s, place, p) = 0;
}

// Copies component `from` of tensor t into component `to`, value and e.s.d.s.
void tie(int p, int t, int to, int from)
{
    phasesets.phrecord[p][trec(t, to)] = phasesets.phrecord[p][trec(t, from)];
    phpars.esd(tplace(t, to), p) = phpars.esd(tplace(t, from), p);
    phpars.esdc(tplace(t, to), p) = phpars.esdc(tplace(t, from), p);
}

// Current and reference value of orientation place k (1..5) of phase p.
double& pocur(int p, int k) { return phasesets.po[p][k]; }
double poref(int p, int k) { return phpars.prev(parslot::po1 - 1 + k, p); }

// Puts the current value and newval back to the reference together, so neither copy keeps the
// rejected value. The mark makes blockparam pass over this place afterwards.
void poblock(int p, int k)
{
    pocur(p, k) = poref(p, k);
    phpars.newval(parslot::po1 - 1 + k, p) = poref(p, k);
    pomarks[p][k] = 1;
    clearused(p, parslot::po1 - 1 + k);
}

} // namespace

void clearflags(int mode)
{
    std::fill(refflags.flags.begin(), refflags.flags.end(), 0);
    for (auto& slot : globflags.f) slot.fill(0);
    if (mode == 1) {
        for (int p = 1; p <= nphase(); ++p)
            for (int s = 1; s <= kCycleSlots; ++s) refflags(s, parslot::scale, p) = 1;
        dampfac = DampFac{0.7, 0.0, 0.0, 0.0};
    } else if (mode == 5) {
        dampfac = shiftbase;
    }
}

void clrwidthflags()
{
    for (int p = 1; p <= nphase(); ++p) {
        const int type = phasesets.profiletype[p];
        if (type != profiletype::gaussian && type != profiletype::lorentzian) continue;
        for (int place : {parslot::m0, parslot::m1, parslot::m2}) clearall(p, place);
        // The b0, b1, b2 tensors replace m0, m1, m2 and tensor 3 replaces u. Their flags go
        // together, since setphflags would switch a tensor on from a single leftover flag.
        for (int t = 4; t <= 6; ++t)
            for (int c = 1; c <= 6; ++c) clearall(p, tplace(t, c));
        if (type == profiletype::lorentzian) {
            clearall(p, parslot::u);
            for (int c = 1; c <= 6; ++c) clearall(p, tplace(3, c));
        }
    }
}

void clrlebflags(int& count)
{
    count = 0;
    for (int p = 1; p <= nphase(); ++p) {
        const int n = phatomcount[p];
        auto place = [](int a, int k) { return atomplace(a, k); };
        if (phasesets.intmodel[p] > 0 && n > 0)
            for (int a = 1; a <= n; ++a)
                for (int k = 1; k <= 5; ++k) clearall(p, place(a, k));
        for (int a = 1; a <= n; ++a) {
            if (atomflags.sitemode[p][a] == 2) {
                // In site mode 2 the fifth switch holds the number of the partner atom; a number
                // outside 1 to n leaves the atom unpaired.
                const int b = atomflags.sw[p][5][a];
                if (b >= 1 && b <= n) {
                    // If a is unflagged in slot 1 but b is flagged, mode 2 passes to b. If a is
                    // flagged, the pair gets coefficients 1 and -1 and b loses its flag in the
                    // slots in use.
                    if (refflags(1, place(a, 5), p) != 1) {
                        if (refflags(1, place(b, 5), p) == 1) {
                            atomflags.sitemode[p][b] = 2;
                            atomflags.sitemode[p][a] = 0;
                        }
                    } else {
                        atomflags.occcoef[p][a] = 1.0;
                        atomflags.occcoef[p][b] = -1.0;
                        clearused(p, place(b, 5));
                    }
                }
            }
            for (int k = 1; k <= 5; ++k) {
                if (atomflags.sw[p][k][a] == 0) clearused(p, place(a, k));
                if (refflags(1, place(a, k), p) == 1) ++count;
            }
        }
    }
}

// Families 4 and 5 have b = a, so 22 follows 11 and 13 follows 23; family 6 leaves just 11 and 12
// independent. For the w tensor, family 4 copies place 15 into 16 and place 20 into 19.
void tieflags(int p)
{
    const int family = phfamily[p];
    const bool width = anisobroad.width[p] == 1, shape = anisobroad.shape[p] == 1;
    for (int t = 1; t <= kTensors; ++t) {
        if (!(t <= 3 ? width : shape)) continue;
        if (family == 4 || family == 5) {
            tie(p, t, c22, c11);
            tie(p, t, c13, c23);
        } else if (family == 6) {
            tie(p, t, c22, c11);
            tie(p, t, c33, c11);
            tie(p, t, c13, c12);
            tie(p, t, c23, c12);
        }
    }
}

void setphflags(int& count)
{
    for (int p = 1; p <= nphase(); ++p) {
        for (int i = 1; i <= 6; ++i) curcell(6 + i) = phcells.recip[p][i];
        const double cosal = phcells.recip[p][4], cosbe = phcells.recip[p][5], cosga = phcells.recip[p][6];
        for (int t = 1; t <= kTensors; ++t) {
            // A tensor that is already on keeps its values; starting it again would overwrite
            // them.
            if (anisoflags.sw[p][t] != 0) continue;
            bool flagged = false;
            for (int c = 1; c <= 6 && !flagged; ++c)
                for (int s = 1; s <= kCycleSlots && !flagged; ++s) flagged = refflags(s, tplace(t, c), p) != 0;
            if (!flagged) continue;
            anisoflags.sw[p][t] = 1;
            auto& rec = phasesets.phrecord[p];
            // The start is the isotropic value times the metric of unit reciprocal axes: 0.02 with
            // cos gamma* = 0.5 gives 0.02 on the diagonal and 0.01 for component 12.
            const double iso = rec[kIsoRec[t]];
            rec[trec(t, c11)] = iso;
            rec[trec(t, c22)] = iso;
            rec[trec(t, c33)] = iso;
            rec[trec(t, c12)] = iso * cosga;
            rec[trec(t, c13)] = iso * cosbe;
            rec[trec(t, c23)] = iso * cosal;
        }
    }
    for (int p = 1; p <= nphase(); ++p) tieflags(p);

    count = 0;
    for (int s = 1; s <= kCycleSlots; ++s) {
        for (int p = 1; p <= nphase(); ++p) {
            for (int i = 1; i <= 6; ++i)
                if (cellchoice.choice[p][i] == 0) refflags(s, parslot::cell - 1 + i, p) = 0;
            // Pairs 11, 22, 33 with 12, 13, 23. With b tied this clears 22 and 13, with c tied 33
            // and 23, the same components that tieflags overwrites, so the two must change
            // together.
            static constexpr int kOff[4] = {0, c12, c13, c23};
            for (int c = 1; c <= 3; ++c) {
                if (cellchoice.choice[p][c] != 0) continue;
                for (int t = 1; t <= kTensors; ++t) {
                    refflags(s, tplace(t, c), p) = 0;
                    refflags(s, tplace(t, kOff[c]), p) = 0;
                }
            }
            for (int t = 1; t <= kTensors; ++t)
                if (anisoflags.sw[p][t] != 0) refflags(s, isoplace(t), p) = 0;
            // Summed after the clearing, so tied components do not count: family 4 with the six
            // flags of one tensor set keeps 11 and 33 and adds 2.
            int sum = 0;
            for (int t = 1; t <= kTensors; ++t)
                for (int c = c11; c <= c33; ++c) sum += refflags(s, tplace(t, c), p);
            anisoflags.count[p] = sum;
            count += sum;
        }
    }
}

void clratomflags()
{
    for (int p = 1; p <= nphase(); ++p) {
        if (phasesets.npoplanes[p] != 0) continue;
        for (int place = parslot::po1; place <= parslot::f03; ++place) clearall(p, place);
    }
}

void blockparam(int p)
{
    const double band = tightmode == 1 ? 0.5 : 1.0;
    // With a band of 0.5 and a reference of 1.0, a value of 1.6 goes back to 1.0. Marked places
    // are skipped, so a blocked value is not tested again.
    for (int k = poval::po1; k <= poval::po3; ++k) {
        const double v = pocur(p, k);
        if (pomarks[p][k] == 0 && (v <= 0 || std::abs(v - poref(p, k)) > band)) poblock(p, k);
    }
    auto fractionout = [&](int k) {
        const double v = pocur(p, k);
        return std::abs(v - poref(p, k)) > band || v <= 0.001 || v >= 0.999;
    };
    const int planes = phasesets.npoplanes[p];
    if (planes >= 2 && pomarks[p][poval::f02] == 0 && fractionout(poval::f02)) poblock(p, poval::f02);
    if (planes >= 3 && pomarks[p][poval::f03] == 0) {
        if (fractionout(poval::f03)) poblock(p, poval::f03);
        // Plane 1 gets what the other two leave. Fractions 0.6 and 0.45 may each pass alone, yet
        // their sum of 1.05 would make plane 1 negative, so both are blocked.
        const double sum = pocur(p, poval::f02) + pocur(p, poval::f03);
        if (sum <= 0.001 || sum >= 0.999) {
            poblock(p, poval::f02);
            poblock(p, poval::f03);
        }
    }
}

// Adds the flag words themselves, so a parameter flagged in three slots adds 3; the result is not
// the number of distinct parameters.
void countrefined(int& n)
{
    n = 0;
    for (int s = 1; s <= kCycleSlots; ++s) {
        for (int g = 1; g <= 4; ++g) n += globflags(s, g);
        for (int p = 1; p <= nphase(); ++p)
            for (int place = 1; place <= parslot::nphase; ++place) n += refflags(s, place, p);
    }
}
