// Automatic strategies (see strategies.hpp).
#include "rietveld/strategies.hpp"

#include "records/datasettings.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "prelim/loaders.hpp"
#include "records/rietwords.hpp"
#include "rietveld/flags.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"

namespace {

int nphase() { return nphasework.nphase; }
int planes(int p) { return phasesets.npoplanes[p]; }

// Shift limit k (1 general, 2 cell, 3 atoms, 4 background) and its base.
double& limit(int k)
{
    // Returns a reference so that limits() can assign through it; any k other than 1 to 3 means
    // the background.
    switch (k) {
    case 1: return dampfac.general;
    case 2: return dampfac.cell;
    case 3: return dampfac.atoms;
    default: return dampfac.bkg;
    }
}
double base(int k)
{
    switch (k) {
    case 1: return shiftbase.general;
    case 2: return shiftbase.cell;
    case 3: return shiftbase.atoms;
    default: return shiftbase.bkg;
    }
}
// The limits of most stages: bases 1, 2, then limit 3 from base 4 (0 in the
// stages that refine no atoms on purpose) and limit 4 from base 3.
void limits(double l2, double l3)
{
    limit(1) = base(1);
    limit(2) = l2;
    limit(3) = l3;
    limit(4) = base(3);
}

void flag(int p, int place, int value = 1)
{
    // The flag is written to all cycle slots, so a parameter is either refined or held throughout
    // the stage.
    for (int s = 1; s <= kCycleSlots; ++s) refflags(s, place, p) = value;
}
void unflag(int p, int place) { flag(p, place, 0); }

void bkgzero()
{
    for (int s = 1; s <= kCycleSlots; ++s) {
        globflags(s, globgroup::bkg) = 1;
        globflags(s, globgroup::zero) = 1;
    }
}

// The cell parameters that the phase's crystal family leaves free.
void cell(int p, int value = 1)
{
    // Parameter i sits at place cell - 1 + i, so i = 3 is cell + 2. Value 0 takes the same path
    // and releases exactly what value 1 would set.
    for (int i = 1; i <= 6; ++i)
        if (cellchoice.choice[p][i] == 1) flag(p, parslot::cell - 1 + i, value);
}
// Asym, m0, m1, m2, w, v, u, Scale.
void profile(int p, int value = 1)
{
    // Relies on the places from asym to scale being consecutive; the scale is part of the set, so
    // profile(p, 0) holds it too.
    for (int place = parslot::asym; place <= parslot::scale; ++place) flag(p, place, value);
}
// PO-1, and PO-2 and PO-3 for the further planes.
void poall(int p)
{
    for (int i = 1; i <= planes(p); ++i) flag(p, parslot::po1 - 1 + i);
}
// f0-2 and f0-3 of the further planes.
void fractions(int p)
{
    if (planes(p) >= 2) flag(p, parslot::f02);
    if (planes(p) >= 3) flag(p, parslot::f03);
}
// PO-i of each plane not blocked in an earlier stage.
void pounblocked(int p)
{
    // Mark 0 means free to refine, 1 means blocked.
    for (int i = 1; i <= planes(p); ++i)
        if (pomarks[p][i] == 0) flag(p, parslot::po1 - 1 + i);
}
int atomsinuse(int p) { return phasesets.intmodel[p] == 2 ? 0 : phatomcount[p]; }
// True only for a single phase with a nonzero intensity model.
bool oneleb() { return nphase() == 1 && phasesets.intmodel[1] > 0; }

// Shapes the profile type does not use: m0, m1, m2 of the Gaussian and
// Lorentzian types, u of the Lorentzian.
void shapeless(int p)
{
    // Only clears flags, so it has to run after profile() or the single flags have been set.
    const int type = phasesets.profiletype[p];
    if (type != profiletype::gaussian && type != profiletype::lorentzian) return;
    for (int place : {parslot::m0, parslot::m1, parslot::m2}) unflag(p, place);
    if (type == profiletype::lorentzian) unflag(p, parslot::u);
}

} // namespace

