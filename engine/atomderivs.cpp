// Structure factors of one phase with their derivatives: |F|, the rate of
// |F|^2 with the Bragg angle, and the derivatives of |F|^2 with respect to
// every atom's x, y, z, B and stored occupancy (atomderivs).
//
// Per atom a the four parts of F are
//   A_a = u Sa, B_a = u Sb (u = +-M |f0(s2)| D occ), A''_a = v Sa,
//   B''_a = v Sb (v = M f'' D occ), D = exp(-B s2),
// Sa, Sb the symmetry sums of fcsums, occ the atom's occupancy word (stored
// occupancy times site factor) and M the lattice multiplier. With the
// anomalous switch off the primed parts are 0. |F|^2 = A^2 + B^2 + A''^2 +
// B''^2, the mean of |F(h)|^2 and |F(-h)|^2.
#include <algorithm>
#include <cmath>
#include <vector>

#include "records/datasettings.hpp"
#include "datain/reflgen.hpp"
#include "engine/intensity.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "engine/normal.hpp"
#include "records/workarrays.hpp"
#include "records/workstore.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/fcsums.hpp"
#include "store/spacegroup.hpp"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Words 4 and 5 of an atom in the fcsums derivative arrays hold the B and
// occupancy derivatives; 1 to 3 are the coordinates.
constexpr int kWordB = 4, kWordOcc = 5;

// d(s2)/d(theta) per radian at the given s2 for wavelength lambda:
// s2 = (sin theta / lambda)^2.
double s2rate(double s2, double lambda)
{
    const double sn = std::min(std::sqrt(s2) * lambda, 1.0);
    const double cs = std::sqrt(std::max(0.0, 1.0 - sn * sn));
    return 2.0 * sn * cs / (lambda * lambda);
}
} // namespace

