#pragma once
// A synthetic refinement set-up shared by the cycle tests and the cycle
// benchmark: up to three phases (corundum Pearson VII, fluorite
// pseudo-Voigt, zincite Pearson VII) with Cu K-alpha1/K-alpha2, a polynomial
// background, a pattern computed by the program's own profile routines from
// known values, and Poisson noise from a fixed seed. The |F| of each
// reflection is a fixed smooth function of s^2, except for a zincite phase
// given atoms (Zn and O, or Fe and Mg sharing the metal site, and O): its
// |F| comes from the atoms through the structure-factor routines.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/intensity.hpp"
#include "engine/lsservices.hpp"
#include "engine/normal.hpp"
#include "platform/recio.hpp"
#include "datain/phtables.hpp"
#include "store/fcsums.hpp"
#include "store/spacegroup.hpp"
#include "engine/calcpat.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsstate.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "engine/lsphasecell.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace lssynth {

struct PhaseDef {
    int shape;
    int fam; // 5 hexagonal, 6 cubic
    double a, c;
    int lattice; // 0 primitive, 1 rhombohedral (obverse), 2 face-centred
    double scale;
};

inline const PhaseDef kPhases[3] = {
    {profiletype::pearson7, 5, 4.7589, 12.991, 1, 2e-3},
    {profiletype::pseudovoigt, 6, 5.4631, 5.4631, 2, 1.5e-3},
    {profiletype::pearson7, 5, 3.2498, 5.2066, 0, 2.5e-3},
};

inline bool allowed(const PhaseDef& ph, int h, int k, int l)
{
    if (ph.lattice == 1) return ((-h + k + l) % 3 + 3) % 3 == 0;
    if (ph.lattice == 2) return (h % 2 == 0) == (k % 2 == 0) && (k % 2 == 0) == (l % 2 == 0);
    return !(h == 0 && k == 0 && l % 2 != 0);
}

// Lorentz-polarisation factors of phase p for both wavelengths from the
// current 2-theta columns (unpolarised beam, as the intensity terms have it).
inline void lpcolumns(int p)
{
    for (int i = 1; i <= nphasework.nrefl[p]; ++i)
        for (int w = 0; w < 2; ++w) {
            const double th = setfc(i, w == 0 ? 2 : 5, p) * std::numbers::pi / 360;
            const double c2 = std::cos(2 * th);
            setfc(i, w == 0 ? 4 : 6, p) = (1 + c2 * c2) / 2 / (std::sin(th) * std::sin(2 * th));
        }
}

// Atoms of the zincite phase.
enum class Atoms { none, zincite, femgsite };

// The true values of the refined parameters. Phase p of the set-up is
// kPhases[firstdef + p - 1].
struct Truth {
    std::vector<double> bkg{300.0, -40.0, 25.0, -10.0};
    double zero = 0.0;
    int firstdef = 0;
    Atoms atoms = Atoms::none;
};

// What each phase of the last set-up is.
inline int phasedef[4] = {0, 0, 1, 2};
inline Atoms phaseatoms[4] = {};

inline const PhaseDef& def(int p) { return kPhases[phasedef[p]]; }

// Place of value k (1 x .. 5 occupancy) of atom a.
constexpr int atomplace(int a, int k) { return 50 + 5 * (a - 1) + k; }

// Atomic places refined in the synthetic refinement: z of O and both B.
inline std::vector<int> refinedatomplaces(int p)
{
    if (phaseatoms[p] != Atoms::zincite) return {};
    return {atomplace(1, 4), atomplace(2, 3), atomplace(2, 4)};
}

// Places refined per phase: Asym, m0, m1, w, v, u, Scale and the free cell
// lengths (a, and c for the hexagonal phases), and the atomic places.
inline std::vector<int> refinedplaces(int p)
{
    std::vector<int> v{parslot::cell};
    if (def(p).fam == 5) v.push_back(parslot::cell + 2);
    for (int pl : {parslot::asym, parslot::m0, parslot::m1, parslot::w, parslot::v, parslot::u, parslot::scale})
        v.push_back(pl);
    for (int pl : refinedatomplaces(p)) v.push_back(pl);
    return v;
}

