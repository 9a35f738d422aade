// Sorting of the per-phase reflection arrays by 2-theta and the overlap
// groups of the last phase (see sortrefl.hpp).
#include <cmath>

#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "engine/sortrefl.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "engine/intensity.hpp"
#include "datain/phtables.hpp"
#include "store/cell.hpp"

namespace {
// Gathers the reflections of every phase into one buffer, sorts them together on 2-theta and deals
// them back, so that each phase's own arrays end up in ascending 2-theta. ovlgroups relies on that
// order: it sorts first, prepares the last phase through the selph calls and strfactors, then
// hands it to ovlshare, which compares only neighbouring reflections. The contents of the shared
// sortbuf are overwritten on the way.
constexpr int kRow = 14; // words of a reflection row
}

void sortrefD(Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs, int& count)
{
    const int nph = nphasework.nphase;
    int total = 0;
    for (int p = 1; p <= nph; ++p) total += nphasework.nrefl[p];
    count = total;
    // Exactly 25000 rows of 14 words fill the 350000 words and still pass.
    if (long(kRow) * total > kSortWords) engineabort("OVERFLOW in sortrefD");
    // the FWHM of a reflection travels in reflwidths, 5000 per phase
    for (int p = 1; p <= nph; ++p)
        if (nphasework.nrefl[p] > kMaxWidths) engineabort("OVERFLOW in sortrefD");

    for (int w = 1; w <= kRow * total; ++w) sortbuf[std::size_t(w)] = 0.0;
    int r = 0;
    for (int p = 1; p <= nph; ++p) {
        for (int i = 1; i <= nphasework.nrefl[p]; ++i, ++r) {
            double* row = &sortbuf[std::size_t(r * kRow + 1)];
            row[0] = ihkl(i, 1, p);
            row[1] = ihkl(i, 2, p);
            row[2] = ihkl(i, 3, p);
            row[3] = ihkl(i, 4, p);
            row[4] = p;
            row[5] = setfc(i, 1, p);
            row[6] = setfc(i, 2, p);
            row[7] = setfc(i, 3, p);
            row[8] = setfc(i, 7, p);
            row[9] = setfc1(i, 1, p);
            row[10] = setfc1(i, 10, p);
            row[11] = setfc1(i, 13, p);
            row[12] = fobs(i, 5, p);
            row[13] = reflwidths.fwhm[std::size_t(p)][std::size_t(i)];
        }
    }
    shellsort(1, total, kRow, 7);

    // Rows of different phases are now mixed, so a counter per phase gives the next index to fill.
    // Writing over the arrays loses nothing because every row was copied out before the sort.
    std::array<int, kMaxPhases + 1> next{};
    for (int k = 0; k < total; ++k) {
        const double* row = &sortbuf[std::size_t(k * kRow + 1)];
        const int p = int(row[4]);
        const int i = ++next[std::size_t(p)];
        ihkl(i, 1, p) = int(row[0]);
        ihkl(i, 2, p) = int(row[1]);
        ihkl(i, 3, p) = int(row[2]);
        ihkl(i, 4, p) = int(row[3]);
        setfc(i, 1, p) = row[5];
        setfc(i, 2, p) = row[6];
        setfc(i, 3, p) = row[7];
        setfc(i, 7, p) = row[8];
        setfc1(i, 1, p) = row[9];
        setfc1(i, 10, p) = row[10];
        setfc1(i, 13, p) = row[11];
        fobs(i, 5, p) = row[12];
        reflwidths.fwhm[std::size_t(p)][std::size_t(i)] = row[13];
        // The second-wavelength angle is derived from the s2 just placed, so it needs no word in
        // the row; with one wavelength column 5 is not touched.
        if (wavecount.count == 2) setfc(i, 5, p) = twotheta(row[7]);
    }
    for (int p = 1; p <= nph; ++p) lpfactor(p, ihkl, setfc, setfc1);
}

void ovlgroups(Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs)
{
    int count = 0;
    sortrefD(ihkl, setfc, setfc1, fobs, count);
    const int p = nphasework.nphase;
    // Without phases the sort has run on zero rows and there is no last phase to group.
    if (p < 1) return;
    selphsym(p);
    selphatoms(p);
    selphaux(p);
    strfactors(p, 3, ihkl, setfc, setfc1);
    ovlshare(p, ihkl, setfc, fobs);
}
