// Scaling of external amplitudes: to the model's |Fc| for a phase with atoms,
// by the Wilson plot for a phase without. Wilson's statistics give
// <|F|^2> = eps lattmult Sigma(s) exp(-2 B s^2) on the absolute scale, with
// Sigma(s) the sum of f^2 over the atoms of the cell and s = sin theta /
// lambda, so ln(Fo^2 / (eps lattmult Sigma(s))) against s^2 is a line of
// slope -2B whose intercept is -ln K, K the absolute scale of Fo^2.
#include "datain/extint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/spacegroup.hpp"

Wilsonres wilsonres;
// One record per refltab row of the phase, in row order. scalefo fills it; wilsonset, wilsonfit
// and wilsonnorm then work on it in place.
std::vector<Scalerec> scalerecs;

namespace {

constexpr double kRad2Deg = 180.0 / std::numbers::pi;
constexpr int kMaxShells = 30;

// Takes 2-theta in degrees; dividing by 360 halves the angle and converts it to radians at once.
// With wavelength 1, 60 degrees gives sin 30 = 0.5 and so 0.25.
double s2oftth(double tth)
{
    const double s = std::sin(tth * std::numbers::pi / 360.0) / wavecount.lambda1;
    return s * s;
}

// (h k l) R for stored operator n of the current group.
void rotated(int n, const int (&h)[3], int (&out)[3])
{
    out[0] = out[1] = out[2] = 0;
    for (int r = 1; r <= 3; ++r)
        for (int w = 1; w <= 2; ++w) {
            // The size of e picks the target index and its sign adds or subtracts; 0 is an empty
            // place. Codes 1 and -2 in row 1 add h to the first index and subtract it from the
            // second.
            const int e = symcodes.prot(n, r, w);
            if (e != 0) out[std::abs(e) - 1] += e > 0 ? h[r - 1] : -h[r - 1];
        }
}

// Sums over one shell, each term weighted by the reflection's multiplicity; dividing by m gives
// the means.
struct Shell {
    double m = 0, m10 = 0, m9 = 0, ms2 = 0, mi = 0, min10 = 99.9;
    void add(const Shell& o)
    {
        m += o.m;
        m10 += o.m10;
        m9 += o.m9;
        ms2 += o.ms2;
        mi += o.mi;
    }
};

std::string e113(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%11.3E", v);
    return buf;
}

} // namespace

std::vector<double> wilsonsums(int phase, double smax)
{
    // The grid reaches the largest s of the phase's reflections, and at
    // least 1.41 1/Angstrom; two points beyond it keep the interpolation
    // inside the table.
    const int last = std::max(141, int(std::ceil(smax * 100.0)) + 2);
    // Entry i belongs to s = 0.01 i. For smax = 1.5 last is 152, so the table has 153 entries.
    std::vector<double> table(std::size_t(last) + 1, 0.0);
    const auto& c = phcontents.ph.at(phase);
    for (int i = 0; i <= last; ++i) {
        const double s = 0.01 * i, s2 = s * s;
        double sum = 0;
        for (int t = 1; t <= c.ntypes; ++t) {
            const auto& e = c.el[t];
            double f;
            if (datasettings.neutron == 1) {
                // A scattering length does not fall off with s, so with neutrons all entries of
                // the table are equal.
                f = std::abs(e.c);
            } else {
                f = e.c;
                // Terms with an exponent beyond 60 are left out; exp(-60) is about 1e-26 and adds
                // nothing to the sum.
                for (int k = 0; k < 4; ++k)
                    if (e.b[k] * s2 <= 60.0) f += e.a[k] * std::exp(-e.b[k] * s2);
            }
            sum += e.natoms * f * f;
        }
        table[std::size_t(i)] = sum;
    }
    return table;
}

// Fits a parabola through the nearest grid point and its two neighbours; at those three points it
// returns the table values exactly.
double wilsoninterp(const std::vector<double>& table, double s)
{
    const int n = int(table.size());
    int j = int(std::lround(100.0 * s));
    // Keeps both neighbours inside the table, which needs at least three entries. At s = 0 the
    // middle point becomes 1 and x = -1, which gives back entry 0.
    j = std::clamp(j, 1, n - 2);
    const double x = 100.0 * s - j; // offset from the middle point, in grid steps
    const double y0 = table[std::size_t(j - 1)], y1 = table[std::size_t(j)], y2 = table[std::size_t(j + 1)];
    return y1 + 0.5 * x * (y2 - y0) + 0.5 * x * x * (y2 - 2 * y1 + y0);
}

