// Snapshot and comparison of the user's corrections (see usercorrect.hpp).
#include "rietveld/usercorrect.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "engine/calcpat.hpp"
#include "engine/fixedbkg.hpp"
#include "engine/intensity.hpp"
#include "engine/shiftcheck.hpp"
#include "records/background.hpp"
#include "prelim/bkgmodel.hpp"
#include "prelim/bkgrebuild.hpp"
#include "prelim/pofactors.hpp"
#include "engine/brindley.hpp"
#include "rietveld/finalres.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace {

// Absolute tolerance, whatever the size of the value: 0.25 against 0.2505 counts as unchanged,
// 0.25 against 0.252 as changed. The sum checks on orientation and weight fractions use it too.
constexpr double kTol = 0.001;
bool differs(double a, double b) { return std::fabs(a - b) > kTol; }

// Intensity model 2 works from stored intensities, so its atoms count as none: recompute then
// skips the structure factors from atoms and usercorrect skips the atom comparison.
int natomsinuse(int p) { return phasesets.intmodel[p] == 2 ? 0 : phatoms.ph[p].natoms; }

bool planeused(const std::array<double, 4>& t) { return t[1] != 0 || t[2] != 0 || t[3] != 0; }

// Moves the used planes of phase p up to the first places, each with its
// factor and (from place 2 on) its fraction; empty places get 0 0 0, the
// factor 1.0 and the fraction 0.
void compactplanes(int p)
{
    auto& pl = phasesets.poplane[p];
    auto& po = phasesets.po[p];
    const std::array<double, 4> none{};
    // The new order is gathered in copies, so each old place is read before it is overwritten.
    std::array<std::array<double, 4>, 4> newpl{};
    std::array<double, 4> factor{0, 1.0, 1.0, 1.0}, frac{0, 0, 0, 0};
    int n = 0;
    for (int j = 1; j <= 3; ++j) {
        if (!planeused(pl[j])) continue;
        ++n;
        newpl[n] = pl[j];
        factor[n] = po[poval::po1 - 1 + j];
        // The first plane has no stored fraction; its share is what the others leave of 1. With
        // f02 = 0.3, f03 = 0.2 and plane 1 cleared, plane 2 moves to place 1 and its 0.3 is
        // dropped, plane 3 moves to place 2 and f02 becomes 0.2, so the first plane now has 0.8.
        frac[n] = j >= 2 ? po[poval::f02 - 2 + j] : 0.0;
    }
    for (int i = 1; i <= 3; ++i) {
        pl[i] = i <= n ? newpl[i] : none;
        po[poval::po1 - 1 + i] = factor[i];
    }
    po[poval::f02] = n >= 2 ? frac[2] : 0.0;
    po[poval::f03] = n >= 3 ? frac[3] : 0.0;
    // The count decides whether recompute calls pofactors and whether usercorrect checks the
    // fraction sum, so it must follow each change of the planes.
    phasesets.npoplanes[p] = n;
}

// Structure factors, orientation factors, Lp and window factors of phase p
// after its atoms, model, cell or orientation changed.
void recompute(int p, Array3<double>& setfc, Array3<int>& ihkl, Array3<double>& setfc1, Array3<double>& fobs)
{
    profredo[p] = 1;
    selphsym(p);
    celltie(p, ihkl, setfc);
    if (natomsinuse(p) > 0) {
        selphatoms(p);
        selphaux(p);
        strfactors(p, 3, ihkl, setfc, setfc1);
    }
    const int nrefl = nphasework.nrefl[p];
    // Inside these two steps, models 1 and 2 take column 1 from fobs or from the stored list. The
    // copy comes after strfactors so that it overrides anything computed from atoms there.
    if (steprun.prelim == 1 || steprun.rietveld == 1) {
        if (phasesets.intmodel[p] == 1)
            for (int j = 1; j <= nrefl; ++j) setfc(j, 1, p) = fobs(j, 1, p);
        else if (phasesets.intmodel[p] == 2)
            for (int j = 1; j <= nrefl; ++j) setfc(j, 1, p) = storedfobs(p, j);
    }
    // Back to neutral values first: pofactors is skipped for a phase without planes, and values
    // from an earlier call would otherwise remain after its last plane was cleared.
    for (int j = 1; j <= nrefl; ++j) {
        setfc1(j, 1, p) = 1.0;
        setfc1(j, 10, p) = 0.0;
        setfc1(j, 13, p) = 0.0;
    }
    if (phasesets.npoplanes[p] > 0) pofactors(p, ihkl, setfc1);
    lpfactor(p, ihkl, setfc, setfc1);
    maxintens(p, ihkl, setfc, setfc1);
}

} // namespace

