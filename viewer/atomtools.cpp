// Deletion of picked atoms, the polygon actions and the point-in-polygon
// test, and bonds added or deleted between picked pairs.

#include "viewer/atomtools.hpp"

#include "base/listing.hpp"
#include "gui/coldlgs.hpp"
#include "gui/gwin.hpp"
#include "gui/inset.hpp"
#include "gui/msgbox.hpp"
#include "gui/statusline.hpp"
#include "viewer/viewtools.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The deletion listing: 13 labels of 5 characters a line in columns 1, 7,
// ... 73, under a heading written before the first line.
struct Dellist {
    bool lead;            // each line with one leading blank
    std::string line = std::string(80, ' ');
    int n = 0;
    bool headed = false;
    void write()
    {
        if (!headed) {
            listline("");
            listline(" The following Atom(s) has been deleted :");
            headed = true;
        }
        listline(lead ? " " + line : line);
        line.assign(80, ' ');
        n = 0;
    }
    // The label goes to offset 6n, padded to 5 characters so that a blank separates neighbours;
    // the thirteenth starts at offset 72 and sends the line out.
    void add(const std::string& label)
    {
        line.replace(std::size_t(6 * n), 5, padto(label, 5));
        if (++n == 13) write();
    }
    void finish()
    {
        // After exactly 13 labels, write() has already blanked the buffer, so no empty line
        // follows.
        if (line[0] != ' ') write();
    }
};

// Deletion is only a mark in the radius, so indices held in the pick list and the bond table stay
// valid.
void deleteatom(int i, Dellist& list)
{
    Viewentry& e = viewatoms.at(i);
    // The extra 10 tells deleted from hidden: radius 0.5 becomes -10.5 here, while hiding makes it
    // -0.5. A radius of 0 gives -10, which action 4 of polyaction still leaves alone.
    const double v = -(std::fabs(e.radius) + 10);
    e.radius = v;
    // Displayed entries sharing this base go with it, but only the chosen one's label is listed.
    for (int j = 1; j <= viewatoms.ndisp; ++j)
        if (viewatoms.at(j).base == e.base) viewatoms.at(j).radius = v;
    list.add(e.label);
}

int lastcolour = 0; // the colour the recolour dialog offers

} // namespace

// A positive length overrides the text's own, and may take in some of the blanks that pad the text
// to 80; text beyond 80 characters is cut.
void statustext(const std::string& text, int length)
{
    statmsg.text = text;
    statmsg.text.resize(80, ' ');
    statmsg.count = length > 0 ? length : int(std::min<std::size_t>(text.size(), 80));
    statmsg.show = 1;
}

// Corners count from 1 and end at a negative x. Repeats are squeezed out in place, which is
// possible because m never passes k.
int polycorners()
{
    Viewpolygon& p = viewpolygon;
    int n = 0;
    while (n < 99 && n + 1 < int(p.x.size()) && p.x[std::size_t(n + 1)] >= 0) ++n;
    int m = 0;
    for (int k = 1; k <= n; ++k) {
        // Only neighbours are compared, so a last corner that returns to the first survives, as
        // inpoly needs.
        if (m > 0 && p.x[std::size_t(k)] == p.x[std::size_t(m)] && p.y[std::size_t(k)] == p.y[std::size_t(m)]) continue;
        ++m;
        p.x[std::size_t(m)] = p.x[std::size_t(k)];
        p.y[std::size_t(m)] = p.y[std::size_t(k)];
    }
    // A new end mark follows the shortened list, so a second call finds the same count: corners A,
    // A, B give 2, with the mark now at 3.
    if (m < n) {
        p.x[std::size_t(m + 1)] = -1;
        p.y[std::size_t(m + 1)] = -1;
    }
    return m;
}

void delpicked()
{
    Dellist list{true};
    int count = 0;
    for (int k = 1; k <= picklist.count; ++k) {
        const int p = picklist.atom[std::size_t(k)];
        if (p <= 0 || p > viewatoms.ndisp) continue;
        deleteatom(p, list);
        ++count;
    }
    list.finish();
    statustext(count > 0 ? fmti(count, 3) + " Atom(s) has been deleted !" : " No Atom deleted !");
}

