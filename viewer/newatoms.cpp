// New atoms built by geometry on picked atoms: the ring completion with
// its "Select the case" window, one atom on a three-atom fragment, the
// tetrahedron around a central atom, and the labels and records of the new
// atoms.

#include "viewer/atomtools.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/buttons.hpp"
#include "gui/statusline.hpp"
#include "store/coords.hpp"
#include "store/sitesym.hpp"
#include "gui/drawhelp.hpp"
#include "viewer/viewtools.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace {

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 mul(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double norm(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
double dist2(const Vec3& a, const Vec3& b)
{
    const Vec3 d = sub(a, b);
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}


// The Cartesian coordinates of atom i of atomtab (O times its fractions).
Vec3 orthof(int i) { return matvec(orthmat.o, {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)}); }

// Bond counts of the picks: every ordinary bond joining two picks counts
// for both.
std::vector<int> bondcounts(const std::vector<int>& picks)
{
    // The counts describe how the picks hang together: in a chain of three the ends get 1 and the
    // middle 2, and a pick bonded to no other gets 0. ringatoms and thirdatom find the part of
    // each pick from them, so the order of clicking matters little.
    std::vector<int> count(picks.size(), 0);
    // The fixed bonds stand at the end of the used part of the table and are left out here.
    const int ordinary = bondtab.nbond - bondtab.nfixed;
    for (int k = 1; k <= ordinary; ++k)
        for (std::size_t i = 0; i < picks.size(); ++i)
            for (std::size_t j = 0; j < picks.size(); ++j) {
                if (i == j) continue;
                if (bondtab.h(k) == picks[i] && bondtab.m(k) == picks[j]) {
                    ++count[i];
                    ++count[j];
                }
            }
    return count;
}

// The species of a model atom's label: the last species whose symbol
// begins the label; species 1 when none does.
int newspecies(const std::string& label)
{
    int found = 1;
    for (int k = 1; k <= vspecies.count; ++k) {
        std::string s = vspecies.sym[std::size_t(k - 1)];
        s.erase(s.find_last_not_of(' ') + 1);
        // A label "Cl(3)" begins with both C and Cl; with C listed before Cl the later match wins
        // and gives Cl. The outcome therefore depends on the order of the species.
        if (!s.empty() && label.compare(0, s.size(), s) == 0) found = k;
    }
    return found;
}

// Looks at the first n entries whether shown or not, so a number held by a hidden atom is not
// given out again; the result is 0 when no label has a number.
int largestnumber(int n)
{
    int best = 0;
    for (int i = 1; i <= n; ++i) best = std::max(best, labelnumber(viewatoms.at(i).label));
    return best;
}

// One new atom: where it is shown and where it lies (Cartesian), the
// displayed entry it takes its looks from, and its label number.
struct Newatom {
    // The two positions come from running one construction twice, on the displayed picks and on
    // their Cartesian coordinates. The first goes to the screen, the second to the fractions.
    Vec3 shown{}, orth{};
    int model = 0;  // entry whose radius, colour, span, type and B it takes
    int number = 0;
};

// Appends the new atoms after the N displayed ones and inserts their bonds
// (indices above N stand for the new atoms) after the ordinary bonds.
// Refused with a status message when a limit would be passed.
bool addatoms(std::vector<Newatom>& news, const std::vector<std::array<int, 2>>& bonds)
{
    // nd keeps the old count for the whole routine; the shifting below depends on it, and the
    // counters are raised near the end.
    const int nd = viewatoms.ndisp;
    const int n = int(news.size());
    // Room is checked before anything is touched, so a refusal leaves scene, atom table and bonds
    // as they were.
    const std::string room = newatomroom(n, int(bonds.size()));
    if (!room.empty()) {
        statustext(room);
        return false;
    }
    // Peaks and cell points move up n places; so do their bond indices.
    for (int i = viewatoms.npoints(); i > nd; --i) viewatoms.at(i + n) = viewatoms.at(i);
    // With nd = 10 and n = 3, index 12 becomes 15 while 10 stays. The bonds handed in are not in
    // the table yet and so escape this, as they must: their indices above nd already mean the new
    // atoms.
    auto raise = [&](int& v) {
        if (v > nd) v += n;
    };
    for (int k = 1; k <= bondtab.nbond; ++k) {
        raise(bondtab.h(k));
        raise(bondtab.m(k));
    }
    // The last nfixed places of the table also hold point indices and have to follow the same
    // move.
    for (int k = bondtab.cap - bondtab.nfixed + 1; k <= bondtab.cap; ++k) {
        raise(bondtab.h(k));
        raise(bondtab.m(k));
    }
    for (int k = 1; k <= n; ++k) {
        const Newatom& a = news[std::size_t(k - 1)];
        const int i = nd + k;
        const Viewentry& model = viewatoms.at(a.model);
        // The same index serves viewatoms and atomtab, here and for the new atom i. The routine
        // depends on the displayed entries and the atom records being numbered alike.
        const int src = a.model;
        Viewentry& e = viewatoms.at(i);
        e = Viewentry{};
        e.pos = a.shown;
        // orthmat.d takes Cartesian coordinates back to fractions, the reverse of orthof. The
        // displayed position would not do, since it follows the turning of the view.
        e.frac = matvec(orthmat.d, a.orth);
        // The absolute value makes the new atom visible even when its model is switched off.
        e.radius = std::fabs(model.radius);
        e.colour = model.colour;
        e.span = model.span;
        // The new atom is its own base, not a copy of another one.
        e.base = i;
        e.op = 1;
        codelabel(a.number, newspecies(model.label), e.label);
        // The record: its own site factor (1 / the order of its site) and
        // a full occupancy; type and B from the model atom.
        double in[11] = {e.frac[0], e.frac[1], e.frac[2], 0, 0, 0, 0, 0, 0, 0, 0}, out[11] = {};
        int codes[10] = {};
        Siteops ops;
        sitesym(ops, in, out, codes, 1);
        atomtab.label(i) = e.label;
        atomtab.type(i) = atomtab.type(src);
        atomtab.b(i) = atomtab.b(src);
        for (int w = 1; w <= 3; ++w) atomtab.par(i, w) = e.frac[std::size_t(w - 1)];
        atomtab.par(i, 4) = out[10];
        atomtab.par(i, 5) = 1.0;
        // viewbase counts from 0 while atomtab and viewatoms count from 1, hence the i - 1.
        viewbase.bcopy[std::size_t(i - 1)] = atomtab.b(i);
        viewbase.tensmark[std::size_t(i - 1)] = 1;
        const double u = atomtab.b(i) / 78.95684;
        // Equal values on the diagonal and zeros elsewhere make the tensor isotropic; a B of 3.95
        // gives a u of about 0.05. The tensor is stored before ellset is called for the atom.
        ellmat.u(i) = {{{u, 0, 0}, {0, u, 0}, {0, 0, u}}};
        ellset(i);
    }
    // The bonds after the ordinary ones; the cell edges move up.
    const int nb = int(bonds.size());
    const int at = bondtab.nbond - bondtab.nfixed + 1;
    // Runs from the top down because source and target overlap; going upwards would overwrite
    // bonds not yet moved.
    for (int j = bondtab.nbond; j >= at; --j) {
        bondtab.h(j + nb) = bondtab.h(j);
        bondtab.m(j + nb) = bondtab.m(j);
    }
    for (int k = 0; k < nb; ++k) {
        bondtab.h(at + k) = bonds[std::size_t(k)][0];
        bondtab.m(at + k) = bonds[std::size_t(k)][1];
    }
    // nfixed does not change, so the whole increase falls to the ordinary bonds, and userbonds is
    // rebuilt from them with the new ones included.
    bondtab.nbond += nb;
    const int ordinary = bondtab.nbond - bondtab.nfixed;
    userbonds.count = ordinary;
    userbonds.pair.resize(std::size_t(ordinary));
    for (int j = 1; j <= ordinary; ++j) userbonds.pair[std::size_t(j - 1)] = {bondtab.h(j), bondtab.m(j)};

    viewatoms.ndisp = nd + n;
    nbase = nd + n;
    atomtab.natoms = nd + n;
    for (int i = 1; i <= viewatoms.npoints(); ++i) viewatoms.at(i).order = i;
    // Comes last because it reads the finished bond table and its raised count.
    newbonds();
    return true;
}

} // namespace