// The snapshot is split between corrsnap and phpars.prev, and usercorrect reads both. It has to be
// taken before the dialogs change anything, and a value that usercorrect is to compare must be
// copied here as well.
void corrsnapshot()
{
    corrsnap.bkgpoly = bkgmode.polydegree;
    corrsnap.bkgdeg = bkgmode.chebdegree;
    corrsnap.bkgmode = bkgmode.code;
    // Holds the number of background terms; usercorrect re-estimates the background when this
    // number alone changes and the mode stays the same.
    corrsnap.bkgfit = bkgmode.nbkgterms;
    for (int g : {globslot::zero, globslot::abs1, globslot::abs2}) phpars.prev.gl(g) = globpars[g];
    for (int p = 1; p <= nphasework.nphase; ++p) {
        corrsnap.intmodel[p] = phasesets.intmodel[p];
        corrsnap.profiletype[p] = phasesets.profiletype[p];
        corrsnap.weight[p] = wfraction[p];
        corrsnap.radius[p] = phabsorb.radius[p];
        corrsnap.plane[p] = phasesets.poplane[p];
        for (int i = 1; i <= 6; ++i) phpars.prev(parslot::cell - 1 + i, p) = phcells.cell[p][i];
        // Record entry i goes to slot asym - 1 + i; the profile and anisotropic comparisons in
        // usercorrect use the same offset, so the two must be changed together.
        for (int i = 1; i <= 44; ++i) phpars.prev(parslot::asym - 1 + i, p) = phasesets.phrecord[p][i];
        for (int a = 1; a <= phatoms.ph[p].natoms && a <= PhAtoms::kMaxAtoms; ++a)
            for (int k = 1; k <= 5; ++k) phpars.prev(atomplace(a, k), p) = phatoms.ph[p].at[a].rec[k];
        for (int k = 1; k <= 5; ++k) phpars.prev(parslot::po1 - 1 + k, p) = phasesets.po[p][k];
    }
}

// error is written only on failure, so the caller passes it in as 0. A phase without reflections
// fails as well, because the loop finds no match.
void poplanecheck(int p, int k, Array3<int>& ihkl, int& error)
{
    const auto& t = phasesets.poplane[p][k];
    for (int j = 1; j <= nphasework.nrefl[p]; ++j)
        if ((ihkl(j, 1, p) - t[1]) + (ihkl(j, 2, p) - t[2]) + (ihkl(j, 3, p) - t[3]) == 0.0) return;
    msgreportclick(0, "Error on Preferred Orientation Plane for phase # " + fmti(p, 4), 2);
    error = -1;
}