void wilsonset(int phase)
{
    // Must come first: the operators, nops, centric and lattmult read below are those of the
    // current group.
    selphsym(phase);
    const double s2lim = s2oftth(tthrange.max);
    const double lattmult = symcodes.lattmult;
    double largest = 0;
    for (const Scalerec& r : scalerecs) largest = std::max(largest, r.s2);
    const std::vector<double> sums = wilsonsums(phase, std::sqrt(largest));

    for (Scalerec& r : scalerecs) {
        // Records beyond the upper 2-theta limit stay in scalerecs, but the fit and the
        // normalisation pass over them.
        r.used = r.s2 <= s2lim;
        if (!r.used) continue;
        const int h[3] = {r.h, r.k, r.l};
        int eps = 1, fixed = 0;
        // Starts at 2 because eps = 1 already counts the first operator. Take four operators, the
        // identity and three twofold axes, with centric 1: for h00 one axis keeps H and two
        // reverse it, so fixed = 3, eps = 4 and the multiplicity is 8 / 4 = 2. A general
        // reflection has fixed = 0 and multiplicity 8.
        for (int o = 2; o <= symcodes.nops; ++o) {
            int hr[3];
            rotated(o, h, hr);
            const bool same = hr[0] == h[0] && hr[1] == h[1] && hr[2] == h[2];
            const bool opposite = hr[0] == -h[0] && hr[1] == -h[1] && hr[2] == -h[2];
            if (same || (symcodes.centric == 1 && opposite)) ++eps;
            if (same || opposite) ++fixed;
        }
        r.mult = 2 * symcodes.nops / (1 + fixed);
        r.sigmas = wilsoninterp(sums, std::sqrt(r.s2));
        r.w7 = 0;
        // Without any scattering sum the ratio is set to 0 instead of dividing by zero; a shell
        // made up of such records then fails the test in wilsonfit.
        r.w9 = r.w10 = r.sigmas > 0 ? r.fo * r.fo / (eps * lattmult * r.sigmas) : 0.0;
        r.w12 = 1.0;
        r.eps = eps;
    }

    int status = 0;
    wilsonfit(lattmult, status);
    if (status < 0) {
        // Without a fitted line the intensities are put on the absolute
        // scale without a temperature factor.
        wilsonres.bfactor = 0;
        wilsonres.slope = 0;
        wilsonres.scale = 1.0;
        const std::string text = "Wilson plot of phase " + std::to_string(phase) + " (" +
                                 std::string(rtrim(phasefiles.name[phase])) +
                                 "): a shell holds no reflections; B = 0, no temperature correction was applied";
        msgbuf = padto(text, 200);
        msgreport(-1, text, 2);
    }
    // Runs after a failed fit as well, so the scale of 1.0 set above is still adjusted to give a
    // mean E^2 of 1.
    wilsonnorm();
}

