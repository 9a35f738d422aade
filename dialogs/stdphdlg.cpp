// "Set the standard phase and its weight percentage": the phase whose
// weight per cent the user knows, chosen from the project's phases, and
// its weight text. The weight is edited in the project record as typed.

#include "dialogs/projdlg.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/smallctl.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"

#include <cmath>

#include <string>

namespace {

// 1 title, 2 the choice's arrow (3 to 8 kept for its list), 9 "w%",
// 10 "OK", 11 "Cancel".
enum Ctl : int { kArrow = 2, kWeight = 9, kOK = 10, kCancel = 11 };

} // namespace

// Runs two modal dialogs of the same shape: a draw lambda builds the window, and an event loop
// handles one control or key at a time until OK or Cancel ends it. A redraw event calls the lambda
// again, so what the user has entered must live outside it. The standard-phase dialog reuses the
// caller's window level and restores window stack and screen itself, while the reflection-file
// dialog takes its level from Dialoglevel. The first edits the weight directly in the project
// record; the second copies its results out only on OK.
void stdphdlg(int x, int y, Projrec& rec, int& status)
{
    status = kCancel;
    // The caller's level: its controls are numbered from 1 again (the drop-
    // down list needs that), and the caller draws itself again afterwards.
    const int lv = winlevel;
    // A full copy, because draw overwrites the entries of level lv, which still belong to the
    // caller; it is put back on leaving.
    const Winstack callerstack = winstack;
    const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
    waitflagoff();
    const int L = lineheight;
    // Row 1 is blank and stands for no phase, so phase k sits in row k + 1; chosen counts rows
    // from 1, and phase 2 is chosen = 3.
    Rowtexts rows{"  "};
    for (int k = 1; k <= rec.nphases && k <= Projrecord::kSlots; ++k)
        rows.push_back("  " + std::string(rtrim(rec.phasename[static_cast<std::size_t>(k)])));
    // A stored number outside the listed phases falls back to the blank row. With three phases
    // rows has 4 entries: a stored 3 gives row 4, a stored 4 gives row 1.
    int chosen = rec.opts.w[3] > 0 && rec.opts.w[3] < static_cast<int>(rows.size()) ? rec.opts.w[3] + 1 : 1;
    rec.stdweight = padto(rtrim(rec.stdweight), kProjShort);
    std::string& text = rec.stdweight;
    Fieldspot spot;
    int first = 1, active = 0;
    const int choiceslot = 2;

    auto draw = [&] {
        // The control calls below advance last one after the other, so their order has to match
        // Ctl: arrow, weight, OK, Cancel. A control added in between would shift the numbers the
        // event loop tests.
        int last = 0;
        winopen(x, y, x + 460, y + 150, "Set the standard phase and its weight percentage", 0, last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const int cx1 = ix1 + L, cy = iy1 + 2 * L, cx2 = cx1 + 10 * L;
        int n = static_cast<int>(rows.size()), nvis = 5, sel = -chosen, krows = 0;
        choiceslots.slot = choiceslot;
        choicelist(cx1, cy, cx2, n, rows, nvis, last, sel, krows, 1);
        const int fx = cx2 + 5 * L, fw = 4 * L;
        Fieldrects rects{};
        editfield(fx, cy, fw, "w%", text, last, rects, 1);
        spot = fieldspot(fx, cy, fw);
        const int by = static_cast<int>(iy2 - 1.5 * L);
        okcancelrow(last, ix1, ix2, by);
        winstack.lastentry[lv] = last;
        winstack.deffocus[lv] = kOK;
        // The weight has the keyboard from the start, the caret at its end.
        first = 1;
        active = 0;
        int xpos = spot.tx + spot.tw;
        textfield(spot.tx, spot.ty, spot.tw, text, first, kProjShort - 1, 0, xpos, active, 1);
    };
    draw();
    waitflagon();

    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvRedraw) {
            waitflagoff();
            draw();
            waitflagon();
            continue;
        }
        if (ctl == kOK || ctl == kCancel) {
            status = ctl;
            // OK on the blank row leaves the earlier phase number in place; row 3 stores phase 2.
            if (ctl == kOK && chosen >= 2) rec.opts[3] = chosen - 1;
            break;
        }
        if (ctl == kWeight) {
            int xpos = px;
            textfield(spot.tx, spot.ty, spot.tw, text, first, kProjShort - 1, 0, xpos, active, 1);
            continue;
        }
        if (ctl == kArrow) {
            int n = static_cast<int>(rows.size()), nvis = 5, sel = chosen, krows = 0;
            int arrowlast = levelbase(lv) + kArrow;
            choiceslots.slot = choiceslot;
            choicelist(0, 0, 0, n, rows, nvis, arrowlast, sel, krows, 2);
            // A result outside the rows keeps the previous choice.
            if (sel >= 1 && sel <= n) chosen = sel;
            continue;
        }
        // Keys arrive as negative codes; Tab, Enter and Escape are negative too and must not reach
        // the weight text.
        if (ctl < 0 && ctl != kEvTab && ctl != kEvEnter && ctl != kEvEscape && numkey(ctl)) {
            int xpos = spot.tx;
            textfield(spot.tx, spot.ty, spot.tw, text, first, kProjShort - 1, ctl, xpos, active, 1);
        }
    }

    waitflagoff();
    if (saved) scrsave(0, 0, 0, 0, 0);
    winstack = callerstack;
    waitflagon();
}

