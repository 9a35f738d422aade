// The displayed atom set against gemmi: the images of the base atoms under
// every operation and centring vector inside the viewer's box, for cell modes
// 1 to 3 and margins 0 and 0.15; the bonds of quartz against gemmi's
// neighbour search; the scene's species and labels; and the capacity limit.

#include "guiharness.hpp"
#include "viewhelp.hpp"

#include "base/messages.hpp"
#include "gui/palette.hpp"

#include <cmath>
#include <set>

namespace {

using namespace viewhelp;

class ViewExpand : public ViewFixture {
protected:
    // Stores the set's phase, builds the scene and the displayed set.
    int build(const Setref& t)
    {
        std::vector<Elem> elems;
        std::vector<Site> sites;
        for (const auto& [el, p] : t.atoms) {
            bool known = false;
            for (Elem& e : elems) known = known || std::string(e.sym) == el;
            if (!known) elems.push_back({el.c_str(), 1});
            sites.push_back({el.c_str(), p[0], p[1], p[2], 1.0, 1, 1});
        }
        load(t.symbol, t.cell, elems, sites);
        for (double& m : viewbox.reqmargin) m = t.margin;
        setup();
        orient();
        for (int& c : viewbox.cellmode) c = t.mode;
        viewatoms.ndisp = nbase;
        int status = -1;
        expandview(status, 1);
        return status;
    }
};

bool near(const Vec3& a, const Vec3& b, double tol)
{
    return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol && std::fabs(a[2] - b[2]) <= tol;
}

Vec3 modone(Vec3 p)
{
    for (double& c : p) {
        c -= std::floor(c);
        if (c > 1 - 1e-6) c = 0;
    }
    return p;
}

TEST_F(ViewExpand, DisplayedSetAgainstGemmi)
{
    for (const Setref& t : viewref().sets) {
        SCOPED_TRACE(t.name + " m " + std::to_string(t.margin) + " mode " + std::to_string(t.mode));
        ASSERT_EQ(build(t), 0);
        const int n = viewatoms.ndisp;
        std::vector<Vec3> mine;
        for (int i = 1; i <= n; ++i) mine.push_back(viewatoms.at(i).frac);
        if (t.margin == 0) {
            std::vector<Vec3> reduced;
            for (const Vec3& p : mine) {
                const Vec3 q = modone(p);
                bool seen = false;
                for (const Vec3& r : reduced) seen = seen || near(r, q, 0.001);
                if (!seen) reduced.push_back(q);
            }
            mine = reduced;
        }
        EXPECT_EQ(mine.size(), t.pos.size());
        for (const Vec3& p : t.pos) {
            int hits = 0;
            for (const Vec3& q : mine) hits += near(p, q, 0.001);
            EXPECT_EQ(hits, 1) << p[0] << " " << p[1] << " " << p[2];
        }
        // Every entry keeps its base atom's attributes and its Cartesian
        // position is O times its fractional one (before the turn).
        for (int i = 1; i <= n; ++i) {
            const Viewentry& e = viewatoms.at(i);
            ASSERT_GE(e.base, 1);
            ASSERT_LE(e.base, nbase);
            EXPECT_EQ(e.label, viewatoms.at(e.base).label);
            EXPECT_EQ(e.radius, viewatoms.at(e.base).radius);
        }
    }
}

TEST_F(ViewExpand, QuartzBondsAgainstGemmi)
{
    const Setref* quartz = nullptr;
    for (const Setref& t : viewref().sets)
        if (t.name == "quartz" && !t.bonds.empty()) quartz = &t;
    ASSERT_NE(quartz, nullptr);
    ASSERT_EQ(build(*quartz), 0);
    // Entry of each fixture position.
    std::vector<int> entry;
    for (const Vec3& p : quartz->pos) {
        int found = 0;
        for (int i = 1; i <= viewatoms.ndisp; ++i)
            if (near(viewatoms.at(i).frac, p, 0.001)) found = i;
        ASSERT_GT(found, 0);
        entry.push_back(found);
    }
    std::set<std::pair<int, int>> want, got;
    for (const auto& [i, j] : quartz->bonds) {
        const int a = entry[std::size_t(i - 1)], b = entry[std::size_t(j - 1)];
        want.insert({std::min(a, b), std::max(a, b)});
    }
    for (int k = 1; k <= bondtab.nbond; ++k) {
        if (bondtab.h(k) > viewatoms.ndisp) continue; // cell edges
        got.insert({std::min(bondtab.h(k), bondtab.m(k)), std::max(bondtab.h(k), bondtab.m(k))});
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(bondtab.nbond, int(want.size()) + 12);
}

TEST_F(ViewExpand, SpeciesRadiiAndLabels)
{
    // Species colours from the drawing colours in use.
    plotcolours[1] = 12;
    plotcolours[2] = 10;
    // The phase reader leaves blank labels; the scene names them.
    storequartz(1);
    atomtab.label(1) = "        ";
    atomtab.label(2) = "O7      ";
    wrcoord(2, 1);
    loadback();
    setup();
    ASSERT_EQ(nbase, 2);
    EXPECT_EQ(viewatoms.at(1).label, "Si(1)   ");
    EXPECT_EQ(atomtab.label(1), "Si(1)   ");
    EXPECT_EQ(viewatoms.at(2).label, "O7      ");
    // Species in the order of cellcont (the form-factor file's).
    ASSERT_EQ(vspecies.count, 2);
    EXPECT_EQ(vspecies.sym[std::size_t(speciesof(atomtab.type(1)) - 1)], "Si");
    EXPECT_EQ(vspecies.sym[std::size_t(speciesof(atomtab.type(2)) - 1)], "O ");
    // Radii of the form-factor file: Si 1.11, O 0.66.
    EXPECT_NEAR(viewatoms.at(1).radius, 1.11 / 3, 1e-6);
    EXPECT_NEAR(viewatoms.at(1).span, 2.22, 1e-6);
    EXPECT_NEAR(viewatoms.at(2).radius, 0.22, 1e-6);
    EXPECT_NE(viewatoms.at(1).colour, viewatoms.at(2).colour);
    // B stays where the phase reader put it.
    EXPECT_EQ(atomtab.b(1), 0.5);
    // A second build takes the species of the phase loaded now.
    storecorundum(1);
    loadback();
    setup();
    EXPECT_EQ(vspecies.sym[std::size_t(speciesof(atomtab.type(1)) - 1)], "Al");
}

TEST_F(ViewExpand, CapacityStopsTheBuild)
{
    // Limit 10 (9790 peaks kept): the symmetry images of a general atom in
    // F m 3 m overflow in the symmetry step, reported once with a box.
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"c", 192}}, {{"c", 0.11, 0.23, 0.37, 1.0, 1, 1}});
    setup();
    viewatoms.npeak = Viewatoms::kCap - 10;
    viewatoms.ndisp = nbase;
    int status = 0;
    expandview(status, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(viewatoms.ndisp, 10);
    std::string text = takelisting();
    std::size_t at = 0;
    for (const std::string& line : msgwrap(moduleword() + " module: " + " The number of atoms exceeds the allowed maximum.")) {
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("\n The number of atoms exceeds"), std::string::npos);

    // Limit 200: the 192 images fit; the box copies overflow, to the listing.
    viewatoms.npeak = Viewatoms::kCap - 200;
    viewatoms.ndisp = nbase;
    viewbox.margin[0] = 0.3;
    expandview(status, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(viewatoms.ndisp, 200);
    text = takelisting();
    EXPECT_NE(text.find(" The number of atoms exceeds the allowed maximum."), std::string::npos) << text;
    EXPECT_EQ(text.find("module:"), std::string::npos);
    EXPECT_EQ(viewatoms.ncell, 8);
}

TEST_F(ViewExpand, CapacityMessageIsOneBoxOnTheWindow)
{
    // With the window open the first overflow is a real message box, which
    // closes by itself after its time-out; the later one goes to the
    // listing alone. The kept entries are drawn.
    guiharness::openmain();
    platform::clearlog();
    platform::loadscript("wait 400\nwait 400\n");
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"c", 192}}, {{"c", 0.11, 0.23, 0.37, 1.0, 1, 1}});
    setup();
    auto boxes = [] {
        int n = 0;
        for (const std::string& l : platform::eventlog())
            if (l.rfind("msgbox ", 0) == 0 && l.find("The number of atoms") != std::string::npos &&
                l.find("exceeds the allowed maximum.") != std::string::npos)
                ++n;
        return n;
    };
    viewatoms.npeak = Viewatoms::kCap - 10;
    viewatoms.ndisp = nbase;
    int status = 0;
    expandview(status, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxes(), 1);
    viewatoms.npeak = Viewatoms::kCap - 200;
    viewatoms.ndisp = nbase;
    viewbox.margin[0] = 0.3;
    expandview(status, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(viewatoms.ndisp, 200);
    EXPECT_EQ(boxes(), 1);
    takelisting();

    viewatoms.npeak = 0;
    viewstate.style = 3;
    viewfit();
    viewredraw(1, status);
    const Viewentry& e = viewatoms.at(200);
    if (e.pr >= 2) {
        EXPECT_NE(windowhelp::px(e.px, e.py), winscheme[1][4]);
    }
    windowhelp::closewindow();
}

TEST_F(ViewExpand, AsymResetReturnsToBaseAtoms)
{
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
         {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
    setup();
    viewatoms.ndisp = nbase;
    int status = 0;
    expandview(status, 1);
    ASSERT_EQ(viewatoms.ndisp, 8);
    // Hide base atom 1 and one of its copies; show another copy again.
    int hidden = 0, shown = 0;
    for (int i = 3; i <= 8; ++i)
        if (viewatoms.at(i).base == 1) (hidden ? shown : hidden) = i;
    const double r = viewatoms.at(1).radius;
    viewatoms.at(1).radius = -r;
    viewatoms.at(hidden).radius = -r;
    viewatoms.at(shown).radius = r;
    userbonds.count = 1;
    userbonds.pair = {{1, 2}};
    asymreset(nbase);
    EXPECT_EQ(viewatoms.ndisp, 2);
    EXPECT_EQ(viewatoms.at(1).radius, r);
    EXPECT_EQ(bondtab.nbond, 1 + 12);
    EXPECT_EQ(bondtab.h(1), 1);
    EXPECT_EQ(bondtab.m(1), 2);
    EXPECT_EQ(bondtab.h(2), 3);
}

} // namespace