// The symmetry of the space group `sym` into phase p's table.
inline void makegroup(int p, const std::string& sym)
{
    std::string g = sym;
    g.resize(16, ' ');
    std::copy(g.begin(), g.end(), symops.symbol.begin());
    const auto path = std::filesystem::temp_directory_path() /
                      ("vardel_lssynth_" + std::to_string(::getpid()) + ".lis");
    recio::openunit(6, path.string(), recio::Status::unknown, recio::Form::formatted);
    const int rc = sgsymbol();
    recio::closeunit(6);
    std::filesystem::remove(path);
    if (rc != 0) throw std::runtime_error("space group " + sym);
    putphsym(p);
}

// Zincite's atoms in phase p (P 63 m c, 2b sites with site factor 1/6 of
// the twelve operators): Zn, or Fe 0.6 and Mg 0.4 sharing the site, at
// (1/3, 2/3, 0) and O at (1/3, 2/3, 0.382); Cu K-alpha anomalous terms.
inline void zinciteatoms(int p, Atoms kind)
{
    struct Type {
        double c, a[4], b[4], fp, fpp;
    };
    const Type zn{1.3041, {14.0743, 7.0318, 5.1652, 2.41}, {3.2655, 0.2333, 10.3163, 58.7097}, -1.612, 0.678};
    const Type fe{1.0369, {11.7695, 7.3573, 3.5222, 2.3045}, {4.7611, 0.3072, 15.3535, 76.8805}, -1.134, 3.197};
    const Type mg{0.8584, {5.4204, 2.1735, 1.2269, 2.3073}, {2.8275, 79.2611, 0.3808, 7.1937}, 0.165, 0.177};
    const Type o{0.2508, {3.0485, 2.2868, 1.5463, 0.867}, {13.2771, 5.7011, 0.3239, 32.9089}, 0.047, 0.032};
    std::vector<Type> types;
    struct At {
        int type;
        double x, y, z, b, occ;
    };
    std::vector<At> atoms;
    if (kind == Atoms::zincite) {
        types = {zn, o};
        atoms = {{1, 1.0 / 3, 2.0 / 3, 0.0, 0.6, 1.0}, {2, 1.0 / 3, 2.0 / 3, 0.382, 0.8, 1.0}};
    } else {
        types = {fe, mg, o};
        atoms = {{1, 1.0 / 3, 2.0 / 3, 0.0, 0.6, 0.6}, {2, 1.0 / 3, 2.0 / 3, 0.0, 0.5, 0.4},
                 {3, 1.0 / 3, 2.0 / 3, 0.382, 0.8, 1.0}};
    }
    makegroup(p, "p 63 m c");
    auto& c = phcontents.ph[std::size_t(p)];
    c.ntypes = int(types.size());
    for (int t = 1; t <= c.ntypes; ++t) {
        const Type& ty = types[std::size_t(t - 1)];
        auto& e = c.el[std::size_t(t)];
        e.c = ty.c;
        for (int j = 0; j < 4; ++j) e.a[std::size_t(j)] = ty.a[j], e.b[std::size_t(j)] = ty.b[j];
        e.fprime = ty.fp;
        e.fdprime = ty.fpp;
    }
    auto& ph = phatoms.ph[std::size_t(p)];
    ph.natoms = int(atoms.size());
    for (int i = 1; i <= ph.natoms; ++i) {
        const At& a = atoms[std::size_t(i - 1)];
        ph.at[std::size_t(i)].typeidx = a.type;
        ph.at[std::size_t(i)].rec = {0, a.x, a.y, a.z, a.b, a.occ};
        ph.at[std::size_t(i)].site = 1.0 / 6;
        sitecount[p][i] = 1;
        sitepartner[p][i] = 0;
    }
    if (kind == Atoms::femgsite) {
        sitecount[p][1] = 2;
        sitepartner[p][1] = 2;
        sitecount[p][2] = 0;
        sitepartner[p][2] = 1;
    }
    phatomcount[p] = ph.natoms;
    phasesets.intmodel[p] = 0;
}

