// The dialog "Phase Dependent Parameters": its text model, the two
// conversions and the frame (phase choice, tab strip, "OK" and "Cancel").
//
// Where the values live: the scale, profile and anisotropic terms in
// phasesets.phrecord, the orientation values in phasesets.po and the planes
// in phasesets.poplane, the weight fraction in wfraction, the Brindley
// radius in phabsorb.radius, the cell in phcells, the cell volume in
// zmvtab.v and the atoms in phatoms with their element symbols in
// phcontents. A phase in the Le Bail model (phasesets.intmodel 1) has no
// atom texts and keeps its atoms.

#include "dialogs/phasepar.hpp"

#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/phasenames.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "engine/lsservices.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/codes.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "gui/tabs.hpp"
#include "base/texthelp.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

// Turns the stored phase values into fixed-width texts and back, and runs the frame in which six
// pages edit those texts. phasepardlg fills phtext through phtexts and copies it to phopened
// before any page runs. That copy is the only yardstick for what the user changed, so it must not
// be touched while the dialog is open. Each page call returns one event to the frame's loop, which
// switches phase or tab, redraws, or closes. On "OK", weightsum has to agree first, then phvalues
// writes the changed values to storage; "Cancel" leaves the storage as it was.
Phtextmodel phtext, phopened;

namespace {

// Joins the texts of elements 1 to 3; element 0 is not used. Each index is rounded before the
// cast, so a stored 0.9999 shows as 1 and is not cut to 0. The resize pads the text to the field
// width.
std::string planetext(const std::array<double, 4>& hkl)
{
    std::string t;
    for (int j = 1; j <= 3; ++j) t += itext(static_cast<int>(std::lround(hkl[static_cast<std::size_t>(j)])), 3, 0);
    t.resize(kFieldLen, ' ');
    return t;
}

// phtexts and phvalues both ask this, so atom fields left blank at opening are not converted back
// either.
bool lebail(int p) { return phasesets.intmodel[p] == 1; }

// Indexed by field number, with an unused entry 0. The order must match kShapePlace: field 5 is
// "W:" here and phrec::w there.
const char* const kShapeLabel[8] = {"", "m0:", "m1:", "m2:", "Asymmetry:", "W:", "V:", "U:"};
// The record element behind each shape field. Both conversions go through this table, so a text
// returns to the element it came from.
constexpr int kShapePlace[8] = {0, phrec::m0, phrec::m1, phrec::m2, phrec::asym, phrec::w, phrec::v, phrec::u};
const char* const kCellLabel[8] = {"", "a:", "b:", "c:", "alf:", "bet:", "gam:", "Volume:"};
// Indexed from 0, unlike the field tables, hence the c - 1 where it is used.
const char* const kComp[6] = {"11", "22", "33", "12", "13", "23"};
// Indexed by atom field. Field 1, the element symbol, has no label because phvalues starts at
// field 2.
const char* const kAtomLabel[7] = {"", "", "x:", "y:", "z:", "B:", "occ:"};

} // namespace