void atomderivs(int p, int mode)
{
    hklmax.k = -99;
    hklmax.l = -99;
    const int ntypes = cellcont.ntypes;
    const int natoms = std::min(atomtab.natoms, Fcderivs::kMaxAtoms);
    const double mult = symcodes.lattmult;
    const bool anom = datasettings.anomalous != 0;
    const bool two = wavecount.count == 2;
    const bool refined = lsgroups.atoms[p] > 0 && mode >= 2;
    // Only the atoms that the derivative arrays hold get per-atom rows.
    const int nkeep = refined && p <= derxph.n3 ? std::min(natoms, derxph.n2) : 0;

    static std::vector<double> terms, f0, df0;
    f0.assign(std::size_t(ntypes + 1), 0.0);
    df0.assign(std::size_t(ntypes + 1), 0.0);
    // per atom: the four parts and their rates with s2
    static std::vector<double> part, dpart;
    part.assign(std::size_t(4 * (natoms + 1)), 0.0);
    dpart.assign(std::size_t(4 * (natoms + 1)), 0.0);

    for (int r = 1; r <= nphasework.nrefl[p]; ++r) {
        for (int c = 4; c <= 7; ++c) setfc1(r, c, p) = 0;
        const int h[3] = {ihkl(r, 1, p), ihkl(r, 2, p), ihkl(r, 3, p)};
        hklmax.k = std::max(hklmax.k, h[1]);
        hklmax.l = std::max(hklmax.l, h[2]);
        symphases(h, terms);
        const double s2 = setfc(r, 3, p);

        // form factors and their rates with s2
        for (int t = 1; t <= ntypes; ++t) {
            const auto& e = cellcont.e(t);
            double f = e.c + e.fprime, df = 0;
            for (int j = 0; j < 4; ++j) {
                const double g = e.a[j] * std::exp(-e.b[j] * s2);
                f += g;
                df -= e.b[j] * g;
            }
            f0[std::size_t(t)] = f;
            df0[std::size_t(t)] = df;
        }

        if (mode >= 2)
            for (int k = 1; k <= 4; ++k)
                std::fill_n(fcderivs.w.begin() + std::ptrdiff_t(k - 1) * Fcderivs::kWords, 5 * natoms, 0.0);

        double A = 0, B = 0, Ai = 0, Bi = 0;
        for (int a = 1; a <= natoms; ++a) {
            double* pa = &part[std::size_t(4 * a)];
            double* dp = &dpart[std::size_t(4 * a)];
            std::fill_n(pa, 4, 0.0);
            std::fill_n(dp, 4, 0.0);
            const int t = atomtab.type(a);
            if (t < 1 || t > ntypes) continue;
            const double Bf = atomtab.b(a);
            const double D = std::exp(-Bf * s2);
            const double f = f0[std::size_t(t)];
            // the amplitude takes the sign of the type word; |f0| changes
            // with s2 as f0 does, times the sign of f0
            const double sg = atomtab.par(a, 4) < 0 ? -1.0 : 1.0;
            const double g = sg * mult * std::fabs(f);
            const double dg = sg * mult * (f < 0 ? -1.0 : 1.0) * df0[std::size_t(t)];
            const double occ = atomtab.par(a, 5);
            const double u = g * D * occ;
            const double v = mult * cellcont.e(t).fdprime * D * occ;
            double sa = 0, sb = 0;
            fcsums(terms, a, sa, sb, 2 * kPi * u, 2 * kPi * v, mode);
            pa[0] = u * sa;
            pa[1] = u * sb;
            pa[2] = anom ? v * sa : 0.0;
            pa[3] = anom ? v * sb : 0.0;
            A += pa[0];
            B += pa[1];
            Ai += pa[2];
            Bi += pa[3];
            // d/ds2 of D and of |f0|
            const double dus2 = (dg - g * Bf) * D * occ;
            dp[0] = dus2 * sa;
            dp[1] = dus2 * sb;
            dp[2] = -Bf * pa[2];
            dp[3] = -Bf * pa[3];
            if (mode >= 2) {
                // B: -s2 times the part; occupancy: the amplitude without
                // the occupancy word, times the site factor of the stored
                // occupancy and the site-table weight 1
                const double w = atomsite(p, a) * 1.0;
                const double uo = g * D * w, vo = mult * cellcont.e(t).fdprime * D * w;
                fcderivs.at(1, a, kWordB) = -s2 * pa[0];
                fcderivs.at(2, a, kWordB) = -s2 * pa[1];
                fcderivs.at(3, a, kWordB) = -s2 * v * sa;
                fcderivs.at(4, a, kWordB) = -s2 * v * sb;
                fcderivs.at(1, a, kWordOcc) = uo * sa;
                fcderivs.at(2, a, kWordOcc) = uo * sb;
                fcderivs.at(3, a, kWordOcc) = vo * sa;
                fcderivs.at(4, a, kWordOcc) = vo * sb;
            }
        }

        const double f2 = A * A + B * B + Ai * Ai + Bi * Bi;
        setfc(r, 1, p) = f2 > 1e-6 ? std::sqrt(f2) : 0.0;

        // rate of |F|^2 with theta through D and the form factors
        double ds2 = 0;
        for (int a = 1; a <= natoms; ++a) {
            const double* dp = &dpart[std::size_t(4 * a)];
            ds2 += A * dp[0] + B * dp[1] + Ai * dp[2] + Bi * dp[3];
        }
        ds2 *= 2;
        setfc1(r, 4, p) = ds2 * s2rate(s2, wavecount.lambda1);
        if (two) setfc1(r, 5, p) = ds2 * s2rate(s2, wavecount.lambda2);

        for (int a = 1; a <= nkeep; ++a) {
            auto d = [&](int word) {
                const double ai = anom ? fcderivs.at(3, a, word) : 0.0;
                const double bi = anom ? fcderivs.at(4, a, word) : 0.0;
                return 2 * (A * fcderivs.at(1, a, word) + B * fcderivs.at(2, a, word) + Ai * ai + Bi * bi);
            };
            derxph(r, a, p) = d(1);
            deryph(r, a, p) = d(2);
            derzph(r, a, p) = d(3);
            derbph(r, a, p) = d(kWordB);
            derocph(r, a, p) = d(kWordOcc);
        }
    }

    if (phasesets.npoplanes[p] > 0) pofactors(p, ihkl, setfc1);
    lpfactor(p, ihkl, setfc, setfc1);
    for (int r = 1; r <= nphasework.nrefl[p]; ++r) {
        setfc1(r, 6, p) = 0;
        if (two) setfc1(r, 7, p) = 0;
    }
}