// Works on the copies text, cont and sig, so Cancel leaves the caller's three values untouched;
// status is 1 after OK and 2 after Cancel.
void reflinfodlg(int x, int y, const std::string& name, int& sigma, int& perrec, int& content, int& status)
{
    // 1 title, 2 the per-record field, 3 "Fo", 4 "Fo**2", 5 "Sigma(Fo)",
    // 6 "OK", 7 "Cancel".
    enum : int { kField = 2, kFo = 3, kFo2 = 4, kSig = 5, kROK = 6, kRCancel = 7 };
    status = 2;
    Dialoglevel dlg;
    const int lv = dlg.level();
    const int L = lineheight;
    // A count of 0 is offered as 1; content and sigma are likewise reduced to the values the
    // buttons can show.
    std::string text = itext(perrec == 0 ? 1 : perrec, 2);
    int cont = content == 2 ? 2 : 1;
    int sig = sigma != 0 ? 1 : 0;
    Fieldspot spot;
    int first = 1, active = 0;
    const std::string title = "Information on the file:  " + std::string(rtrim(name)).substr(0, 50);

    auto draw = [&] {
        int last = 0;
        winopen(x, y, x + 460, y + 195, title, 0, last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const std::string label = "# of reflections per record";
        const int fx = ix1 + L + textwidth(label) + L / 2, fy = iy1 + L + 4, fw = textwidth("00") + 8;
        Fieldrects rects{};
        editfield(fx, fy, fw, label, text, last, rects, 1);
        spot = fieldspot(fx, fy, fw);
        const int by1 = fy + 2 * L, by2 = by1 + L + L;
        fillbox(ix1 + L, by1, ix2 - L, by2, wincolour(kShadow), -1);
        textlabel(" Content: ", 0, ix1 + 2 * L, by1 - fontcell.height / 2, 1);
        optionbtn(ix1 + 2 * L, by1 + L / 2 + 4, "Fo", 2, 20, cont == 1 ? 1 : 0, 1, last);
        optionbtn(ix1 + 6 * L, by1 + L / 2 + 4, "Fo**2", 5, 20, cont == 2 ? 1 : 0, 1, last);
        int n = 9;
        checkbox2(ix1 + 12 * L, by1 + L / 2, "Sigma(Fo)", n, sig, last);
        const int by = static_cast<int>(iy2 - 1.5 * L);
        okcancelrow(last, ix1, ix2, by);
        winstack.lastentry[lv] = last;
        winstack.deffocus[lv] = kROK;
        first = 1;
        active = 0;
    };
    draw();
    waitflagon();
    bool editing = false;
    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvRedraw) {
            waitflagoff();
            draw();
            editing = false;
            waitflagon();
            continue;
        }
        if (ctl == kROK || ctl == kRCancel) {
            if (ctl == kROK) {
                status = 1;
                // Text that is not a number gives 0, which the next opening shows as 1 again.
                const int v = numtext(text) ? static_cast<int>(std::lround(str2real(text))) : 0;
                perrec = v;
                content = cont;
                sigma = sig;
            }
            break;
        }
        if (ctl == kField) {
            int xpos = px;
            textfield(spot.tx, spot.ty, spot.tw, text, first, 2, 0, xpos, active, 1);
            editing = true;
            continue;
        }
        if (ctl == kFo || ctl == kFo2 || ctl == kSig) {
            // Fo and Fo**2 exclude each other because both set cont; Sigma is independent and
            // flips between 0 and 1. The redraw that follows makes the new state visible.
            if (ctl == kSig) sig = 1 - sig;
            else cont = ctl == kFo ? 1 : 2;
            waitflagoff();
            draw();
            // The redraw ends the editing, so digits are ignored until the field is clicked again.
            editing = false;
            waitflagon();
            continue;
        }
        if (editing && ctl < 0 && ctl != kEvTab && ctl != kEvEnter && ctl != kEvEscape && numkey(ctl)) {
            int xpos = spot.tx;
            textfield(spot.tx, spot.ty, spot.tw, text, first, 2, ctl, xpos, active, 1);
        }
    }

    dlg.close();
}