// Works in a fixed order: background, zero, radii, then each phase, and last the weight fractions,
// which need all phases. changed starts from 0 here but error does not: the caller must clear it,
// or the first changed plane in use ends the call. An early return leaves changed at the count
// reached so far.
void usercorrect(int& changed, Array3<double>& setfc, Array3<int>& ihkl, Array3<double>& setfc1,
                 Array3<double>& fobs, Array3<double>& phkl, int& error)
{
    changed = 0;
    const int n = nphasework.nphase;

    // 1. Background, inside the preliminary or Rietveld step.
    if (steprun.prelim == 1 || steprun.rietveld == 1) {
        if (bkgmode.code == corrsnap.bkgmode && bkgmode.nbkgterms != corrsnap.bkgfit) {
            // With no terms before, the first coefficient starts from 0.
            if (corrsnap.bkgfit == 0) globpars[1] = 0;
            // the re-estimate starts from the series as refined so far
            if (corrsnap.bkgdeg > 0 && bkgmode.code == bkgcode::chebyshev)
                for (int j = 1; j <= std::min(corrsnap.bkgdeg, kMaxBkgCoef); ++j)
                    bkgcheb[std::size_t(j - 1)] = globpars[std::size_t(j)];
            bkgestimate();
            changed = 1;
        } else if (bkgmode.code != corrsnap.bkgmode) {
            // Leaving the points mode needs restorebkg before bkgrietveld sets up the background
            // for the new mode.
            if (corrsnap.bkgmode == bkgcode::points) restorebkg();
            bkgrietveld(ihkl, setfc, setfc1, fobs, phkl);
            changed = 1;
        }
    }

    // 2. Zero shift.
    if (differs(globpars[globslot::zero], phpars.prev.gl(globslot::zero))) ++changed;

    // 3. Particle radii and the Brindley classification.
    const int savedbrindley = brindley;
    // Cleared for all phases, so that the marks set below belong to this call's corrections.
    for (int p = 1; p <= n; ++p) profredo[p] = 0;
    bool radiuschanged = false, radiusmissing = false;
    for (int p = 1; p <= n; ++p) {
        if (differs(phabsorb.radius[p], corrsnap.radius[p])) radiuschanged = true;
        if (phabsorb.radius[p] <= 0) radiusmissing = true;
    }
    // A changed radius forces the classification for this call only; the saved setting comes back
    // after it. The failure branch below returns before that, so there brindley stays 0.
    if (radiuschanged) brindley = 2;
    if (brindley == 2 && radiusmissing) {
        brindley = 0;
        error = -1;
        msgreportclick(-1, std::string(" Particle radius for all phases must be supplied for ") + "Brindley correction!", 2);
        return;
    }
    if (steprun.rietveld == 1 && brindley == 2) {
        listline("        *** Brindley Classification  ***");
        meanabsorb(1);
        msgreport(0, " Brindley correction has been applied ", 2);
        // The print level is raised just for the two result listings and then put back.
        const int savedprint = printlevel;
        printlevel = 2;
        finalresults(70);
        finalresults(6);
        printlevel = savedprint;
    }
    brindley = savedbrindley;

    // 4. Phase by phase.
    int weightchanges = 0;
    for (int p = 1; p <= n; ++p) {
        // Only counted here; the fractions can be checked and turned into scales once all phases
        // are known.
        if (differs(wfraction[p], corrsnap.weight[p])) ++weightchanges;

        // Orientation planes.
        bool planeschanged = false;
        for (int k = 1; k <= 3; ++k) {
            const auto& now = phasesets.poplane[p][k];
            if (now == corrsnap.plane[p][k]) continue;
            // A cleared plane needs no matching reflection and is not counted itself, but it still
            // leads to compaction and recomputation.
            if (planeused(now)) {
                poplanecheck(p, k, ihkl, error);
                if (error != 0) return;
                ++changed;
            }
            planeschanged = true;
        }
        // Compaction comes before the comparison of the orientation values below, so a factor or
        // fraction that moves or is reset there counts as a difference too.
        if (planeschanged) compactplanes(p);
        auto& po = phasesets.po[p];
        // The remainder for the first plane must exceed the tolerance: fractions 0.5 and 0.4 leave
        // 0.1 and pass, 0.6 and 0.4 leave nothing and fail. Phases with unchanged planes are
        // checked too.
        if (phasesets.npoplanes[p] > 1 && 1.0 - (po[poval::f02] + po[poval::f03]) <= kTol) {
            error = -1;
            msgreportclick(-1, " Preferred Orientation sum fractions must be 1.0", 2);
            return;
        }
        if (planeschanged) profredo[p] = 1;

        // Cell.
        bool cellchanged = false;
        for (int i = 1; i <= 6; ++i)
            if (differs(phcells.cell[p][i], phpars.prev(parslot::cell - 1 + i, p))) {
                ++changed;
                cellchanged = true;
            }
        if (cellchanged) profredo[p] = 1;

        // Profile type and parameters.
        auto& rec = phasesets.phrecord[p];
        const int type = phasesets.profiletype[p];
        bool profchanged = false;
        // A new type restarts the shape parameters, replacing values entered along with it. The
        // loop below then compares the restarted values, so a switch that moves m0 from 0.5 to 1.0
        // adds at least 2 to changed.
        if (type != corrsnap.profiletype[p]) {
            if (type == profiletype::pearson7) rec[phrec::m0] = 1.0;
            if (type == profiletype::pseudovoigt) rec[phrec::m0] = 0.5;
            rec[phrec::m1] = rec[phrec::m2] = 0;
            ++changed;
            profchanged = true;
        }
        for (int i = phrec::asym; i <= phrec::scale; ++i)
            if (differs(rec[i], phpars.prev(parslot::asym - 1 + i, p))) {
                ++changed;
                profchanged = true;
            }
        if (profchanged) {
            if (type == profiletype::pearson7 || type == profiletype::pseudovoigt) {
                fwhmcaglioti(p);
            } else {
                // These resets follow the comparison, so they add nothing to changed.
                rec[phrec::asym] = rec[phrec::m0] = rec[phrec::m1] = 0;
                if (type == profiletype::lorentzian) rec[phrec::u] = 0;
            }
            fwhmrange(p);
            profredo[p] = 1;
        }

        // Anisotropic terms: tensors w, v, u, b0, b1, b2 of six components.
        bool anisochanged = false;
        for (int i = phrec::aniso_w; i <= 44; ++i)
            if (differs(rec[i], phpars.prev(parslot::asym - 1 + i, p))) {
                ++changed;
                anisochanged = true;
            }
        if (anisochanged) {
            profredo[p] = 1;
            for (int t = 1; t <= 6; ++t) {
                double sum = 0;
                // Tensor t occupies six consecutive entries: t = 2, c = 1 reads aniso_w + 6. The
                // switch is only turned off here, never on.
                for (int c = 1; c <= 6; ++c) sum += rec[phrec::aniso_w - 1 + 6 * (t - 1) + c];
                if (sum < kTol) anisoflags.sw[p][t] = 0;
            }
        }

        // Atoms and the intensity model.
        int atomchanges = 0;
        if (phasesets.intmodel[p] != corrsnap.intmodel[p]) {
            // A new model counts as one change and makes the atom comparison unnecessary, since it
            // leads to recompute anyway.
            atomchanges = 1;
        } else {
            for (int a = 1; a <= natomsinuse(p) && a <= PhAtoms::kMaxAtoms; ++a)
                for (int k = 1; k <= 5; ++k)
                    if (differs(phatoms.ph[p].at[a].rec[k], phpars.prev(atomplace(a, k), p))) ++atomchanges;
        }
        changed += atomchanges;

        // Orientation values.
        bool pochanged = false;
        for (int k = 1; k <= 5; ++k)
            if (differs(po[k], phpars.prev(parslot::po1 - 1 + k, p))) {
                ++changed;
                pochanged = true;
            }
        if (pochanged) profredo[p] = 1;

        // Runs last, when planes, cell and orientation values are settled. Changes of profile or
        // anisotropic terms alone only set profredo and do not need new structure factors.
        if (atomchanges > 0 || cellchanged || planeschanged || pochanged) recompute(p, setfc, ihkl, setfc1, fobs);
    }

    // 5. Weight fractions entered by the user: scales that reproduce them.
    if (weightchanges > 0) {
        changed += n;
        double s = 0;
        for (int p = 1; p <= n; ++p) s += wfraction[p];
        // With no positive sum there are no fractions to reproduce, and the scales stay as they
        // are.
        if (s <= 0) return;
        if (std::fabs(1.0 - s) > kTol) {
            error = -1;
            msgreportclick(-1, "Error on % w supplied", 2);
            return;
        }
        calczmv();
        double total = 0;
        for (int p = 1; p <= n; ++p)
            if (zmvtab.zmv[p] > 0) total += phasesets.phrecord[p][phrec::scale] * zmvtab.zmv[p];
        // The total of scale times ZMV is kept and shared out anew. Scales 2 and 1 with ZMV 100
        // and 200 give 400; fractions 0.25 and 0.75 then give scales 1 and 1.5, again 400 in
        // total. Phases without a positive ZMV keep their scale.
        for (int p = 1; p <= n; ++p)
            if (zmvtab.zmv[p] > 0) phasesets.phrecord[p][phrec::scale] = total * wfraction[p] / zmvtab.zmv[p];
    }
}

void usermodapplied(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                    Array3<double>& setfc1)
{
    int st = 0;
    calcpattern(derglob, ihkl, phkl, setfc, setfc1, st);
    // Written after calcpattern, so the message shows the agreement values for the corrected
    // parameters.
    msgreport(0,
              "User Modification applied. Rp = " + fmtf(rfacs[rfac::rp], 8, 3) + " Rwp = " + fmtf(rfacs[rfac::rwp], 8, 3),
              2);
}