// ------------------------------------------------------------------ labels

void codelabel(int number, int species, std::string& label)
{
    // A species number outside the table gives the symbol "Q" instead of reading past the end.
    std::string s = species >= 1 && species <= vspecies.count ? vspecies.sym[std::size_t(species - 1)] : "Q ";
    s.erase(s.find_last_not_of(' ') + 1);
    if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    // The cut may take the closing parenthesis, as "Cl(12345)" becomes "Cl(12345"; labelnumber
    // still reads 12345 from that, since it stops at the first character that is no digit.
    label = (s + "(" + std::to_string(number) + ")").substr(0, 8);
    label.resize(8, ' ');
}

// Reads the digits behind "(" or, without one, those at the end: "C(12A)" gives 12 and "O3" gives
// 3. A label without digits gives 0, which largestnumber can take like any other value.
int labelnumber(const std::string& label)
{
    std::string l = label;
    l.erase(l.find_last_not_of(' ') + 1);
    std::string digits;
    const std::size_t open = l.find('(');
    if (open != std::string::npos) {
        for (std::size_t k = open + 1; k < l.size() && std::isdigit(static_cast<unsigned char>(l[k])); ++k) digits += l[k];
    } else {
        std::size_t k = l.size();
        while (k > 0 && std::isdigit(static_cast<unsigned char>(l[k - 1]))) --k;
        digits = l.substr(k);
    }
    // Up to 6 digits fit an int, so std::stoi cannot overflow here; longer runs count as no
    // number.
    if (digits.empty() || digits.size() > 6) return 0;
    return std::stoi(digits);
}