void autostratinit(int& strategy, int& kstage)
{
    // Past its two stages the strategy hands over to 5 or 1 at stage 1. It returns before
    // clearflags, so the flags and limits of the last stage stay until the next strategy sets its
    // own.
    if (kstage >= 3) {
        strategy = strat5req != 0 ? 5 : 1;
        kstage = 1;
        return;
    }
    clearflags(0);
    if (kstage == 1) {
        bkgzero();
        for (int p = 1; p <= nphase(); ++p) flag(p, parslot::scale);
    } else if (kstage == 2) {
        for (int p = 1; p <= nphase(); ++p) {
            cell(p);
            flag(p, parslot::w);
            flag(p, parslot::m0);
        }
    }
    // Atom shifts are limited to 0, as neither stage refines atoms.
    limits(base(2), 0);
}

void autostrat1(int& strategy, int& kstage)
{
    // After three stages strategy 2 takes over, with both stop words cleared so that it does not
    // begin as already stopped.
    if (kstage == 4) {
        strategy = 2;
        kstage = 1;
        KSTOP = 0;
        kstopp = 0;
        return;
    }
    clearflags(0);
    if (kstage == 1) {
        strat1turn = 0;
        tightmode = 1;
        for (int p = 1; p <= nphase(); ++p) {
            poall(p);
            // All five marks are blocked first, then those of existing planes are freed: two
            // planes give 0, 0, 1, 1, 1.
            for (int k = 1; k <= 5; ++k) pomarks[p][k] = 1;
            for (int i = 1; i <= planes(p); ++i) pomarks[p][i] = 0;
        }
    } else if (kstage == 2) {
        tightmode = 1;
        for (int p = 1; p <= nphase(); ++p) {
            const int n = planes(p);
            if (n <= 0) continue;
            int m = 0;
            for (int i = 1; i <= n; ++i) m += pomarks[p][i];
            // A split is made only when some planes, but not all, are marked, and only while
            // strat1turn is 0. With three planes marked 0, 1, 0 the sum is 1: plane 2 is refined
            // and the marks become 1, 0, 1. Otherwise the fractions of the further planes are
            // refined.
            if (strat1turn == 0 && m > 0 && m < n) {
                // Refine the planes that left their band, hold the others.
                for (int i = 1; i <= n; ++i) {
                    if (pomarks[p][i] == 1) {
                        flag(p, parslot::po1 - 1 + i);
                        pomarks[p][i] = 0;
                    } else {
                        pomarks[p][i] = 1;
                    }
                }
                strat1turn = 1;
                kstage = 2;
            } else if (n > 1) {
                fractions(p);
                pomarks[p][poval::f02] = 0;
                if (n == 3) pomarks[p][poval::f03] = 0;
            }
        }
    } else if (kstage == 3) {
        tightmode = 100;
        for (int p = 1; p <= nphase(); ++p) flag(p, parslot::scale);
    }
    limits(base(2), base(4));
}

void autostrat2(int&, int& kstage)
{
    // Leaves flags and limits as they are once the stages are done.
    if (kstage == 4) return;
    clearflags(0);
    if (kstage <= 0) {
        tightmode = 100;
    } else {
        tightmode = 1;
        // Parameters are added step by step: orientation with fractions in stage 1, then
        // background, cell, w and m0 in stage 2, and the whole profile in stage 3. Stage 0 or
        // below flags nothing.
        if (kstage >= 2) bkgzero();
        for (int p = 1; p <= nphase(); ++p) {
            poall(p);
            if (kstage == 1) fractions(p);
            if (kstage == 2) {
                cell(p);
                flag(p, parslot::w);
                flag(p, parslot::m0);
            } else if (kstage == 3) {
                cell(p);
                profile(p);
            }
            // Marks are renewed at each stage, so a plane blocked in an earlier stage is tried
            // again.
            for (int k = poval::po1; k <= poval::po3; ++k) pomarks[p][k] = 1;
            for (int i = 1; i <= planes(p); ++i) pomarks[p][i] = 0;
        }
    }
    limits(base(2), base(4));
}

