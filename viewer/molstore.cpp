// The molecule store and the commands that keep or drop the viewer's edits:
// Save, Restore and the store at Exit.
//
// The store keeps the atoms in their order: compaction alone renumbers
// them, so the rest of the run's data (refinement flags, parameter files)
// still meets each atom where it was. The type codes go back as loaded; the
// bonds travel in the user bond list.

#include "viewer/molstore.hpp"

#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "viewer/viewtools.hpp"
#include "viewer/viewproj.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <cmath>

namespace {

std::vector<bool> hiddenkept;

// The ordinary bonds of the base scene, saved where asymreset takes them
// from. While only the base atoms are on view, the bond table is the one
// the user sees. With copies on view, the pairs saved by the bond tools
// stand; when the user never edited bonds there are none, and the bonds
// built at set-up stand instead.
void savebasebonds()
{
    if (viewatoms.ndisp == nbase) {
        const int ordinary = std::max(bondtab.nbond - bondtab.nfixed, 0);
        userbonds.count = ordinary;
        userbonds.pair.resize(std::size_t(ordinary));
        for (int j = 1; j <= ordinary; ++j) userbonds.pair[std::size_t(j - 1)] = {bondtab.h(j), bondtab.m(j)};
        return;
    }
    if (userbonds.count > 0) return;
    const int ordinary = std::max(bondtab.ncopy - bondtab.nfixed, 0);
    userbonds.count = 0;
    userbonds.pair.clear();
    for (int j = 0; j < ordinary; ++j) {
        const int a = bondtab.cfirst[std::size_t(j)], b = bondtab.csecond[std::size_t(j)];
        if (a < 1 || b < 1 || a > nbase || b > nbase) continue;
        userbonds.pair.push_back({a, b});
        ++userbonds.count;
    }
}

// Restraint record r in the new numbering: the two atoms of a distance, the
// three of an angle; a record naming a dropped atom gets kind 0.
void renumberrestraint(std::array<double, 6>& r, const std::vector<int>& newnum)
{
    const int kind = int(std::lround(r[0])) % 100;
    if (kind != 1 && kind != 2) return;
    for (int w = 3; w <= 3 + kind; ++w) {
        const int old = int(std::lround(r[std::size_t(w)]));
        const int now = old >= 1 && old < int(newnum.size()) ? newnum[std::size_t(old)] : 0;
        if (now == 0) {
            r[0] = 0;
            return;
        }
        r[std::size_t(w)] = now;
    }
}

void redraw()
{
    int status = 0;
    curscheme = winstack.scheme[1];
    viewredraw(viewstate.autofit != 0 ? 1 : 0, status);
}

} // namespace

// ------------------------------------------------------------------ store

void molstore(int)
{
    savebasebonds();
    asymreset(nbase);

    // Compaction in order: newnum[old] is the atom's new number, 0 dropped.
    const int n = std::min(nbase, atomtab.natoms);
    std::vector<int> newnum(std::size_t(n) + 1, 0);
    hiddenkept.clear();
    int kept = 0;
    for (int i = 1; i <= n; ++i) {
        const double radius = viewatoms.at(i).radius;
        if (atomtab.type(i) == 0 || radius < -10) continue;
        newnum[std::size_t(i)] = ++kept;
        hiddenkept.push_back(radius <= 0);
        if (kept == i) continue;
        atomtab.label(kept) = atomtab.label(i);
        atomtab.type(kept) = atomtab.type(i);
        for (int k = 1; k <= 5; ++k) atomtab.par(kept, k) = atomtab.par(i, k);
        atomtab.b(kept) = atomtab.b(i);
    }
    atomtab.natoms = kept;

    // The user bond list: the ordinary bonds whose atoms are both kept.
    userbondlist.rec.clear();
    const int ordinary = std::max(bondtab.nbond - bondtab.nfixed, 0);
    for (int k = 1; k <= ordinary; ++k) {
        const int a = bondtab.h(k), b = bondtab.m(k);
        if (a < 1 || b < 1 || a > n || b > n) continue;
        const int na = newnum[std::size_t(a)], nb = newnum[std::size_t(b)];
        if (na == 0 || nb == 0) continue;
        userbondlist.rec.push_back({na, nb, 1});
    }
    userbondlist.count = int(userbondlist.rec.size());

    if (restrtab.count > 0) {
        for (int r = 0; r < restrtab.count; ++r) renumberrestraint(restrtab.rec[std::size_t(r)], newnum);
        wrrestr();
    }

    // The header carries the orientation on view (vieworient lives in the
    // viewer settings) and the other settings as they were loaded.
    wrcoordkeep(kept, viewstate.phase);
    viewstate.changed = 0;
}

const std::vector<bool>& storedhidden() { return hiddenkept; }

void scenerebuild()
{
    scenebuild(1);
    int count = 0;
    princaxes(count, 1); // centred as on entry
    listbonds(1);
    // The base scene's bonds are now those of the user bond list.
    const int ordinary = std::max(bondtab.nbond - bondtab.nfixed, 0);
    userbonds.count = ordinary;
    userbonds.pair.resize(std::size_t(ordinary));
    for (int j = 1; j <= ordinary; ++j) userbonds.pair[std::size_t(j - 1)] = {bondtab.h(j), bondtab.m(j)};
    viewreset();
}

// --------------------------------------------------------------- commands

void savecommand(Mat3&, int&)
{
    molstore(0);
    scenerebuild();
    // The atoms hidden before the store stay hidden.
    const std::vector<bool>& hidden = storedhidden();
    for (int i = 1; i <= std::min(nbase, int(hidden.size())); ++i) {
        Viewentry& e = viewatoms.at(i);
        if (hidden[std::size_t(i - 1)] && e.radius > 0) e.radius = -e.radius;
    }
    viewfit();
    picklist.count = 0;
    redraw();
    int result = 0;
    msgbox("I N F O R M A T I O N", "Present data saved in direct access file", 0, result);
}

void restorecommand(Mat3&, int&)
{
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(15, count, first, last, hdrlen, length);
    if (first == -1) {
        int result = 0;
        msgbox("W A R N I N G ...", "Sorry ! No data previously saved", 0, result);
        return;
    }
    scenerebuild();
    picklist.count = 0;
    viewstate.changed = 0;
    viewstate.autofit = 1;
    viewloopstate.options[3] = 1;
    redraw();
}

void exitstore() { molstore(0); }