// Rebuilds the whole model, so anything typed into t before is lost. Fields are numbered from 1,
// so each vector has one element more than its highest field number.
void phtexts(Phtextmodel& t)
{
    const std::string blank(kFieldLen, ' ');
    // Every phase gets its fields, blank beyond the phase count, so that
    // the pages always have texts to show.
    for (int p = 1; p <= kMaxPhases; ++p) {
        t.partext[p].assign(13, blank);
        t.shapetext[p].assign(8, blank);
        t.fwhmtext[p].assign(37, blank);
        t.celltext[p].assign(8, blank);
        t.atomtext[p].assign(6 * kPhAtoms + 1, blank);
        t.mixtext[p].assign(37, blank);
        // Set ahead of the phase count test, so phases beyond the count get a profile type too.
        t.proftype[p] = phasesets.profiletype[p];
        if (p > phasefiles.count) continue;
        const auto& rec = phasesets.phrecord[p];
        const auto& po = phasesets.po[p];
        auto& par = t.partext[p];
        par[1] = ftext(rec[phrec::scale], 9, 8);
        par[2] = ftext(100.0 * wfraction[p], 7, 2);
        // Plane k has its indices in field 3k and its G in field 3k + 1: plane 2 uses fields 6 and
        // 7. Counting up from po1 needs po1, po2 and po3 to be adjacent, since phvalues addresses
        // them by name.
        for (int k = 1; k <= 3; ++k) {
            const auto f = static_cast<std::size_t>(3 * k);
            par[f] = planetext(phasesets.poplane[p][static_cast<std::size_t>(k)]);
            par[f + 1] = ftext(po[static_cast<std::size_t>(poval::po1 + k - 1)], 8, 5);
        }
        // The first plane's fraction is not stored but is what the other two leave: 0.2 and 0.1
        // give 0.7. For that reason phvalues does not read field 5.
        par[5] = ftext(1.0 - po[poval::f02] - po[poval::f03], 8, 5);
        par[8] = ftext(po[poval::f02], 8, 5);
        par[11] = ftext(po[poval::f03], 8, 5);
        par[12] = ftext(phabsorb.radius[p], 8, 5);
        for (int f = 1; f <= 7; ++f) t.shapetext[p][static_cast<std::size_t>(f)] = ftext(rec[static_cast<std::size_t>(kShapePlace[f])], 9, 5);
        // The 18 terms lie row after row from aniso_w and from aniso_b0, six to a row. Fields 19
        // to 36 stay blank.
        for (int f = 1; f <= 18; ++f) {
            t.fwhmtext[p][static_cast<std::size_t>(f)] = ftext(rec[static_cast<std::size_t>(phrec::aniso_w + f - 1)], 8, 5);
            t.mixtext[p][static_cast<std::size_t>(f)] = ftext(rec[static_cast<std::size_t>(phrec::aniso_b0 + f - 1)], 8, 5);
        }
        for (int f = 1; f <= 6; ++f) t.celltext[p][static_cast<std::size_t>(f)] = ftext(phcells.cell[p][static_cast<std::size_t>(f)], 9, 4);
        t.celltext[p][7] = ftext(zmvtab.v[p], 9, 4);
        if (!lebail(p)) {
            const auto& slot = phatoms.ph[p];
            const auto& el = phcontents.ph[p];
            // Atoms beyond kPhAtoms get no texts. phvalues stops at the same limit, so those atoms
            // keep their values.
            for (int i = 1; i <= std::min(slot.natoms, kPhAtoms); ++i) {
                const auto& a = slot.at[static_cast<std::size_t>(i)];
                std::string sym = "  ";
                // A type index outside the phase's element list leaves the symbol blank instead of
                // reading past the list.
                if (a.typeidx >= 1 && a.typeidx <= el.ntypes) sym += el.el[static_cast<std::size_t>(a.typeidx)].symbol.substr(0, 2);
                sym.resize(kFieldLen, ' ');
                t.atom(p, i, 1) = sym;
                // Field f comes from rec[f - 1], because the symbol in field 1 is not part of rec:
                // x, in field 2, is rec[1].
                for (int f = 2; f <= 6; ++f) t.atom(p, i, f) = ftext(a.rec[static_cast<std::size_t>(f - 1)], 7, 4);
            }
        }
        t.proftype[p] = phasesets.profiletype[p];
    }
}

