// The displayed atom set: every symmetry image, centring copy and cell
// translation of the base atoms that lies in the viewer's box, one entry per
// distinct position, then converted to Cartesian angstrom.

#include "viewer/scene.hpp"

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "gui/winstart.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr double kDupTol = 0.001;
constexpr const char* kTooMany = " The number of atoms exceeds the allowed maximum.";

// Entries of the displayed set hashed by position in cells of twice the
// duplicate tolerance, so that a duplicate lies in one of 27 cells.
struct Dupgrid {
    std::unordered_map<std::int64_t, std::vector<int>> cells;
    static std::int64_t cellof(double c) { return std::int64_t(std::floor(c / (2 * kDupTol))); }
    static std::int64_t key(std::int64_t i, std::int64_t j, std::int64_t k)
    {
        return ((i & 0x1fffff) << 42) | ((j & 0x1fffff) << 21) | (k & 0x1fffff);
    }
    void add(int entry)
    {
        const Vec3& p = viewatoms.at(entry).pos;
        cells[key(cellof(p[0]), cellof(p[1]), cellof(p[2]))].push_back(entry);
    }
    bool has(const Vec3& p) const
    {
        const std::int64_t ci = cellof(p[0]), cj = cellof(p[1]), ck = cellof(p[2]);
        for (std::int64_t i = ci - 1; i <= ci + 1; ++i)
            for (std::int64_t j = cj - 1; j <= cj + 1; ++j)
                for (std::int64_t k = ck - 1; k <= ck + 1; ++k) {
                    const auto it = cells.find(key(i, j, k));
                    if (it == cells.end()) continue;
                    for (int e : it->second) {
                        const Vec3& q = viewatoms.at(e).pos;
                        if (std::fabs(q[0] - p[0]) <= kDupTol && std::fabs(q[1] - p[1]) <= kDupTol &&
                            std::fabs(q[2] - p[2]) <= kDupTol)
                            return true;
                    }
                }
        return false;
    }
};

// Appends new positions until the capacity for atoms is reached.
struct Builder {
    Dupgrid grid;
    bool full = false;

    // Appends p made from entry `from` (base atom and operator given) when it
    // is new; false once the set is full.
    bool append(const Vec3& p, int base, int op, bool symstep)
    {
        if (full) return false;
        if (grid.has(p)) return true;
        const int limit = Viewatoms::kCap - viewatoms.npeak;
        if (viewatoms.ndisp >= limit) return overflow(symstep);
        const int n = ++viewatoms.ndisp;
        Viewentry& e = viewatoms.at(n);
        e.pos = p;
        e.base = base;
        e.op = op;
        grid.add(n);
        if (viewatoms.ndisp >= limit) return overflow(symstep);
        return true;
    }

    bool overflow(bool symstep)
    {
        full = true;
        if (symstep) {
            msgbuf = std::string(kTooMany);
            msgbuf.resize(200, ' ');
            msgreport(0, kTooMany, 2);
        } else {
            listline(kTooMany);
        }
        return false;
    }
};

double baseradius(int entry) { return viewatoms.at(viewatoms.at(entry).base).radius; }

// The viewer's symmetry from the site-symmetry copy of the phase; a
// centrosymmetric phase gets the inverted operators after the stored ones.
void loadviewsym()
{
    const int n = specsym.nops;
    viewsym.lattice = std::string(32, ' ');
    viewsym.lattice[0] = "pabcifr"[specsym.lattice >= 1 && specsym.lattice <= 7 ? specsym.lattice - 1 : 0];
    for (int k = 1; k <= n; ++k) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) viewsym.rot[k - 1][r][c] = specsym.rot(k, r + 1, c + 1);
            viewsym.trans[k - 1][r] = specsym.trans(k, r + 1);
        }
        if (specsym.centric == 1 && n + k <= 48) {
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) viewsym.rot[n + k - 1][r][c] = -viewsym.rot[k - 1][r][c];
                viewsym.trans[n + k - 1][r] = viewsym.trans[k - 1][r];
            }
        }
    }
    viewsym.nops = specsym.centric == 1 ? std::min(2 * n, 48) : n;
}

void reduce(Vec3& p, int reduction)
{
    if (reduction < 0) intocell(p);
    else if (reduction > 0) intobox(p);
}

} // namespace

void intocell(Vec3& p)
{
    for (double& c : p) {
        while (c < 0) c += 1;
        while (c > 1) c -= 1;
    }
}

void intobox(Vec3& p)
{
    for (int k = 0; k < 3; ++k) {
        const double m = viewbox.margin[k];
        while (p[k] < -m) p[k] += 1;
        while (p[k] > 1 + m) p[k] -= 1;
    }
}

