// Structure factors, Lorentz-polarisation, roughness and window factors.
#include "engine/intensity.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "records/datasettings.hpp"
#include "datain/reflgen.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/fcsums.hpp"
#include "store/spacegroup.hpp"

namespace {
// Fills the reflection columns whose product is the intensity: structure factor,
// Lorentz-polarisation and roughness. strfactors takes the rotated indices and phases from
// symphases once per reflection and sums over the selected atoms. lpfactor and roughness depend on
// the angles in degrees held in setfc, with a second pass for a second wavelength. maxintens has
// to run last, since it multiplies the columns the others leave, together with the orientation
// factors.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg2Rad = kPi / 180.0;
} // namespace

void symphases(const int h[3], std::vector<double>& terms)
{
    const int nops = symcodes.nops;
    terms.resize(std::size_t(4 * std::max(nops, 1)));
    for (int o = 1; o <= nops; ++o) {
        double hr[3] = {0, 0, 0};
        for (int r = 1; r <= 3; ++r)
            for (int w = 1; w <= 2; ++w) {
                // A code is a signed axis number and 0 means no entry, with up to two per row.
                // Codes 1 and -2 in row 1 (x - y) turn the reflection 1 0 0 into 1 -1 0.
                const int e = symcodes.prot(o, r, w);
                if (e != 0) hr[std::abs(e) - 1] += (e > 0 ? h[r - 1] : -h[r - 1]);
            }
        double* t = &terms[std::size_t(4 * (o - 1))];
        t[0] = hr[0];
        t[1] = hr[1];
        t[2] = hr[2];
        // 1000 keeps the phase argument positive for the sums
        t[3] = h[0] * symcodes.ptrans(o, 1) + h[1] * symcodes.ptrans(o, 2) + h[2] * symcodes.ptrans(o, 3) + 1000.0;
    }
}

void strfactors(int p, int mode, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& /*setfc1*/)
{
    // Reset here so that the maxima belong to phase p alone; a phase without reflections leaves
    // -99.
    hklmax.k = -99;
    hklmax.l = -99;
    const int nops = symcodes.nops;
    const int ntypes = cellcont.ntypes;
    const double mult = symcodes.lattmult;
    std::vector<double> terms(std::size_t(4 * std::max(nops, 1)));
    std::vector<double> ftype(std::size_t(ntypes + 1));
    for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
        const int h[3] = {ihkl(i, 1, p), ihkl(i, 2, p), ihkl(i, 3, p)};
        const double s2 = setfc(i, 3, p);
        hklmax.k = std::max(hklmax.k, h[1]);
        hklmax.l = std::max(hklmax.l, h[2]);
        symphases(h, terms);
        for (int t = 1; t <= ntypes; ++t) {
            const auto& e = cellcont.e(t);
            // Worked out once per type and reflection, so that atoms of the same type share it;
            // the real anomalous part is included.
            double f = e.c + e.fprime;
            for (int j = 0; j < 4; ++j) f += e.a[j] * std::exp(-e.b[j] * s2);
            ftype[t] = f;
        }
        double ar = 0, br = 0, ai = 0, bi = 0;
        for (int a = 1; a <= atomtab.natoms; ++a) {
            const int t = atomtab.type(a);
            // An atom whose type is outside the table adds nothing, and ftype is not indexed out
            // of range.
            if (t < 1 || t > ntypes) continue;
            const double d = std::exp(-atomtab.b(a) * s2);
            double g = mult * std::fabs(ftype[t]);
            // The sign comes from place 4 of the atom, the table gives the size alone.
            if (atomtab.par(a, 4) < 0) g = -g;
            const double occ = atomtab.par(a, 5);
            const double u = g * d * occ;
            const double v = mult * cellcont.e(t).fdprime * d * occ;
            double sa = 0, sb = 0;
            fcsums(terms, a, sa, sb, 2 * kPi * u, 2 * kPi * v, mode);
            ar += u * sa;
            br += u * sb;
            ai += v * sa;
            bi += v * sb;
        }
        // Drops the imaginary anomalous part alone; fprime stays in the real sums.
        if (datasettings.anomalous == 0) ai = bi = 0;
        // the mean of |F(h)|^2 and |F(-h)|^2
        const double f2 = ar * ar + br * br + ai * ai + bi * bi;
        // The cross terms cancel in the mean: ar = 3 and bi = 1 give (2^2 + 4^2) / 2 = 10 = 9 + 1.
        // Sums of 1e-6 or less become exactly 0.
        setfc(i, 1, p) = f2 > 1e-6 ? std::sqrt(f2) : 0.0;
    }
}

