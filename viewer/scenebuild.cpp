// The scene's base atoms: the species table, the base entries made from the
// atoms of the phase, the cell outline after the displayed atoms, and the
// return of the scene to its base atoms.

#include "viewer/scene.hpp"

#include "store/content.hpp"
#include "store/coords.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

void invorth()
{
    const Mat3& o = orthmat.o;
    const double det = o[0][0] * (o[1][1] * o[2][2] - o[1][2] * o[2][1]) -
                       o[0][1] * (o[1][0] * o[2][2] - o[1][2] * o[2][0]) +
                       o[0][2] * (o[1][0] * o[2][1] - o[1][1] * o[2][0]);
    // D(n, m) = cofactor of O(m, n) / det.
    for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n) {
            const int r0 = m == 0 ? 1 : 0, r1 = m == 2 ? 1 : 2;
            const int c0 = n == 0 ? 1 : 0, c1 = n == 2 ? 1 : 2;
            const double minor = o[r0][c0] * o[r1][c1] - o[r0][c1] * o[r1][c0];
            orthmat.d[n][m] = ((m + n) % 2 == 0 ? minor : -minor) / det;
        }
}

Mat3 vieworient()
{
    Mat3 v{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v[r][c] = viewsettings.m(r + 1, c + 1);
    return v;
}

void setvieworient(const Mat3& v)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) viewsettings.m(r + 1, c + 1) = v[r][c];
}

int speciesof(int type)
{
    const int k = std::abs(type) / 100;
    return k >= 1 && k <= cellcont.ntypes ? k : 0;
}

void cellpoints()
{
    // Per axis the cells the box spans: 0-1, 0-2, or -1-2.
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const int mode = viewbox.cellmode[k];
        lo[k] = mode == 3 ? -1 : 0;
        hi[k] = mode == 1 ? 1 : 2;
    }
    // Corners: a, b, c ends, origin, a + b, a + c, b + c, a + b + c.
    constexpr int ends[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
                                {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const int base = viewatoms.cellbase();
    for (int c = 0; c < Viewatoms::kCellPts; ++c) {
        Viewentry& e = viewatoms.at(base + c + 1);
        e = Viewentry{};
        for (int k = 0; k < 3; ++k) e.frac[k] = ends[c][k] ? hi[k] : lo[k];
        e.pos = matvec(orthmat.o, e.frac);
        e.radius = 0.01;
        e.colour = viewcolour(12);
        e.base = 0;
        e.op = 1;
    }
    viewatoms.ncell = Viewatoms::kCellPts;
    for (int i = 1; i <= viewatoms.npoints(); ++i) viewatoms.at(i).order = i;

    constexpr int edges[12][2] = {{1, 4}, {1, 5}, {1, 6}, {2, 4}, {2, 5}, {2, 7},
                                  {3, 4}, {3, 6}, {3, 7}, {8, 5}, {8, 6}, {8, 7}};
    bondtab.nfixed = 12;
    for (int k = 0; k < 12; ++k) {
        const int slot = bondtab.cap - bondtab.nfixed + 1 + k;
        bondtab.h(slot) = base + edges[k][0];
        bondtab.m(slot) = base + edges[k][1];
    }
}

namespace {

// Species symbols: the element symbols of cellcont, first letter upper case.
void buildspecies()
{
    vspecies.count = std::min(cellcont.ntypes, int(vspecies.sym.size()));
    for (int k = 1; k <= vspecies.count; ++k) {
        std::string s = (cellcont.e(k).symbol + "  ").substr(0, 2);
        s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
        s[1] = char(std::tolower(static_cast<unsigned char>(s[1])));
        vspecies.sym[std::size_t(k - 1)] = s;
    }
    viewstate.specbuilt = 1;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

} // namespace

void scenebuild(int mode)
{
    viewstate.pi = 3.1415927;
    viewstate.ellprob = 0.5;
    bondtab.cap = Bondtab::kMax;
    if (mode == 1) buildspecies();

    if (mode == 1) {
        // The family's molecule list 5 is never written by this program:
        // the atoms come from the phase's coordinate list.
        int natoms = 0, n = viewstate.phase;
        ldcoord(natoms, n);
        // B stays in atomtab; the viewer notes that it is used as an
        // isotropic tensor.
        // Each atom's displacement tensor starts isotropic, B / (8 pi^2)
        // on the diagonal.
        for (int i = 1; i <= std::min(atomtab.natoms, int(viewbase.bcopy.size())); ++i) {
            viewbase.bcopy[std::size_t(i - 1)] = atomtab.b(i);
            viewbase.tensmark[std::size_t(i - 1)] = 1;
            if (i <= Ellmat::kMax) {
                const double u = atomtab.b(i) / 78.95684;
                ellmat.u(i) = {{{u, 0, 0}, {0, u, 0}, {0, 0, u}}};
            }
        }
    }

    // Bring the centroid of the fractional positions within [-1, 1].
    const int natoms = atomtab.natoms;
    if (natoms > 0) {
        for (int k = 1; k <= 3; ++k) {
            double g = 0;
            for (int i = 1; i <= natoms; ++i) g += atomtab.par(i, k);
            g /= natoms;
            while (g < -1 || g > 1) {
                const double step = g > 0 ? -1 : 1;
                for (int i = 1; i <= natoms; ++i) atomtab.par(i, k) += step;
                g += step;
            }
        }
    }

    // Base entries from the atoms of the phase.
    viewatoms.ndisp = natoms;
    for (int i = 1; i <= natoms; ++i) {
        Viewentry& e = viewatoms.at(i);
        e = Viewentry{};
        e.frac = {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
        e.pos = matvec(orthmat.o, e.frac);
        e.base = i;
        e.op = 1;
        e.label = (atomtab.label(i) + std::string(8, ' ')).substr(0, 8);
        const int k = speciesof(atomtab.type(i));
        if (k == 0) continue;
        const double r = cellcont.e(k).atomval; // the element's radius
        e.radius = r / 3;
        e.span = 2 * r;
        e.colour = viewcolour((k - 1) % 8 + 1);
        if (blank(e.label) && k <= vspecies.count) {
            std::string sym = vspecies.sym[std::size_t(k - 1)];
            if (sym[1] == ' ') sym.resize(1);
            e.label = (sym + "(" + std::to_string(i) + ")" + std::string(8, ' ')).substr(0, 8);
            atomtab.label(i) = e.label;
        }
        ellset(i);
    }
    cellpoints();
    nbase = viewatoms.ndisp;
}

void asymreset(int n)
{
    for (int i = n + 1; i <= viewatoms.ndisp; ++i) {
        const Viewentry& e = viewatoms.at(i);
        if (e.radius > 0 && e.base >= 1) viewatoms.at(e.base).radius = std::fabs(e.radius);
    }
    viewatoms.ndisp = n;
    for (int i = 1; i <= n; ++i) {
        Viewentry& e = viewatoms.at(i);
        e.frac = {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
        e.pos = matvec(orthmat.o, e.frac);
        e.base = i;
        e.op = 1;
    }
    cellpoints();
    resetextent();
    posturn(vieworient(), 1);
    viewfit();

    const int nu = std::min({userbonds.count, int(userbonds.pair.size()), bondtab.cap - bondtab.nfixed});
    bondtab.nbond = std::max(nu, 0);
    listbonds(2);
    for (int k = 1; k <= nu; ++k) {
        bondtab.h(k) = userbonds.pair[std::size_t(k - 1)][0];
        bondtab.m(k) = userbonds.pair[std::size_t(k - 1)][1];
    }
}
