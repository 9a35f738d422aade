// The prompt dialog.
//
// Sections, in this order:
//   1. layout
//   2. the dialog

#include "gui/promptdlg.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// ---------------------------------------------------------------------------
// 1. layout
// ---------------------------------------------------------------------------

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int iround(double v) { return static_cast<int>(std::lround(v)); }

// A field of w characters is as wide as w + 2 letters "A", at most 80.
int fieldpixels(int width, Textmeasure measure)
{
    // A negative width counts as 0, so a box is at least two letters wide; a width of 100 gives
    // the full 80.
    const int shown = std::clamp(width, 0, 78) + 2;
    return measure(std::string(static_cast<std::size_t>(std::min(shown, 80)), 'A'));
}

} // namespace

// Works out all positions without drawing, from the geometry and the measuring function passed in.
// The height comes first, since the button row is placed up from the bottom edge; fields are then
// placed downwards from the prompt, row by row.
Promptlayout promptlayout(int x1, int y1, int x2, std::string_view prompt, int layout, int mode,
                          const std::vector<Promptfield>& fields, int buttons, const Promptgeom& g,
                          Textmeasure measure)
{
    Promptlayout out;
    const int b = g.border, t = g.title, lh = g.lineheight;
    // A layout of 12 means two columns with alignment 2; the sign is ignored.
    const int columns = std::abs(layout) / 10 + 1;
    const int align = std::abs(layout) % 10;
    const int n = static_cast<int>(fields.size());

    if (trimlen(prompt) > 0)
        out.lines = boxlines(prompt, iround(x2 - x1 - 2 * b - 2 * g.charwidth), 79, 1000, measure);
    const int nl = static_cast<int>(out.lines.size());
    const double p = nl == 0 ? lh / 2 : lh + lh / 2 + nl * 1.4 * g.charheight;
    // Every started row counts, so that the buttons never cover a field.
    const int rows = (n + columns - 1) / columns;
    // With line height 20, character height 15, border 5 and title 20, two prompt lines give p =
    // 30 + 42 = 72. Three fields in two columns make two rows, so f = 10 + 60 = 70 and the window
    // is 10 + 20 + 72 + 70 + 40 = 212 high.
    const double f = lh / 2 + 1.5 * lh * rows;
    out.y2 = iround(y1 + 2 * b + t + p + f + 2 * lh);

    out.linex = iround(x1 + b + g.charwidth);
    out.liney = y1 + t + lh / 2;
    // The prompt lines are drawn with this same rounded step in promptdlg; the two must agree or
    // the text runs into the fields.
    int y = out.liney + nl * iround(1.4 * g.charheight);

    // lw stays 0 when the labels stand above their fields, as they then need no room on the left.
    int lw = 0, widest = 0;
    for (const Promptfield& fld : fields) {
        if (mode != 2 && trimlen(fld.label) > 0) lw = std::max(lw, measure(rtrim(fld.label)));
        widest = std::max(widest, fieldpixels(fld.width, measure));
    }
    const int colw = (x2 - x1 - 2 * b) / columns;
    int fx = 0;
    // The widest box is centred and then moved right by the label width. With a column of 300, a
    // widest box of 100 and labels of 40, the boxes start 150 - 50 + 40 = 140 from the inner left
    // edge.
    if (align == 2)
        fx = x1 + b + colw / 2 - widest / 2 + lw;
    else if (align == 3)
        fx = x1 + b + colw - widest - lh;
    else
        fx = iround(x1 + b + lw + lh + g.charwidth);
    // Whatever the alignment gives, the first column starts at least one line height inside the
    // border.
    fx = std::max(fx, x1 + b + lh);

    const int texty = iround((lh - g.charheight) / 2 + 1);
    for (int i = 0; i < n; ++i) {
        const Promptfield& fld = fields[static_cast<std::size_t>(i)];
        const int col = i % columns;
        const int x = fx + col * colw;
        Promptlayout::Box box;
        int top = y;
        box.labelx = -1;
        if (trimlen(fld.label) > 0) {
            if (mode == 2) {
                box.labelx = x;
                box.labely = y + texty;
                // The label takes the first line of the cell, so the box begins one line lower.
                top += lh;
            } else {
                const int lx = iround(x - measure(rtrim(fld.label)) - g.charwidth);
                // A label that would start too near the left border keeps labelx at -1 and is left
                // out, while its field remains.
                if (lx >= x1 + b + lh) box.labelx = lx;
                box.labely = y + texty;
            }
        }
        box.x1 = x;
        box.y1 = top;
        // A box too wide for the window is cut off half a line height before the right border.
        box.x2 = std::min(x + fieldpixels(fld.width, measure), x2 - b - lh / 2);
        box.y2 = top + lh + 4;
        out.boxes.push_back(box);
        // Fields fill a row from left to right; y moves down only after the last column.
        if (col == columns - 1) y += iround(1.5 * lh);
    }

    const int bw = measure("Cancel") + lh;
    // The free width is shared equally before, between and after the buttons: an inner width of
    // 400 with two buttons of 60 gives gaps of 280 / 3 = 93. The caller's clamp to 2 to 5 keeps
    // the divisor positive.
    const int gap = (x2 - x1 - 2 * b - buttons * bw) / (buttons + 1);
    const int top = iround(out.y2 - b - 1.5 * lh);
    for (int k = 0; k < buttons; ++k) {
        Promptlayout::Box btn;
        btn.x1 = x1 + b + gap + k * (bw + gap);
        btn.y1 = top;
        btn.x2 = btn.x1 + bw;
        btn.y2 = top + lh;
        btn.labelx = -1;
        out.buttons.push_back(btn);
    }
    return out;
}