void applysym(int k, int entry, Vec3& result, int reduction)
{
    result = matvec(viewsym.rot[k - 1], viewatoms.at(entry).pos);
    for (int i = 0; i < 3; ++i) result[i] += viewsym.trans[k - 1][i];
    reduce(result, reduction);
}

void addcentre(int k, int entry, Vec3& result, int reduction)
{
    for (int i = 0; i < 3; ++i) result[i] = viewatoms.at(entry).pos[i] + viewsym.cent[k - 1][i];
    reduce(result, reduction);
}

int isdup(int n, const Vec3& p)
{
    for (int i = 1; i <= n; ++i) {
        const Vec3& q = viewatoms.at(i).pos;
        if (std::fabs(q[0] - p[0]) <= kDupTol && std::fabs(q[1] - p[1]) <= kDupTol &&
            std::fabs(q[2] - p[2]) <= kDupTol)
            return -1;
    }
    return 0;
}

void centvecs(int& count, Vec3 (&vectors)[3], char letter)
{
    // The exact lattice translations of the symmetry library (obverse
    // rhombohedral axes), the zero translation left out.
    constexpr const char* letters = "pabcifr";
    constexpr int mult[7] = {1, 2, 2, 2, 2, 4, 3};
    for (int l = 1; l <= 7; ++l) {
        if (letters[l - 1] != letter || l == 1) continue;
        count = mult[l - 1] - 1;
        for (int t = 0; t < count; ++t) {
            const double* v = latticevector(l, t + 2);
            vectors[t] = {v[0], v[1], v[2]};
        }
    }
}

void expandview(int& status, int bondmode)
{
    drawtarget(1);
    // The symmetry is taken from the phase at every build.
    loadviewsym();
    viewsym.ident = kUnit3;
    status = 1;

    Builder b;
    const int nb = viewatoms.ndisp;
    for (int i = 1; i <= nb; ++i) {
        Viewentry& e = viewatoms.at(i);
        e.pos = {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
        e.base = i;
        e.op = 1;
        Vec3 r{};
        applysym(1, i, r, -1);
        e.pos = r;
    }
    for (int i = 1; i <= nb; ++i) b.grid.add(i);

    // Symmetry images.
    for (int i = 1; i <= nb && !b.full; ++i) {
        if (baseradius(i) <= -10) continue;
        for (int k = 1; k <= viewsym.nops; ++k) {
            Vec3 r{};
            applysym(k, i, r, -1);
            if (!b.append(r, i, k, true)) break;
        }
    }

    // Centring copies.
    if (!b.full && viewsym.lattice[0] != 'p') {
        viewsym.ncent = 0;
        centvecs(viewsym.ncent, viewsym.cent, viewsym.lattice[0]);
        const int n = viewatoms.ndisp;
        for (int i = 1; i <= n && !b.full; ++i) {
            if (baseradius(i) <= -10) continue;
            for (int c = 1; c <= viewsym.ncent; ++c) {
                Vec3 r{};
                addcentre(c, i, r, -1);
                // A pure translation: the copy keeps the operator of its entry.
                if (!b.append(r, viewatoms.at(i).base, viewatoms.at(i).op, false)) break;
            }
        }
    }

    // The box, axis by axis, over the entries present when the axis starts.
    for (int k = 0; k < 3 && !b.full; ++k) {
        const int mode = viewbox.cellmode[k];
        const double m = viewbox.margin[k];
        const int n = viewatoms.ndisp;
        auto copy = [&](int i, double shift) {
            Vec3 r = viewatoms.at(i).pos;
            r[k] += shift;
            return b.append(r, viewatoms.at(i).base, viewatoms.at(i).op, false);
        };
        for (int i = 1; i <= n && !b.full; ++i) {
            if (mode == 3) {
                if (!copy(i, -1) || !copy(i, 1)) break;
            } else if (mode == 2) {
                if (!copy(i, 1)) break;
            }
        }
        for (int i = 1; i <= n && !b.full; ++i) {
            const double c = viewatoms.at(i).pos[k];
            if (c >= 0 && c < m && !copy(i, mode == 1 ? 1 : 2)) break;
        }
        for (int i = 1; i <= n && !b.full; ++i) {
            const double c = viewatoms.at(i).pos[k];
            if (c > 1 - m && c <= 1 && !copy(i, mode == 3 ? -2 : -1)) break;
        }
    }
    if (!b.full) status = 0;

    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        Viewentry& e = viewatoms.at(i);
        const Viewentry& s = viewatoms.at(e.base);
        if (i != e.base) {
            e.label = s.label;
            e.radius = s.radius;
            e.span = s.span;
            e.colour = s.colour;
        }
        e.frac = e.pos;
        e.pos = matvec(orthmat.o, e.frac);
    }

    cellpoints();
    resetextent();
    posturn(vieworient(), 1);
    viewfit();
    autobonds(bondmode == 0 ? 2 : 3);
    drawtarget(0);
}