// Sorts the used records into shells of equal width in s2 and fits a weighted line through their
// means. On failure wilsonres is left untouched and status is -1; on success status is not
// written.
void wilsonfit(double lattmult, int& status)
{
    int n = 0;
    double largest = 0;
    for (const Scalerec& r : scalerecs)
        if (r.used) {
            ++n;
            largest = std::max(largest, r.s2);
        }
    // The number of shells grows with the logarithm of the reflection count: 100 or fewer give 8
    // log10(5.5) = 5.9, so 5 shells, and 1000 give 13.
    const int nshell =
        std::clamp(int(8.0 * std::log10(0.05 * std::max(n, 100) + 0.5)), 1, kMaxShells);
    const double width = largest / nshell;
    // Shells count from 1, so place 0 stays empty; place nshell + 1 is an empty partner for the
    // last shell in the pairing below.
    std::vector<Shell> sh(std::size_t(nshell) + 2);
    for (const Scalerec& r : scalerecs) {
        if (!r.used) continue;
        int k = width > 0 ? int(r.s2 / width + 1) : 1;
        // The largest s2 falls just past the end and is brought back: with a width of 0.05 and 5
        // shells, 0.25 gives 6 and goes to shell 5.
        k = std::min(k, nshell);
        Shell& s = sh[std::size_t(k)];
        const double m = r.mult;
        s.m += m;
        s.m10 += m * r.w10;
        s.m9 += m * r.w9;
        s.ms2 += m * r.s2;
        s.mi += m * r.fo * r.fo / (r.eps * lattmult);
        s.min10 = std::min(s.min10, r.w10);
    }

    std::vector<double> xs, ys, ws, y2s, means;
    for (int k = 1; k <= nshell; ++k) {
        const Shell& s = sh[std::size_t(k)];
        // Tested on the single shell before pairing, so a full neighbour cannot hide an empty one.
        // One bad shell gives up the whole fit.
        if (s.m9 < 1e-7 || s.m10 < 1e-7 || s.m == 0) {
            listline("");
            listline("");
            listline(" ERROR : *** bad shell in Wilson-plot procedure ***");
            listline("           check your data! ");
            status = -1;
            return;
        }
        // Each point covers shell k and the next one, so neighbouring points share reflections and
        // the plot is smoothed; the last point has only its own shell.
        Shell pair = s;
        pair.add(sh[std::size_t(k + 1)]);
        const double w = std::max(pair.m, 1.0);
        xs.push_back(pair.ms2 / w);
        // The logarithm is taken of the mean, not averaged over reflections, so single zero
        // intensities do no harm.
        ys.push_back(pair.m == 0 ? -20.0 : std::log(pair.m9 / w));
        y2s.push_back(pair.m == 0 ? -20.0 : std::log(pair.m10 / w));
        means.push_back(pair.mi / w);
        ws.push_back(pair.m);
    }

    if (datasettings.printlevel > 0) {
        listline("");
        listline("");
        listline("");
        listline(std::string(20, ' ') + "least squares plot");
        listline(" range   rho   num   mean rho   mean i   mean exp(-2*b*rho)*e**2   wilson");
        for (int k = 1; k <= nshell; ++k) {
            const std::size_t i = std::size_t(k - 1);
            // The limits printed are those of shell k alone, while the number and the means cover
            // shells k and k + 1. The number is the sum of multiplicities, not of records.
            listline(" " + fmti(k, 3) + fmtf((k - 1) * width, 8, 4) + "  -" + fmtf(k * width, 8, 4) +
                     fmti(std::lround(ws[i]), 6) + fmtf(xs[i], 7, 4) + fmtf(means[i], 10, 1) +
                     fmtf(std::exp(ys[i]), 10, 4) + fmtf(y2s[i], 10, 4));
        }
    }

    double sw = 0, swx = 0, swy = 0, swxx = 0, swxy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sw += ws[i];
        swx += ws[i] * xs[i];
        swy += ws[i] * ys[i];
        swxx += ws[i] * xs[i] * xs[i];
        swxy += ws[i] * xs[i] * ys[i];
    }
    // Determinant of the two normal equations; it is zero when all points share one mean s2, and
    // no line is then defined.
    const double d = swxx * sw - swx * swx;
    if (d == 0) {
        status = -1;
        return;
    }
    wilsonres.slope = (swxy * sw - swx * swy) / d;
    wilsonres.intercept = (swxx * swy - swx * swxy) / d;
    // The slope is -2B and the intercept -ln K: a slope of -3 gives B = 1.5, and an intercept of
    // -0.693 gives K = 2.
    wilsonres.bfactor = -wilsonres.slope / 2;
    wilsonres.scale = std::exp(-wilsonres.intercept);

    if (datasettings.printlevel > 0) {
        listline("0normal equations");
        listline(e113(swxx) + " * slope +" + e113(swx) + " * intercept =" + e113(swxy));
        listline(e113(swx) + " * slope +" + e113(sw) + " * intercept =" + e113(swy));
        listline("slope =" + fmtf(wilsonres.slope, 8, 4) + "    intercept =" + fmtf(wilsonres.intercept, 8, 4) +
                 "    temperature factor (b) =" + fmtf(wilsonres.bfactor, 8, 4) + "    scale =" +
                 fmtf(wilsonres.scale, 8, 4));
        listline(std::string(51, ' ') + "f(absolute)**2 = scale*f(observed)**2");
    }
}

void wilsonnorm()
{
    // E^2 = K Fo^2 exp(2 B s^2) / (eps lattmult Sigma(s)); K is then set so
    // that the multiplicity-weighted mean of E^2 is 1.
    const double b = wilsonres.bfactor;
    double sm = 0, sme = 0;
    for (Scalerec& r : scalerecs) {
        if (!r.used) continue;
        r.e2 = wilsonres.scale * r.w9 * std::exp(2.0 * b * r.s2);
        sm += r.mult;
        sme += r.mult * r.e2;
    }
    // Also covers the case of no used records, where the mean would be 0 / 0; the scale then stays
    // as it was.
    if (sme <= 0) return;
    const double mean = sme / sm;
    // The scale and the e2 values are divided by the same mean, so the formula above still links
    // them.
    wilsonres.scale /= mean;
    for (Scalerec& r : scalerecs)
        if (r.used) r.e2 /= mean;
}

