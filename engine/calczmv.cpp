// Cell volumes and ZMV of the phases (see calcpat.hpp), from the phase
// cells and the cell contents that the data-step loaders put in place.
#include "engine/calcpat.hpp"

#include <cmath>
#include <numbers>

#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/coords.hpp"

void calczmv()
{
    const double d = std::numbers::pi / 180.0;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const auto& c = phcells.cell[p];
        const double ca = std::cos(c[4] * d), cb = std::cos(c[5] * d), cg = std::cos(c[6] * d);
        const double v = c[1] * c[2] * c[3] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
        double m = 0;
        const auto& cont = phcontents.ph[p];
        for (int t = 1; t <= cont.ntypes; ++t) m += cont.el[t].natoms * cont.el[t].mass;
        zmvtab.v[p] = v;
        zmvtab.zmv[p] = v * m;
        atomtab.natoms = phatomcount[p];
    }
}
