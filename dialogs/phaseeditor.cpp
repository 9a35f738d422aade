// The phase-file editor: frame (title field, tabs, "OK" and "Cancel"), its
// two pages, and the save as a phase file.
//
// Every field edits its text of the Phaserec in place through the line
// editor. Numeric fields (cell values and the atoms' x, y, z, B and
// occupancy) take only digits, ".", "-", blank, Backspace and the
// navigation keys; the values are not checked here: the phase reader
// reports a bad value when the file is used.

#include "dialogs/phaseeditor.hpp"

#include "base/fileopen.hpp"
#include "base/runctl.hpp"
#include "gui/fieldtext.hpp"
#include "dialogs/phasepar.hpp"
#include "gui/chooser.hpp"
#include "gui/codes.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/tabs.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kEditUnit = 2;

// Controls of the frame within the level.
enum Ctl : int { kTitleField = 2, kOK = 3, kCancel = 4, kTabCell = 5, kTabAtoms = 6, kFrameLast = 6 };

// The slot of the Structure page's scroll bar (the chooser uses 2 to 4).
constexpr int kAtomSlot = 9;

const std::vector<std::string> kTabs{"Cell", "Structure"};

// Characters a field takes.
constexpr int kCellChars = 8, kSymbolChars = 20, kAtomChars = 7;
// The title takes 70 characters on the Cell page, 74 on the Structure page.
constexpr int kTitleCell = 70, kTitleAtoms = 74;

std::string firstchars(const std::string& s, std::size_t n)
{
    std::string t = s.substr(0, std::min(n, s.size()));
    t.resize(n, ' ');
    return t;
}

std::string trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
    return std::string(s.substr(b, e - b));
}

bool blank(const std::string& s) { return trimmed(s).empty(); }

// Where the frame drew the title field, which either page edits with its
// own character limit.
struct Titlefield {
    int x = 0, y = 0, w = 0;
};
Titlefield titlefield;

int pitch() { return lineheight + 4; }
int boxw(int nch) { return textwidth(std::string(static_cast<std::size_t>(nch), '0')) + 6; }

// A page's numbering starts after the frame's controls; its wait edits the
// title field too.
void beginpage(Form& form) { form.restart(form.base() + kFrameLast); }

int pageloop(Form& form, Phaserec& rec, int titlemax, const std::function<void(int ctl, int py)>& own)
{
    form.adopt(kTitleField, titlefield.x, titlefield.y, titlefield.w, rec.title, titlemax, Form::kText);
    return form.pagewait(kFrameLast, own);
}

void clearpage(const int r[4])
{
    const int c = wincolour(kNormal);
    fillbox(r[0] - 2, r[1] - 2, r[2] + 2, r[3], c, c);
}

// Writes the records of rec to path. False, with errtext, when the file
// cannot be opened or written.
bool writephase(const std::string& path, const Phaserec& rec, std::string& errtext)
{
    const recio::IoResult op = recio::openunit(kEditUnit, path, recio::Status::unknown, recio::Form::formatted);
    if (!op.ok()) {
        errtext = Writefailure{path, op.code}.text();
        return false;
    }
    recio::IoResult wr;
    for (const std::string& line : phaserecords(rec)) {
        wr = recio::writeline(kEditUnit, line);
        if (!wr.ok()) break;
    }
    const recio::IoResult cl = recio::closeunit(kEditUnit);
    if (!wr.ok() || !cl.ok()) {
        errtext = Writefailure{path, !wr.ok() ? wr.code : cl.code}.text();
        return false;
    }
    return true;
}

// A name the chooser gives back that names no file: blank, or a mask.
bool noname(const std::string& name)
{
    const std::string n = trimmed(name);
    return n.empty() || n.find_first_of("*?") != std::string::npos;
}

