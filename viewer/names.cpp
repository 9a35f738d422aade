// Relabelling and renumbering of picked atoms, and the search that marks
// the displayed atoms of a name.
//
// Sections: labels, relabel, renumber, find atom.

#include "viewer/names.hpp"

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/text.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "gui/promptdlg.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/statusline.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/scene.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// ----------------------------------------------------------------- labels

void beep() { gbeep(100, 100); }

// The cast to unsigned char is needed because std::tolower on a negative char is undefined, and a
// typed character may lie above 127.
std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lower case with an upper-case first letter: the stored form.
std::string capital(std::string s)
{
    // Lowering the whole string first turns "CL" into "Cl" instead of leaving the second capital.
    s = lower(std::move(s));
    if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Strips trailing blanks but not leading ones; a string of nothing but blanks gives an empty one.
// Labels are held blank-filled to 8, so this recovers their real length.
std::string trimmed(const std::string& s)
{
    const std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The characters before the "(" of a label; without one, one letter when
// the second character is a digit and two otherwise.
std::size_t prefixlength(const std::string& label)
{
    // "c(12)" and "c12" give 1, "cl12" gives 2. A lone "c" also gives 2, which lies past its end,
    // so a caller has to compare the result with the size before cutting there.
    const std::size_t open = label.find('(');
    if (open != std::string::npos) return open;
    return label.size() > 1 && isdigit(label[1]) ? 1 : 2;
}

// Blanks removed, first letter upper case, "X" first when longer than 8,
// cut to 8 and blank-filled.
std::string finishlabel(std::string text)
{
    int count = 0;
    const int length = int(text.size());
    squeeze(text, length, count);
    text.resize(std::size_t(count));
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    // Tested before the cut, while the full length is still known: "Cl(10000)" has 9 characters
    // and ends as "Xl(10000".
    if (text.size() > 8) text[0] = 'X';
    return padto(text, 8);
}

// The labels of the picked atoms in lines of 20 fields of 6 characters,
// each line with a leading blank.
void listlabels(const std::vector<std::string>& labels)
{
    for (std::size_t k = 0; k < labels.size(); k += 20) {
        std::string line = " ";
        for (std::size_t j = k; j < std::min(labels.size(), k + 20); ++j) line += padto(labels[j], 6);
        listline(line);
    }
}

// The text is padded to 80 characters while length says how many of them count, so relabelsp can
// later cut its message at a fixed column and append to it.
void setstatus(const std::string& text, int length)
{
    statmsg.text = padto(text, 80);
    statmsg.count = std::min(length, 80);
    statmsg.show = 1;
}

} // namespace

// Both modes write the label of the displayed entries and leave atomtab alone; relabelsp copies
// the label into atomtab itself. The meaning of n changes with the mode: an entry index when k is
// positive, otherwise the first number to give out.
void newlabel(int n, int k)
{
    if (k > 0) {
        Viewentry& e = viewatoms.at(n);
        const std::string old = lower(trimmed(e.label));
        const std::size_t p = prefixlength(old);
        // The guard is needed because prefixlength may point past the end of a one-letter label,
        // where substr would throw.
        const std::string rest = p < old.size() ? old.substr(p, 7) : std::string();
        // The old symbol is replaced and the number kept: "cl(12)" leaves "(12)", which with
        // species Br becomes "Br(12)". A blank after a one-letter symbol is squeezed out by
        // finishlabel.
        e.label = finishlabel(vspecies.sym[std::size_t(k - 1)] + rest);
        return;
    }
    // m runs along with the pick index, so three picks with n = 7 get 7, 8 and 9, each behind the
    // symbol it already had.
    int m = n;
    for (int i = 1; i <= picklist.count; ++i, ++m) {
        Viewentry& e = viewatoms.at(picklist.atom[std::size_t(i)]);
        const std::string old = lower(trimmed(e.label));
        const std::size_t p = std::min(prefixlength(old), old.size());
        // Four digits: a larger number does not fit the label and is
        // marked by the "X".
        e.label = finishlabel(old.substr(0, p) + "(" + (m <= 9999 ? fmti(m, 4) : std::to_string(m)) + ")");
    }
}

// A text with "(" in second or third place is taken as typed, without a look at its symbol.
// Otherwise it must be a known symbol followed by digits, and the parentheses are put in here.
// typedlabel removes parentheses first, so its texts go the second way.
void labelcheck(const std::string& text, int& len, std::string& label, int& status)
{
    status = 0;
    // The clamp keeps a negative or too large len from reaching substr.
    const std::string t = text.substr(0, std::size_t(std::clamp(len, 0, int(text.size()))));
    if ((t.size() > 1 && t[1] == '(') || (t.size() > 2 && t[2] == '(')) {
        label = t;
        return;
    }
    // "C12" splits after one character, "Cl12" after two. A bare "C" or "Cl" has nothing behind
    // the symbol and is refused by the size test below.
    const std::size_t start = t.size() > 1 && isdigit(t[1]) ? 1 : 2;
    bool ok = t.size() > start;
    if (ok) {
        const std::string symbol = t.substr(0, start);
        bool known = false;
        for (int k = 1; k <= vspecies.count && !known; ++k)
            known = lower(trimmed(vspecies.sym[std::size_t(k - 1)])) == lower(symbol);
        const std::string digits = t.substr(start);
        ok = known && std::all_of(digits.begin(), digits.end(), [](char c) { return isdigit(c); });
        if (ok) {
            label = symbol + "(" + digits + ")";
            // The two added parentheses count towards the 8 characters: "Cl1234" grows from 6 to 8
            // and passes, "Cl12345" reaches 9 and falls through to the refusal, which overwrites
            // label again.
            len += 2;
            if (len <= 8) return;
        }
    }
    // Even a refused text leaves a capitalised label of at most 8 characters and a matching bound
    // on len, so the caller has to go by status.
    len = std::min(len, 8);
    label = capital(t.substr(0, 8));
    status = -1;
    msgreport(-1, "illegal label:" + t, 1);
}

// For 5 picks the result is 9995, and the numbers then run from 9995 to 9999. Zero or negative n
// is treated as one pick.
int renumbertop(int n) { return 9999 - (std::max(n, 1) - 1); }

// ---------------------------------------------------------------- relabel

namespace {

// Menu 60: the species of the scene, then Cancel, after the fixed items.
constexpr int kSpeciesMenu = 60, kSpeciesFirst = 570;

// Rewrites the menu's slots from the present species table, so it has to run before each pop-up.
// With n species, n + 1 slots are filled, the last one being Cancel.
void speciesmenu()
{
    const int n = vspecies.count;
    menutree.first[kSpeciesMenu] = kSpeciesFirst;
    menutree.last[kSpeciesMenu] = kSpeciesFirst + n;
    for (int k = 0; k <= n; ++k) {
        const std::size_t i = std::size_t(kSpeciesFirst + k);
        menutree.label[i] = padto(k < n ? vspecies.sym[std::size_t(k)] : std::string("Cancel"), Menutree::kLabel);
        menutree.width[i] = k < n ? 46 : 58;
        menutree.offset[i] = 0;
        menutree.submenu[i] = 0;
    }
}

} // namespace

// Works in three steps: choose the species on the pop-up, rewrite the base atom behind each pick,
// then carry looks and label to the entries sharing that base. k is an output whose value tells
// Cancel from a refresh.
void relabelsp(int& k)
{
    if (picklist.count == 0) {
        setstatus(" No selected atom to relabel !", 30);
        beep();
        return;
    }
    statmsg.text = padto("Select new atomic Species", 80);
    statmsg.count = 25;
    statprompt();

    speciesmenu();
    const int ns = vspecies.count;
    // The current menu is put back right after the pop-up, ahead of the returns below, so no way
    // out leaves the species menu current.
    const int saved = curmenu;
    curmenu = kSpeciesMenu;
    const int lv = winlevel;
    int item = 0;
    popupmenu(140, 140, 300,
              140 + winstack.inner[lv][1] + 2 * winstack.border[lv] + (lineheight + 4) * (ns + 1) + lineheight,
              "Choose ...", item);
    curmenu = saved;
    // A redraw request returns with k untouched, which the caller can tell from the 0 set for
    // Cancel.
    if (item == kEvRedraw) return;
    // Cancel is item ns + 1, so it lands here together with a pop-up that was left without a
    // choice.
    if (item < 1 || item > ns) {
        setstatus(" No Atom reLabelled !", 21);
        k = 0;
        return;
    }
    k = item;

    const int np = picklist.count;
    std::vector<std::string> oldlabels, newlabels;
    // Old labels are collected before the loop because newlabel overwrites them, and the listing
    // needs both sets.
    for (int i = 1; i <= np; ++i) oldlabels.push_back(noparens(viewatoms.at(picklist.atom[std::size_t(i)]).label));
    if (np > 1) {
        listline(" The following atoms :");
        listlabels(oldlabels);
    }

    const double r = cellcont.e(k).atomval; // the species radius
    for (int i = 1; i <= np; ++i) {
        const int p = picklist.atom[std::size_t(i)];
        // A picked copy is traced to its base atom, since species and label belong to that one; an
        // entry without a base stands for itself.
        const int b = viewatoms.at(p).base >= 1 ? viewatoms.at(p).base : p;
        const int old = atomtab.type(b);
        // The species sits in the hundreds and the last two digits are carried over, as is the
        // sign: an old type of -305 changed to species 2 becomes -205.
        const int code = k * 100 + std::abs(old) % 100;
        atomtab.type(b) = old < 0 ? -code : code;
        if (np == 1) setstatus(" Atom " + padto(oldlabels[0], 5) + " has been reLabelled  ", 33);
        // The label is built on the base entry b, then copied to atomtab, and the loop below hands
        // it to the copies. Calling it on p would leave the base with its old name.
        newlabel(b, k);
        atomtab.label(b) = viewatoms.at(b).label;
        if (np == 1) {
            // The first message is exactly 33 characters long, so the cut at 33 removes the
            // padding before the second half is joined on, giving 46 in all.
            setstatus(statmsg.text.substr(0, 33) + " as   " + padto(noparens(viewatoms.at(b).label), 5) + " !", 46);
            listline(statmsg.text.substr(0, 46));
        } else {
            setstatus(fmti(np, 3) + " atoms have been relabelled", 30);
        }
        Viewentry& ep = viewatoms.at(p);
        // Colours repeat after eight species: species 9 gets the same one as species 1.
        ep.colour = viewcolour((k - 1) % 8 + 1);
        ep.radius = r / 3;
        ep.span = 2 * r + 0.3;
        for (int j = 1; j <= viewatoms.ndisp; ++j) {
            Viewentry& e = viewatoms.at(j);
            if (e.base != b) continue;
            // A deleted entry, at -10 or below, is left as it is. Otherwise the size changes but
            // the sign stays, so an entry that was switched off does not reappear.
            if (e.radius > -10) e.radius = e.radius > 0 ? ep.radius : -ep.radius;
            e.colour = ep.colour;
            e.span = ep.span;
            e.label = viewatoms.at(b).label;
        }
        newlabels.push_back(noparens(viewatoms.at(b).label));
    }
    if (np > 1) {
        listline(" have been relabelled as :");
        listlabels(newlabels);
    }
    statmsg.show = 0;
}

// --------------------------------------------------------------- renumber

namespace {

// One typed label for entry p; false after Cancel.
bool typedlabel(int p)
{
    const std::string old = trimmed(viewatoms.at(p).label);
    const std::size_t open = old.find('(');
    const std::string prompt = "Enter the complete new label for atom " + noparens(old) + " (i.e. " +
                               old.substr(0, open == std::string::npos ? prefixlength(old) : open) + "34)";
    // The border is read for the level above the present one, with the index held at 5, and 5
    // pixels serve when that level has no border set.
    const int b = winstack.border[std::min(winlevel + 1, 5)] > 0 ? winstack.border[std::min(winlevel + 1, 5)] : 5;
    const int x2 = 100 + int(std::lround(1.4 * textwidth(prompt))) + 2 * (b + 5);
    std::vector<Promptfield> fields(1);
    fields[0].width = 10;
    fields[0].edit = 2;
    // rawenter is global, so its value is saved once and put back after each dialog, before the
    // result is looked at; every way out of the loop then leaves it as found.
    const int savedraw = rawenter;
    for (;;) {
        int result = 0;
        fields[0].value.clear(); // each question starts empty
        rawenter = 1;
        promptdlg(100, 100, x2, "Change Atom Label...", prompt, 1, 1, fields, 2, result);
        rawenter = savedraw;
        if (result == kEvRedraw) continue;
        if (result != 1) return false;
        std::string answer = fields[0].value;
        int count = 0;
        squeeze(answer, int(answer.size()), count);
        answer.resize(std::size_t(count));
        if (answer.empty()) continue;
        std::string text;
        // Parentheses are dropped so that "cl(12)" and "cl12" end alike: both become "Cl12", which
        // labelcheck turns into "Cl(12)". The cut to 8 comes first, so a full "Cl(1234)" still
        // passes.
        for (char c : answer.substr(0, 8))
            if (c != '(' && c != ')') text += c;
        text = capital(text);
        int len = int(text.size());
        std::string label;
        int status = 0;
        labelcheck(text, len, label, status);
        // labelcheck has already reported the refusal, so the question is simply asked again;
        // Cancel is the way out.
        if (status != 0) continue;
        viewatoms.at(p).label = padto(label, 8);
        return true;
    }
}

// The renumbering dialog: the starting number, or 0 after Cancel.
int startnumber(int picks)
{
    // The start is kept between 1 and top by the arrows, which leaves 0 free to mean Cancel.
    const int top = renumbertop(picks);
    // Declared outside the loop, so a window rebuilt after a redraw shows the number reached so
    // far.
    int start = 1;
    for (;;) {
        Dialoglevel level;
        const int lv = level.level();
        const int lh = lineheight;
        const int x1 = 140, y1 = 140, x2 = 380;
        const int bd = winstack.border[lv] > 0 ? winstack.border[lv] : 5;
        const int th = winstack.titleheight[lv] > 0 ? winstack.titleheight[lv] : 20;
        const int y2 = 140 + 6 * lh + 2 * bd + th;
        int last = 0;
        winopen(x1, y1, x2, y2, "Renumbering ...", 0, last);
        // The controls made after the frame count from here: 1 up, 2 down, 3 OK, 4 Cancel, 5 the
        // number box. The order of the calls below fixes these numbers, which the event loop
        // relies on.
        const int base = last;
        const int* in = winstack.inner[lv];
        const int ty = in[1] + lh;
        textlabel("Starting number", 0, in[0] + lh, ty + 3, 0);
        const int bx = in[0] + lh + textwidth("Starting number") + lh;
        const int bw = textwidth("0000") + 12;
        // Up and down beside the number's box, OK and Cancel below.
        const int ax = bx + bw + 6;
        arrowbtn(ax, ty - lh / 2, ax + lh, ty + lh / 2, kArrowUp, ++last);
        arrowbtn(ax, ty + lh / 2 + 1, ax + lh, ty + 3 * lh / 2 + 1, kArrowDown, ++last);
        const int by = y2 - bd - 2 * lh;
        const int gap = (x2 - x1 - 2 * 70) / 3;
        regcontrol(last, x1 + gap, by, x1 + gap + 70, by + lh, 1, 1, 0, 1);
        drawbutton(last, 2, "OK");
        regcontrol(last, x2 - gap - 70, by, x2 - gap, by + lh, 1, 1, 0, 1);
        drawbutton(last, 0, "Cancel");
        bevelbox(bx, ty, bx + bw, ty + lh, 1, 1);
        regcontrol(last, bx, ty, bx + bw, ty + lh, 0, 0, 0, 0);
        const int box = last;
        winstack.lastentry[lv] = last;
        winstack.deffocus[lv] = base + 3 - levelbase(lv);
        numfield(box, "(I4)", 4, 0, start, 0);
        waitflagon();
        int chosen = -1;
        bool reopen = false;
        while (chosen < 0 && !reopen) {
            int x = 0, y = 0, ctl = 0;
            getevent(x, y, ctl);
            // Events carry numbers relative to the level; this turns them into the count from base
            // used in the tests below.
            const int c = ctl + levelbase(lv) - base;
            if (ctl == kEvRedraw) {
                reopen = true;
            } else if (ctl < -99) {
                chosen = 0;
            } else if (ctl > 0 && (c == 1 || c == 2)) {
                // At the upper limit the up arrow beeps, while the down arrow at 1 leaves the
                // number as it is without a sound.
                if (c == 1 && start < top) ++start;
                else if (c == 2 && start > 1) --start;
                else if (c == 1) beep();
                waitflagoff();
                numfield(box, "(I4)", 4, 0, start, 0);
                waitflagon();
            } else if ((ctl > 0 && c == 3) || ctl == kEvEnter) {
                chosen = start;
            } else if ((ctl > 0 && c == 4) || ctl == kEvEscape) {
                chosen = 0;
            } else if (ctl > 0 || ctl == 0) {
                beep();
            }
        }
        if (!reopen) return chosen;
    }
}

} // namespace

// One pick is named by typing, several are numbered from a start value. result is written only on
// the second way, so the caller must set it beforehand.
void renumber(int& result)
{
    const int np = picklist.count;
    if (np == 0) {
        setstatus(" No selected atom to renumber !", 32);
        beep();
        return;
    }
    if (np == 1) {
        if (typedlabel(picklist.atom[1])) setstatus("One atom has been relabelled", 28);
        else setstatus(" No Atom reLabelled !", 21);
        return;
    }
    const int start = startnumber(np);
    if (start == 0) {
        result = 0;
        setstatus(" No Atom reLabelled !", 21);
        return;
    }
    result = start;
    // A negative k selects the numbering mode of newlabel, where the first argument is the
    // starting number.
    newlabel(start, -1);
    setstatus(fmti(np, 3) + " atoms have been relabelled", 30);
    // Copies share their atom's label: only the atoms themselves count.
    for (int i = 1; i <= nbase; ++i) {
        const Viewentry& a = viewatoms.at(i);
        if (a.radius <= -10) continue;
        for (int j = i + 1; j <= nbase; ++j) {
            const Viewentry& b = viewatoms.at(j);
            // Labels are blank-filled to 8, so a plain comparison is enough. The first couple
            // found ends the search with one warning, and the new labels stay in place.
            if (b.radius <= -10 || b.label != a.label) continue;
            winstack.deffocus[winlevel] = 4;
            int answer = 0;
            msgbox("W A R N I N G ...",
                   "There is at least one couple of atoms with the same name (i.e. " + trimmed(a.label) + ")", 0, answer);
            return;
        }
    }
}

// -------------------------------------------------------------- find atom

void findatom()
{
    const std::string title = "Find Atom ...";
    const int* in = winstack.inner[winlevel];
    // Half as wide again as the title, and room for the prompt on one line
    // and for the two buttons.
    const int w = std::max({int(std::lround(1.5 * textwidth(title))), textwidth("Enter Atom name ...") + 2 * lineheight, 200});
    const int x1 = (in[0] + in[2] - w) / 2;
    std::vector<Promptfield> fields(1);
    fields[0].width = 10;
    fields[0].edit = 2;
    std::string label;
    const int savedraw = rawenter;
    for (;;) {
        int result = 0;
        fields[0].value.clear();
        rawenter = 1;
        promptdlg(x1, 200, x1 + w, title, "Enter Atom name ...", 1, 1, fields, 2, result);
        rawenter = savedraw;
        if (result == kEvRedraw) continue;
        if (result != 1) return;
        std::string answer = fields[0].value;
        int count = 0;
        // squeeze is told to read 9 characters, so a shorter answer has to be filled up first.
        answer.resize(std::max<std::size_t>(answer.size(), 9), ' ');
        squeeze(answer, 9, count);
        answer.resize(std::size_t(count));
        if (answer.empty()) continue;
        int length = 0, status = 0;
        labelnorm(capital(answer.substr(0, 8)), label, length, status);
        if (status == 0) break;
    }
    // Padding brings the name to the form of the stored labels; without it "C(1)" would match no
    // entry.
    label = padto(label, 8);
    int found = 0;
    waitflagoff();
    const int c = viewcolour(13);
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        const Viewentry& e = viewatoms.at(i);
        // Entries that are switched off or deleted have no positive radius and are passed over.
        // Copies carry their atom's label, so one name may mark several places.
        if (e.radius <= 0 || e.label != label) continue;
        drawline(e.px - 6, e.py, e.px + 6, e.py, c);
        drawline(e.px, e.py - 6, e.px, e.py + 6, c);
        ++found;
    }
    waitflagon();
    if (found == 0) {
        int result = 0;
        msgbox("      W A R N I N G . . ", "Atom " + trimmed(label) + " does not exist !!!", 0, result);
    }
}