// An empty string means there is room; otherwise the text is the message to show. It changes
// nothing, and addatoms calls it before its first write.
std::string newatomroom(int n, int nbonds)
{
    const int nd = viewatoms.ndisp;
    if (nd + n > Atomtab::kMaxAtoms)
        return " Sorry: a phase holds at most " + std::to_string(Atomtab::kMaxAtoms) + " atoms !";
    // Peaks share the scene's array with the atoms and count against its limit, and each atom also
    // needs a tensor of its own.
    if (nd + viewatoms.npeak + n > Viewatoms::kCap || nd + n > Ellmat::kMax)
        return " Sorry: the scene holds at most " + std::to_string(Viewatoms::kCap) + " atoms !";
    if (bondtab.nbond + nbonds > bondtab.cap)
        return " Sorry: the bond table holds at most " + std::to_string(bondtab.cap) + " bonds !";
    return "";
}

// Replaces the whole list with the ordinary bonds as they stand now, each with 1 in its third
// field; whatever the old records held there is lost.
void newbonds()
{
    const int ordinary = bondtab.nbond - bondtab.nfixed;
    userbondlist.count = ordinary;
    userbondlist.rec.assign(std::size_t(std::max(ordinary, 0)), Userbond{});
    for (int k = 1; k <= ordinary; ++k) userbondlist.rec[std::size_t(k - 1)] = {bondtab.h(k), bondtab.m(k), 1};
}

// ------------------------------------------------------------------ rings

