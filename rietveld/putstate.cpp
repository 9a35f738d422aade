// Writers of the refined cells and atoms (see putstate.hpp).
#include "rietveld/putstate.hpp"

#include <array>
#include <span>

#include "base/messages.hpp"
#include "platform/recio.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/coords.hpp"

namespace {

// Phase q's atoms from the working tables into atomtab in list form, then
// its block of list 15.
void storephase(int q, void (*wr)(int, int))
{
    selphatoms(q);
    const auto& ph = phatoms.ph.at(q);
    for (int i = 1; i <= ph.natoms; ++i) {
        const auto& a = ph.at[i];
        // The stored code is kept while it still names the same type, so a
        // load and a store leave every word of the record as it was.
        atomtab.type(i) = std::abs(a.typecode) / 100 == a.typeidx ? a.typecode : 100 * a.typeidx;
        atomtab.par(i, 4) = a.site;
        atomtab.par(i, 5) = a.rec[5];
        atomtab.b(i) = a.rec[4];
        atomtab.label(i) = a.label;
    }
    wr(ph.natoms, q);
}

void coordsto(int phase, void (*wr)(int, int))
{
    const int n = nphasework.nphase;
    if (phase < 1 || phase > n) {
        msgreport(kMsgFatal, wr == wrcoord ? " OVERFLOW in putcoords" : " OVERFLOW in putcoordsav", 1);
        recio::stopwith(" Error"); // not reached: code 1111 stops the run inside msgreport
    }
    for (int q = phase; q <= n; ++q) storephase(q, wr);
    selphatoms(phase);
}

void cellsto(void (*wr)(std::span<const double, 9>, int))
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        for (int i = 1; i <= 6; ++i) curcell(i) = phcells.cell[p][i];
        std::array<double, 9> cell{};
        for (int i = 0; i < 6; ++i) cell[std::size_t(i)] = phcells.cell[p][i + 1];
        for (int i = 0; i < 3; ++i) cell[std::size_t(6 + i)] = phasecell(13 + i);
        wr(cell, p);
    }
}

} // namespace

void putcoords(int phase) { coordsto(phase, wrcoord); }
void putcoordsav(int phase) { coordsto(phase, wrcoordsav); }
void putcells() { cellsto(wrcell); }
void putcellsav() { cellsto(wrcellsav); }