void lpfactor(int p, Array3<int>& /*ihkl*/, Array3<double>& setfc, Array3<double>& /*setfc1*/)
{
    const int passes = wavecount.count == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const int src = pass == 1 ? 2 : 5, dst = pass == 1 ? 4 : 6;
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            const double theta = setfc(j, src, p) * kDeg2Rad / 2.0;
            double d = std::sin(theta) * std::sin(2 * theta);
            if (datasettings.neutron == 1) d *= 2;
            const double c2 = std::cos(2 * theta) * std::cos(2 * theta);
            const double k = datasettings.polfrac;
            double pol = 1.0;
            // For neutrons and synchrotron data pol stays 1, whatever the polarisation code.
            if (datasettings.synchrotron != 1 && datasettings.neutron != 1) {
                if (datasettings.polcode == 1) pol = (1 + k * c2) / (1 + k);
                else if (datasettings.polcode == 2) pol = ((1 - k) * c2 + k) / 2;
                else pol = (1 + c2) / 2;
            }
            // The limit avoids a division by nearly 0 at both ends of the angle range. Unpolarised
            // X-rays at 2-theta = 60 give 0.625 / 0.433 = 1.443.
            setfc(j, dst, p) = std::fabs(d) > 1e-4 ? pol / d : 1.0;
        }
    }
}

void roughness(int p, Array3<double>& setfc, Array3<double>& setfc1)
{
    const double p1 = globpars[globslot::abs1], q = globpars[globslot::abs2];
    // Dividing by n makes the factor 1 at s = 1. With p1 = 0.1, q = 0.5 and s = 0.5, r is 1.0, n
    // is 0.95 and the factor is 1.053.
    const double n = 1 - p1 + p1 * q;
    const int passes = wavecount.count == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const int src = pass == 1 ? 2 : 5;
        const int csr = pass == 1 ? 14 : 15, cd1 = pass == 1 ? 16 : 18, cd2 = pass == 1 ? 17 : 19;
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            const double s = std::sin(setfc(j, src, p) * kDeg2Rad / 2.0);
            const double r = 1 - p1 / s + p1 * q / (s * s);
            setfc1(j, csr, p) = r / n;
            // Quotient rule with dn/dp1 = q - 1 here and dn/dq = p1 in the next line.
            setfc1(j, cd1, p) = (n * (q / (s * s) - 1 / s) - (q - 1) * r) / (n * n);
            setfc1(j, cd2, p) = (n * p1 / (s * s) - p1 * r) / (n * n);
        }
    }
}

void maxintens(int p, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    const double f2 = phasesets.po[p][poval::f02], f3 = phasesets.po[p][poval::f03];
    // The first orientation takes the remainder, so the three fractions add up to 1.
    const double f1 = 1 - f2 - f3;
    const int n = nphasework.nrefl[p];
    auto intensity = [&](int j) {
        const double f = setfc(j, 1, p);
        return ihkl(j, 4, p) * f * f *
               (f1 * setfc1(j, 1, p) + f2 * setfc1(j, 10, p) + f3 * setfc1(j, 13, p)) *
               setfc(j, 4, p) * setfc1(j, 14, p);
    };
    double imax = -1e8;
    for (int j = 1; j <= n; ++j) imax = std::max(imax, intensity(j));
    // The strongest reflection gets 2 and one half as strong 1.5. Column 7 is not read by the
    // lambda, so it can be written while intensities are still being evaluated.
    for (int j = 1; j <= n; ++j) setfc(j, 7, p) = imax > 0 ? 1 + intensity(j) / imax : 1.0;
}