// The save: the chooser "Save files as :" until a file was written (true,
// directory and name of rec set to it) or the user cancelled (false).
bool savephase(Phaserec& rec)
{
    Chooserreq req;
    req.dir = trimmed(rec.directory);
    req.name = trimmed(rec.filename);
    req.mask = "*.pha";
    req.types = {"  Phase file: *.pha           ", "  All files: *.*              "};
    req.keepname = 1;
    req.title = "Save files as :";
    for (;;) {
        int st = 0;
        filechooser(req, st);
        if (st != 1) return false;
        if (noname(req.name)) {
            req.name.clear();
            continue;
        }
        const std::string path = phasepath(req.dir, req.name);
        std::string errtext;
        if (!writephase(path, rec, errtext)) {
            int result = 0;
            msgbox(" ERROR !", errtext, 0, result);
            std::string dir(Phaserec::kPathLen, ' '), name(Phaserec::kPathLen, ' ');
            splitpath(path, dir, name);
            req.dir = trimmed(dir).empty() ? req.dir : trimmed(dir);
            req.name = trimmed(name);
            continue;
        }
        std::string dir(Phaserec::kPathLen, ' '), name(Phaserec::kPathLen, ' ');
        splitpath(path, dir, name);
        rec.directory = firstchars(dir, Phaserec::kPathLen);
        rec.filename = firstchars(name, Phaserec::kPathLen);
        return true;
    }
}

} // namespace

std::vector<std::string> phaserecords(const Phaserec& rec)
{
    std::vector<std::string> out;
    out.push_back("Title " + trimmed(rec.title));
    std::string cell = "Cell ";
    for (int k = 0; k < 6; ++k) cell += firstchars(rec.cell[static_cast<std::size_t>(k)], kCellChars) + "  ";
    out.push_back(cell);
    out.push_back("Space " + firstchars(rec.cell[6], kSymbolChars));
    for (const auto& row : rec.atoms) {
        if (blank(row[0])) break;
        std::string coord = "Coord " + firstchars(row[0], 3) + "  ";
        for (int k = 1; k <= 5; ++k) coord += firstchars(row[static_cast<std::size_t>(k)], 10) + "  ";
        out.push_back(coord);
    }
    for (const std::string& k : rec.kept) out.push_back(k);
    return out;
}

void phasecellpg(const int r[4], Phaserec& rec, Form& form, int& event)
{
    const int L = lineheight, P = pitch();
    waitflagoff();
    beginpage(form);
    static const char* const kLab[6] = {"a:", "b:", "c:", "alf:", "bet:", "gam:"};
    // Labels right-aligned in a field of 8 characters before their box.
    const int lw = textwidth("WWWWWWWW") / 2;
    const int colw = lw + L / 2 + boxw(kCellChars) + L;
    for (int k = 0; k < 6; ++k) {
        const int x = r[0] + lw + L / 2 + (k % 3) * colw, y = r[1] + (k / 3) * (P + 8);
        textlabel(kLab[k], 0, x - L / 2 - textwidth(kLab[k]), texty(y), 0);
        form.field(x, y, boxw(kCellChars), rec.cell[static_cast<std::size_t>(k)], kCellChars, Form::kNumeric);
    }
    const std::string symlab = "Space Group Symbol :";
    const int sy = r[1] + 2 * (P + 8) + 8;
    textlabel(symlab, 0, r[0], texty(sy), 0);
    const int sw = textwidth("WWWWWWWWWWWWWWWW") + 6;
    form.field(r[0] + textwidth(symlab) + L, sy, sw, rec.cell[6], kSymbolChars, Form::kText);
    form.end();
    waitflagon();
    event = pageloop(form, rec, kTitleCell, {});
}

