// Brindley classification, mean absorption and the Brindley check of the
// Rietveld step (see brindley.hpp).
#include "engine/brindley.hpp"

#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/phasenames.hpp"
#include "records/agreement.hpp"
#include "base/texthelp.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "engine/wfwarn.hpp"
#include "records/workstore.hpp"

// Turns each phase's particle radius and absorption into a correction factor tau and then into
// corrected weight fractions. meanabsorb drives the work: it forms the mixture coefficient from
// the uncorrected fractions in wfraction, lets brindleycls classify the phases and fill
// brindleytau, and finally divides each phase's scale term by its tau. The cell contents in zmvtab
// and the fractions must therefore be current before the call. Results are left in the shared
// brindleytau, mumix and brindleyw, with phases counted from 1.
int brindleyclassof(double mud)
{
    // A NaN fails all three tests and ends as verycoarse, for which brindleycls uses tau 1.
    if (mud < 0.01) return brindleyclass::fine;
    if (mud <= 0.1) return brindleyclass::medium;
    if (mud <= 1.0) return brindleyclass::coarse;
    return brindleyclass::verycoarse;
}

double brindleytauof(double x)
{
    // Example: x = 0.15 lies midway between 0.1 and 0.2, so tau = 0.865 - 0.123 * 0.5 = 0.8035.
    // Zero takes the negative column, whose first entry is also 1.
    const BrindleyTable& t = brindleytable;
    if (x > 0.5) return t.taupos[14];
    if (x < -0.5) return t.tauneg[14];
    if (x > 0) {
        for (int i = 0; i < 14; ++i)
            if (t.xpos[i] <= x && x <= t.xpos[i + 1])
                return t.taupos[i] + (t.taupos[i + 1] - t.taupos[i]) * (x - t.xpos[i]) / (t.xpos[i + 1] - t.xpos[i]);
    } else {
        for (int i = 0; i < 14; ++i)
            if (t.xneg[i + 1] <= x && x <= t.xneg[i])
                return t.tauneg[i] + (t.tauneg[i + 1] - t.tauneg[i]) * (x - t.xneg[i]) / (t.xneg[i + 1] - t.xneg[i]);
    }
    return 1.0;
}

namespace {

// Density (g/cm^3) of phase p from its cell content; 0 without mass.
double density(int p)
{
    const double v = zmvtab.v[p], zmv = zmvtab.zmv[p];
    if (!(zmv > 0) || !(v > 0)) return 0;
    // zmv already contains one factor V, hence the square: v = 100 and zmv = 30000 give 1.66 *
    // 30000 / 10000 = 4.98.
    return 1.66 * zmv / (v * v);
}

// Name of phase p in the classification: its phase file's name without
// the directory, cut before the first ".", 15 characters.
std::string clsname(int p)
{
    std::string dir(80, ' '), name(80, ' ');
    splitpath(phasefiles.name[p], dir, name);
    name = std::string(rtrim(name));
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return padto(name, 15);
}

// The proposed radius is the one that brings mu*D down to 0.1, the upper limit of the medium
// class: mu = 500 gives 1 micrometre. Callers reach this only with mu*D above 0.1, so mu is not
// zero.
void radiushint(double r, double mu)
{
    listline(" *** Particle Radius may be suitable reduced");
    listline("     from " + fmtf(r, 5, 2) + " to" + fmtf(1000.0 / (2.0 * mu), 5, 2) + " *** ");
}

} // namespace

void brindleycls(double mumixin, double, int print, const std::array<double, kMaxPhases + 1>&)
{
    const int n = nphasework.nphase;
    for (int p = 1; p <= n; ++p) {
        if (print == 1) {
            listline("");
            listline("  Phase # " + fmti(p, 2) + " - " + clsname(p));
        }
        const double r = phabsorb.radius[p];
        const double mu = density(p) * phabsorb.mu[p];
        // With mu = 400 and r = 5 this is 0.4, a coarse powder; against mumixin = 200 the table
        // argument below is 0.1 and tau 0.865.
        const double mud = 2.0 * mu * r / 10000.0;
        const int cls = brindleyclassof(mud);
        if (print == 1) {
            switch (cls) {
            case brindleyclass::fine:
                listline(" *** Fine Powder: negligible absorption *** mu*D :" + fmtf(mud, 8, 3));
                break;
            case brindleyclass::medium:
                listline(" *** Medium Powder: appreciable absorption *** mu*D :" + fmtf(mud, 8, 3));
                listline(" *** Brindley Theory may be applied ***");
                break;
            case brindleyclass::coarse:
                listline(" *** Coarse Powder: appreciable absorption *** mu*D :" + fmtf(mud, 5, 2));
                listline(" *** Brindley Theory may be carefully applied ***");
                radiushint(r, mu);
                break;
            default:
                listline(" *** Very Coarse Powder: appreciable absorption *** mu*D :" + fmtf(mud, 8, 3));
                listline(" *** Brindley Theory cannot be applied ***");
                radiushint(r, mu);
                break;
            }
        }
        if (cls == brindleyclass::verycoarse) {
            brindleytau[p] = 1.0;
            continue;
        }
        brindleytau[p] = brindleytauof((mu - mumixin) * r / 10000.0);
    }
}

void meanabsorb(int print)
{
    const int n = nphasework.nphase;
    double s1 = 0, s2 = 0;
    for (int p = 1; p <= n; ++p) {
        brindleytau[p] = 1.0;
        const double rho = density(p);
        if (!(rho > 0)) continue; // no cell-content mass: left out of the mixture
        s1 += wfraction[p] / rho;
        s2 += wfraction[p] * phabsorb.mu[p];
    }
    // Mass absorption sum over specific volume gives the linear coefficient; with hardly any
    // volume the previous mumix stays.
    if (s1 > 0.001) mumix = s2 / s1;
    brindleycls(mumix, s1, print, wfraction);

    double total = 0;
    for (int p = 1; p <= n; ++p) {
        const double zmv = zmvtab.zmv[p] > 0 ? zmvtab.zmv[p] : 0.0;
        if (!(zmvtab.zmv[p] > 0)) wfwarnnomass(p);
        // A tau below 1 raises the phase's share; without mass the term is 0.
        brindleyw.t[p] = phasesets.phrecord[p][phrec::scale] * zmv / brindleytau[p];
        total += brindleyw.t[p];
    }
    if (!(total > 0)) wfwarntotal();
    for (int p = 1; p <= n; ++p) brindleyw.w[p] = total > 0 ? brindleyw.t[p] / total : 0.0;
}