// Counts the edges crossed by the horizontal through (x, y) on both sides of the point. Odd on
// both sides gives -2 (inside), odd on one gives -1, otherwise 0. For a square from 0 to 10, (4,
// 5) gives -2 and (0, 5), on an edge, gives -1.
int inpoly(int x, int y, int n)
{
    const Viewpolygon& p = viewpolygon;
    int left = 0, right = 0;
    // No edge is drawn from corner n back to corner 1; the outline must close itself by repeating
    // its first corner.
    for (int k = 1; k < n; ++k) {
        const int y1 = p.y[std::size_t(k)], y2 = p.y[std::size_t(k + 1)];
        // The half-open range counts a corner shared by a rising pair of edges once, and skips
        // horizontal edges, which keeps the division below from a zero divisor.
        if (!(std::min(y1, y2) <= y && y < std::max(y1, y2))) continue;
        const int x1 = p.x[std::size_t(k)], x2 = p.x[std::size_t(k + 1)];
        const double s = double(x2 - x1) / double(y2 - y1);
        const double xc = x1 + (y - y1) * s;
        if (x < xc) ++left;
        else if (x > xc) ++right;
    }
    int r = 0;
    if (left % 2 == 1) r = -1;
    if (right % 2 == 1) --r;
    return r;
}

void polyaction(int& action)
{
    const int nd = viewatoms.ndisp;
    if (action == 4) {
        for (int i = 1; i <= nd; ++i) {
            Viewentry& e = viewatoms.at(i);
            // Hidden atoms come back; those marked by deleteatom do not.
            if (e.radius > -10) e.radius = std::fabs(e.radius);
        }
        return;
    }
    // The corners as drawn, consecutive repeats dropped.
    const int n = polycorners();
    // A closed triangle already takes four corners, the first being repeated.
    if (n < 4) {
        statustext("No polygon !!!!");
        action = 0;
        return;
    }

    std::vector<char> inside(std::size_t(nd + 1), 0);
    std::vector<int> tested;
    Dellist list{false};
    int count = 0;
    bool asked = false, cancelled = false;
    int colour = 0, reset = 0;
    for (int s = viewatoms.npoints(); s >= 1 && !cancelled; --s) {
        const int i = viewatoms.at(s).order;
        if (i < 1 || i > nd) continue;
        Viewentry& e = viewatoms.at(i);
        // Skips hidden and deleted atoms. Deleting one entry also makes its copies negative, so
        // they are neither listed nor counted again.
        if (e.radius < 0) continue;
        tested.push_back(i);
        // The second try, one pixel less in y, takes in atoms level with the largest y, which the
        // half-open range leaves out: with edges from 0 to 10, y = 10 fails but 9 passes.
        if (inpoly(e.px, e.py, n) != -2 && inpoly(e.px, e.py - 1, n) != -2) continue;
        inside[std::size_t(i)] = 1;
        switch (action) {
        case 1:
            deleteatom(i, list);
            ++count;
            break;
        case 2:
            e.radius = -std::fabs(e.radius);
            ++count;
            break;
        case 5:
            // The dialog opens at the first atom found inside, and its answer serves for the rest.
            // A cancel therefore comes before any colour has changed.
            if (!asked) {
                asked = true;
                statustext("Select the new color ...");
                statprompt();
                emptyhook(0);
                int x2 = 0, y2 = 0;
                colour = lastcolour;
                reset = 0;
                pickcolour(240, 140, x2, y2, colour, reset);
                emptyhook(1);
                if (reset == 0 && colour < 0) {
                    cancelled = true;
                    break;
                }
                if (reset == 0) lastcolour = colour;
            }
            if (reset != 0) {
                e.colour = viewcolour(9);
                // Colours repeat after eight species, so species 9 takes colour 1 again; a label
                // without a species keeps colour 9.
                const int k = labelspecies(viewatoms.at(e.base >= 1 ? e.base : i).label);
                if (k >= 1) e.colour = viewcolour((k - 1) % 8 + 1);
                ++count;
            } else if (colour > 0) {
                e.colour = colour;
                ++count;
            }
            break;
        default:
            break;
        }
    }
    if (cancelled) {
        statustext(" No Atom changed !");
        return;
    }
    bool any = false;
    for (char c : inside) any = any || c;
    if (!any) {
        int result = 0;
        msgbox("WARNING !", "No atom selected !", 0, result);
        // The negated action tells the caller that the polygon was valid but held no atom; 0 means
        // there was no polygon.
        action = -action;
        return;
    }
    // Hiding the outside has to wait until the loop has tested every visible atom.
    if (action == 3) {
        for (int i : tested) {
            if (inside[std::size_t(i)]) continue;
            Viewentry& e = viewatoms.at(i);
            e.radius = -std::fabs(e.radius);
            ++count;
        }
    }
    switch (action) {
    case 1:
        list.finish();
        statustext(count > 0 ? fmti(count, 4) + " Atom(s) has been deleted !" : " No Atom deleted !");
        break;
    case 2:
    case 3:
        statustext(count > 0 ? fmti(count, 4) + " Atom(s) has been hidden  !" : " No Atom hidden  !");
        break;
    case 5:
        statustext(count > 0 ? fmti(count, 4) + " Atom(s) has been changed !" : " No Atom changed !");
        break;
    default:
        break;
    }
}

