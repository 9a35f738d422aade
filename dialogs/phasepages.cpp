// The six pages of "Phase Dependent Parameters". A page draws the fields of
// one phase from the text model, edits them in place with the line editor,
// and hands every event that is not its own back to the frame. Edit boxes
// are as wide as the widest text their number format writes, so that no
// shown value is cut.

#include "gui/fieldtext.hpp"
#include "dialogs/phasepar.hpp"

#include "records/phasenames.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/codes.hpp"
#include "gui/events.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/textfield.hpp"
#include "datain/phtables.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Page controls start after the frame's: title, choice (2-8), "OK",
// "Cancel", six tabs.
constexpr int kFrameLast = 16;

// A field of a page: its box at (x, y), nch characters wide, with its
// label right-aligned before it.
struct Pfield {
    int x = 0, y = 0, nch = 0;
    std::string label;
    std::string* text = nullptr;
    int maxlen = 0;
};

int pitch() { return lineheight + 4; }
int boxw(int nch) { return textwidth(std::string(static_cast<std::size_t>(nch), '0')) + 6; }

Pfield field(int x, int y, int nch, std::string label, std::string& text, int maxlen)
{
    return Pfield{x, y, nch, std::move(label), &text, maxlen};
}

// A page's numbering starts after the frame's controls.
void beginpage(Form& form) { form.restart(form.base() + kFrameLast); }

// The fields on the form, each a numeric field and a Tab stop, and the
// level's last entry after them.
void drawfields(Form& form, const std::vector<Pfield>& fields)
{
    for (const Pfield& f : fields) {
        if (!f.label.empty()) textlabel(f.label, 0, f.x - textwidth(f.label) - lineheight / 2, texty(f.y), 0);
        form.field(f.x, f.y, boxw(f.nch), *f.text, f.maxlen, Form::kNumeric);
    }
    form.end();
}

// A page's own controls besides its fields (option buttons, a scroll bar).
using Ownhook = std::function<void(int ctl, int py)>;

int pageloop(Form& form, const Ownhook& own) { return form.pagewait(kFrameLast, own); }

// A page of fields: layout draws the page and lists its fields after the
// frame's controls; they are drawn and edited, and own takes the page's
// other controls. Returns the event that ends the page.
int fieldpage(Form& form, const std::function<void(std::vector<Pfield>&)>& layout, const Ownhook& own = {})
{
    waitflagoff();
    beginpage(form);
    std::vector<Pfield> fields;
    layout(fields);
    drawfields(form, fields);
    waitflagon();
    return pageloop(form, own);
}

void clearpage(const int r[4])
{
    const int c = wincolour(kNormal);
    fillbox(r[0] - 2, r[1] - 2, r[2] + 2, r[3], c, c);
}

} // namespace

int atomscroll(int code, int f, int r, int n, double pos)
{
    const bool more = f - 1 + r < n; // atoms remain below the last row
    switch (code) {
    case 1: return f > 1 ? f - 1 : f;
    case 2:
        if (f <= 1) return f;
        return f <= r ? 1 : f - r;
    case 3: return std::max(1, std::min(static_cast<int>(std::lround(pos)), n - r + 1));
    case 4:
        if (!more) return f;
        return f - 1 + r + r > n ? n - r + 1 : f + r;
    case 5: return more ? f + 1 : f;
    default: return f;
    }
}

void parpage(const int r[4], int p, Form& form, int& event)
{
    auto& t = phtext.partext[p];
    event = fieldpage(form, [&](std::vector<Pfield>& fields) {
        const int L = lineheight, P = pitch();
        const int ax = r[0] + 8 + textwidth("Plane:") + L / 2; // the first column of boxes
        fields.push_back(field(ax, r[1], 9, "Scale:", t[1], 19));
        const int wx = ax + boxw(9) + 3 * L + textwidth("w%:") + L / 2;
        fields.push_back(field(wx, r[1], 9, "w%:", t[2], 19));
        const int hy = r[1] + P + 4;
        textlabel("Preferred Orientation:", 0, r[0] + 8, texty(hy), 0);
        const int fy1 = hy + P, fy2 = fy1 + 3 * P + 6;
        bevelbox(r[0] + 2, fy1, r[2] - 2, fy2, 1, 0);
        const int gx = ax + boxw(9) + L + textwidth("G:") + L / 2;
        const int fx = gx + boxw(9) + L + textwidth("f1:") + L / 2;
        static const char* const kFrac[3] = {"f1:", "f2:", "f3:"};
        for (int k = 0; k < 3; ++k) {
            const int y = fy1 + 4 + k * P;
            const auto f0 = static_cast<std::size_t>(3 * (k + 1));
            fields.push_back(field(ax, y, 9, "Plane:", t[f0], 19));
            fields.push_back(field(gx, y, 9, "G:", t[f0 + 1], 19));
            fields.push_back(field(fx, y, 9, kFrac[k], t[f0 + 2], 19));
        }
        const int by = fy2 + 6;
        textlabel("Brindley Correction", 0, r[0] + 8, texty(by), 0);
        const int rx = r[0] + 8 + textwidth("Brindley Correction") + 2 * L + textwidth("Radius:") + L / 2;
        fields.push_back(field(rx, by, 9, "Radius:", t[12], 19));
    });
}

