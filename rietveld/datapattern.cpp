// The data step from the pattern on: reading it, the reflections, the range,
// the stored lists and the phase and reflection reports.
#include "base/door.hpp"
#include "datain/datastep.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "datain/datadir.hpp"
#include "datain/extint.hpp"
#include "records/datasettings.hpp"
#include "datain/params.hpp"
#include "datain/patread.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "records/runwords.hpp"
#include "records/workarrays.hpp"
#include "engine/calcpat.hpp"
#include "records/plotrecs.hpp"
#include "records/background.hpp"
#include "prelim/phasechain.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "prelim/plotdata.hpp"
#include "records/reftable.hpp"
#include "records/results.hpp"
#include "rietveld/usercorrect.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"
#include "store/spacegroup.hpp"

namespace {

bool windowopen() { return winmode != 0 && grafopen != 0; }

void report(const std::string& text, int severity)
{
    msgbuf = padto(text, 200);
    msgreport(-1, text, severity);
}

void patternreport()
{
    const std::string rule = std::string(21, ' ') + std::string(27, '-');
    const std::string lead(12, ' ');
    listline("");
    listline("");
    listline(rule);
    listline(std::string(25, ' ') + "Pattern information");
    listline(rule);
    listline(lead + "          2-Theta min    = " + fmtf(tthrange.min, 8, 4));
    listline(lead + "          2-Theta max    = " + fmtf(tthrange.max, 8, 4));
    listline(lead + "          Step           = " + fmtf(tthrange.step, 8, 4));
    listline(lead + "          Ncounts        =" + fmti(obspattern.npts, 8));
    listline(rule);
    listline("");
}

// The phase number in two columns, a blank and the root of its phase file
// cut to 11 characters.
std::string phaselabel(int p)
{
    return padto(fmti(p, 2) + " " + fileroot(phasefiles.name[p]).substr(0, 11), 15);
}

float wordreal(std::uint32_t w)
{
    float v;
    std::memcpy(&v, &w, 4);
    return v;
}

// The pattern as list 12 holds it, back into obspattern.
void storepattern()
{
    int npts = obspattern.npts;
    wrpattern(npts);
    ldpattern(npts);
    obspattern.npts = npts;
    std::uint32_t rec[kPatRecLen] = {};
    static constexpr int kCols[6] = {1, 2, 3, 7, 6, 9};
    for (int i = 1; i <= npts; ++i) {
        getpatrec(rec);
        for (int w = 0; w < 6; ++w) obspattern.at(i, kCols[w]) = wordreal(rec[w]);
    }
}

// The leading points below the first reflection: n steps are dropped when
// they are at least 10 and the first reflection lies more than gap degrees
// above the minimum.
void leadingcut(double gap, int& status)
{
    if (reftable.rows < 1 || tthrange.step <= 0) return;
    const double first = reftable.at(1, 12);
    const double d = first - tthrange.min;
    const int n = static_cast<int>((d - gap) / tthrange.step);
    if (n < 10 || d <= gap) return;
    if (windowopen()) {
        // the person at the window decides whether the points go
        const double newmin = tthrange.min + n * tthrange.step;
        const std::string question = " Starting 2-theta will be moved from " + fmtf(tthrange.min, 6, 3) + " to " +
                                     fmtf(newmin, 6, 3) + " degrees. Do you accept?";
        if (door.ask({"Message Window: DATA Routine ", question, 0, false}) != 1) return;
    }
    cutrange(first, n * tthrange.step, n, status);
}

// The 2-theta range prompt over the whole pattern. A window narrowed there
// becomes the processing range (newrange); returns false when the step ends
// (status set: 1111 after Exit, or the action of New, Load, Old Project).
bool rangeprompt(int& status)
{
    const double keptmin = tthrange.min, keptmax = tthrange.max;
    obspattern.last = 0; // the prompt takes 0 as the whole pattern
    phaseswitch = Phaseswitch{};
    plotswitch.reflmarks = 1;
    door.progress(" The input pattern has been visualized ", 0, 0);
    int plotmode = 200, waitflag = 1, action = 0;
    door.stage(2, plotmode, waitflag, 1, action);
    if (action != 0) {
        status = action;
        return false;
    }
    if (waitflag == -1) {
        status = 1111;
        return false;
    }
    tthrange.min = keptmin;
    tthrange.max = keptmax;
    if (obspattern.first != 1 || obspattern.last != obspattern.npts) {
        newrange(status);
        if (status < 0) return false;
    }
    return true;
}

// reftable from refltab: component -1 rows carry the negated phase number.
void filltable(std::vector<double>& col1, std::vector<double>& col2)
{
    reftable.rows = refltab.nrows;
    for (int i = 1; i <= refltab.nrows; ++i) {
        const Reflrow& r = refltab.row(i);
        for (int c = 1; c <= 3; ++c) reftable.at(i, c) = r.i[c];
        reftable.at(i, 5) = r.i[5];
        reftable.at(i, 4) = r.i[5] == -1 ? -r.i[4] : r.i[4];
        reftable.at(i, 6) = r.i[6];
        for (int c = 7; c <= 12; ++c) reftable.at(i, c) = r.r[c];
        reftable.at(i, 13) = 5.0;
        reftable.rowword[1][i] = 1.0;
        reftable.rowword[2][i] = 0.0;
        reftable.rowword[3][i] = 0.0;
        col2[std::size_t(i - 1)] = 1.0;
        col2[std::size_t(kMaxReflRows + i - 1)] = 1.0;
        col1[std::size_t(i - 1)] = 0.0;
    }
}

void phasereport(int nphase)
{
    const std::string rule = " " + std::string(73, '-');
    listline("");
    listline("");
    listline(rule);
    listline("                Unit Cell       Density");
    listline("   Phase      Formula Weight   (g/cm**3)   Mass Abs. Coeff.   Cell Volume");
    listline(rule);
    for (int p = 1; p <= nphase; ++p) {
        const double v = zmvtab.v[p], zmv = zmvtab.zmv[p];
        // 1.66054 g/cm^3 is one atomic mass unit per cubic Angstrom
        listline(phaselabel(p) + fmtf(zmv / v, 10, 3) + "  " + fmtf(1.66 * zmv / v / v, 12, 3) + "    " +
                 fmtf(phabsorb.mu[p], 12, 3) + "     " + fmtf(v, 12, 3));
        wfraction[p] = 1.0 / nphase;
        phasesets.phrecord[p][phrec::scale] = wfraction[p] / zmv;
    }
    listline(rule);
    listline("");
}

void reflreport(int nphase)
{
    const std::string lead(11, ' ');
    const std::string rule = lead + " " + std::string(47, '-');
    listline(rule);
    listline(lead + std::string(23, ' ') + "Reflections information");
    listline(rule);
    listline(lead + "  Phase           Nr.Refl.    d-min     d-max");
    listline(rule);
    auto dspacing = [](double tth) { return wavecount.lambda1 / (2.0 * std::sin(tth * std::numbers::pi / 360.0)); };
    for (int p = 1; p <= nphase; ++p) {
        const int n = nphasework.nrefl[p];
        const double dmin = n > 0 ? dspacing(setfc(n, 2, p)) : 0.0;
        const double dmax = n > 0 ? dspacing(setfc(1, 2, p)) : 0.0;
        listline(lead + phaselabel(p) + "   " + fmti(n, 5) + "     " + fmtf(dmin, 8, 5) + "  " + fmtf(dmax, 8, 5));
    }
    listline(rule);
}

} // namespace

