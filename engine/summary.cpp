// Per-cycle summary and weight fractions (see summary.hpp).
#include "engine/summary.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/agreement.hpp"
#include "engine/brindley.hpp"
#include "records/params.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

// Turns scale factors into weight fractions with their e.s.d.s and lists them unless printing is
// off. cyclesummary collects scales, e.s.d.s and ZMV and calls weightfractions for the plain
// result, then, with the Brindley correction on, a second time with ZMV / tau. The results stay in
// globals, and brindleyw.w is also an input: the corrected fractions left by one call enter the
// mixture coefficient of the next, so an extra call can change the corrected result.
double weightfractions(int n, const std::array<double, kMaxPhases + 1>& s, const std::array<double, kMaxPhases + 1>& z,
                       const std::array<double, kMaxPhases + 1>& sigs, std::array<double, kMaxPhases + 1>& t,
                       std::array<double, kMaxPhases + 1>& w, std::array<double, kMaxPhases + 1>& esd)
{
    double T = 0;
    for (int p = 1; p <= n; ++p) {
        t[p] = s[p] * z[p];
        T += t[p];
    }
    // The negated test also catches a NaN total; t keeps its products.
    if (!(T > 0)) {
        for (int p = 1; p <= n; ++p) w[p] = esd[p] = 0;
        return T;
    }
    const double T2 = T * T;
    for (int i = 1; i <= n; ++i) {
        w[i] = t[i] / T;
        double var = 0;
        for (int k = 1; k <= n; ++k) {
            // dw(i)/dS(k): z(i) (T - t(i)) / T^2 for k = i, -t(i) z(k) / T^2 otherwise
            const double d = (k == i) ? z[i] * (T - t[i]) / T2 : -t[i] * z[k] / T2;
            // With z = 1, scales 3 and 1 and both e.s.d.s 0.1, T is 4, the derivatives of w(1) are
            // 1/16 and -3/16, and its e.s.d. is about 0.0198.
            var += d * d * sigs[k] * sigs[k];
        }
        esd[i] = std::sqrt(var);
    }
    return T;
}

namespace {

using PhArray = std::array<double, kMaxPhases + 1>;

// One row of a group of phases: lead text, then each value with its layout.
void grouprow(const std::string& lead, const PhArray& v, int first, int last)
{
    std::string line = lead;
    for (int p = first; p <= last; ++p) line += fmtf(v[p], 8, 5) + "  ";
    listline(line);
}

void summarylisting(int n)
{
    listline("");
    listline("     " + std::string(" Rp =") + fmtf(rfacs[rfac::rp], 8, 3) + "   Rwp =" + fmtf(rfacs[rfac::rwp], 8, 3));
    listline("     " + std::string(" Re =") + fmtf(rfacs[rfac::re], 8, 3) + "   GoF =" + fmtf(rfacs[rfac::gof], 8, 3));
    listline("     " + std::string(" Rp'=") + fmtf(rfacs[rfac::rpnet], 8, 3) + "   Rwp'=" +
             fmtf(rfacs[rfac::rwpnet], 8, 3));
    listline("     " + std::string(" Re'=") + fmtf(rfacs[rfac::renet], 8, 3));
    listline("");
    if (n <= 1) return;
    // Seven phases are listed as 1 to 5, then 6 and 7.
    for (int first = 1; first <= n; first += 5) {
        const int last = std::min(n, first + 4);
        std::string line = "      Phase :";
        for (int p = first; p <= last; ++p) line += fmti(p, 6) + "    ";
        listline(line);
        grouprow("         %w =", wfraction, first, last);
        grouprow("         esd=", phwesd, first, last);
        listline("");
    }
    if (brindley == 0) return;
    listline("");
    listline("    %w after Brindley absorption correction ");
    listline("");
    for (int first = 1; first <= n; first += 5) {
        const int last = std::min(n, first + 4);
        grouprow("         %w =", brindleyw.w, first, last);
        grouprow("         esd=", brindleyesd, first, last);
        listline("");
        grouprow("         tau=", brindleytau, first, last);
        listline("");
    }
}

} // namespace

void cyclesummary()
{
    // With a hook set, the fractions and esdsknown are not updated here.
    if (cyclesummaryhook) {
        cyclesummaryhook();
        return;
    }
    const int n = nphasework.nphase;
    PhArray s{}, z{}, sigs{};
    esdsknown = false;
    for (int p = 1; p <= n; ++p) {
        s[p] = phasesets.phrecord[p][phrec::scale];
        sigs[p] = phpars.esd(parslot::scale, p);
        // One scale with a positive e.s.d. is enough to set the flag.
        esdsknown = esdsknown || sigs[p] > 0;
        z[p] = zmvtab.zmv[p];
        if (!(z[p] > 0)) {
            // A zero factor gives the phase zero t, fraction and e.s.d. while the others still
            // share the total.
            z[p] = 0;
            wfwarnnomass(p);
        }
    }

    // 1-2. Weight fractions and their e.s.d.s.
    if (!(weightfractions(n, s, z, sigs, szmv, wfraction, phwesd) > 0)) wfwarntotal();

    // 3. Brindley correction from the corrected fractions of the last call.
    if (brindley != 0) {
        double A = 0, B = 0;
        for (int p = 1; p <= n; ++p) {
            if (!(z[p] > 0) || !(zmvtab.v[p] > 0)) continue; // no mass: left out of the mixture
            const double rho = 1.66 * z[p] / (zmvtab.v[p] * zmvtab.v[p]);
            // A sums volume per unit mass and B the weighted mu. Fractions 0.5 and 0.5 with rho 2
            // and 4 give A = 0.375; mu 30 and 60 give B = 45, so the coefficient is 120.
            A += brindleyw.w[p] / rho;
            B += brindleyw.w[p] * phabsorb.mu[p];
        }
        // When A is too small, as when the stored fractions are all 0, the previous coefficient
        // stays in use.
        if (A > 0.001) cycmumix = B / A;
        brindleycls(cycmumix, A, 0, brindleyw.w);
        PhArray zt{};
        // tau is read only after brindleycls has run with this call's coefficient.
        for (int p = 1; p <= n; ++p) zt[p] = z[p] / brindleytau[p];
        if (!(weightfractions(n, s, zt, sigs, brindleyw.t, brindleyw.w, brindleyesd) > 0)) wfwarntotal();
    }

    if (printlevel != 0) summarylisting(n);
}