void newcase(int& kase, std::vector<int>& list)
{
    // The pick list counts from 1, so its slot 0 is skipped. The list is filled before the case is
    // known and is therefore set after Cancel as well.
    list.assign(picklist.atom.begin() + 1, picklist.atom.begin() + 1 + picklist.count);
    const int np = picklist.count;
    kase = 0;
    // Five picks leave one free corner, so there is nothing to choose and no window opens.
    if (np == 5) {
        kase = 6;
        return;
    }
    if (np != 3 && np != 4) return;
    const int x1 = 100, y1 = 150, x2 = 620, y2 = 330;
    Dialoglevel level;
    int last = 0;
    winopen(x1, y1, x2, y2, "Select the case", 0, last);
    const int lv = level.level();
    const int base = level.base();
    // Control numbers in events are relative to the level, so the base is taken off here and for
    // the panels and Cancel below.
    const int titlectl = last - base;
    const int b = winstack.border[lv];
    const int* in = winstack.inner[lv];
    const int panels = np == 3 ? 3 : 2;
    // The panels share the inner width left after the separators, one fewer than there are panels.
    const int w = (in[2] - in[0] - (panels - 1) * b) / panels;
    // The corners to mark, counted from 1 and ended by 0. The first three rows are the cases for
    // three picks, the last two those for four.
    static const int marks[5][4] = {{1, 2, 3, 0}, {1, 3, 5, 0}, {1, 2, 4, 0}, {1, 2, 3, 4}, {1, 2, 3, 5}};
    const int outline = wincolour(2, kTitleBack), hi = wincolour(2, kHighLight);
    int first = 0;
    const int top = in[1] + lineheight + 6;
    for (int p = 0; p < panels; ++p) {
        const int px1 = in[0] + p * (w + b), px2 = px1 + w;
        if (p > 0) btnframe(px1 - b, top, px1 - 1, in[3], 0, b, 0);
        regcontrol(last, px1, top, px2, in[3], 1, 0, 0, 0);
        // The panels are registered one after another with no other control between them, so first
        // + p identifies panel p in the event loop.
        if (p == 0) first = last - base;
        const int cx = (px1 + px2) / 2, cy = (top + in[3]) / 2;
        int hx[7], hy[7];
        for (int k = 0; k < 6; ++k) {
            const double t = (30 + 60 * k) * 3.1415927 / 180;
            hx[k] = cx + int(std::lround(50 * std::cos(t)));
            // Screen rows grow downwards, hence the minus sign. The first corner, at 30 degrees,
            // lies 43 pixels right of the centre and 25 above it.
            hy[k] = cy - int(std::lround(50 * std::sin(t)));
        }
        // Repeating the first corner lets the drawing loop close the hexagon without a special
        // case.
        hx[6] = hx[0];
        hy[6] = hy[0];
        for (int k = 0; k < 6; ++k) drawline(hx[k], hy[k], hx[k + 1], hy[k + 1], outline);
        const int* m = marks[np == 3 ? p : 3 + p];
        for (int j = 0; j < 4 && m[j] != 0; ++j) {
            const int c = m[j] - 1;
            disc(hx[c], hy[c], 4, outline, 1, outline);
            pixdot(hx[c] + 2, hy[c] - 2, hi);
        }
    }
    // Cancel at the right end, just below the title bar (the event wait
    // keeps clicks on the title bar for the bar itself).
    const int ty = in[1] + 2;
    regcontrol(last, x2 - b - 74, ty, x2 - b - 4, ty + lineheight, 1, 1, 0, 1);
    drawbutton(last, 0, "Cancel");
    const int cancel = last - base;
    winstack.lastentry[lv] = last;
    winstack.deffocus[lv] = 0;
    waitflagon();
    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == cancel || ctl == kEvEscape) {
            kase = 0;
            break;
        }
        if (ctl >= first && ctl < first + panels) {
            // With four picks the second panel gives 1 + 1 + 3 = 5, in line with the rows of
            // marks.
            kase = ctl - first + 1 + (np == 4 ? 3 : 0);
            break;
        }
        if (ctl > titlectl) break;
    }
}

