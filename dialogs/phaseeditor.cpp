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
#include "dialogs/fieldtext.hpp"
#include "dialogs/phasepar.hpp"
#include "gui/chooser.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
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

// One editable field on the screen.
struct Efield {
    int x = 0, y = 0, w = 0;  // the sunken box: x..x + w, y..y + lineheight
    std::string* text = nullptr;
    int maxlen = 0;
    int numeric = 0;
    int ctl = 0; // within the level
};

// The title field of the frame, drawn by phasedlg and edited from either
// page with the page's character limit.
struct Titlefield {
    int x = 0, y = 0, w = 0;
};
Titlefield titlefield;

int pitch() { return lineheight + 4; }
int boxw(int nch) { return textwidth(std::string(static_cast<std::size_t>(nch), '0')) + 6; }
int texty(int y) { return static_cast<int>(y + (lineheight - fontcell.height) * 0.5); }

void drawbox(const Efield& f)
{
    bevelbox(f.x, f.y, f.x + f.w, f.y + lineheight, 1, 1);
    const std::string s = fits(*f.text, f.w - 6);
    if (!s.empty()) textlabel(s, static_cast<int>(s.size()), f.x + 3, texty(f.y), 0);
}

// Registers f as the next control (a Tab stop).
void regfield(Efield& f, int& lastctl)
{
    drawbox(f);
    regcontrol(lastctl, f.x, f.y, f.x + f.w, f.y + lineheight, 1, 0, 0, 1);
    f.ctl = lastctl - levelbase(winlevel);
}

// Keys a text field takes besides the numeric ones: printable characters,
// Backspace and the navigation keys.
bool textkey(int key) { return (key <= -32 && key >= -254) || key == -8 || (key <= -1001 && key >= -1011); }

// A page's own controls other than its fields (the scroll bar): true when
// the page was drawn again.
using Ownhook = std::function<bool(int ctl, int py)>;

// The event loop of a page over its fields and the frame's title field.
// Returns the first event that is not the page's own: a frame control,
// -12, or "OK" for Enter.
int pageloop(std::vector<Efield>& fields, Phaserec& rec, int titlemax, const Ownhook& own)
{
    const int lv = winlevel;
    const int base = levelbase(lv);
    Efield title;
    title.x = titlefield.x;
    title.y = titlefield.y;
    title.w = titlefield.w;
    title.text = &rec.title;
    title.maxlen = titlemax;
    title.ctl = kTitleField;

    Efield* editing = nullptr;
    int first = 1, active = 0;
    rawenter = 1;
    auto start = [&](Efield* f, int xpos) {
        editing = f;
        first = 1;
        focusctl(base + f->ctl);
        int xp = xpos < 0 ? f->x + 3 : xpos;
        textfield(f->x + 3, texty(f->y), f->w - 6, *f->text, first, f->maxlen, 0, xp, active, f->numeric);
    };
    auto fieldof = [&](int ctl) -> Efield* {
        if (ctl == kTitleField) return &title;
        for (Efield& f : fields)
            if (f.ctl == ctl) return &f;
        return nullptr;
    };
    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == -12) return -12;
        if (ctl == -13) return kOK;
        if (ctl == -9) {
            // Tab has moved the focus: edit the field that took it.
            if (Efield* f = fieldof(winstack.deffocus[lv])) start(f, -1);
            else editing = nullptr;
            continue;
        }
        if (ctl < 0) {
            if (editing != nullptr && (editing->numeric ? numkey(ctl) : textkey(ctl))) {
                int xp = editing->x + 3;
                textfield(editing->x + 3, texty(editing->y), editing->w - 6, *editing->text, first, editing->maxlen, ctl,
                          xp, active, editing->numeric);
            }
            continue;
        }
        if (ctl == 0) continue;
        if (Efield* f = fieldof(ctl)) {
            start(f, px);
            continue;
        }
        if (ctl > kFrameLast) {
            if (own && own(ctl, py)) {
                editing = nullptr;
                active = 0;
            }
            continue;
        }
        return ctl;
    }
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

void phasecellpg(const int r[4], Phaserec& rec, int& event)
{
    const int L = lineheight, P = pitch();
    int last = levelbase(winlevel) + kFrameLast;
    std::vector<Efield> fields;
    waitflagoff();
    static const char* const kLab[6] = {"a:", "b:", "c:", "alf:", "bet:", "gam:"};
    // Labels right-aligned in a field of 8 characters before their box.
    const int lw = textwidth("WWWWWWWW") / 2;
    const int colw = lw + L / 2 + boxw(kCellChars) + L;
    for (int k = 0; k < 6; ++k) {
        Efield f;
        f.x = r[0] + lw + L / 2 + (k % 3) * colw;
        f.y = r[1] + (k / 3) * (P + 8);
        f.w = boxw(kCellChars);
        f.text = &rec.cell[static_cast<std::size_t>(k)];
        f.maxlen = kCellChars;
        f.numeric = 1;
        textlabel(kLab[k], 0, f.x - L / 2 - textwidth(kLab[k]), texty(f.y), 0);
        fields.push_back(f);
    }
    const std::string symlab = "Space Group Symbol :";
    Efield s;
    s.x = r[0] + textwidth(symlab) + L;
    s.y = r[1] + 2 * (P + 8) + 8;
    s.w = textwidth("WWWWWWWWWWWWWWWW") + 6;
    s.text = &rec.cell[6];
    s.maxlen = kSymbolChars;
    textlabel(symlab, 0, r[0], texty(s.y), 0);
    fields.push_back(s);
    for (Efield& f : fields) regfield(f, last);
    winstack.lastentry[winlevel] = last;
    waitflagon();
    event = pageloop(fields, rec, kTitleCell, {});
}

