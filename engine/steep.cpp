// STEEP search of the weight fractions (see steep.hpp).
#include "engine/steep.hpp"

#include <cmath>
#include <vector>

#include "records/agreement.hpp"
#include "records/workarrays.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace {

// Tries shifted weight fractions on a grid and keeps the set that lowers Rwp enough. steepsearch
// walks through the sets of k raised phases, settrial writes a shifted set into the global
// wfraction, and steeptrial turns it into scales, sums the profile and returns the agreement. The
// scales in phrecord stay unchanged until the search ends, so its trials share the same T. Trials
// overwrite wfraction, trialscale, patarrays.yc and the sums in rfacs, so the winner is evaluated
// once more at the end.
constexpr double kStep = 0.005;
constexpr int kSteps = 20;
constexpr double kGain = 0.3; // least Rwp improvement (percent) that counts

using Fractions = std::array<double, kMaxPhases + 1>;

// One trial: the phases of `raised` get W0 + delta, the others give up
// k delta together. False when the trial leaves the allowed range (the
// raised phases are then left for this step sign).
bool settrial(const Fractions& w0, const std::vector<int>& raised, double delta)
{
    const int nph = nphasework.nphase;
    double sum = 0.0;
    for (int q : raised) {
        const double wq = w0[q] + delta;
        if (wq <= 0.0 || wq > 1.0) return false;
        sum += wq;
    }
    if (raised.size() > 1 && sum > 1.0) return false;

    std::vector<int> others;
    for (int p = 1; p <= nph; ++p) {
        bool israised = false;
        for (int q : raised) israised = israised || q == p;
        if (!israised) others.push_back(p);
    }
    const double given = double(raised.size()) * delta;
    if (others.empty()) return false;
    double d = given / double(others.size());
    // A phase that cannot give its share is dropped and the rest give more, which may push out
    // another, so the scan restarts. With W0 0.50, 0.47, 0.02, 0.01 and phase 1 raised by 0.05, d
    // is 0.0167 and phase 4 drops; d becomes 0.025 and phase 3 drops; phase 2 then gives the whole
    // 0.05.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (std::size_t j = 0; j < others.size(); ++j) {
            const double wp = w0[others[j]] - d;
            if (wp <= 0.0 || wp >= 1.0) {
                others.erase(others.begin() + long(j));
                if (others.empty()) return false;
                d = given / double(others.size());
                dropped = true;
                break;
            }
        }
    }
    // wfraction is written only after the tests above have passed; dropped phases keep their W0.
    for (int p = 1; p <= nph; ++p) wfraction[p] = w0[p];
    for (int q : raised) wfraction[q] = w0[q] + delta;
    for (int p : others) wfraction[p] = w0[p] - d;
    return true;
}

// Search over every set of k raised phases in increasing order.
void steepsearch(int k)
{
    const int nph = nphasework.nphase;
    // At least one phase must remain to give up weight, so k = 2 needs three phases and k = 3
    // needs four.
    if (nph < 2 || k >= nph) return;
    const Fractions w0 = wfraction;
    Fractions bestw = w0;
    Fractions bests{};
    for (int p = 1; p <= nph; ++p) bests[p] = phasesets.phrecord[p][phrec::scale];
    double bestrwp = rfacs[rfac::rwp];

    std::vector<double> signs{kStep};
    // With two phases, lowering one equals raising the other, so negative steps would only repeat
    // trials.
    if (nph >= 3) signs.push_back(-kStep);

    std::vector<int> raised(static_cast<std::size_t>(k), 0);
    for (double s : signs) {
        for (int j = 0; j < k; ++j) raised[std::size_t(j)] = j + 1;
        while (true) {
            for (int t = 1; t <= kSteps; ++t) {
                if (!settrial(w0, raised, double(t) * s)) break;
                double rp = 0, rwp = 0;
                steeptrial(rp, rwp);
                // The margin counts from the best so far: from 12.0 a trial at 11.8 is ignored,
                // 11.6 is taken, and the next must fall below 11.3.
                if (rwp + kGain < bestrwp) {
                    bestrwp = rwp;
                    bestw = wfraction;
                    for (int p = 1; p <= nph; ++p) bests[p] = trialscale[p];
                }
            }
            // next combination q1 < q2 < ... < qk
            int j = k - 1;
            while (j >= 0 && raised[std::size_t(j)] == nph - (k - 1 - j)) --j;
            if (j < 0) break;
            // The rightmost index that can still grow is advanced and those after it follow on.
            // For four phases and k = 2 the order is 12, 13, 14, 23, 24, 34.
            ++raised[std::size_t(j)];
            for (int m = j + 1; m < k; ++m) raised[std::size_t(m)] = raised[std::size_t(m - 1)] + 1;
        }
    }

    for (int p = 1; p <= nph; ++p) {
        wfraction[p] = bestw[p];
        phasesets.phrecord[p][phrec::scale] = bests[p];
    }
    double rp = 0, rwp = 0;
    steeptrial(rp, rwp);
    rfacs[rfac::rp] = rp;
    rfacs[rfac::rwp] = rwp;
}

} // namespace

void steeptrial(double& rp, double& rwp)
{
    const int nph = nphasework.nphase;
    const int n = patarrays.npts;
    double T = 0.0;
    // T comes from the stored scales, not from trialscale, so one trial does not feed into the
    // next.
    for (int p = 1; p <= nph; ++p) T += phasesets.phrecord[p][phrec::scale] * zmvtab.zmv[p];
    for (int p = 1; p <= nph; ++p) trialscale[p] = T * wfraction[p] / zmvtab.zmv[p];
    double sy = 0, sd = 0, swy2 = 0, swd2 = 0;
    for (int i = 1; i <= n; ++i) {
        double yc = 0.0;
        for (int p = 1; p <= nph; ++p) yc += trialscale[p] * phprofile(i, p);
        patarrays.yc[i] = yc;
        const double y = patarrays.y[i];
        const double w = patarrays.w[i];
        const double delta = y - (yc + patarrays.bkg[i]);
        sy += y;
        sd += std::fabs(delta);
        swy2 += w * y * y;
        swd2 += w * delta * delta;
    }
    rfacs[rfac::sumy] = sy;
    rfacs[rfac::sumd] = sd;
    rfacs[rfac::sumwy2] = swy2;
    rfacs[rfac::sumwd2] = swd2;
    rp = sy != 0.0 ? 100.0 * sd / sy : 0.0;
    rwp = swy2 > 0.0 ? 100.0 * std::sqrt(swd2 / swy2) : 0.0;
}

void steep1() { steepsearch(1); }
void steep2() { steepsearch(2); }
void steep3() { steepsearch(3); }