// |F| of the atoms of phase p into setfc column 1.
inline void atomamplitudes(int p)
{
    selphsym(p);
    selphatoms(p);
    selphaux(p);
    strfactors(p, 0, ihkl, setfc, setfc1);
}

// Computes yc + background into y (no noise) with the current values.
inline void calcobs(std::vector<double>& out)
{
    clearcalc(derglob);
    calcbkg(0);
    for (int p = 1; p <= nphasework.nphase; ++p) profilebytype(p, derglob, ihkl, phkl, setfc, setfc1);
    rfactors(0, 0);
    out.assign(std::size_t(patarrays.npts) + 1, 0.0);
    for (int i = 1; i <= patarrays.npts; ++i) out[std::size_t(i)] = patarrays.yc[i] + patarrays.bkg[i];
}

// Sets up nph phases on npts points from 10 degrees in steps of `step`, with
// nbkg background terms, the true pattern with Poisson noise (seed) as the
// observed counts, and slots 1 and 2 refining the background, zero and the
// places of refinedplaces. Returns the number of refined parameters.
inline int setup(int nph, int npts, double step, int nbkg, unsigned seed, const Truth& t = Truth{})
{
    for (auto& v : refflags.flags) v = 0;
    globflags = GlobFlags{};
    lsgroups = LsGroups{};
    phpars = PhPars{};
    globpars = {};
    bkgmode = Bkgmode{};
    blockmarks = BlockMarks{};
    phaseon = {};
    profredo = {};
    phatomcount = {};
    sitecount = {};
    sitepartner = {};
    KSTOP = 0;
    tightmode = 100;
    printlevel = 0;
    epsconv = 0.3;
    ncycslots = 2;
    dampfac = shiftbase;
    lsfixeddamping = 0;
    steprun.prelim = 0;
    wavecount.count = 2;
    wavecount.lambda1 = 1.540598;
    wavecount.lambda2 = 1.544426;
    wavecount.ratio = 0.5;

    patarrays.npts = npts;
    patarrays.tthmin = 10.0;
    patarrays.step = step;
    patarrays.tthmax = 10.0 + (npts - 1) * step;
    for (int j = 1; j <= npts; ++j) {
        patarrays.tth[j] = patarrays.tthcorr[j] = 10.0 + (j - 1) * step;
        patarrays.ptfactor[j] = 1.0;
        patarrays.w[j] = 1.0;
    }
    bkgmode.code = bkgcode::polynomial;
    bkgmode.polydegree = nbkg;
    bkgmode.nbkgterms = nbkg;
    bkgmode.reftth = 0.5 * (patarrays.tthmin + patarrays.tthmax);
    for (int b = 1; b <= nbkg; ++b) globpars[b] = b <= int(t.bkg.size()) ? t.bkg[std::size_t(b - 1)] : 0.0;
    globpars[globslot::zero] = t.zero;

    struct R {
        int h, k, l;
        double tth;
    };
    std::vector<R> refl[4];
    const double hi = patarrays.tthmax + 2.0;
    for (int p = 1; p <= nph; ++p) {
        const auto& ph = kPhases[t.firstdef + p - 1];
        for (int h = 0; h <= 12; ++h)
            for (int k = 0; k <= h; ++k)
                for (int l = (ph.fam == 6 ? 0 : -20); l <= (ph.fam == 6 ? k : 20); ++l) {
                    if (h == 0 && k == 0 && l <= 0) continue;
                    if (ph.fam == 5 && ph.lattice == 0 && l < 0) continue;
                    if (!allowed(ph, h, k, l)) continue;
                    const double id2 = ph.fam == 6 ? (h * h + k * k + l * l) / (ph.a * ph.a)
                                                   : 4.0 / 3.0 * (h * h + h * k + k * k) / (ph.a * ph.a) +
                                                         l * l / (ph.c * ph.c);
                    const double x = wavecount.lambda2 * std::sqrt(id2) / 2;
                    if (x >= 0.99) continue;
                    const double tth = 2 * std::asin(x) * 180 / std::numbers::pi;
                    if (tth < patarrays.tthmin - 2.0 || tth > hi) continue;
                    refl[p].push_back({h, k, l, tth});
                }
        std::sort(refl[p].begin(), refl[p].end(), [](const R& a, const R& b) { return a.tth < b.tth; });
    }
    int maxrefl = 1;
    for (int p = 1; p <= nph; ++p) maxrefl = std::max(maxrefl, int(refl[p].size()));
    allocreflarrays(maxrefl, nph, npts);
    allocderivs(npts, 8, maxrefl, t.atoms == Atoms::none ? 1 : 3, nph);
    fobsold.allocate(maxrefl, nph);
    nphasework.nphase = nph;
    nphasework.maxrefl = maxrefl;
    int n = nbkg + 1;
    for (int k = 1; k <= 2; ++k) {
        globflags(k, globgroup::bkg) = 1;
        globflags(k, globgroup::zero) = 1;
    }
    fcsumsexact = t.atoms != Atoms::none;
    datasettings.anomalous = 1;
    datasettings.polcode = 0;
    datasettings.synchrotron = datasettings.neutron = 0;
    for (int p = 1; p <= nph; ++p) {
        phasedef[p] = t.firstdef + p - 1;
        phaseatoms[p] = def(p).lattice == 0 ? t.atoms : Atoms::none;
        const auto& ph = def(p);
        nphasework.nrefl[p] = int(refl[p].size());
        phasesets.profiletype[p] = ph.shape;
        phasesets.intmodel[p] = 0;
        phasesets.npoplanes[p] = 0;
        phfamily[p] = ph.fam;
        phaseon[p] = 1;
        wfraction[p] = 1.0 / nph;
        auto& rec = phasesets.phrecord[p];
        rec = {};
        rec[phrec::asym] = ph.shape == profiletype::pearson7 ? 0.02 : 0.01;
        rec[phrec::m0] = ph.shape == profiletype::pearson7 ? 1.6 : 0.5;
        rec[phrec::m1] = ph.shape == profiletype::pearson7 ? 0.2 : 0.1;
        rec[phrec::w] = 0.004;
        rec[phrec::v] = -0.002;
        rec[phrec::u] = 0.006;
        rec[phrec::scale] = ph.scale;
        phasesets.mixmin[p] = ph.shape == profiletype::pearson7 ? 0.95 : 0.0;
        phasesets.mixmax[p] = ph.shape == profiletype::pearson7 ? 20.0 : 1.0;
        phasesets.fwhmmin[p] = 0.005;
        phasesets.fwhmmax[p] = 2.0;
        phasesets.cellvar[p] = {0, 2, 2, 2, 2, 2, 2};
        phasesets.po[p][1] = phasesets.po[p][2] = phasesets.po[p][3] = 1.0;
        phcells.cell[p] = {0, ph.a, ph.a, ph.c, 90, 90, ph.fam == 5 ? 120.0 : 90.0};
        startcell[p] = phcells.cell[p];
        for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
            const auto& r = refl[p][std::size_t(i - 1)];
            ihkl(i, 1, p) = r.h;
            ihkl(i, 2, p) = r.k;
            ihkl(i, 3, p) = r.l;
            ihkl(i, 4, p) = ph.fam == 6 ? 24 : 12;
        }
        phasecellsetup(p);
        for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
            const double s2 = setfc(i, 3, p);
            setfc(i, 1, p) = 40.0 * std::exp(-0.5 * s2) * (1.0 + 0.3 * std::sin(1.7 * i));
            setfc(i, 7, p) = 1.0;
            phkl(i, 5, p) = 5.0;
            setfc1(i, 1, p) = setfc1(i, 10, p) = setfc1(i, 13, p) = 1.0;
            setfc1(i, 14, p) = setfc1(i, 15, p) = 1.0;
        }
        if (phaseatoms[p] != Atoms::none) {
            // the scale brings the strongest atomic |F| near the smooth one
            zinciteatoms(p, phaseatoms[p]);
            atomamplitudes(p);
            double fmax = 0;
            for (int i = 1; i <= nphasework.nrefl[p]; ++i) fmax = std::max(fmax, setfc(i, 1, p));
            rec[phrec::scale] = ph.scale * (40.0 * 40.0) / (fmax * fmax);
            lsgroups.atoms[p] = 1;
        }
        lpcolumns(p);
        const auto places = refinedplaces(p);
        for (int k = 1; k <= 2; ++k)
            for (int pl : places) refflags(k, pl, p) = 1;
        lsgroups.cell[p] = 1;
        lsgroups.profile[p] = 1;
        lsgroups.total[p] = int(places.size());
        n += int(places.size());
    }

    std::vector<double> y;
    calcobs(y);
    std::mt19937 gen(seed);
    for (int i = 1; i <= npts; ++i) {
        const double mean = std::max(y[std::size_t(i)], 1.0);
        std::poisson_distribution<long> pois(mean);
        const double c = double(std::max(pois(gen), 1L));
        patarrays.y[i] = c;
        // The weight is the inverse of the true variance, as for counts given
        // with their sigmas. Weighting by the noisy count itself would pull
        // the fit about one count below the truth, which on a background of
        // 300 counts is one to two e.s.d.s of the first background term.
        patarrays.w[i] = 1.0 / mean;
    }
    return n;
}