void shapepage(const int r[4], int p, Form& form, int& event)
{
    auto& t = phtext.shapetext[p];
    int optbase = 0; // option k is control optbase + k
    const auto layout = [&](std::vector<Pfield>& fields) {
        const int L = lineheight, P = pitch();
        // The profile types: Pearson, Gaussian | Lorentzian, Pseudo-Voigt.
        const int fx2 = r[0] + static_cast<int>(0.68 * (r[2] - r[0]));
        const int fy2 = r[1] + 2 * P + 8;
        bevelbox(r[0], r[1], fx2, fy2, 1, 1);
        static const char* const kType[5] = {"", "Pearson", "Gaussian", "Lorentzian", "Pseudo-Voigt"};
        const int c1 = r[0] + L;
        const int c2 = c1 + 20 + std::max(textwidth(kType[1]), textwidth(kType[2])) + static_cast<int>(3.5 * L);
        const int shown = phtext.proftype[p] >= 1 && phtext.proftype[p] <= 4 ? phtext.proftype[p] : 1;
        optbase = form.last() - form.base();
        for (int k = 1; k <= 4; ++k) {
            const std::string_view s = kType[k];
            optionbtn(k <= 2 ? c1 : c2, r[1] + 8 + ((k - 1) % 2) * P, s, static_cast<int>(s.size()), 20,
                      k == shown ? 1 : 0, 1, form.last());
        }
        const int hy = fy2 + 4;
        textlabel("Mixing Parameters:", 0, r[0] + 8, texty(hy), 0);
        const int my = hy + P;
        int x = r[0] + 8 + textwidth("m0:") + L / 2;
        for (int k = 1; k <= 3; ++k) {
            fields.push_back(field(x, my, 9, "m" + std::to_string(k - 1) + ":", t[static_cast<std::size_t>(k)], 9));
            x += boxw(9) + L + textwidth("m0:") + L / 2;
        }
        fields.push_back(field(r[0] + 8 + textwidth("Asymmetry:") + L / 2, my + P, 9, "Asymmetry:", t[4], 9));
        // W, V, U right of the frame behind a separator.
        const int sx = fx2 + L / 2;
        drawline(sx, r[1], sx, r[3] - 4, wincolour(kShadow));
        drawline(sx + 1, r[1], sx + 1, r[3] - 4, wincolour(kHighLight));
        static const char* const kWidth[3] = {"W:", "V:", "U:"};
        for (int k = 0; k < 3; ++k)
            fields.push_back(field(sx + L / 2 + textwidth("W:") + L / 2, r[1] + k * P, 9, kWidth[k],
                                   t[static_cast<std::size_t>(5 + k)], 9));
    };
    auto dot = [&](int k, int colour) {
        const Ctrlentry& e = ctrltable[form.base() + optbase + k];
        graphx[1] = e.x1 + 2;
        graphy[1] = e.y1 + 4;
        Graphs(5, kGopDisc, "", colour, colour);
    };
    // A type chosen here is kept in the text model and stored with "OK".
    const Ownhook own = [&](int ctl, int) {
        const int k = ctl - optbase;
        if (k < 1 || k > 4) return;
        const int old = phtext.proftype[p] >= 1 && phtext.proftype[p] <= 4 ? phtext.proftype[p] : 1;
        waitflagoff();
        dot(old, wincolour(kBodyBack));
        dot(k, wincolour(kBodyFore));
        waitflagon();
        phtext.proftype[p] = k;
    };
    event = fieldpage(form, layout, own);
}

void anispage(const int r[4], int p, Form& form, int mode, int& event)
{
    auto& t = mode == 1 ? phtext.fwhmtext[p] : phtext.mixtext[p];
    event = fieldpage(form, [&](std::vector<Pfield>& fields) {
        const int L = lineheight, P = pitch();
        static const char* const kRows[2][3] = {{"W:", "V:", "U:"}, {"m0:", "m1:", "m2:"}};
        static const char* const kComp[6] = {"11", "22", "33", "12", "13", "23"};
        const int lw = std::max(textwidth("m0:"), textwidth("W:"));
        const int x0 = r[0] + 4 + lw + L / 2;
        const int bw = boxw(8);
        const int step = std::min(bw + L / 2, (r[2] - x0) / 6);
        for (int c = 0; c < 6; ++c) {
            const int cx = x0 + c * step + bw / 2 - textwidth(kComp[c]) / 2;
            textlabel(kComp[c], 0, cx, texty(r[1]), 0);
        }
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 6; ++c)
                fields.push_back(field(x0 + c * step, r[1] + (row + 1) * P, 8, c == 0 ? kRows[mode - 1][row] : "",
                                       t[static_cast<std::size_t>(6 * row + c + 1)], 8));
    });
}