void autostrat3(int& kstage)
{
    clearflags(0);
    bkgzero();
    for (int p = 1; p <= nphase(); ++p) {
        const bool hasplanes = planes(p) > 0;
        // Phases with planes go first, those without second, and from stage 3 on all are refined
        // together.
        const bool take = kstage >= 3 || (kstage == 1 && hasplanes) || (kstage == 2 && !hasplanes);
        if (!take) continue;
        pounblocked(p);
        cell(p);
        profile(p);
        // Cleared when the phase has its own stage, so that marks found at stage 3 stem from no
        // earlier round.
        if (kstage <= 2) blockmarks.cell[p] = blockmarks.shape[p] = blockmarks.width[p] = 0;
    }
    for (int p = 1; p <= nphase(); ++p) {
        // Blocked groups are held at stage 3 only; a later stage frees them again.
        if (kstage == 3) {
            if (blockmarks.cell[p] == 1) cell(p, 0);
            if (blockmarks.shape[p] == 1)
                for (int place : {parslot::asym, parslot::m0, parslot::m1, parslot::m2}) unflag(p, place);
            if (blockmarks.width[p] == 1)
                for (int place : {parslot::w, parslot::v, parslot::u}) unflag(p, place);
        }
        // A phase below 5 % has too little weight to carry these parameters: at 0.04 it keeps at
        // most its orientation flags, while at exactly 0.05 it keeps everything.
        if (wfraction[p] < 0.05) {
            cell(p, 0);
            profile(p, 0);
        }
        shapeless(p);
    }
    if (kstage == 1)
        limits(base(2), 0);
    else if (kstage >= 2)
        limits(base(2), base(4));
}

void autostrat4(int& kstage, int savedrestart)
{
    clearflags(0);
    if (kstage >= 1) bkgzero();
    for (int p = 1; p <= nphase(); ++p) {
        if (kstage == 1) {
            flag(p, parslot::scale);
            // The cell joins the scale this early only for a single Le Bail phase with one atom in
            // a run that is not a restart.
            if (nphase() == 1 && phasesets.intmodel[p] == 1 && savedrestart == 0 && atomsinuse(p) == 1) cell(p);
        } else if (kstage == 2) {
            cell(p);
            for (int place : {parslot::scale, parslot::w, parslot::m0}) flag(p, place);
            if (oneleb()) flag(p, parslot::asym);
            // Orientation is refined here only for exactly one plane.
            if (planes(p) == 1) flag(p, parslot::po1);
        } else if (kstage >= 3) {
            cell(p);
            profile(p);
            if (planes(p) == 1) flag(p, parslot::po1);
        }
    }
    for (int p = 1; p <= nphase(); ++p) {
        if (wfraction[p] < 0.05) {
            // The value itself is set to 0, not just held, so an asymmetry from an earlier stage
            // does not survive.
            phasesets.phrecord[p][phrec::asym] = 0.0;
            unflag(p, parslot::asym);
        }
        shapeless(p);
        // Applies up to 10 reflections and, unlike the test above, includes a fraction of exactly
        // 0.05.
        if (phasesets.profiletype[p] == profiletype::lorentzian && nphasework.nrefl[p] < 11 && wfraction[p] <= 0.05)
            unflag(p, parslot::v);
    }
    // Stage 1 limits cell shifts to 0 unless there is a single phase with an intensity model.
    // Stage 0 leaves the limits untouched.
    if (kstage == 1)
        limits(oneleb() ? base(2) : 0, 0);
    else if (kstage >= 2)
        limits(base(2), base(4));
}
