#pragma once
// Phases stored in the binary structure file as the phase reader leaves
// them (lists 1, 2, 3 and 15), for the tests of the steps that read them;
// and the quartz and corundum of the data-step fixture.

#include <gtest/gtest.h>

#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "grouphelp.hpp"

#include <array>
#include <string>
#include <vector>

namespace phasehelp {

struct Elem {
    const char* sym;
    double n;
};
struct Site {
    const char* sym;
    double x, y, z, b, site, occ;
};

// Stores phase p as the phase reader does: lists 1, 2, 3 and 15.
inline void storephase(int p, const std::string& symbol, std::array<double, 6> cell, const std::vector<Elem>& elems,
                const std::vector<Site>& sites, const std::string& name)
{
    for (int i = 0; i < 6; ++i) phasecell(7 + i) = cell[std::size_t(i)];
    wrcell(phasecell.cellargs(), p);
    setgroupsymbol(symbol);
    ASSERT_EQ(sgsymbol(), 0);
    wrsym(p);
    cellcont.ntypes = int(elems.size());
    for (std::size_t i = 0; i < elems.size(); ++i) {
        cellcont.e(int(i) + 1) = Cellcont::Element{};
        cellcont.e(int(i) + 1).symbol = padto(elems[i].sym, 4);
        cellcont.e(int(i) + 1).natoms = elems[i].n;
    }
    cellcont.z = 1;
    int status = 0;
    wrcontent(wavecount.lambda1, status, p);
    ASSERT_EQ(status, 0);
    int n = p;
    ldcontent(n);
    atomtab.natoms = int(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const int a = int(i) + 1;
        int t = 0;
        for (int e = 1; e <= cellcont.ntypes; ++e)
            if (cellcont.e(e).symbol == padto(sites[i].sym, 4)) t = e;
        ASSERT_GT(t, 0);
        atomtab.type(a) = 100 * t;
        atomtab.label(a) = padto(sites[i].sym, 8);
        atomtab.par(a, 1) = sites[i].x;
        atomtab.par(a, 2) = sites[i].y;
        atomtab.par(a, 3) = sites[i].z;
        atomtab.par(a, 4) = sites[i].site;
        atomtab.par(a, 5) = sites[i].occ;
        atomtab.b(a) = sites[i].b;
    }
    wrcoord(atomtab.natoms, p);
    phasefiles.name[p] = name;
}

// Quartz (Si on its special position, site factor 1/2) and corundum.
inline void storequartz(int p, const std::string& name = "quartz.pha")
{
    storephase(p, "p 31 2 1", {4.9134, 4.9134, 5.4052, 90, 90, 120}, {{"si", 3}, {"o", 6}},
               {{"si", 0.4697, 0, 1.0 / 3, 0.5, 0.5, 1}, {"o", 0.4135, 0.2669, 0.4524, 1.0, 1, 1}}, name);
}
inline void storecorundum(int p, const std::string& name = "corundum.pha")
{
    storephase(p, "r -3 c", {4.7589, 4.7589, 12.991, 90, 90, 120}, {{"al", 12}, {"o", 18}},
               {{"al", 0, 0, 0.35216, 0.3, 1.0 / 3, 1}, {"o", 0.30624, 0, 0.25, 0.4, 0.5, 1}}, name);
}

// Cu K-alpha1 alone, default data settings, and the first n (1 or 2) of
// quartz and corundum stored as phases 1 and 2.
inline void quartzcorundum(int n)
{
    wavecount = WaveCount{};
    wavecount.lambda1 = 1.5406;
    datasettings = DataSettings{};
    storequartz(1, "/tmp/quartz.pha");
    if (n >= 2) storecorundum(2, "/tmp/corundum.pha");
    phasefiles.count = n;
}

} // namespace phasehelp