// Finds the part of each pick from its bond count, checks that the bonds fit the chosen case, and
// computes the missing corners with one formula for both sets of positions. status ends as 0 when
// atoms were added, 1 when case, picks or bonds do not fit, and 2 when there is no room.
void ringatoms(int kase, const std::vector<int>& list, double bond, int& status)
{
    status = 1;
    // Three, two or one new atoms complete the six corners. An impossible case still gives a
    // harmless value and is refused two lines further down.
    const int n = kase <= 3 ? 3 : kase <= 5 ? 2 : 1;
    const int np = 6 - n;
    if (kase < 1 || kase > 6 || int(list.size()) < np) return;
    const std::vector<int> picks(list.begin(), list.begin() + np);
    const std::vector<int> cnt = bondcounts(picks);
    // Searching from the front here and from the back in lastwith, with the first hit skipped,
    // yields the two different ends of a chain.
    auto firstwith = [&](int c, int skip = -1) {
        for (int i = 0; i < np; ++i)
            if (cnt[std::size_t(i)] == c && i != skip) return i;
        return -1;
    };
    auto lastwith = [&](int c, int skip = -1) {
        for (int i = np - 1; i >= 0; --i)
            if (cnt[std::size_t(i)] == c && i != skip) return i;
        return -1;
    };
    auto counted = [&](int c) { return int(std::count(cnt.begin(), cnt.end(), c)); };
    // The pick (other than those in `not`) that an ordinary bond joins to
    // pick e: the last such bond decides.
    auto neighbour = [&](int e, std::vector<int> notin) {
        int found = -1;
        const int ordinary = bondtab.nbond - bondtab.nfixed;
        for (int k = 1; k <= ordinary; ++k)
            for (int i = 0; i < np; ++i) {
                if (std::find(notin.begin(), notin.end(), i) != notin.end()) continue;
                const int a = picks[std::size_t(e)], b = picks[std::size_t(i)];
                if ((bondtab.h(k) == a && bondtab.m(k) == b) || (bondtab.h(k) == b && bondtab.m(k) == a)) found = i;
            }
        return found;
    };

    // Roles (indices into picks) and the formula of the case on one set of
    // positions P, with the factors taken from the displayed positions.
    std::vector<Newatom> news(static_cast<std::size_t>(n));
    std::vector<std::array<int, 2>> bonds;
    const int nd = viewatoms.ndisp;
    auto newidx = [&](int k) { return nd + k; };
    std::vector<Vec3> shown(static_cast<std::size_t>(np)), orth(static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i) {
        shown[std::size_t(i)] = viewatoms.at(picks[std::size_t(i)]).pos;
        orth[std::size_t(i)] = orthof(picks[std::size_t(i)]);
    }
    std::vector<double> f;
    // The formula runs after its branch has ended, so the pick indices are captured by value; f, P
    // and the other outer names live on in the function and may be captured by reference.
    std::function<std::vector<Vec3>(const std::vector<Vec3>&)> formula;
    auto P = [&](const std::vector<Vec3>& v, int i) { return v[std::size_t(i)]; };
    auto pk = [&](int i) { return picks[std::size_t(i)]; };

    if (kase == 1) {
        const int e1 = firstwith(1), e2 = lastwith(1, e1), m = lastwith(2);
        if (counted(1) != 2 || counted(2) != 1 || e1 < 0 || e2 < 0 || m < 0) return;
        const std::vector<Vec3>& s = shown;
        // The fourth corner of the parallelogram on the three picks, which in a regular hexagon is
        // the ring centre.
        const Vec3 q = sub(add(P(s, e1), P(s, e2)), P(s, m));
        f = {bond / norm(sub(P(s, e1), P(s, m))), bond / norm(sub(P(s, e2), P(s, m))), bond / norm(sub(P(s, m), q))};
        formula = [&, e1, e2, m](const std::vector<Vec3>& v) {
            const Vec3 E1 = P(v, e1), E2 = P(v, e2), M = P(v, m);
            const Vec3 Q = sub(add(E1, E2), M);
            const Vec3 T1 = add(Q, mul(f[0], sub(E1, M))), T2 = add(Q, mul(f[1], sub(E2, M)));
            // Each new corner is the mean of two estimates, which evens out a distorted fragment.
            // With M at (1, 0), the ends at (0.5, 0.866) and (0.5, -0.866) and a bond of 1, Q is
            // (0, 0) and the new corners are (-0.5, 0.866), (-0.5, -0.866) and (-1, 0).
            return std::vector<Vec3>{mul(0.5, add(add(T1, Q), mul(f[1], sub(Q, E2)))),
                                     mul(0.5, add(add(T2, Q), mul(f[0], sub(Q, E1)))),
                                     mul(0.5, add(add(Q, mul(f[2], sub(Q, M))), sub(add(T1, T2), Q)))};
        };
        bonds = {{pk(e1), newidx(1)}, {pk(e2), newidx(2)}, {newidx(1), newidx(3)}, {newidx(2), newidx(3)}};
    } else if (kase == 2) {
        if (counted(0) != 3) return;
        formula = [&](const std::vector<Vec3>& v) {
            const Vec3 g = mul(1.0 / 3, add(add(v[0], v[1]), v[2]));
            // The picks are alternate corners, so their mean is the centre and each new atom is a
            // pick mirrored through it. The wanted bond length has no part in this case.
            return std::vector<Vec3>{sub(mul(2, g), v[2]), sub(mul(2, g), v[0]), sub(mul(2, g), v[1])};
        };
        bonds = {{pk(0), newidx(1)}, {pk(1), newidx(1)}, {pk(1), newidx(2)},
                 {pk(2), newidx(2)}, {pk(2), newidx(3)}, {pk(0), newidx(3)}};
    } else if (kase == 3) {
        const int r = lastwith(0);
        int p = firstwith(1), q = lastwith(1, p);
        if (counted(0) != 1 || counted(1) != 2 || r < 0 || p < 0 || q < 0) return;
        // p has to be the pick opposite r, so the farther of the bonded two takes that part; the
        // centre is then the midpoint of p and r.
        if (dist2(shown[std::size_t(r)], shown[std::size_t(p)]) < dist2(shown[std::size_t(r)], shown[std::size_t(q)]))
            std::swap(p, q);
        f = {bond / norm(sub(shown[std::size_t(p)], shown[std::size_t(q)]))};
        formula = [&, p, q, r](const std::vector<Vec3>& v) {
            const Vec3 Pp = P(v, p), Q = P(v, q), R = P(v, r);
            const Vec3 C = mul(0.5, add(Pp, R));
            // With p at (1, 0), q at (0.5, 0.866), r at (-1, 0) and a bond of 1, the three corners
            // are (0.5, -0.866), (-0.5, 0.866) and (-0.5, -0.866), which is the order the bonds
            // below count on.
            return std::vector<Vec3>{add(C, mul(f[0], sub(Pp, Q))), add(C, mul(f[0], sub(Q, Pp))),
                                     add(C, mul(f[0], sub(C, Q)))};
        };
        bonds = {{pk(p), newidx(1)}, {newidx(1), newidx(3)}, {pk(r), newidx(3)}, {pk(r), newidx(2)}, {pk(q), newidx(2)}};
    } else if (kase == 4) {
        const int e1 = firstwith(1), e2 = lastwith(1, e1);
        if (counted(1) != 2 || counted(2) != 2 || e1 < 0 || e2 < 0) return;
        const int n1 = neighbour(e1, {e1, e2}), n2 = neighbour(e2, {e1, e2});
        // Both ends leading to the same inner pick means the four do not form a chain, and the
        // case is refused.
        if (n1 < 0 || n2 < 0 || n1 == n2) return;
        formula = [&, e1, e2, n1, n2](const std::vector<Vec3>& v) {
            const Vec3 C = mul(0.5, add(P(v, e1), P(v, e2)));
            // The ends of a chain of four are opposite corners, so their midpoint is the centre.
            // The first new atom faces n1 and lies next to e2, the second faces n2 and lies next
            // to e1, hence the crossed bonds.
            return std::vector<Vec3>{sub(mul(2, C), P(v, n1)), sub(mul(2, C), P(v, n2))};
        };
        bonds = {{pk(e1), newidx(2)}, {newidx(1), newidx(2)}, {pk(e2), newidx(1)}};
    } else if (kase == 5) {
        const int a = lastwith(2), z = lastwith(0);
        if (counted(2) != 1 || counted(0) != 1 || counted(1) != 2 || a < 0 || z < 0) return;
        int bb = -1, d = -1;
        // The two picks left beside the middle a and the lone z are its neighbours; which becomes
        // bb and which d does not matter, as the formula treats them alike.
        for (int i = 0; i < np; ++i) {
            if (i == a || i == z) continue;
            if (bb < 0) bb = i;
            else d = i;
        }
        f = {bond / norm(sub(shown[std::size_t(a)], shown[std::size_t(bb)])),
             bond / norm(sub(shown[std::size_t(a)], shown[std::size_t(d)]))};
        formula = [&, a, z, bb, d](const std::vector<Vec3>& v) {
            const Vec3 A = P(v, a), Z = P(v, z), B = P(v, bb), D = P(v, d);
            const Vec3 C = mul(0.5, add(A, Z));
            // a and z are opposite corners with the centre between them. Each new corner averages
            // a step of the wanted length from the centre with the mirror image of the other
            // neighbour.
            return std::vector<Vec3>{mul(0.5, add(add(C, mul(f[0], sub(B, A))), sub(mul(2, C), D))),
                                     mul(0.5, add(add(C, mul(f[1], sub(D, A))), sub(mul(2, C), B)))};
        };
        bonds = {{pk(bb), newidx(1)}, {pk(z), newidx(1)}, {pk(z), newidx(2)}, {pk(d), newidx(2)}};
    } else {
        const int e1 = firstwith(1), e2 = lastwith(1, e1);
        if (counted(1) != 2 || counted(2) != 3 || e1 < 0 || e2 < 0) return;
        // n1 is excluded as well, so the second search cannot return the same inner pick.
        const int n1 = neighbour(e1, {e1, e2}), n2 = neighbour(e2, {e1, e2, n1});
        if (n1 < 0 || n2 < 0) return;
        int m = -1;
        for (int i = 0; i < np; ++i)
            if (i != e1 && i != e2 && i != n1 && i != n2) m = i;
        if (m < 0) return;
        formula = [&, e1, e2, n1, n2, m](const std::vector<Vec3>& v) {
            // The four picks around the middle one form two opposite pairs, so their mean is the
            // centre, and the missing corner is m mirrored through it.
            const Vec3 G = mul(0.25, add(add(P(v, e1), P(v, n1)), add(P(v, n2), P(v, e2))));
            return std::vector<Vec3>{sub(mul(2, G), P(v, m))};
        };
        bonds = {{pk(e1), newidx(1)}, {pk(e2), newidx(1)}};
    }
    // The factors in f come from the displayed positions and serve both runs, so the two results
    // describe the same ring.
    const std::vector<Vec3> s = formula(shown), o = formula(orth);
    for (int k = 0; k < n; ++k) {
        // All new ring atoms take their looks from the first pick, and their label number equals
        // their index: after 20 displayed atoms they are 21, 22 and so on.
        news[std::size_t(k)] = {s[std::size_t(k)], o[std::size_t(k)], picks[0], nd + k + 1};
    }
    if (!addatoms(news, bonds)) {
        status = 2;
        return;
    }
    status = 0;
}