// Passes each pair of texts to takefield together with a reference to the stored value, so values
// change one by one as the loops run. A wrongly typed plane does not stop the fields after it.
// Both models must stem from the same opening, with the phase count, atom counts and models
// unchanged since.
void phvalues(const Phtextmodel& t, const Phtextmodel& o)
{
    for (int p = 1; p <= std::min(phasefiles.count, kMaxPhases); ++p) {
        // A model that phtexts has not filled has empty vectors, and the indices up to 12 below
        // would run past their end.
        if (t.partext[p].size() < 13 || o.partext[p].size() < 13) continue;
        auto& rec = phasesets.phrecord[p];
        auto& po = phasesets.po[p];
        const auto& par = t.partext[p];
        const auto& opar = o.partext[p];
        auto take = [&](const std::string& a, const std::string& b, double& v, std::string_view label) {
            return takefield(a, b, v, p, label);
        };
        take(par[1], opar[1], rec[phrec::scale], "Scale:");
        // Works on a copy in percent, so wfraction is written only when the field was taken: 25 is
        // stored as 0.25, and an untouched fraction is not sent through the multiplication and
        // division.
        double w = 100.0 * wfraction[p];
        if (take(par[2], opar[2], w, "w%:")) wfraction[p] = w / 100.0;
        for (int k = 1; k <= 3; ++k) {
            const auto f = static_cast<std::size_t>(3 * k);
            if (!fieldchanged(par[f], opar[f])) continue;
            std::string line = par[f];
            int sig = 0;
            leftjust(line, kFieldLen, sig);
            std::array<double, kMaxNumbers> reals{};
            std::array<int, kMaxNumbers> ints{};
            int count = 0, status = 3;
            getnumbers(line, kFieldLen, std::span<double, kMaxNumbers>(reals), std::span<int, kMaxNumbers>(ints), count,
                       status);
            // Exactly three numbers make a plane. With two or four the stored plane stays as it
            // was, the box appears, and the conversion goes on.
            if (count == 3) {
                for (int j = 1; j <= 3; ++j)
                    phasesets.poplane[p][static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = ints[static_cast<std::size_t>(j - 1)];
            } else {
                int result = 0;
                msgbox("W A R N I N G ...",
                       "Preferred orientation plane for phase #" + itext(p, 3, 0) + " has been wrongly defined. It will be ignored.",
                       0, result);
            }
        }
        take(par[4], opar[4], po[poval::po1], "G:");
        take(par[7], opar[7], po[poval::po2], "G:");
        take(par[10], opar[10], po[poval::po3], "G:");
        take(par[8], opar[8], po[poval::f02], "f2:");
        take(par[11], opar[11], po[poval::f03], "f3:");
        take(par[12], opar[12], phabsorb.radius[p], "Radius:");
        for (int f = 1; f <= 7; ++f)
            take(t.shapetext[p][static_cast<std::size_t>(f)], o.shapetext[p][static_cast<std::size_t>(f)],
                 rec[static_cast<std::size_t>(kShapePlace[f])], kShapeLabel[f]);
        static const char* const kFwhmRow[4] = {"", "W", "V", "U"};
        for (int r = 1; r <= 3; ++r) {
            bool typed = false, nonzero = false;
            for (int c = 1; c <= 6; ++c) {
                const auto f = static_cast<std::size_t>(6 * (r - 1) + c);
                double& v = rec[static_cast<std::size_t>(phrec::aniso_w) + f - 1];
                // The |= calls take for every column. A short-circuiting "typed || take(...)"
                // would skip the remaining fields of the row after the first changed one.
                typed |= take(t.fwhmtext[p][f], o.fwhmtext[p][f], v, std::string(kFwhmRow[r]) + " " + kComp[c - 1] + ":");
                // Tests the value after the conversion, in untouched columns as well. Typing 0 in
                // one column while another holds 0.01 therefore still sets the row's flag.
                nonzero |= v != 0.0;
            }
            // A row that now holds a typed non-zero term is modelled
            // anisotropically; a flag is never cleared here.
            if (typed && nonzero) anisoflags.sw[p][static_cast<std::size_t>(r)] = 1;
        }
        // The count is formed anew from all six flags, including 4 to 6, which the loop above does
        // not set.
        int sw = 0;
        for (int j = 1; j <= 6; ++j) sw += anisoflags.sw[p][static_cast<std::size_t>(j)];
        anisoflags.count[p] = sw;
        for (int f = 1; f <= 6; ++f)
            take(t.celltext[p][static_cast<std::size_t>(f)], o.celltext[p][static_cast<std::size_t>(f)],
                 phcells.cell[p][static_cast<std::size_t>(f)], kCellLabel[f]);
        take(t.celltext[p][7], o.celltext[p][7], zmvtab.v[p], kCellLabel[7]);
        if (!lebail(p)) {
            auto& slot = phatoms.ph[p];
            // Same limit as in phtexts, since atoms beyond it have no field to compare.
            for (int i = 1; i <= std::min(slot.natoms, kPhAtoms); ++i)
                for (int f = 2; f <= 6; ++f)
                    take(t.atom(p, i, f), o.atom(p, i, f), slot.at[static_cast<std::size_t>(i)].rec[static_cast<std::size_t>(f - 1)],
                         "Atom" + itext(i, 4, 0) + " " + kAtomLabel[f]);
        }
        static const char* const kMixRow[4] = {"", "m0", "m1", "m2"};
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 6; ++c) {
                // Row 3, column 1 is field 13, the same numbering as for the widths. No flag
                // depends on these terms.
                const auto f = static_cast<std::size_t>(6 * (r - 1) + c);
                take(t.mixtext[p][f], o.mixtext[p][f], rec[static_cast<std::size_t>(phrec::aniso_b0) + f - 1],
                     std::string(kMixRow[r]) + " " + kComp[c - 1] + ":");
            }
        if (t.proftype[p] != o.proftype[p]) phasesets.profiletype[p] = t.proftype[p];
    }
}