void phaseatompg(const int r[4], Phaserec& rec, Form& form, int& event)
{
    const int L = lineheight, P = pitch();
    const int n = Phaserec::kMaxAtoms;
    Atomrows rows{kAtomSlot, n, std::clamp((r[3] - r[1]) / P, 1, n)};
    const int bw = boxw(kAtomChars);
    const int x0 = r[0] + L + 8; // the type column; the scroll bar is left of it
    static const char* const kHead[6] = {"", "x", "y", "z", "B", "occ"};

    auto draw = [&](bool clear) {
        waitflagoff();
        if (clear) clearpage(r);
        beginpage(form);
        for (int c = 0; c < 6; ++c)
            if (*kHead[c] != '\0')
                textlabel(kHead[c], 0, x0 + c * (bw + 4) + bw / 2 - textwidth(kHead[c]) / 2, texty(r[1] - L - 2), 0);
        rows.drawbar(r, form);
        for (int i = 0; i < rows.rows && rows.first + i <= n; ++i) {
            auto& row = rec.atoms[static_cast<std::size_t>(rows.first + i - 1)];
            for (int c = 0; c < 6; ++c)
                form.field(x0 + c * (bw + 4), r[1] + i * P, bw, row[static_cast<std::size_t>(c)], kAtomChars,
                           c == 0 ? Form::kText : Form::kNumeric);
        }
        form.end();
        waitflagon();
    };
    draw(false);
    auto own = [&](int ctl, int py) {
        if (rows.scroll(ctl, form, py)) draw(true);
    };
    event = pageloop(form, rec, kTitleAtoms, own);
}

void phasedlg(int x, int y, Phaserec& rec, int& status)
{
    status = 2;
    Dialoglevel dlg;
    const int lv = dlg.level();
    Form form(dlg.base());
    const int L = lineheight;
    const int x2 = x + 560, y2 = y + 380;
    const std::string name = trimmed(rec.filename);
    const std::string wintitle = name.empty() ? std::string("Create Phase File") : "Edit Phase File: " + name.substr(0, 63);
    int tab = 1;
    int strip[4] = {};

    auto drawtabs = [&] {
        form.restart(form.base() + kCancel);
        tabframe(strip[0], strip[1], strip[2], strip[3], 2, kTabs, 6 * L, tab, form.last());
        form.end();
    };
    auto drawframe = [&] {
        int last = 0;
        winopen(x, y, x2, y2, wintitle, 0, last);
        form.restart(last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const std::string label = "Phase Title :";
        const int ty = iy1 + L / 2;
        textlabel(label, 0, ix1 + L, texty(ty), 0);
        const int tx = ix1 + L + textwidth(label) + L / 2;
        titlefield = {tx, ty, ix2 - L - tx};
        form.field(tx, ty, titlefield.w, rec.title, kTitleCell, Form::kText); // 2
        const int by = static_cast<int>(iy2 - 1.5 * L);
        form.okcancel(ix1, ix2, by); // 3, 4
        strip[0] = ix1 + L;
        strip[1] = ty + 2 * L;
        strip[2] = ix2 - L;
        strip[3] = by - L;
        drawtabs();
    };
    drawframe();
    waitflagon();

    for (;;) {
        const int rect[4] = {strip[0] + L, strip[1] + (tab == 1 ? 2 * L : static_cast<int>(2.75 * L)), strip[2] - L,
                             strip[3] - 4};
        int c = 0;
        if (tab == 1)
            phasecellpg(rect, rec, form, c);
        else
            phaseatompg(rect, rec, form, c);
        rawenter = 0;
        if (c == kOK) {
            if (savephase(rec)) {
                status = 1;
                break;
            }
            // Back to the page, every value in place. The chooser used the
            // control table from its first entry: the frame registers anew.
            waitflagoff();
            drawframe();
            waitflagon();
            continue;
        }
        if (c == kCancel) break;
        waitflagoff();
        if (c == kEvRedraw) {
            drawframe();
        } else if (c == kTabCell || c == kTabAtoms) {
            tab = c - kCancel;
            drawtabs();
        } else {
            drawtabs();
        }
        waitflagon();
    }
}