// Sets value `place` of phase p (0: the global values) as a cycle applies
// its shift, and recomputes what depends on it: a cell length moves the
// lengths the crystal family ties to it, an atom on a shared site moves its
// partner's coordinates and B the same way and its occupancy the opposite
// way; an atomic phase's |F| is made again.
inline void setvalue(int p, int place, double v)
{
    if (p > 0 && place <= 6) {
        phcells.cell[p][place] = v;
        if (place == 1 && phfamily[p] > 3) phcells.cell[p][2] = v;
        if (place == 1 && phfamily[p] == 6) phcells.cell[p][3] = v;
        phasecellsetup(p);
        lpcolumns(p);
        if (phaseatoms[p] != Atoms::none) atomamplitudes(p);
        return;
    }
    if (p > 0 && place >= 51 && place <= 2050) {
        const int a = (place - 51) / 5 + 1, k = (place - 51) % 5 + 1;
        const double delta = v - atomvalue(p, a, k);
        atomvalue(p, a, k) = v;
        if (sitecount[p][a] > 1) atomvalue(p, sitepartner[p][a], k) += k == 5 ? -delta : delta;
        atomamplitudes(p);
        return;
    }
    parvalue(p, place) = v;
    if (p == 0 && place <= 36) calcbkg(0);
}

// The start of a refinement: every cell length +0.2 %, w x 2, scales x 0.7
// and zero 0.02 degrees; refined atomic places: z - 0.006 and B x 1.5.
inline void perturb()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        for (int j = 1; j <= 3; ++j) phcells.cell[p][j] *= 1.002;
        phasecellsetup(p);
        phasesets.phrecord[p][phrec::w] *= 2;
        phasesets.phrecord[p][phrec::scale] *= 0.7;
        for (int pl : refinedatomplaces(p)) {
            if ((pl - 51) % 5 == 3) parvalue(p, pl) *= 1.5;
            else parvalue(p, pl) -= 0.006;
        }
        if (phaseatoms[p] != Atoms::none) atomamplitudes(p);
    }
    globpars[globslot::zero] = 0.02;
}

} // namespace lssynth