// ------------------------------------------------------- one atom, tetrahedron

void thirdatom(double bond, int& status)
{
    status = 1;
    if (picklist.count < 3) return;
    const std::vector<int> picks = {picklist.atom[1], picklist.atom[2], picklist.atom[3]};
    const std::vector<int> cnt = bondcounts(picks);
    int e1 = -1, e2 = -1, c = -1;
    // The first three picks must form a chain: the two with one bond are the ends, the one with
    // two is the centre. Anything else leaves status at 1.
    for (int i = 0; i < 3; ++i)
        if (cnt[std::size_t(i)] == 1 && e1 < 0) e1 = i;
    for (int i = 2; i >= 0; --i)
        if (cnt[std::size_t(i)] == 1 && i != e1 && e2 < 0) e2 = i;
    for (int i = 2; i >= 0; --i)
        if (cnt[std::size_t(i)] == 2 && c < 0) c = i;
    if (e1 < 0 || e2 < 0 || c < 0) return;
    auto place = [&](const Vec3& E1, const Vec3& E2, const Vec3& C) {
        const Vec3 d = sub(sub(mul(3, C), E1), E2);
        // This equals (C - E1) + (C - E2), the direction pointing away from both ends. With C at
        // the origin, the ends at (1, 0, 0) and (0, 1, 0) and a bond of 1, the new atom goes to
        // (-0.707, -0.707, 0).
        const Vec3 dc = sub(d, C);
        return add(C, mul(bond / norm(dc), dc));
    };
    const Viewentry& a = viewatoms.at(picks[std::size_t(e1)]);
    const Viewentry& b = viewatoms.at(picks[std::size_t(e2)]);
    const Viewentry& m = viewatoms.at(picks[std::size_t(c)]);
    Newatom na;
    na.shown = place(a.pos, b.pos, m.pos);
    na.orth = place(orthof(picks[std::size_t(e1)]), orthof(picks[std::size_t(e2)]), orthof(picks[std::size_t(c)]));
    na.model = picks[0];
    na.number = largestnumber(viewatoms.ndisp) + 1;
    std::vector<Newatom> news = {na};
    // B comes from the central atom; the looks and the type from the first pick.
    const int cidx = picks[std::size_t(c)];
    const double bc = atomtab.b(cidx);
    // ndisp + 1 is worked out before the call raises the count, so it names the new atom;
    // afterwards ndisp itself does.
    if (!addatoms(news, {{cidx, viewatoms.ndisp + 1}})) {
        status = 2;
        return;
    }
    const int i = viewatoms.ndisp;
    // addatoms has already filled these from the first pick, so B, its copy and the tensor are all
    // replaced together to stay in step.
    atomtab.b(i) = bc;
    viewbase.bcopy[std::size_t(i - 1)] = bc;
    const double u = bc / 78.95684;
    ellmat.u(i) = {{{u, 0, 0}, {0, u, 0}, {0, 0, u}}};
    ellset(i);
    status = 0;
}

