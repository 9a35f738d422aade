// Loading the phases and the pattern from the binary structure file into
// the working storage of a refinement step, and storing reflections back.
#include "prelim/loaders.hpp"

#include "prelim/prelimstore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "base/messages.hpp"
#include "engine/engineabort.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"

namespace {

// Each loader reads the working list or its saved copy through the list
// routine it is given.
void cellsfrom(void (*ld)(int))
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        ld(p);
        // The six cell values are words 7 to 12 of the record that ld has just loaded, so ld(p)
        // must come first in each pass.
        for (int i = 1; i <= 6; ++i) phcells.cell[p][i] = phasecell(6 + i);
    }
}

} // namespace

void getcells() { cellsfrom(ldcell); }
void getcellsav() { cellsfrom(ldcellsav); }

void getsymm()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        // A copy is passed, so the loop counter holds whatever the routine does with its argument.
        int n = p;
        ldsym(n);
        putphsym(p);
        // The family is read from the phase's table entry, since the current-phase words are
        // cleared just below.
        phfamily[p] = phsymm.ph[p].family;
        // the current-phase words are left clear: a phase is made current
        // by selphsym only
        symcodes.centric = 0;
        symops.family = 0;
        symcodes.nops = 0;
        symcodes.lattmult = 1.0;
        symcodes.latticeidx = 0;
        for (auto& op : symcodes.packedrot)
            for (auto& row : op) row[0] = row[1] = 0;
        for (auto& op : symcodes.packedtrans) op[0] = op[1] = op[2] = 0.0;
    }
}

void getcontents()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        int n = p;
        ldcontent(n);
        auto& c = phcontents.ph[p];
        c.ntypes = cellcont.ntypes;
        for (int t = 1; t <= cellcont.ntypes; ++t) {
            c.el[t] = cellcont.e(t);
            // The dispersion terms are zeroed in the phase table's copy only; cellcont keeps its
            // own values until the next load.
            if (datasettings.anomalous == 0) c.el[t].fprime = c.el[t].fdprime = 0.0;
        }
    }
}

namespace {

void coordsfrom(void (*ld)(int&, int&))
{
    // A start below any real count: a phase without atoms raises it to 0, and with no phases at
    // all it stays -999.
    nphasework.maxatoms = -999;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        int natoms = 0, n = p;
        ld(natoms, n);
        auto& ph = phatoms.ph[p];
        ph.natoms = natoms;
        phatomcount[p] = natoms;
        if (natoms > nphasework.maxatoms) nphasework.maxatoms = natoms;
        for (int i = 1; i <= natoms; ++i) {
            auto& a = ph.at[i];
            // Integer division drops the last two digits and abs drops the sign, so codes 312 and
            // -312 both give type 3. The full signed code is kept in typecode.
            a.typeidx = std::abs(atomtab.type(i) / 100);
            for (int k = 1; k <= 3; ++k) a.rec[k] = atomtab.par(i, k);
            a.rec[4] = atomtab.b(i);
            // Parameter 4 does not go into rec but into site below, so rec[4] holds b and rec[5]
            // holds parameter 5.
            a.rec[5] = atomtab.par(i, 5);
            a.site = atomtab.par(i, 4);
            a.typecode = atomtab.type(i);
            a.label = atomtab.label(i);
        }
    }
}

} // namespace

void getcoords() { coordsfrom(ldcoord); }
void getcoordsav() { coordsfrom(ldcoordsav); }

