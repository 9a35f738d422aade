// Lists 12 and 32: the pattern with its settings, written from and loaded
// back into the storage of the data step, the fits and the plot.

#include "store/patlists.hpp"

#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "platform/recio.hpp"
#include "records/plotrecs.hpp"
#include "records/prelimtable.hpp"
#include "records/results.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/lists.hpp"
#include "store/reclist.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kPhaseBlock0 = 44; // header word of phase 1's block
constexpr int kPhaseStep = 27;   // words from one phase block to the next
constexpr int kReserved[5] = {22, 23, 26, 30, 35};

int phaseword(int p, int j) { return kPhaseBlock0 + kPhaseStep * (p - 1) + j - 1; }

// The header words and their storage, one table for both directions.
template <class F>
void patwords(F&& f)
{
    f(11, tthrange.min);
    f(12, tthrange.max);
    f(13, tthrange.step);
    f(16, datasettings.polfrac);
    f(19, datasettings.stdweight);
    f(24, curcell(7));
    f(25, curcell(8));
    f(31, curcell(9));
    f(32, curcell(10));
    f(33, curcell(11));
    f(34, curcell(12));
    f(36, plotstate);
    f(37, wavecount.lambda1);
    f(38, wavecount.lambda2);
    f(39, wavecount.ratio);
    for (int w : kReserved) f(w, listreserved.patword[w]);
    for (int p = 1; p <= kMaxPhases; ++p) {
        for (int j = 1; j <= 6; ++j) f(phaseword(p, j), prelimtable.col[p][j]);
        for (int j = 1; j <= 8; ++j) f(phaseword(p, 6 + j), prelimtable.extra[p][j]);
        f(phaseword(p, 15), listreserved.patphase[p]);
    }
}

// Integer settings kept as reals in the header.
template <class F>
void patints(F&& f)
{
    f(17, datasettings.polcode);
    f(18, datasettings.stdphase);
    f(20, datasettings.sigma);
    f(21, weightscheme);
    f(27, phasefiles.count);
    f(28, obspattern.first);
    f(29, obspattern.last);
    f(40, datasettings.anomalous);
}

void writepattern(listtype k, int npts)
{
    if (npts < 0 || npts > kMaxPatPoints) recio::stopwith(" OVERFLOW in wrpattern");
    obspattern.npts = npts;
    const int h = rechdrstart(k, 12, kPatRecLen, npts, kPatHdrLen);
    patwords([&](int w, double& v) { store.setreal(h + w - 1, static_cast<float>(v)); });
    patints([&](int w, int& v) { store.setreal(h + w - 1, static_cast<float>(v)); });

    static constexpr int kCols[6] = {1, 2, 3, 7, 6, 9};
    reclistwrite(k, h, npts, [](int i, std::uint32_t* rec) {
        for (int j = 0; j < 6; ++j) putreal(rec + j, obspattern.at(i, kCols[j]));
    });
}

void loadpattern(listtype k, int& npts)
{
    // A damaged file must not steer the loads below past their storage.
    const int nrec = reclistfixed(patreader, k, kPatRecLen, kPatHdrLen, kMaxPatPoints);
    const int h = store.base;
    int rectype = 0, nphase = 0;
    if (!wholein(store.real(h + 5), -1000000, 1000000, rectype) || !wholein(store.real(h + 26), 0, kMaxPhases, nphase))
        bsfcorrupt();
    npts = nrec;
    patwords([&](int w, double& v) { v = store.real(h + w - 1); });
    patints([&](int w, int& v) { v = static_cast<int>(std::lround(store.real(h + w - 1))); });
    store.top = patreader.buf + patreader.reclen;
}

} // namespace

void wrpattern(int npts) { writepattern(12, npts); }
void ldpattern(int& npts) { loadpattern(12, npts); }
void wrpatsav(int npts) { writepattern(32, npts); }
void ldpatsav(int& npts) { loadpattern(32, npts); }