// ---------------------------------------------------------------------------
// 2. the dialog
// ---------------------------------------------------------------------------

namespace {

const std::string_view kPromptButtons[] = {"OK    ", "Cancel", "Browse", "Edit  ", "Modify"};

// The field being edited: its edit buffer of 256 characters and the
// geometry textfield draws it in.
struct Editing {
    int index = -1;
    std::string buffer;
    int x = 0, y = 0, w = 0;
    int first = 1;
    int active = 0;
};

} // namespace

// Draws the window and registers its controls, then loops on getevent until a button, Enter or a
// redraw request ends it. One field at a time is in ed: enter loads it, textfield changes the
// buffer, and store copies it back to fields. Store has to run before enter, which overwrites the
// buffer.
void promptdlg(int x1, int y1, int x2, std::string_view title, std::string_view prompt, int layout, int mode,
               std::vector<Promptfield>& fields, int buttons, int& result)
{
    // A result of 0 means that no window was open and no dialog was shown.
    result = 0;
    if (winmode == 0 || grafopen == 0) return;
    const int n = static_cast<int>(fields.size());
    int firstedit = -1;
    for (int i = 0; i < n && firstedit < 0; ++i)
        if (fields[static_cast<std::size_t>(i)].edit != 0) firstedit = i;
    if (firstedit < 0) {
        result = -1;
        return;
    }
    // The upper bound is also the number of captions in kPromptButtons, which the button loop
    // indexes.
    buttons = std::clamp(buttons, 2, 5);
    // The level is read before dlg is made: l is the level beneath, and m the one whose border,
    // title, last control and focus belong to this dialog.
    const int l = winlevel, m = l + 1;
    Dialoglevel dlg; // the whole window saved
    Promptgeom g;
    g.border = winstack.border[m];
    g.title = winstack.titleheight[m];
    g.lineheight = lineheight;
    g.charwidth = fontcell.width;
    g.charheight = fontcell.height;
    const Promptlayout lay = promptlayout(x1, y1, x2, prompt, layout, mode, fields, buttons, g, pixwidth);
    const int lh = lineheight;
    const double cw = fontcell.width, ch = fontcell.height;

    int last = 0;
    winopen(x1, y1, x2, lay.y2, title, 0, last);
    // Events number the controls from this base. Field i is number i + 2, and the buttons follow
    // the fields.
    const int base = winstack.lastentry[l];
    const int step = iround(1.4 * ch);
    for (std::size_t i = 0; i < lay.lines.size(); ++i)
        textlabel(lay.lines[i], 0, lay.linex, lay.liney + static_cast<int>(i) * step, 0);
    // Both the plain text and the editor start at this point, so a value does not shift when its
    // field is entered or left.
    auto textxy = [&](const Promptlayout::Box& b) {
        return std::pair<int, int>{iround(b.x1 + 0.5 * cw), iround((lh - ch) / 2 + b.y1 + 1)};
    };
    auto showtext = [&](int i, std::string_view value) {
        const Promptlayout::Box& b = lay.boxes[static_cast<std::size_t>(i)];
        const auto [tx, ty] = textxy(b);
        const int w = b.x2 - tx - lh / 2;
        // The drawn text loses characters from its end until it fits; the stored value is not
        // shortened.
        std::string_view t = rtrim(value);
        while (!t.empty() && pixwidth(t) > w) t.remove_suffix(1);
        if (!t.empty()) textlabel(t, static_cast<int>(t.size()), tx, ty, 0);
    };
    for (int i = 0; i < n; ++i) {
        const Promptfield& f = fields[static_cast<std::size_t>(i)];
        const Promptlayout::Box& b = lay.boxes[static_cast<std::size_t>(i)];
        if (b.labelx >= 0) textlabel(rtrim(f.label), 0, b.labelx, b.labely, 0);
        bevelbox(b.x1, b.y1, b.x2, b.y2, 1, 1);
        // A read-only field is still registered, but inactive and without focus. This keeps the
        // numbering of fields and buttons free of gaps.
        const int on = f.edit != 0 ? 1 : 0;
        regcontrol(last, b.x1, b.y1, b.x2, b.y2, on, 0, 0, on);
        showtext(i, f.value);
    }
    const int firstbutton = last + 1;
    for (int k = 0; k < buttons; ++k) {
        const Promptlayout::Box& b = lay.buttons[static_cast<std::size_t>(k)];
        regcontrol(last, b.x1, b.y1, b.x2, b.y2, 1, 1, 0, 1);
        drawbutton(last, 0, kPromptButtons[k]);
    }
    winstack.lastentry[m] = last;
    winstack.deffocus[m] = 2;
    waitflagon();

    Editing ed;
    // Makes field i the one being edited. A negative clickx puts the starting position at the
    // beginning of the text; otherwise the place clicked is passed on to textfield.
    auto enter = [&](int i, int clickx) {
        const Promptlayout::Box& b = lay.boxes[static_cast<std::size_t>(i)];
        int k = base + 2 + i;
        focusctl(k);
        ed.index = i;
        ed.buffer = fields[static_cast<std::size_t>(i)].value;
        // The buffer has a fixed length: shorter values are padded with blanks, which store trims
        // off again, and longer ones are cut at 256.
        ed.buffer.resize(256, ' ');
        const auto [tx, ty] = textxy(b);
        ed.x = tx;
        ed.y = ty;
        ed.w = b.x2 - tx - lh / 2;
        ed.first = 1;
        int xpos = clickx < 0 ? tx : clickx;
        textfield(ed.x, ed.y, ed.w, ed.buffer, ed.first, std::clamp(fields[static_cast<std::size_t>(i)].width, 1, 256),
                  0, xpos, ed.active, 0);
    };
    auto store = [&]() {
        if (ed.index >= 0) fields[static_cast<std::size_t>(ed.index)].value = std::string(rtrim(ed.buffer));
    };
    // Finds the next editable field in direction dir, wrapping at both ends: from field 0 of 3, -1
    // gives (0 - 1 + 3) % 3 = 2. A sole editable field finds itself.
    auto stepfield = [&](int dir) {
        int i = ed.index;
        for (int t = 0; t < n; ++t) {
            i = (i + dir + n) % n;
            if (fields[static_cast<std::size_t>(i)].edit != 0) return i;
        }
        return ed.index;
    };
    enter(firstedit, -1);

    while (true) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == 0) {
            gbeep(100, 100);
        } else if (ctl == kEvRedraw) {
            result = kEvRedraw;
            break;
        } else if (ctl == kEvTab) {
            store();
            // The focus number is read from the level. With three fields, 2 to 4 are fields, 5 and
            // 6 are "OK" and "Cancel", and 7 upwards restarts at the first editable field.
            const int k = winstack.deffocus[m];
            if (k >= 2 && k <= n + 1) {
                enter(k - 2, -1);
            } else if (k >= firstbutton - base + 2) {
                // Past the second button the focus goes back to field 1.
                enter(firstedit, -1);
            } else {
                // On "OK" or "Cancel": the last field shows no caret.
                const Promptlayout::Box& b = lay.boxes[static_cast<std::size_t>(ed.index)];
                const int bg = wincolour(kBodyBack);
                waitflagoff();
                fillbox(ed.x, ed.y - 1, ed.x + ed.w, static_cast<int>(ed.y + ch + 1), bg, bg);
                // ed.index is kept, so Up or Down still moves on from this field.
                showtext(ed.index, ed.buffer);
                waitflagon();
                (void)b;
            }
        } else if (ctl == kEvDown || ctl == kEvUp) {
            store();
            enter(stepfield(ctl == kEvDown ? 1 : -1), -1);
        } else if (ctl == kEvEnter) {
            store();
            result = 1;
            break;
        } else if (ctl >= 2 && ctl <= n + 1) {
            store();
            enter(ctl - 2, px);
        } else if (ctl > n + 1) {
            store();
            // With three fields "OK" is control 5, giving 5 - 3 - 1 = 1, and "Cancel" gives 2.
            result = ctl - n - 1;
            break;
        } else if (ctl < 0 && ctl != kEvHelp && ed.index >= 0) {
            const int edit = fields[static_cast<std::size_t>(ed.index)].edit;
            const bool numeric = edit == 1;
            const bool nav = ctl <= kEvEnd && ctl >= kEvDelete;
            // A numeric field takes digits, minus, point, blank, backspace and the navigation
            // range. Key events are negative and fall as the character code rises, so '0' is the
            // upper bound and '9' the lower.
            const bool pass = !numeric || nav || ctl == kEvBackspace || ctl == charev('-') || ctl == charev('.') || ctl == kEvBlank ||
                              (ctl <= charev('0') && ctl >= charev('9'));
            if (pass) {
                int xpos = ed.x;
                textfield(ed.x, ed.y, ed.w, ed.buffer, ed.first,
                          std::clamp(fields[static_cast<std::size_t>(ed.index)].width, 1, 256), ctl, xpos, ed.active,
                          numeric ? 1 : 0);
            }
        }
    }
}