void editbonds(int action, int nb)
{
    const bool add = action == 5 || action == -5;
    int n = 0;
    bool full = false;
    // Picks are taken as pairs (1, 2), (3, 4) and so on; an odd last pick is ignored.
    for (int k = 1; k + 1 <= picklist.count && !full; k += 2) {
        const int a = picklist.atom[std::size_t(k)], b = picklist.atom[std::size_t(k + 1)];
        if (a == b) continue;
        if (add) {
            if (bondtab.nbond >= bondtab.cap) {
                full = true;
                break;
            }
            ++n;
            // Ordinary bonds come first and the nfixed ones last, so a new bond goes between them:
            // with nbond 10 and nfixed 3 it lands at 8, and 8 to 10 move up to 9 to 11.
            const int at = bondtab.nbond - bondtab.nfixed + 1;
            // Runs from the top down, so that no entry is overwritten before it has moved.
            for (int j = bondtab.nbond; j >= at; --j) {
                bondtab.h(j + 1) = bondtab.h(j);
                bondtab.m(j + 1) = bondtab.m(j);
            }
            bondtab.h(at) = a;
            bondtab.m(at) = b;
            ++bondtab.nbond;
        } else {
            ++n;
            const int ordinary = bondtab.nbond - bondtab.nfixed;
            for (int j = 1; j <= ordinary; ++j) {
                // A bond matches in either direction, and only the first match is removed.
                if (!((bondtab.h(j) == a && bondtab.m(j) == b) || (bondtab.h(j) == b && bondtab.m(j) == a))) continue;
                // The fixed bonds shift down too, so they stay directly behind the ordinary ones.
                for (int i = j; i < bondtab.nbond; ++i) {
                    bondtab.h(i) = bondtab.h(i + 1);
                    bondtab.m(i) = bondtab.m(i + 1);
                }
                --bondtab.nbond;
                break;
            }
        }
    }
    if (full)
        statustext(" Bond table full (" + std::to_string(bondtab.cap) + " pairs):" + fmti(n, 4) + " bond(s) added");
    else
        statustext(fmti(n, 4) + (add ? "  bond(s) have been added  " : "  bond(s) have been deleted"), 32);
    if (viewatoms.ndisp == nb) {
        // The ordinary bonds of the base scene; asymreset appends the cell
        // edges itself.
        const int ordinary = bondtab.nbond - bondtab.nfixed;
        userbonds.count = ordinary;
        userbonds.pair.resize(std::size_t(ordinary));
        for (int j = 1; j <= ordinary; ++j) userbonds.pair[std::size_t(j - 1)] = {bondtab.h(j), bondtab.m(j)};
    }
}