// Puts the external amplitudes of one phase on the absolute scale and writes them over the model's
// reflection list. The model values in ihkl and setfc must therefore be used up before the last
// loop.
void scalefo(int phase, const std::array<int, kMaxPhases + 1>& counts, Array3<int>& ihkl,
             Array3<double>& setfc)
{
    // Saved first, because nrefl is about to receive the number of external reflections.
    const int modelcount = nphasework.nrefl[phase];
    const int n = counts[phase];
    nphasework.nrefl[phase] = n;
    scalerecs.clear();
    for (int i = 1; i <= refltab.nrows; ++i) {
        const Reflrow& row = refltab.row(i);
        if (row.i[4] != phase) continue;
        Scalerec r;
        r.h = row.i[1];
        r.k = row.i[2];
        r.l = row.i[3];
        r.fo = row.r[8];
        r.mult = row.i[6];
        r.s2 = s2oftth(row.r[12]);
        scalerecs.push_back(r);
    }
    const double s2lim = s2oftth(tthrange.max);
    double scale = 1.0;
    const bool model = phatomcount[phase] > 0;

    // Model partners: the model reflection with the same indices whose
    // 2-theta lies within the range.
    std::vector<int> partner(scalerecs.size(), 0);
    double sfo = 0, sfc = 0;
    if (model) {
        double smfo2 = 0, smfc2 = 0;
        for (std::size_t i = 0; i < scalerecs.size(); ++i) {
            const Scalerec& r = scalerecs[i];
            for (int j = 1; j <= modelcount; ++j)
                if (ihkl(j, 1, phase) == r.h && ihkl(j, 2, phase) == r.k && ihkl(j, 3, phase) == r.l &&
                    setfc(j, 2, phase) <= tthrange.max) {
                    // Model reflections count from 1, so 0 is free to mean that there is no
                    // partner.
                    partner[i] = j;
                    break;
                }
            // Unmatched reflections enter neither sum, so the scale compares the same set on both
            // sides.
            if (partner[i] == 0 || r.s2 > s2lim) continue;
            const int j = partner[i];
            const double fc = setfc(j, 1, phase);
            sfo += r.fo;
            sfc += fc;
            smfo2 += r.mult * r.fo * r.fo;
            smfc2 += ihkl(j, 4, phase) * fc * fc;
        }
        // This is the scale of the squares: sums of 400 for the model and 100 for the observed
        // give 4, and the amplitudes are multiplied by its root, 2.
        wilsonres.scale = smfo2 > 0 ? smfc2 / smfo2 : 0.0;
        scale = std::sqrt(wilsonres.scale);
        listline("");
        listline("    Model Scale applied to External |Fo| for phase #" + fmti(phase, 4));
        listline("");
        listline("    Scale = " + fmtf(scale, 8, 3));
    } else {
        wilsonset(phase);
        // wilsonnorm has already adjusted this scale, which applies to Fo^2; the amplitudes need
        // its square root.
        scale = std::sqrt(std::max(0.0, wilsonres.scale));
        listline("");
        listline("    Wilson Scale applied to External |Fo| for phase #" + fmti(phase, 4));
        listline("");
        listline("    Scale = " + fmtf(scale, 8, 3));
    }

    if (model) {
        double num = 0;
        for (std::size_t i = 0; i < scalerecs.size(); ++i) {
            if (partner[i] == 0 || scalerecs[i].s2 > s2lim) continue;
            num += std::abs(scale * scalerecs[i].fo - setfc(partner[i], 1, phase));
        }
        // The sum of differences is taken relative to the model amplitudes of the matched
        // reflections, in percent.
        listline("     R(F) = " + fmtf(sfc > 0 ? 100.0 * num / sfc : 0.0, 8, 3));
        listline("");
    }

    // Writes every record, including those without a partner or beyond the range. Record i - 1
    // goes to reflection i, and the second bound guards against a count larger than the rows
    // found.
    for (int i = 1; i <= n && i <= int(scalerecs.size()); ++i) {
        const Scalerec& r = scalerecs[std::size_t(i - 1)];
        ihkl(i, 1, phase) = r.h;
        ihkl(i, 2, phase) = r.k;
        ihkl(i, 3, phase) = r.l;
        ihkl(i, 4, phase) = r.mult;
        // The inverse of s2oftth. The sine is held at 1 because rounding could push it just above,
        // where asin gives no number.
        setfc(i, 2, phase) = 2.0 * std::asin(std::min(1.0, std::sqrt(r.s2) * wavecount.lambda1)) * kRad2Deg;
        setfc(i, 3, phase) = r.s2;
        setfc(i, 5, phase) = twotheta(r.s2);
        storedfobs(phase, i) = scale * r.fo;
    }
}