void datastatus(std::string_view text, int k, int n) { door.progress(padto(text, 80), k, n); }

void datapattern(const std::string& patfile, const std::string& patformat, int percount, int readmode,
                 int caption, double lowcut, int& status)
{
    bool arrays = false;
    auto leave = [&] {
        if (arrays) freereflarrays();
    };
    if (datasettings.sigma == 1) rdpatsig(patfile, patformat, percount, readmode, caption, lowcut, status);
    else rdpattern(patfile, patformat, percount, readmode, caption, lowcut, status);
    if (status < 0) return leave();
    patternreport();

    int overflow = 0;
    genrefl(overflow, status);
    if (status < 0) return leave();
    if (overflow > 0) {
        // Keep the range whose reflections, one degree beyond it, all lie
        // below the last reflection that fitted, so the new list fits too.
        const double tlast = reftable.at(reftable.rows, 12);
        const int l = static_cast<int>((tlast - 1.0 - tthrange.min) / tthrange.step);
        if (l < 2) {
            report("Too many reflections: no range of the pattern holds fewer than " +
                       std::to_string(Refltab::kMaxRows),
                   1);
            status = -1;
            return leave();
        }
        obspattern.first = 1;
        obspattern.last = std::min(l, obspattern.npts);
        tthrange.max = obspattern.at(obspattern.last, 1);
        newrange(status);
        if (status < 0) return leave();
        msgbuf = padto("Too many reflections : the pattern has been reduced up to " + fmtf(tthrange.max, 10, 4), 200);
        msgreport(-1, "Too many reflections : the pattern has been reduced up to " + fmtf(tthrange.max, 10, 4), 2);
    }

    // The whole pattern is the window, which the range prompt may narrow.
    obspattern.first = 1;
    obspattern.last = obspattern.npts;
    if (windowopen() && !rangeprompt(status)) return leave();

    leadingcut(datasettings.synchrotron == 1 ? 2.0 : 2.8, status);
    if (status < 0) return leave();

    storepattern();

    if (wavecount.count == 2) {
        doublerefl(status);
        if (status < 0) return leave();
    }

    std::vector<double> col1(kMaxReflRows, 0.0), col2(2 * std::size_t(kMaxReflRows), 0.0);
    filltable(col1, col2);
    const int nphase = phasefiles.count;
    nphasework.maxrefl = -999;
    for (int p = 1; p <= nphase; ++p) {
        if (phasefiles.nrefl[p] > StoredFobs::kMaxRefl) {
            report("Too many reflections for phase " + std::to_string(p) + ": " +
                       std::to_string(phasefiles.nrefl[p]) + " (at most " + std::to_string(StoredFobs::kMaxRefl) +
                       ")",
                   1);
            status = -1;
            return leave();
        }
        nphasework.maxrefl = std::max(nphasework.maxrefl, phasefiles.nrefl[p]);
    }
    wrrefl(col1, col2);
    nphasework.nphase = nphase;
    getcells();
    getsymm();
    getcontents();
    getcoords();

    // External intensities: each phase's independent reflections replace
    // its generated ones; the work arrays hold whichever count is larger.
    std::array<int, kMaxPhases + 1> extcounts{};
    int nextphases = 0;
    if (phasefiles.next > 0) {
        nextphases = readextphases(extcounts, status);
        if (status < 0) return leave();
        for (int p = 1; p <= nphase; ++p) nphasework.maxrefl = std::max(nphasework.maxrefl, extcounts[p]);
    }

    allocreflarrays(nphasework.maxrefl, nphase, obspattern.npts);
    arrays = true;
    getreflarr(ihkl, phkl, setfc, setfc1);
    for (int p = 1; p <= nphase; ++p) {
        if (phatomcount[p] <= 0) continue;
        const int model = phasesets.intmodel[p];
        phasesets.intmodel[p] = 0;
        phasechain(p, ihkl, phkl, setfc, setfc1, 5.0);
        phasesets.intmodel[p] = model;
    }

    if (nextphases > 0) {
        // The scaled amplitudes go to the stored amplitude table, and from
        // there to |F| through the phase chain of the stored-table model.
        for (int p = 1; p <= nphase; ++p) {
            if (phasesets.intmodel[p] != 2 || rtrim(phasefiles.ext[p]).empty()) continue;
            scalefo(p, extcounts, ihkl, setfc);
            phasechain(p, ihkl, phkl, setfc, setfc1, 5.0);
        }
        // The leading gap below the first external reflection.
        const double gap = datasettings.synchrotron == 1 ? 0.7 : 1.5;
        if (refltab.nrows > 0 && tthrange.step > 0) {
            const double first = refltab.row(1).r[12];
            const double d = first - tthrange.min;
            const int n = static_cast<int>((d - gap) / tthrange.step);
            if (n >= 10 && d > gap) {
                cutrange(first, n * tthrange.step, n, status);
                if (status < 0) return leave();
                storepattern();
            }
        }
    }

    putreflarr(ihkl, phkl, setfc, setfc1);
    getpattern();
    getreflarr(ihkl, phkl, setfc, setfc1);
    calczmv();

    // Mass absorption coefficient of each phase: the mass-weighted mean of
    // its elements' coefficients.
    for (int p = 1; p <= nphase; ++p) {
        double m = 0, mu = 0;
        const auto& c = phcontents.ph[p];
        for (int t = 1; t <= c.ntypes; ++t) {
            m += c.el[t].natoms * c.el[t].mass;
            mu += c.el[t].natoms * c.el[t].mass * c.el[t].murho;
        }
        phabsorb.mu[p] = m > 0 ? mu / m : 0.0;
    }
    phasereport(nphase);
    reflreport(nphase);

    for (int p = 1; p <= nphase; ++p)
        for (int j = 1; j <= nphasework.nrefl[p]; ++j)
            for (int c = 1; c <= 5; ++c) fobs(j, c, p) = 0.0;

    // Starting parameters: without the window the prompt is passed once.
    // Changed parameters are applied and prompted for again; refused ones
    // stay as entered and the prompt comes back without a new snapshot.
    bool snapshot = true;
    for (;;) {
        if (snapshot) {
            bkgmode.scale = 1.0;
            const int model = bkgmode.code;
            bkgmode.code = 1;
            plotdata(1.0, ihkl, setfc, setfc1, fobs);
            bkgmode.code = model;
            plotswitch.reflmarks = 1;
            corrsnapshot();
        }
        int plotmode = 200, waitflag = 1, action = 0;
        door.stage(2, plotmode, waitflag, 2, action);
        if (waitflag == -1) {
            status = 1111;
            return leave();
        }
        if (action != wa_params && action != wa_both) {
            status = action;
            break;
        }
        int changed = 0, error = 0;
        usercorrect(changed, setfc, ihkl, setfc1, fobs, phkl, error);
        if (error < 0) { // refused values are checked again after the next change
            snapshot = false;
            continue;
        }
        if (changed > 0) {
            patzero = globpars[globslot::zero];
            for (int i = 1; i <= patarrays.npts; ++i) patarrays.tthcorr[i] = patarrays.tth[i] - 2.0 * patzero;
            snapshot = true;
            continue;
        }
        status = 0;
        break;
    }
    if (status == 0) {
        strat5req = 0;
        runflags.restart = 0;
        for (int p = 1; p <= nphase; ++p) wrphpar(p);
    }
    leave();
}

