// Distances-and-angles report (see distang.hpp).
#include "rietveld/distang.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "platform/recio.hpp"
#include "prelim/sitetable.hpp"
#include "rietveld/finalres.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/coords.hpp"
#include "store/curcell.hpp"
#include "store/sitesym.hpp"
#include "store/symlist.hpp"

namespace {

constexpr int kUnit = 90;

// Two images closer than this (Angstrom) are one position.
constexpr double kSamePosition = 0.001;

using Vec = std::array<double, 3>;

struct Image {
    double pos[3];
    int op;    // signed operator number
    int trans; // centring translation number
};

void line(const std::string& text) { recio::writeline(kUnit, text); }

std::string fmtstr(std::string_view format, const std::vector<recio::OutItem>& items)
{
    std::string buf;
    recio::writestr(buf, format, items);
    return buf;
}

// The images of atom a that count: the atom itself through the identity,
// then every other operator, sign and translation whose image is a position
// different from the atom's own.
std::vector<Image> images(int a)
{
    const double p[3] = {atomtab.par(a, 1), atomtab.par(a, 2), atomtab.par(a, 3)};
    const int nsign = specsym.centric == 1 ? 2 : 1;
    std::vector<Image> out;
    for (int t = 1; t <= specsym.nlatt; ++t)
        for (int g = 0; g < nsign; ++g) {
            const int sign = g == 0 ? 1 : -1;
            for (int s = 1; s <= specsym.nops; ++s) {
                Image im{};
                double q[3];
                applyop(p, s, sign, q, t);
                double d = 0, vec[3];
                nearcopy(p, q, d, vec);
                const bool self = s == 1 && t == 1 && sign == 1;
                if (!self && !(d > kSamePosition)) continue;
                std::copy(q, q + 3, im.pos);
                im.op = sign * s;
                im.trans = t;
                out.push_back(im);
            }
        }
    return out;
}

bool inuse(int a) { return atomtab.type(a) != 0; }

// A value within a limit pair, min excluded and max included. The cell and
// the coordinates come from the single-precision structure file (a right
// angle comes back as 90.0000025 degrees), so the value is rounded to
// `step` first, far below the printed precision: a distance or angle that
// equals a limit is then not split by the last bits of its data.
constexpr double kDistanceStep = 1e-5; // Angstrom
constexpr double kAngleStep = 1e-4;    // degrees
bool within(double v, double lo, double hi, double step = kDistanceStep)
{
    const double r = std::round(v / step) * step;
    return r > lo && r <= hi;
}

// The metric matrix of the current cell (Angstrom^2) from the cell in
// geomstore.
struct Gmat {
    double g[3][3];
};
Gmat metricmatrix()
{
    const auto& c = geomstore.cell;
    const double rad = std::numbers::pi / 180.0;
    auto cs = [&](double deg) { return std::cos(deg * rad); };
    const double ab = c[0] * c[1] * cs(c[5]), ac = c[0] * c[2] * cs(c[4]), bc = c[1] * c[2] * cs(c[3]);
    return {{{c[0] * c[0], ab, ac}, {ab, c[1] * c[1], bc}, {ac, bc, c[2] * c[2]}}};
}

// u . G . v (Angstrom^2).
double metricdot(const double (&u)[3], const double (&v)[3])
{
    const Gmat m = metricmatrix();
    double s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += u[i] * m.g[i][j] * v[j];
    return s;
}

// Every lattice copy of position q whose distance from p lies within the
// limits, as the fractional vector from p to the copy and its distance. The
// nearest copy alone would miss a second copy of the same image that is also
// bonded (in corundum two O-O contacts, 2.72 and 2.87 Angstrom, are copies
// of one image one cell edge apart).
struct Copy {
    double vec[3];
    double d;
};
std::vector<Copy> copies(const double (&p)[3], const double (&q)[3], double dmin, double dmax)
{
    double d0 = 0, v0[3];
    nearcopy(p, q, d0, v0);
    // cells to search per axis: Dmax times the reciprocal edge, from the
    // inverse of the metric
    const Gmat gm = metricmatrix();
    const auto& g = gm.g;
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    const double inv[3] = {(g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det, (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det,
                           (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det};
    int range[3];
    for (int k = 0; k < 3; ++k) range[k] = int(std::floor(dmax * std::sqrt(std::max(0.0, inv[k])))) + 1;
    std::vector<Copy> out;
    for (int a = -range[0]; a <= range[0]; ++a)
        for (int b = -range[1]; b <= range[1]; ++b)
            for (int c = -range[2]; c <= range[2]; ++c) {
                Copy cp{{v0[0] + a, v0[1] + b, v0[2] + c}, 0};
                double dd = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) dd += cp.vec[i] * g[i][j] * cp.vec[j];
                cp.d = std::sqrt(std::max(0.0, dd));
                if (within(cp.d, dmin, dmax)) out.push_back(cp);
            }
    return out;
}

// Atom numbers and type indices on the listing, five pairs a line.
void typetable()
{
    if (datasettings.printlevel <= 0) return;
    std::string text;
    int k = 0;
    for (int a = 1; a <= atomtab.natoms; ++a) {
        text += fmtstr("(i4,')',i5,5x)", {a, atomtab.type(a)});
        if (++k == 5) {
            listline(text);
            text.clear();
            k = 0;
        }
    }
    if (!text.empty()) listline(text);
}

void keybox(bool angles)
{
    const std::string rule = "  *********************************************************";
    line("");
    line(rule);
    if (angles) {
        line("  *  Central Atom   n1(s,t)                               *");
        line("  *  n2(s,t),  n3(s,t) x                                  *");
        line("  *                                                       *");
        line("  *  n1,n2,n3 = atom number according to the Atoms List   *");
    } else {
        line("  *  n1(s,t) -   n2(s,t) x                                *");
        line("  *                                                       *");
        line("  *  n1,n2 = atom number according to the Atoms List      *");
    }
    line("  *  s  = symmetry operator according to the List         *");
    line("  * -s  = s*centrosymmetry operator                       *");
    line("  *  t  = Lattice translation according to the List       *");
    if (angles)
        line("  *  x  = bond angle                                      *");
    else
        line("  *  x  = bond length                                     *");
    line(rule);
    line("");
}

// The operator as text: per row its translation (when above 0.001) and its
// signed axis letters, rows separated by ",".
std::string optext(int s)
{
    std::string buf(80, ' ');
    std::size_t pos = 5;
    auto put = [&](const std::string& t) {
        for (char c : t)
            if (pos < buf.size()) buf[pos++] = c;
    };
    for (int r = 1; r <= 3; ++r) {
        bool term = false;
        // the translation comes from the single-precision structure file: a
        // stored 0.001 is not above 0.001
        const double t = specsym.trans(s, r);
        if (float(t) > 0.001f) {
            put(fmtstr("(f8.5)", {t}));
            term = true;
        }
        for (int m = 1; m <= 3; ++m) {
            const double e = specsym.rot(s, r, m);
            if (e == 0) continue;
            if (e < 0)
                put("-");
            else if (term)
                put("+");
            put(std::string(1, "xyz"[m - 1]));
            term = true;
        }
        if (r < 3) put(",");
    }
    return buf.substr(0, 60);
}

} // namespace

void bondlengths(double dmin, double dmax)
{
    struct Entry {
        int atom, op, trans;
        double d;
    };
    const int n = atomtab.natoms;
    std::vector<std::vector<Image>> imgs(std::size_t(n) + 1);
    for (int a = 1; a <= n; ++a)
        if (inuse(a)) imgs[std::size_t(a)] = images(a);

    std::vector<Entry> list;
    for (int i = 1; i <= n; ++i) {
        if (!inuse(i)) continue;
        list.clear();
        const double pi[3] = {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
        // the neighbours among atom j's images; a full list ends the search
        // in atom j
        auto search = [&](int j) {
            for (const Image& im : imgs[std::size_t(j)])
                for (const Copy& cp : copies(pi, im.pos, dmin, dmax)) {
                    const Entry e{j, im.op, im.trans, cp.d};
                    if (int(list.size()) < kMaxBondEntries)
                        list.push_back(e);
                    else
                        list.back() = e;
                    if (int(list.size()) == kMaxBondEntries) {
                        recio::writef(kUnit, "*", {std::string("TOO MANY DISTANCES - overflow! ")});
                        return;
                    }
                }
        };
        for (int j = i; j <= n; ++j)
            if (inuse(j)) search(j);
        std::string text = fmtstr("(i4,'(1,1) - ')", {i});
        line("");
        std::size_t k = 0;
        do {
            for (int c = 0; c < 4 && k < list.size(); ++c, ++k) {
                const Entry& e = list[k];
                text += fmtstr("(i4,'(',i3,',',i1,')',f6.3)", {e.atom, e.op, e.trans, e.d});
            }
            line(text);
            text = std::string(12, ' ');
        } while (k < list.size());
    }
    typetable();
}

void bondangles(double angmin, double angmax, double dmin, double dmax)
{
    const int n = atomtab.natoms;
    std::vector<std::vector<Image>> imgs(std::size_t(n) + 1);
    for (int a = 1; a <= n; ++a)
        if (inuse(a)) imgs[std::size_t(a)] = images(a);

    std::string buf(90, ' ');
    int held = 0;
    auto flush = [&] {
        if (held == 0) return;
        line(buf);
        buf.assign(90, ' ');
        held = 0;
    };
    for (int i = 1; i <= n; ++i) {
        if (!inuse(i)) continue;
        flush();
        line("");
        line(fmtstr("(5x,'Central Atom ',i3,'(1,1)')", {i}));
        line("");
        const double pi[3] = {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)};
        // the neighbours of i within the limits, each with the bond vector
        // to the copy whose distance was tested
        struct Bonded {
            int atom;
            const Image* im;
            double vec[3];
        };
        std::vector<Bonded> near;
        for (int j = 1; j <= n; ++j) {
            if (!inuse(j)) continue;
            for (const Image& im : imgs[std::size_t(j)])
                for (const Copy& cp : copies(pi, im.pos, dmin, dmax))
                    near.push_back({j, &im, {cp.vec[0], cp.vec[1], cp.vec[2]}});
        }
        for (const Bonded& b : near)
            for (const Bonded& k : near) {
                // the two neighbours must be bonded as they sit around i,
                // not merely through some other lattice copy
                const double w[3] = {k.vec[0] - b.vec[0], k.vec[1] - b.vec[1], k.vec[2] - b.vec[2]};
                if (!within(std::sqrt(std::max(0.0, metricdot(w, w))), dmin, dmax)) continue;
                const double uu = metricdot(b.vec, b.vec), vv = metricdot(k.vec, k.vec);
                if (!(uu > 0 && vv > 0)) continue;
                const double c = std::clamp(metricdot(b.vec, k.vec) / std::sqrt(uu * vv), -0.999999, 0.999999);
                const double ang = std::acos(c) * 180.0 / std::numbers::pi;
                if (!within(ang, angmin, angmax, kAngleStep)) continue;
                const std::string e = fmtstr("(1x,i3,'(',i3,',',i1,')',',',i3,'(',i3,',',i1,')',f6.1)",
                                             {b.atom, b.im->op, b.im->trans, k.atom, k.im->op, k.im->trans, ang});
                const std::size_t at = held == 0 ? 0 : held == 1 ? 28 : 57;
                buf.replace(at, e.size(), e);
                if (++held == 3) flush();
            }
    }
    flush();
    typetable();
}

void distangreport(int phase, int distances, int angles)
{
    int n = phase;
    ldsym(n);
    selphsym(phase);
    selphatoms(phase);
    const auto& cell = phcells.cell[std::size_t(phase)];
    curcell.a = cell[1];
    curcell.b = cell[2];
    curcell.c = cell[3];
    curcell.alpha = cell[4];
    curcell.beta = cell[5];
    curcell.gamma = cell[6];
    // the site-symmetry set-up takes the direct cell from the phase-cell words
    for (int i = 1; i <= 6; ++i) phasecell(6 + i) = cell[std::size_t(i)];
    sitesyminit(-1);
    metrictensor();

    reportunit(kUnit);
    recio::rewindunit(kUnit);
    line("");
    line("");
    recio::writef(kUnit, "*", {std::string(" Phase # "), phase});
    line("");
    line("  Atoms List ");
    {
        std::vector<recio::OutItem> items{std::string_view("   Nr  Specie ")};
        for (int k = 51; k <= 55; ++k) items.emplace_back(std::string_view(parnames[std::size_t(k)]));
        items.emplace_back(std::string_view("  Site    "));
        recio::writef(kUnit, "(a14,2x,6a10)", items);
    }
    const auto& pa = phatoms.ph[std::size_t(phase)];
    const auto& pc = phcontents.ph[std::size_t(phase)];
    for (int j = 1; j <= phatomcount[std::size_t(phase)]; ++j) {
        const auto& a = pa.at[std::size_t(j)];
        std::string sym = "  ";
        if (a.typeidx >= 1 && a.typeidx <= pc.ntypes) sym = pc.el[std::size_t(a.typeidx)].symbol.substr(0, 2);
        sym.resize(2, ' ');
        recio::writef(kUnit, "(2x,i3,4x,a2,2x,6f10.5)",
                      {j, sym, a.rec[1], a.rec[2], a.rec[3], a.rec[4], a.rec[5], a.site});
    }
    line("");
    line("");
    line("  Symmetry-Operations List");
    for (int s = 1; s <= specsym.nops; ++s) recio::writef(kUnit, "(i3,')',a)", {s, optext(s)});
    if (specsym.centric == 1) {
        line("");
        line("  Centrosymmetric Space Group ");
    }
    if (specsym.nlatt > 1) {
        line("");
        line("");
        line("  Lattice translation matrix ");
        for (int t = 1; t <= specsym.nlatt; ++t) {
            std::string buf(80, ' ');
            const double* lv = latticevector(specsym.lattice, t);
            for (int c = 0; c < 3; ++c) buf.replace(std::size_t(5 + 6 * c), 7, fmtstr("(1x,f6.3)", {lv[c]}));
            recio::writef(kUnit, "(i3,')',a)", {t, buf.substr(0, 60)});
        }
    }
    if (distances == 1) {
        line("");
        line("");
        recio::writef(kUnit, "*",
                      {std::string(" Bond Lengths (A) ***  Dmin = "), distlimits.dmin, std::string("  Dmax = "),
                       distlimits.dmax});
        keybox(false);
        bondlengths(distlimits.dmin, distlimits.dmax);
    }
    if (angles == 1) {
        line("");
        line("");
        recio::writef(kUnit, "*",
                      {std::string(" Bond Angles (") + char(179) + ") *** Angmin = ", distlimits.angmin, std::string("  Angmax = "), distlimits.angmax});
        recio::writef(kUnit, "*",
                      {std::string("                  ***  Dmin = "), distlimits.dmin, std::string("  Dmax = "),
                       distlimits.dmax});
        keybox(true);
        bondangles(distlimits.angmin, distlimits.angmax, distlimits.dmin, distlimits.dmax);
    }
}