void phaseatompg(const int r[4], Phaserec& rec, int& event)
{
    const int L = lineheight, P = pitch();
    const int lv = winlevel;
    const int n = Phaserec::kMaxAtoms;
    const int rows = std::clamp((r[3] - r[1]) / P, 1, n);
    const int start = levelbase(lv) + kFrameLast;
    const int bw = boxw(kAtomChars);
    const int x0 = r[0] + L + 8; // the type column; the scroll bar is left of it
    static const char* const kHead[6] = {"", "x", "y", "z", "B", "occ"};
    int f = 1; // the atom of the first row shown
    int sbbase = 0;
    std::vector<Efield> fields;

    auto draw = [&](bool clear) {
        waitflagoff();
        if (clear) clearpage(r);
        int last = start;
        fields.clear();
        for (int c = 0; c < 6; ++c)
            if (*kHead[c] != '\0')
                textlabel(kHead[c], 0, x0 + c * (bw + 4) + bw / 2 - textwidth(kHead[c]) / 2, texty(r[1] - L - 2), 0);
        if (rows < n) {
            scrollstate.vslot = kAtomSlot;
            Scrollslot& s = scrollstate.slot[kAtomSlot];
            s.minimum = 1.0;
            s.maximum = n;
            s.value = f;
            s.step = 1.0;
            s.page = rows;
            const double frac = static_cast<double>(rows) / n;
            sbbase = last;
            vscrolldraw(r[0] - winstack.outer[lv][0], r[1] - winstack.outer[lv][1], L, rows * P - 4, last,
                        (f - 1.0) / (n - 1.0), frac);
            vscrollbar(1, 0, sbbase, 0, frac);
        }
        for (int i = 0; i < rows && f + i <= n; ++i) {
            auto& row = rec.atoms[static_cast<std::size_t>(f + i - 1)];
            for (int c = 0; c < 6; ++c) {
                Efield e;
                e.x = x0 + c * (bw + 4);
                e.y = r[1] + i * P;
                e.w = bw;
                e.text = &row[static_cast<std::size_t>(c)];
                e.maxlen = kAtomChars;
                e.numeric = c == 0 ? 0 : 1;
                fields.push_back(e);
            }
        }
        for (Efield& e : fields) regfield(e, last);
        winstack.lastentry[lv] = last;
        waitflagon();
    };
    draw(false);
    const Ownhook own = [&](int ctl, int py) {
        if (rows >= n) return false;
        const int code = ctl - (sbbase - levelbase(lv));
        if (code < 1 || code > 5) return false;
        scrollstate.vslot = kAtomSlot;
        int now = f;
        if (code == 3) {
            vscrollbar(2, 3, sbbase, py, static_cast<double>(rows) / n);
            now = atomscroll(3, f, rows, n, scrollstate.slot[kAtomSlot].value);
        } else {
            now = atomscroll(code, f, rows, n, 0.0);
        }
        if (now == f && code != 3) return false;
        f = now;
        clearfocus();
        draw(true);
        return true;
    };
    event = pageloop(fields, rec, kTitleAtoms, own);
}

void phasedlg(int x, int y, Phaserec& rec, int& status)
{
    status = 2;
    raiselevel();
    const int lv = winlevel;
    const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
    waitflagoff();
    const int L = lineheight;
    const int x2 = x + 560, y2 = y + 380;
    const std::string name = trimmed(rec.filename);
    const std::string wintitle = name.empty() ? std::string("Create Phase File") : "Edit Phase File: " + name.substr(0, 63);
    int tab = 1;
    int strip[4] = {};

    auto drawtabs = [&] {
        int last = levelbase(lv) + kCancel;
        tabframe(strip[0], strip[1], strip[2], strip[3], 2, kTabs, 6 * L, tab, last);
        winstack.lastentry[lv] = last;
    };
    auto drawframe = [&] {
        int last = 0;
        winopen(x, y, x2, y2, wintitle, 0, last);
        const int ix1 = winstack.inner[lv][0], iy1 = winstack.inner[lv][1];
        const int ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        const std::string label = "Phase Title :";
        const int ty = iy1 + L / 2;
        textlabel(label, 0, ix1 + L, texty(ty), 0);
        Efield t;
        t.x = ix1 + L + textwidth(label) + L / 2;
        t.y = ty;
        t.w = ix2 - L - t.x;
        t.text = &rec.title;
        regfield(t, last); // 2
        titlefield = {t.x, t.y, t.w};
        const int bw = 5 * L, gap = (ix2 - ix1 - 2 * bw) / 3;
        const int by = static_cast<int>(iy2 - 1.5 * L);
        regcontrol(last, ix1 + gap, by, ix1 + gap + bw, by + L, 1, 1, 0, 1); // 3
        drawbutton(last, 2, "OK");
        regcontrol(last, ix1 + 2 * gap + bw, by, ix1 + 2 * gap + 2 * bw, by + L, 1, 1, 0, 1); // 4
        drawbutton(last, 0, "Cancel");
        winstack.deffocus[lv] = kOK;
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
            phasecellpg(rect, rec, c);
        else
            phaseatompg(rect, rec, c);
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
        if (c == -12) {
            drawframe();
        } else if (c == kTabCell || c == kTabAtoms) {
            tab = c - kCancel;
            drawtabs();
        } else {
            drawtabs();
        }
        waitflagon();
    }

    waitflagoff();
    rawenter = 0;
    if (saved) scrsave(0, 0, 0, 0, 0);
    waitflagon();
    winlevel = lv - 1;
    curscheme = winstack.scheme[winlevel];
}