namespace {

// The two other corners of the tetrahedron around C on the corners A and
// B: 2C - M - R(A - M) and 2C - M - R(B - M), R the quarter turn about the
// line through C and the midpoint M of A and B.
std::array<Vec3, 2> tetracorners(const Vec3& A, const Vec3& B, const Vec3& C)
{
    const Vec3 M = mul(0.5, add(A, B));
    // rotmatrix takes its angle and axis from the global view state, so the four fields set here
    // are borrowed and put back at once; otherwise the user's own rotation settings would be lost.
    const Viewstate keep = viewstate;
    viewstate.angle = 90;
    viewstate.axis = 4;
    viewstate.vecno = 1;
    viewstate.rvec[0] = sub(M, C);
    Mat3 r = kUnit3;
    rotmatrix(r);
    viewstate.angle = keep.angle;
    viewstate.axis = keep.axis;
    viewstate.vecno = keep.vecno;
    viewstate.rvec = keep.rvec;
    const Vec3 base = sub(mul(2, C), M);
    // With C at the origin, A at (1, 1, 1) and B at (-1, -1, 1), M is (0, 0, 1) and the results
    // are (1, -1, -1) and (-1, 1, -1) in one order or the other, which completes a regular
    // tetrahedron.
    return {sub(base, matvec(r, sub(A, M))), sub(base, matvec(r, sub(B, M)))};
}

// Picks atoms with clicks on the row of menu 14 until OK with `need` picks
// (a further click beeps) or Cancel; false for Cancel.
bool pickrow(int need, const std::string& prompt, const std::string& warning)
{
    for (;;) {
        statusbar(prompt, 0, -1);
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        // Control 0 is a click in the picture, 1 is OK and 2 is Cancel; other events merely bring
        // the prompt up again.
        if (ctl == 0) {
            if (picklist.count >= need) gbeep(100, 100);
            else pickatom(x, y, 1);
        } else if (ctl == 1 || ctl == kEvEnter) {
            if (picklist.count >= need) return true;
            int result = 0;
            msgbox("      W A R N I N G . . ", warning, 0, result);
        } else if (ctl == 2 || ctl == kEvEscape) {
            return false;
        }
    }
}

} // namespace