namespace {

// The w% texts at OK. Once one of them is changed, the fractions that OK
// would store (a text that is no number keeps its fraction) must sum to 100
// within the 0.1 the refinement allows, or all be 0 (no fractions given);
// otherwise a box says so and false comes back, nothing stored.
bool weightsum(const Phtextmodel& t, const Phtextmodel& o, int nph)
{
    bool changed = false;
    double sum = 0.0;
    for (int p = 1; p <= nph; ++p) {
        // Starts from the stored fraction, not from its rounded text. Three untouched thirds count
        // as 100, where their texts of 33.33 would give 99.99.
        double w = 100.0 * wfraction[p];
        if (t.partext[p].size() > 2 && o.partext[p].size() > 2 && fieldchanged(t.partext[p][2], o.partext[p][2])) {
            changed = true;
            if (numtext(t.partext[p][2])) w = str2real(t.partext[p][2]);
        }
        sum += w;
    }
    // If no w% was changed, the stored fractions pass whatever their sum. Below 0.005 the sum
    // counts as 0. The 1e-9 absorbs floating-point error at the limit, so 99.9 and 100.1 pass
    // while 99.8 is refused.
    if (!changed || std::fabs(sum) < 0.005 || std::fabs(sum - 100.0) <= 0.1 + 1e-9) return true;
    std::string shown = ftext(sum, 10, 2, 0);
    shown.erase(0, shown.find_first_not_of(' '));
    // Enter answers the box, not the page's fields
    const int raw = rawenter;
    rawenter = 0;
    int result = 0;
    msgbox("W A R N I N G ...", "The w% of the phases sum to " + shown + ": the sum must be 100.", 0, result);
    // Put back because the page carries on after the box.
    rawenter = raw;
    return false;
}

// Controls of the frame: 1 title, 2 the phase choice's arrow (3 to 8 kept
// for its list), 9 "OK", 10 "Cancel", 11 to 16 the tabs, pages from 17.
enum Ctl : int { kArrow = 2, kOK = 9, kCancel = 10, kTab1 = 11 };
// The order must match the switch over tab in phasepardlg: the first text is tab 1, the last is
// tab 6.
const std::vector<std::string> kTabs{"Parameters", "Prof. Shape", "Anis. FHWM", "Cell", "Structure", "Anis.Mix.Par."};

} // namespace