namespace {

// The space-group symbol of phase p from list 2; the symmetry in use is
// left as it was.
std::string phsymbol(int p)
{
    // Without the binary structure file there is no list 2 to read.
    if (!recio::isconnected(bsfbuf.unit)) return std::string(16, ' ');
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(2, count, first, last, hdrlen, length);
    if (first == -1) return std::string(16, ' ');
    const Symops keepops = symops;
    const Symcodes keepcodes = symcodes;
    int n = p;
    ldsym(n);
    std::string s(symops.symbol.begin(), symops.symbol.end());
    for (char& c : s)
        if (c == '\0') c = ' ';
    symops = keepops;
    symcodes = keepcodes;
    return s;
}

} // namespace

void cellpage(const int r[4], int p, Form& form, int& event)
{
    auto& t = phtext.celltext[p];
    event = fieldpage(form, [&](std::vector<Pfield>& fields) {
        const int L = lineheight, P = pitch();
        const std::string head = "Space Group : " + phsymbol(p);
        textlabel(head, 0, r[0] + 8, texty(r[1]), 0);
        static const char* const kLab[7] = {"a:", "b:", "c:", "alf:", "bet:", "gam:", "Volume: "};
        const int lw = textwidth("alf:");
        const int colw = boxw(9) + L + lw + L / 2;
        for (int k = 0; k < 6; ++k) {
            const int x = r[0] + 8 + lw + L / 2 + (k % 3) * colw;
            fields.push_back(field(x, r[1] + (k / 3 + 1) * P + 4, 9, kLab[k], t[static_cast<std::size_t>(k + 1)], 9));
        }
        fields.push_back(field(r[0] + 8 + textwidth("Volume: ") + L / 2, r[1] + 3 * P + 12, 9, kLab[6], t[7], 9));
    });
}

void Atomrows::drawbar(const int r[4], Form& form)
{
    if (n <= rows) return;
    const int lv = winlevel;
    scrollstate.vslot = slot;
    Scrollslot& s = scrollstate.slot[static_cast<std::size_t>(slot)];
    s.minimum = 1.0;
    s.maximum = n;
    s.value = first;
    s.step = 1.0;
    s.page = rows;
    const double frac = static_cast<double>(rows) / n;
    sbbase = form.last();
    vscrolldraw(r[0] - winstack.outer[lv][0], r[1] - winstack.outer[lv][1], lineheight, rows * pitch() - 4, form.last(),
                (first - 1.0) / (n - 1.0), frac);
    vscrollbar(1, 0, sbbase, 0, frac);
}

bool Atomrows::scroll(int ctl, const Form& form, int py)
{
    if (n <= rows) return false;
    const int code = ctl - (sbbase - form.base());
    if (code < 1 || code > 5) return false;
    scrollstate.vslot = slot;
    int now = first;
    if (code == 3) {
        vscrollbar(2, 3, sbbase, py, static_cast<double>(rows) / n);
        now = atomscroll(3, first, rows, n, scrollstate.slot[static_cast<std::size_t>(slot)].value);
    } else {
        now = atomscroll(code, first, rows, n, 0.0);
    }
    if (now == first && code != 3) return false;
    first = now;
    clearfocus();
    return true;
}

void atompage(const int r[4], int p, Form& form, int& event)
{
    const int L = lineheight, P = pitch();
    const int n = phasesets.intmodel[p] == 1 ? 0 : std::min(phatoms.ph[p].natoms, kPhAtoms);
    Atomrows rows{8, n, std::max(1, (r[3] - r[1] - L / 2) / P)};
    const int bw = boxw(7), ew = static_cast<int>(0.7 * bw);
    const int ex = r[0] + L + 8, x0 = ex + ew + 6;
    static const char* const kHead[5] = {"x", "y", "z", "B", "occ"};

    auto draw = [&](bool clear) {
        waitflagoff();
        if (clear) clearpage(r);
        beginpage(form);
        form.tabtofirst();
        std::vector<Pfield> fields;
        for (int c = 0; c < 5; ++c)
            textlabel(kHead[c], 0, x0 + c * (bw + 4) + bw / 2 - textwidth(kHead[c]) / 2, texty(r[1] - L), 0);
        rows.drawbar(r, form);
        for (int i = 0; i < rows.rows && rows.first + i <= n; ++i) {
            const int a = rows.first + i, y = r[1] + i * P;
            bevelbox(ex, y, ex + ew, y + L, 1, 1);
            const std::string sym = fits(phtext.atom(p, a, 1), ew - 4);
            if (!sym.empty()) textlabel(sym, static_cast<int>(sym.size()), ex + 2, texty(y), 0);
            for (int c = 0; c < 5; ++c)
                fields.push_back(field(x0 + c * (bw + 4), y, 7, "", phtext.atom(p, a, c + 2), 7));
        }
        drawfields(form, fields);
        waitflagon();
    };
    draw(false);
    const Ownhook own = [&](int ctl, int py) {
        if (rows.scroll(ctl, form, py)) draw(true);
    };
    event = pageloop(form, own);
}
