#pragma once
// The structure viewer's scene for the tests: a phase stored as the phase
// reader leaves it, loaded back, and taken through the viewer's set-up
// (cell, principal axes, bonds) and orientation; and the reader of the
// gemmi and numpy references in tests/fixtures/viewer.txt.

#include "datahelp.hpp"
#include "phasehelp.hpp"

#include "gui/gwin.hpp"
#include "plot/patplot.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "store/symlist.hpp"
#include "viewer/scene.hpp"
#include "records/viewsettings.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace viewhelp {

using namespace phasehelp;

// Every word of the viewer back to its start value.
inline void resetviewer()
{
    viewcell = Viewcell{};
    orthmat = Orthmat{};
    viewatoms.ndisp = viewatoms.npeak = viewatoms.ncell = 0;
    for (Viewentry& e : viewatoms.e) e = Viewentry{};
    viewsym = Viewsym{};
    viewbox = Viewbox{};
    bondtab.nbond = bondtab.nfixed = bondtab.ncopy = 0;
    bondtab.cap = Bondtab::kMax;
    userbondlist = Userbondlist{};
    userbonds = Userbonds{};
    restrtab.count = 0;
    vspecies = Vspecies{};
    nbase = 0;
    principal = Principal{};
    viewstate = Viewstate{};
    viewsettings = Viewsettings{};
}

class ViewFixture : public datahelp::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        openbsf();
        instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
        wavecount = WaveCount{};
        wavecount.lambda1 = 1.5406;
        datasettings = DataSettings{};
        resetviewer();
    }
    void TearDown() override
    {
        phasefiles = Phasefiles{};
        resetviewer();
        DataFixture::TearDown();
    }

    // Stores the phase and loads it back as the viewer finds it.
    void load(const std::string& group, std::array<double, 6> cell, const std::vector<Elem>& elems,
              const std::vector<Site>& sites)
    {
        storephase(1, group, cell, elems, sites, "phase.pha");
        loadback();
    }
    void loadback()
    {
        phasefiles.count = 1;
        int n = 1;
        ldcell(1);
        ldsym(n);
        ldcontent(n);
        int natoms = 0;
        ldcoord(natoms, n);
        viewstate.phase = 1;
        sitesyminit(0);
    }

    // The labels as the phase reader leaves them: blank.
    void blanklabels()
    {
        for (int i = 1; i <= atomtab.natoms; ++i) atomtab.label(i) = std::string(8, ' ');
        wrcoord(atomtab.natoms, 1);
        loadback();
    }

    // The set-up of the viewer's entry: cell, principal axes, bonds.
    void setup()
    {
        orthsetup();
        int count = 0;
        princaxes(count, 1);
        if (userbondlist.count == -1) autobonds(1);
        else listbonds(1);
    }

    // The orientation of the viewer's entry: the kept one, or the automatic.
    void orient()
    {
        resetextent();
        if (vieworient()[0][0] < 100) {
            posturn(vieworient(), 1);
            viewfit();
        } else {
            setvieworient(kUnit3);
            Mat3 m{};
            autoorient(m, 0, 1);
        }
    }
};

// ------------------------------------------------------------ references

struct Cellref {
    double cell[6], volume, g[6];
};
struct Eigref {
    std::string name;
    double a[6], values[3], vectors[9]; // vectors column by column
};
struct Setref {
    std::string name, symbol;
    double margin = 0;
    int mode = 1;
    std::array<double, 6> cell{};
    std::vector<std::pair<std::string, Vec3>> atoms;
    std::vector<Vec3> pos;
    std::vector<std::pair<int, int>> bonds;
};
struct Viewref {
    std::vector<Cellref> cells;
    std::vector<Eigref> eigs;
    std::vector<Setref> sets;
};

inline const Viewref& viewref()
{
    static const Viewref ref = [] {
        Viewref r;
        std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/viewer.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            if (key == "cell") {
                Cellref c{};
                for (double& v : c.cell) s >> v;
                s >> c.volume;
                for (double& v : c.g) s >> v;
                r.cells.push_back(c);
            } else if (key == "eig") {
                Eigref e;
                std::string word;
                s >> e.name;
                for (double& v : e.a) s >> v;
                s >> word;
                for (double& v : e.values) s >> v;
                s >> word;
                for (double& v : e.vectors) s >> v;
                r.eigs.push_back(e);
            } else if (key == "set") {
                Setref t;
                int natoms = 0, npos = 0;
                s >> t.name >> t.symbol >> t.margin >> t.mode >> natoms >> npos;
                for (double& v : t.cell) s >> v;
                for (char& ch : t.symbol)
                    if (ch == '_') ch = ' ';
                r.sets.push_back(t);
            } else if (key == "atom") {
                std::pair<std::string, Vec3> a;
                s >> a.first >> a.second[0] >> a.second[1] >> a.second[2];
                r.sets.back().atoms.push_back(a);
            } else if (key == "pos") {
                Vec3 p{};
                s >> p[0] >> p[1] >> p[2];
                r.sets.back().pos.push_back(p);
            } else if (key == "bond") {
                std::pair<int, int> b;
                s >> b.first >> b.second;
                r.sets.back().bonds.push_back(b);
            }
        }
        return r;
    }();
    return ref;
}

} // namespace viewhelp
