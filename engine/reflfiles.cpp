// R(F) of a phase, its reflection-list files and the R(F) table (see
// reflfiles.hpp).
#include "engine/reflfiles.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

// splitpath fills two blank-padded buffers, and the file name is trimmed before it is cut at its
// first dot.
std::string reflroot(int p)
{
    const std::string& full = phasefiles.name[p];
    // Both buffers are as long as the full name, so either part fits whatever the split.
    std::string dir(full.size(), ' '), name(full.size(), ' ');
    splitpath(full, dir, name);
    std::string base(rtrim(name));
    const std::size_t dot = base.find('.');
    // The dot itself stays, because the callers append bare extension letters: "quartz.v2.dat"
    // gives "quartz." and then "quartz.f80", while a name without a dot gives "quartzf80".
    if (dot != std::string::npos) base.resize(dot + 1);
    return base;
}

namespace {

// Adds the name only once, so a phase whose lists are written again in the same run does not get a
// second entry.
void record(const std::string& name)
{
    if (std::find(reflwritten.begin(), reflwritten.end(), name) == reflwritten.end()) reflwritten.push_back(name);
}

// Opens the three files; on a failure reports it, closes what was opened and
// returns false.
bool openfiles(int p)
{
    const std::string root = reflroot(p);
    const char* ext[3] = {"f80", "f81", "f82"};
    for (int k = 0; k < 3; ++k) {
        const std::string name = root + ext[k];
        int ierr = 0;
        if (opnseq(unitnos.refl[k], name, 0, 3, 1, ierr) != 0) {
            // Only units 0 to k-1 are open at this point; the unit that failed is not closed.
            // Files opened before the failure stay in reflwritten.
            for (int m = 0; m < k; ++m) recio::closeunit(unitnos.refl[m]);
            listline(" *** error ***  open error, code =" + fmti(ierr, 5) + " file is " + name);
            msgreport(0, "Cannot write the reflection list " + name + ": " + ioreason(ierr), 2);
            return false;
        }
        // Recorded only after a successful open, so a file that could not be opened never enters
        // the list of files to remove.
        record(name);
    }
    return true;
}

void header(int unit, const char* text)
{
    recio::writef(unit, "*", {std::string_view(text)});
}

// Leading columns shared by the three lists: the number in 5 places, a bracket, then h, k and l in
// 3 places each, 15 characters when all of them fit.
std::string hkl(int n, const Array3<int>& ihkl, int i, int p)
{
    return fmti(n, 5) + ")" + fmti(ihkl(i, 1, p), 3) + fmti(ihkl(i, 2, p), 3) + fmti(ihkl(i, 3, p), 3);
}

// Works in two passes over the reflections. The first writes the structure factor and correction
// lists and sums the observed and calculated intensities; the intensity list needs the scales from
// these sums and so has to wait for the second. Expects the three units open and closes them
// itself. Column 1 of fobs must already be scaled, while column 2 is not, which is why k2 is
// passed in.
void writefiles(int p, const Array3<int>& ihkl, const Array3<double>& fobs, const Array3<double>& setfc,
                const Array3<double>& setfc1, int first, int last, double k2)
{
    const bool two = wavecount.count == 2;
    const int u80 = unitnos.refl[0], u81 = unitnos.refl[1], u82 = unitnos.refl[2];
    if (two) {
        header(u80, "  nr.  h  k  l   Mult    2-th    Fo(al1)   Fo(al2)     Fc ");
        header(u81, "  nr.  h  k  l     d        Io(al1)     Io(al2)    Ic(al1)     Ic(al2)");
        header(u82, "  nr.  h  k  l   2-th   Lp(al1)  Lp(al2)   O(1)    O(2)   O(3)    O(T)");
    } else {
        header(u80, "  nr.  h  k  l   Mult   2-th   Fo(al1)    Fc ");
        header(u81, "  nr.  h  k  l     d       Io        Ic      ");
        header(u82, "  nr.  h  k  l   2-th    Lp    O(1)     O(2)     O(3)    O(T)");
    }
    const double f2 = phasesets.po[p][poval::f02], f3 = phasesets.po[p][poval::f03];
    const double f1 = 1.0 - f2 - f3;
    const double ratio = two ? wavecount.ratio : 0.0;
    double sc1 = 0, sc2 = 0, so1 = 0, so2 = 0;
    for (int i = first; i <= last; ++i) {
        const double F = setfc(i, 1, p);
        const double o1 = setfc1(i, 1, p), o2 = setfc1(i, 10, p), o3 = setfc1(i, 13, p);
        // Mean of the three orientation corrections weighted by the plane fractions. With f2 = 0.3
        // and f3 = 0.1, f1 is 0.6, and corrections of 1.2, 0.8 and 1.0 give 0.72 + 0.24 + 0.10 =
        // 1.06.
        const double ot = f1 * o1 + f2 * o2 + f3 * o3;
        const double mult = ihkl(i, 4, p);
        sc1 += mult * F * F * ot * setfc(i, 4, p);
        sc2 += mult * F * F * ot * setfc(i, 6, p) * ratio;
        so1 += fobs(i, 3, p);
        so2 += fobs(i, 4, p);
        const std::string lead = hkl(i, ihkl, i, p);
        if (two) {
            recio::writeline(u80, lead + fmti(ihkl(i, 4, p), 6) + fmtf(setfc(i, 2, p), 10, 3) +
                                      fmtf(fobs(i, 1, p), 10, 3) + fmtf(k2 * fobs(i, 2, p), 10, 3) +
                                      fmtf(F, 10, 3));
            recio::writeline(u82, lead + fmtf(setfc(i, 2, p), 8, 3) + fmtf(setfc(i, 4, p), 8, 3) +
                                      fmtf(setfc(i, 6, p), 8, 3) + fmtf(o1, 8, 3) + fmtf(o2, 8, 3) +
                                      fmtf(o3, 8, 3) + fmtf(ot, 8, 3));
        } else {
            recio::writeline(u80, lead + fmti(ihkl(i, 4, p), 6) + fmtf(setfc(i, 2, p), 8, 3) +
                                      fmtf(fobs(i, 1, p), 10, 3) + fmtf(F, 10, 3));
            recio::writeline(u82, lead + fmtf(setfc(i, 2, p), 8, 3) + fmtf(setfc(i, 4, p), 10, 3) +
                                      fmtf(o1, 10, 3) + fmtf(o2, 10, 3) + fmtf(o3, 10, 3) + fmtf(ot, 10, 3));
        }
    }
    // intensity scales; 0 when nothing was calculated
    const double g1 = sc1 != 0.0 ? so1 / sc1 : 0.0;
    // With one wavelength the value 1 is only a filler, since g2 is used in the two-wavelength
    // lines alone.
    const double g2 = two ? (sc2 != 0.0 ? so2 / sc2 : 0.0) : 1.0;
    for (int i = first; i <= last; ++i) {
        const double F = setfc(i, 1, p);
        const double ot = f1 * setfc1(i, 1, p) + f2 * setfc1(i, 10, p) + f3 * setfc1(i, 13, p);
        const double mult = ihkl(i, 4, p);
        const double ic1 = mult * F * F * ot * setfc(i, 4, p);
        const double s2 = setfc(i, 3, p);
        // Column 3 holds 1/(4 d^2), so 0.0625 gives d = 1/(2 * 0.25) = 2. A value of 0 prints d as
        // 0 instead of dividing by zero.
        const double d = s2 > 0.0 ? 1.0 / (2.0 * std::sqrt(s2)) : 0.0;
        const std::string lead = hkl(i, ihkl, i, p) + fmtf(d, 10, 5);
        if (two) {
            const double ic2 = mult * F * F * ot * setfc(i, 6, p) * ratio;
            recio::writeline(u81, lead + fmtf(fobs(i, 3, p), 12, 3) + fmtf(fobs(i, 4, p), 12, 3) +
                                      fmtf(g1 * ic1, 12, 3) + fmtf(g2 * ic2, 12, 3));
        } else {
            recio::writeline(u81, lead + fmtf(fobs(i, 3, p), 10, 3) + fmtf(g1 * ic1, 10, 3));
        }
    }
    for (int u : {u80, u81, u82}) recio::closeunit(u);
}

} // namespace

