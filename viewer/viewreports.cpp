// The structure viewer's two reports for the text browser: the atom list
// (source 3) and the general information on the structure (source 4).

#include "viewer/viewreports.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "datain/extint.hpp"
#include "gui/browser.hpp"
#include "platform/recio.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/reclist.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"
#include "viewer/scene.hpp"

#include <cctype>
#include <cmath>
#include <vector>

namespace {

// Makes every line exactly 80 columns: short text is padded with blanks, longer text is cut.
std::string rec80(std::string s)
{
    s.resize(80, ' ');
    return s;
}

// Halves away from zero, as the integer fields of the reports round.
long nint(double v) { return std::lround(v); }

// The way GenInfo opens its work unit when no genworkopen has been set.
int scratchopen(int u, int& ierr) { return opnseq(u, "", 80, 1, 1, ierr); }

} // namespace

void atomlist()
{
    // B = 8 pi^2 U, so dividing by f, about 78.96, turns B into U: a B of 3.948 is listed as
    // 0.0500.
    const double f = 8 * viewstate.pi * viewstate.pi;
    brwstore.clear();
    brwstore.push_back(rec80("Atom   Height    X      Y      Z     Occ     B[iso]  U[Iso]"));
    brwstore.push_back(rec80(""));
    // Bounded by both counts, since the loop reads the view's atoms and the stored parameters with
    // the same index.
    for (int i = 1; i <= nbase && i <= atomtab.natoms; ++i) {
        if (viewatoms.at(i).radius <= 0) continue;
        std::string label = noparens(viewatoms.at(i).label);
        label.erase(label.find_last_not_of(' ') + 1);
        const double b = atomtab.b(i);
        brwstore.push_back(rec80(padto(label, 8) + fmti(nint(atomtab.par(i, 4)), 5) + fmtf(atomtab.par(i, 1), 7, 3) +
                                 fmtf(atomtab.par(i, 2), 7, 3) + fmtf(atomtab.par(i, 3), 7, 3) +
                                 fmtf(atomtab.par(i, 5), 8, 3) + fmtf(b, 8, 3) + fmtf(b / f, 8, 4)));
    }
}

std::string oprowtext(int k, int r, int s)
{
    std::string t;
    double tr = symops.trans(k, r);
    // Brings the translation into the range from 0 up to 1: -0.25 becomes 0.75. A tiny negative
    // value can round up to exactly 1 here, which the next line sets to 0.
    tr -= std::floor(tr);
    if (tr >= 1) tr = 0;
    // Translations of 0.001 or less are left out, so a row without one starts directly with its
    // letter.
    if (tr > 0.001) t = fmtf(tr, 5, 3);
    const char letter[3] = {'x', 'y', 'z'};
    for (int c = 1; c <= 3; ++c) {
        const int v = s * symops.rot(k, r, c);
        if (v == 0) continue;
        if (v < 0) t += '-';
        else if (!t.empty()) t += '+';
        t += letter[c - 1];
    }
    return t;
}