// Loops over page calls: each pass runs the page of the current tab for the current phase and acts
// on the event it returns. The phase, the tab and the texts live outside the pages, so they
// survive every redraw.
void phasepardlg(int x, int y, int& status)
{
    status = kCancel;
    const int nph = std::min(phasefiles.count, kMaxPhases);
    phtexts(phtext);
    phopened = phtext;

    Dialoglevel dlg;
    const int lv = dlg.level();
    Form form(dlg.base());
    const int L = lineheight;
    const int x2 = x + 560, y2 = y + 340;
    Rowtexts names;
    for (int p = 1; p <= nph; ++p) names.push_back("  " + phasefiles.name[p].substr(0, 78));
    // Without phases the choice still gets one blank row to show.
    if (names.empty()) names.push_back("  ");
    int phase = 1, tab = 1;
    int strip[4] = {};
    const int choiceslot = 1;

    // Restarts the numbering after "Cancel", so the tabs get 11 to 16 again and the next page
    // starts at 17, however many controls the last page had.
    auto drawtabs = [&] {
        form.restart(form.base() + kCancel);
        const int tw = static_cast<int>(std::lround(4.2 * L));
        tabframe(strip[0], strip[1], strip[2], strip[3], 6, kTabs, tw, tab, form.last());
        form.end();
    };
    // Also sets strip, which drawtabs and the page rectangle read, so it has to run before either
    // of them.
    auto drawframe = [&] {
        int last = 0;
        winopen(x, y, x2, y2, "Phase Dependent Parameters", 0, last);
        const int ix1 = winstack.inner[lv][0], ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int cx1 = ix1 + L, cx2 = ix2 - L, cy = y + 2 * L;
        int n = static_cast<int>(names.size()), nvis = 5, sel = -phase, krows = 0;
        choiceslots.slot = choiceslot;
        choicelist(cx1, cy, cx2, n, names, nvis, last, sel, krows, 1);
        form.restart(last);
        form.okcancel(ix1, ix2, static_cast<int>(iy2 - 1.5 * L));
        strip[0] = cx1;
        strip[1] = cy + 2 * L;
        strip[2] = cx2;
        strip[3] = strip[1] + static_cast<int>(9.5 * L) + 16;
        drawtabs();
    };
    drawframe();
    waitflagon();

    for (;;) {
        int rect[4] = {strip[0] + L, strip[1] + (tab >= 3 ? static_cast<int>(2.5 * L) : 2 * L), strip[2] - L, strip[3] - 2};
        int c = 0;
        switch (tab) {
        case 1: parpage(rect, phase, form, c); break;
        case 2: shapepage(rect, phase, form, c); break;
        // One page function serves two tabs: mode 1 for the widths, mode 2 for the mixing terms on
        // tab 6.
        case 3: anispage(rect, phase, form, 1, c); break;
        case 4: cellpage(rect, phase, form, c); break;
        case 5: atompage(rect, phase, form, c); break;
        default: anispage(rect, phase, form, 2, c); break;
        }
        // If weightsum refuses, "OK" falls through to the last branch below: the tabs are redrawn
        // and the same page runs again with the texts as typed.
        if (c == kOK && weightsum(phtext, phopened, nph)) {
            // phvalues can open a message box too, and Enter has to answer that box.
            rawenter = 0;
            phvalues(phtext, phopened);
            status = kOK;
            break;
        }
        if (c == kCancel) {
            status = kCancel;
            break;
        }
        waitflagoff();
        if (c == kEvRedraw) {
            drawframe();
        } else if (c == kArrow) {
            waitflagon();
            const int sel = form.dropdown(choiceslot, kArrow, names, phase);
            waitflagoff();
            // A result outside 1 to nph keeps the phase. With no phases this also rejects the
            // blank row.
            if (sel >= 1 && sel <= nph) phase = sel;
            drawtabs();
        } else if (c >= kTab1 && c < kTab1 + 6) {
            // Tab controls start at 11, so control 13 gives tab 3.
            tab = c - kCancel;
            drawtabs();
        } else {
            drawtabs();
        }
        waitflagon();
    }
}