namespace {

float wordreal(std::uint32_t w)
{
    // The 32 bits are reinterpreted, not converted: the word 0x3F800000 gives 1.0. memcpy does
    // this without breaking the aliasing rules that a pointer cast would break.
    float v;
    std::memcpy(&v, &w, 4);
    return v;
}

void patternfrom(void (*ld)(int&))
{
    int npts = 0;
    ld(npts);
    patarrays.npts = npts;
    // The range words are read after ld has run, so they belong to the list just loaded, working
    // or saved.
    patarrays.tthmin = tthrange.min;
    patarrays.tthmax = tthrange.max;
    patarrays.step = tthrange.step;
    std::uint32_t rec[kPatRecLen] = {};
    for (int i = 1; i <= npts && i <= kMaxPoints; ++i) {
        getpatrec(rec);
        patarrays.tth[i] = wordreal(rec[0]);
        patarrays.y[i] = wordreal(rec[1]);
        patarrays.tthcorr[i] = wordreal(rec[3]);
        const double sigma = wordreal(rec[4]);
        // A sigma of 2 gives weight 0.25. Where sigma squared is at most 0.001, as for a sigma of
        // 0 or 0.03, the weight is 1.0, which avoids a division by zero and huge weights.
        patarrays.w[i] = sigma * sigma <= 0.001 ? 1.0 : 1.0 / (sigma * sigma);
        patarrays.fixbkg[i] = wordreal(rec[5]);
    }
    // the one copy of the stored pattern per run, from which the background
    // models start again
    prelimcopy.npts = std::min(npts, kMaxPoints);
    // Runs after the main loop because it copies the weights derived there, not the stored sigmas.
    for (int i = 1; i <= prelimcopy.npts; ++i) {
        prelimcopy.tth[std::size_t(i)] = patarrays.tth[std::size_t(i)];
        prelimcopy.counts[std::size_t(i)] = patarrays.y[std::size_t(i)];
        prelimcopy.weight[std::size_t(i)] = patarrays.w[std::size_t(i)];
    }
}

void reflfrom(void (*ld)(int&), const char* name, Array3<int>& ihkl, Array3<double>& phkl,
              Array3<double>& setfc, Array3<double>& setfc1)
{
    // The counters double as the append position of each phase, so they must start at 0 or the
    // rows would follow those of an earlier load.
    for (auto& n : nphasework.nrefl) n = 0;
    int nrefl = 0;
    ld(nrefl);
    std::uint32_t rec[kReflRecLen] = {};
    for (int r = 1; r <= nrefl; ++r) {
        // Fetched before any test, since rows that are skipped must still be read to reach the
        // next one.
        getreflrec(rec);
        const int p = static_cast<int>(std::lround(wordreal(rec[3])));
        if (p <= 0) continue; // second-wavelength copies are made again from the first
        // A row of a phase beyond the work area, or more rows of a phase than
        // the work arrays or the amplitude table hold, would be written past
        // their end.
        if (p > nphasework.nphase || p > kMaxPhases || nphasework.nrefl[p] >= ihkl.n1 ||
            nphasework.nrefl[p] >= StoredFobs::kMaxRefl)
            engineabort(std::string("OVERFLOW in ") + name);
        // The limit tests above see the count before this increment, so a count equal to ihkl.n1
        // already means a full array.
        const int j = ++nphasework.nrefl[p];
        // The integers are stored as reals; rounding keeps a 2.9999 from becoming 2, as plain
        // truncation would make it.
        for (int c = 1; c <= 3; ++c) ihkl(j, c, p) = static_cast<int>(std::lround(wordreal(rec[c - 1])));
        ihkl(j, 4, p) = static_cast<int>(std::lround(wordreal(rec[10])));
        setfc(j, 1, p) = wordreal(rec[4]);
        setfc(j, 4, p) = wordreal(rec[5]);
        setfc(j, 6, p) = wordreal(rec[6]);
        setfc(j, 7, p) = wordreal(rec[7]);
        phkl(j, 5, p) = wordreal(rec[8]);
        setfc(j, 2, p) = wordreal(rec[9]);
        setfc1(j, 1, p) = wordreal(rec[11]);
        setfc1(j, 10, p) = wordreal(rec[12]);
        setfc1(j, 13, p) = wordreal(rec[13]);
        setfc1(j, 14, p) = wordreal(rec[14]);
        setfc1(j, 15, p) = wordreal(rec[15]);
        storedfobs(p, j) = wordreal(rec[16]);
        // Dividing by 360 halves 2-theta and converts it to radians, so s is sin(theta)/lambda1.
        // With 2-theta = 60 and lambda1 = 1.5, s is 0.3333 and column 3 gets 0.1111. Column 2 must
        // be set before this line.
        const double s = std::sin(setfc(j, 2, p) * std::numbers::pi / 360.0) / wavecount.lambda1;
        setfc(j, 3, p) = s * s;
        // This is the position reflto later gives to the second-wavelength row, so it is derived
        // again here rather than read from the skipped copies.
        setfc(j, 5, p) = twotheta(s * s);
    }
}

void reflto(void (*wr)(std::span<const double>, std::span<const double>), const char* name, Array3<int>& ihkl,
            Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    // rows of every phase, each followed by its second-wavelength copy, then
    // put in 2-theta order so that the stored list is sorted like the one the
    // data step generated
    struct Row {
        std::array<double, 14> col{};
        std::array<double, 4> word{};
        double sr1 = 0, sr2 = 0, fo = 0;
    };
    std::vector<Row> rows;
    // Checked before the per-phase loop and before reftable is touched, so an overflow here leaves
    // the table as it was.
    if (nphasework.nphase > kMaxPhases) engineabort(std::string("OVERFLOW in ") + name);
    for (int p = 1; p <= nphasework.nphase; ++p)
        if (nphasework.nrefl[p] > ihkl.n1 || nphasework.nrefl[p] > StoredFobs::kMaxRefl)
            engineabort(std::string("OVERFLOW in ") + name);
    for (int p = 1; p <= nphasework.nphase; ++p)
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            // A new Row starts at zero, and column 7, which is not set below, is therefore written
            // to reftable as 0.
            Row r;
            for (int c = 1; c <= 3; ++c) r.col[c] = ihkl(j, c, p);
            r.col[4] = p;
            r.col[5] = 0;
            r.col[6] = ihkl(j, 4, p);
            r.col[8] = setfc(j, 1, p);
            r.col[9] = setfc(j, 4, p);
            r.col[10] = setfc(j, 6, p);
            r.col[11] = setfc(j, 7, p);
            r.col[12] = setfc(j, 2, p);
            r.col[13] = phkl(j, 5, p);
            r.word[1] = setfc1(j, 1, p);
            r.word[2] = setfc1(j, 10, p);
            r.word[3] = setfc1(j, 13, p);
            r.sr1 = setfc1(j, 14, p);
            r.sr2 = setfc1(j, 15, p);
            r.fo = storedfobs(p, j);
            rows.push_back(r);
            if (wavecount.count == 2) {
                // The first row is already stored by value, so r can be reused. Only the phase
                // sign, column 5 and the position change: a reflection of phase 2 yields rows
                // marked 2 and -2, and reflfrom drops the -2 on reading.
                r.col[4] = -p;
                r.col[5] = -1;
                r.col[12] = setfc(j, 5, p);
                rows.push_back(r);
            }
        }
    // The limit applies to the total with the copies: 600 reflections at two wavelengths need 1200
    // rows.
    if (int(rows.size()) > kMaxReflRows) engineabort(std::string("OVERFLOW in ") + name);
    // Being stable, the sort leaves rows at equal 2-theta in phase order, then in row order, so
    // repeated stores give the same list.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.col[12] < b.col[12]; });
    // col2 holds two columns end to end: sr1 from index 0 and sr2 from index kMaxReflRows,
    // whatever the number of rows in use. Unused entries stay 0.
    std::vector<double> col1(kMaxReflRows, 0.0), col2(2 * std::size_t(kMaxReflRows), 0.0);
    // The shared reftable is overwritten from here on, so anything still needed from its earlier
    // contents must be taken before a store.
    reftable.rows = int(rows.size());
    for (int i = 1; i <= reftable.rows; ++i) {
        const Row& r = rows[std::size_t(i - 1)];
        for (int c = 1; c <= 13; ++c) reftable.at(i, c) = r.col[c];
        for (int w = 1; w <= 3; ++w) reftable.rowword[w][i] = r.word[w];
        col2[std::size_t(i - 1)] = r.sr1;
        col2[std::size_t(kMaxReflRows + i - 1)] = r.sr2;
        col1[std::size_t(i - 1)] = r.fo;
    }
    // Only three columns are passed; the others travel in reftable, which must therefore be filled
    // before this call.
    wr(col1, col2);
}

} // namespace

void getpattern() { patternfrom(ldpattern); }
void getpatsav() { patternfrom(ldpatsav); }

void getreflarr(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    // The name serves only the overflow message, so that it tells which of the twin loaders
    // stopped.
    reflfrom(ldrefl, "getreflarr", ihkl, phkl, setfc, setfc1);
}

void getreflsav(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    reflfrom(ldreflsav, "getreflsav", ihkl, phkl, setfc, setfc1);
}

void putreflarr(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    reflto(wrrefl, "putreflarr", ihkl, phkl, setfc, setfc1);
}

void putreflsav(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    reflto(wrreflsav, "putreflsav", ihkl, phkl, setfc, setfc1);
}