// The report is first written to a work unit, then read back line by line into the browser's
// store. The store is emptied at the start, so after a failed open the browser has no stale text.
void GenInfo()
{
    brwstore.clear();
    const int u = unitnos.rewrite;
    int ierr = 0;
    if ((genworkopen ? genworkopen : scratchopen)(u, ierr) != 0) {
        msgreport(0, " *** open error GenInfo ***  code =" + fmti(ierr, 5), 1);
        return;
    }
    auto put = [u](const std::string& s) { recio::writeline(u, rec80(s)); };

    const double* c = viewcell.cell;
    put(" Cell Parameters:");
    put("     a = " + fmtf(c[0], 9, 3) + "     b = " + fmtf(c[1], 9, 3) + "     c = " + fmtf(c[2], 9, 3));
    put(" alpha = " + fmtf(c[3], 9, 3) + "  beta = " + fmtf(c[4], 9, 3) + " gamma = " + fmtf(c[5], 9, 3));
    put("");
    std::string sym(symops.symbol.begin(), symops.symbol.end());
    // The symbol is a fixed character field; its null characters become blanks, so that they do
    // not end up in the text line.
    for (char& ch : sym)
        if (ch == '\0') ch = ' ';
    sym[0] = char(std::toupper(static_cast<unsigned char>(sym[0])));
    put(" Space Group Symbol : " + sym + (specsym.centric == 1 ? " (centrosymmetric)" : " (noncentrosymmetric)"));

    // The operators; a centrosymmetric group lists them again with the
    // inversion applied.
    int n = 0;
    for (int pass = 0; pass < (specsym.centric == 1 ? 2 : 1); ++pass) {
        const int s = pass == 0 ? 1 : -1;
        for (int k = 1; k <= specsym.nops; ++k) {
            std::string line(80, ' ');
            // The number runs on through both passes: a centrosymmetric group with 4 operators is
            // listed as 1 to 8.
            line.replace(0, 4, fmti(++n, 3) + ")");
            int p = 5;
            for (int r = 1; r <= 3; ++r) {
                const std::string e = oprowtext(k, r, s) + " ";
                const int end = p + 11; // last column, from 1
                // Sets the expression flush right in a field of 12 columns. The first field ends
                // at column 16, its comma is in column 17, and the next field ends at column 29.
                // The longest form, such as 0.333-x+y-z with its blank, fills the 12 exactly.
                line.replace(std::size_t(end - int(e.size())), e.size(), e);
                if (r < 3) {
                    line[std::size_t(p + 12 - 1)] = ',';
                    p += 13;
                }
            }
            put(line);
        }
    }
    put("");

    const bool neutron = datasettings.neutron == 1;
    put(" Unit cell contents:");
    put("    Atom      Symbol   Number in cell   Atomic number   Radius" + std::string(neutron ? "   Z-eff." : ""));
    for (int k = 1; k <= cellcont.ntypes; ++k) {
        const Cellcont::Element& e = cellcont.e(k);
        std::string line = "  " + padto(e.name, 12) + "  " + padto(e.symbol, 2) + fmti(nint(e.natoms), 13) +
                           fmti(e.atomicno, 16) + "     " + fmtf(e.atomval, 9, 3);
        if (neutron) line += fmtf(0.0, 9, 3); // no effective charge is kept
        put(line);
    }
    put("");
    put("");
    put("Wilson Thermal Factor B(iso) = " + fmtf(wilsonres.bfactor, 7, 3));
    put("");

    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(16, count, first, last, hdrlen, length);
    // first starts at -1, so the table of merit figures is written only when listinfo has found
    // list 16.
    if (first > 0) {
        put(std::string(24, ' ') + "Figures of Merit");
        put("   Set  (trial)   mabs  alcomb R(x,y) cphase  cfom   nund");
        std::vector<double> v1, v2, values;
        std::vector<int> indices;
        int nsets = 0;
        ldtrialsets(v1, v2, nsets);
        for (int j = 1; j <= nsets; ++j) {
            std::array<double, 11> head{};
            gettrialset(j, head, values, indices);
            // Word 9 of the head goes in brackets as the trial number; words 0 to 4 are the
            // decimal columns and word 5 the last, whole-number one.
            std::string line = fmti(j, 6) + "  (" + fmti(nint(head[9]), 5) + ")";
            for (int w = 0; w < 5; ++w) line += fmtf(head[std::size_t(w)], 7, 3);
            line += fmti(nint(head[5]), 6);
            put(line);
        }
    }
    put("");
    put(" R Factor =" + fmtf(0.0, 6, 2) + "% using " + fmti(atomtab.natoms, 3) + " atoms");

    // Everything has to be written before this point; the unit is then read from its start to the
    // first failed read, and closed.
    recio::rewindunit(u);
    std::string line;
    while (recio::readline(u, line).ok()) brwstore.push_back(rec80(line));
    recio::closeunit(u);
}