// The steps depend on their order: sums within the measured range, then the scales k1 and k2, then
// the deviations together with the rescaling of column 1, then R(F), and last the files, which
// print the rescaled column.
void reflfiles(int phase, Array3<int>& ihkl, Array3<double>& fobs, Array3<double>& setfc, Array3<double>& setfc1,
               int first, int last, int& /*mode*/)
{
    const int p = phase;
    const bool two = wavecount.count == 2;
    // Only a reflection whose line lies within the measured range has an
    // observed intensity: one listed beyond an end (its tail reaches into
    // the pattern) would enter with its full |Fc| against the |Fo| of a
    // sliver of its profile. The positions are on the corrected 2-theta
    // scale of the points; each wavelength has its own.
    const int n = patarrays.npts;
    // Without points the limits are 0 and -1, an empty range: no reflection counts, both sums stay
    // 0 and the phase ends with R(F) 100 and the warning.
    const double lo = n > 0 ? patarrays.tthcorr[1] : 0.0, hi = n > 0 ? patarrays.tthcorr[std::size_t(n)] : -1.0;
    const double ongrid = 1e-9 * patarrays.step; // a line this close to an end point lies on it
    auto measured = [&](double tth) { return tth >= lo - ongrid && tth <= hi + ongrid; };
    double sfc1 = 0, sfc2 = 0, sfo1 = 0, sfo2 = 0;
    for (int i = first; i <= last; ++i) {
        if (measured(setfc(i, 2, p))) {
            sfc1 += setfc(i, 1, p);
            sfo1 += fobs(i, 1, p);
        }
        // Tested at the second wavelength's own position, so a reflection near an end of the
        // pattern can count for one wavelength and not for the other.
        if (two && measured(setfc(i, 5, p))) {
            sfc2 += setfc(i, 1, p);
            sfo2 += fobs(i, 2, p);
        }
    }
    const double k1 = sfo1 != 0.0 ? sfc1 / sfo1 : 0.0;
    const double k2 = two ? (sfo2 != 0.0 ? sfc2 / sfo2 : 0.0) : 1.0;
    double d1 = 0, d2 = 0;
    for (int i = first; i <= last; ++i) {
        const double fc = setfc(i, 1, p);
        // Has to read fobs before it is overwritten below, or k1 would be applied twice.
        if (measured(setfc(i, 2, p))) d1 += std::fabs(k1 * fobs(i, 1, p) - fc);
        if (two && measured(setfc(i, 5, p))) d2 += std::fabs(k2 * fobs(i, 2, p) - fc);
        fobs(i, 1, p) = k1 * fobs(i, 1, p);
    }
    if (sfc1 != 0.0) {
        // For example, Fc of 100 and 50 with Fo of 40 and 35 give k1 = 150/75 = 2, deviations of
        // 20 and 20, and R(F) = 100 * 40/150 = 26.67.
        rfphase.rf1[p] = 100.0 * d1 / sfc1;
        // sfc2 needs its own zero test, because its reflections are selected separately and may be
        // none even when sfc1 is not 0.
        if (two) rfphase.rf2[p] = sfc2 != 0.0 ? 100.0 * d2 / sfc2 : 100.0;
    } else {
        rfphase.rf1[p] = 100.0;
        if (two) rfphase.rf2[p] = 100.0;
        msgreport(0, "R(F) of phase # " + std::to_string(p) + " not computed: the sum of Fc is zero", 2);
    }
    // The print level is tested first, so no file is opened or recorded at other levels.
    if (printlevel == 2 && openfiles(p)) writefiles(p, ihkl, fobs, setfc, setfc1, first, last, k2);
}

void rftable()
{
    const bool two = wavecount.count == 2;
    const int n = nphasework.nphase;
    listline("");
    listline(two ? "      R(F) alpha1/alpha2" : "      R(F)");
    // Seven phases, for instance, give one block for 1 to 5 and another for 6 and 7.
    for (int g = 1; g <= n; g += 5) {
        const int last = std::min(n, g + 4);
        // The label and the blank starts are all 13 characters wide and each phase adds 10 to
        // every line, which keeps the values under their phase numbers. Changing one width means
        // changing all three.
        std::string head = "      Phase :", v1(13, ' '), v2(13, ' ');
        for (int p = g; p <= last; ++p) {
            head += fmti(p, 6) + "    ";
            v1 += fmtf(rfphase.rf1[p], 8, 2) + "  ";
            v2 += fmtf(rfphase.rf2[p], 8, 2) + "  ";
        }
        listline(head);
        listline(v1);
        if (two) listline(v2);
    }
}