// Takes the centre and the two known corners in separate rounds of picking, then builds the other
// two. status stays 1 after Cancel and becomes 2 when there is no room.
void tetraatoms(int& status)
{
    status = 1;
    bool ok = false;
    int c = 0;
    {
        // The tool row lives until the end of this block, so it is gone before the new atoms are
        // built.
        const Toolrow row(14);
        picklist.count = 0;
        ok = pickrow(1, "Click on central atom", "The central atom of the tetrahedron must be selected !");
        // The centre must be saved here, because the second round starts the pick list again and
        // reuses its first slot.
        c = picklist.atom[1];
        if (ok) {
            picklist.count = 0;
            ok = pickrow(2, "Click on a couple of atoms", "Two atoms must be selected !");
        }
    }
    if (!ok) return;
    const int a = picklist.atom[1], b = picklist.atom[2];
    const std::array<Vec3, 2> shown = tetracorners(viewatoms.at(a).pos, viewatoms.at(b).pos, viewatoms.at(c).pos);
    const std::array<Vec3, 2> orth = tetracorners(orthof(a), orthof(b), orthof(c));
    // Taken once, before anything is added, so the two atoms get consecutive numbers above those
    // in use.
    const int top = largestnumber(viewatoms.ndisp);
    const int nd = viewatoms.ndisp;
    // Each new corner takes its looks, type and B from one of the picked corners, the first from a
    // and the second from b.
    std::vector<Newatom> news = {{shown[0], orth[0], a, top + 1}, {shown[1], orth[1], b, top + 2}};
    if (!addatoms(news, {{c, nd + 1}, {c, nd + 2}})) {
        status = 2;
        return;
    }
    status = 0;
}
