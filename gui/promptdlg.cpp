// The prompt dialog.
//
// Sections, in this order:
//   1. layout
//   2. the dialog (stand-in until the window levels exist)

#include "gui/promptdlg.hpp"

#include "control/listing.hpp"
#include "gui/texthelp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------------------
// 1. layout
// ---------------------------------------------------------------------------

namespace {

int iround(double v) { return static_cast<int>(std::lround(v)); }

// A field of w characters is as wide as w + 2 letters "A", at most 80.
int fieldpixels(int width, Textmeasure measure)
{
    const int shown = std::clamp(width, 0, 78) + 2;
    return measure(std::string(static_cast<std::size_t>(std::min(shown, 80)), 'A'));
}

} // namespace

Promptlayout promptlayout(int x1, int y1, int x2, std::string_view prompt, int layout, int mode,
                          const std::vector<Promptfield>& fields, int buttons, const Promptgeom& g,
                          Textmeasure measure)
{
    Promptlayout out;
    const int b = g.border, t = g.title, lh = g.lineheight;
    const int columns = std::abs(layout) / 10 + 1;
    const int align = std::abs(layout) % 10;
    const int n = static_cast<int>(fields.size());

    if (trimlen(prompt) > 0)
        out.lines = boxlines(prompt, iround(x2 - x1 - 2 * b - 2 * g.charwidth), 79, 1000, measure);
    const int nl = static_cast<int>(out.lines.size());
    const double p = nl == 0 ? lh / 2 : lh + lh / 2 + nl * 1.4 * g.charheight;
    // Every started row counts, so that the buttons never cover a field.
    const int rows = (n + columns - 1) / columns;
    const double f = lh / 2 + 1.5 * lh * rows;
    out.y2 = iround(y1 + 2 * b + t + p + f + 2 * lh);

    out.linex = iround(x1 + b + g.charwidth);
    out.liney = y1 + t + lh / 2;
    int y = out.liney + nl * iround(1.4 * g.charheight);

    int lw = 0, widest = 0;
    for (const Promptfield& fld : fields) {
        if (mode != 2 && trimlen(fld.label) > 0) lw = std::max(lw, measure(rtrim(fld.label)));
        widest = std::max(widest, fieldpixels(fld.width, measure));
    }
    const int colw = (x2 - x1 - 2 * b) / columns;
    int fx = 0;
    if (align == 2)
        fx = x1 + b + colw / 2 - widest / 2 + lw;
    else if (align == 3)
        fx = x1 + b + colw - widest - lh;
    else
        fx = iround(x1 + b + lw + lh + g.charwidth);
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
                top += lh;
            } else {
                const int lx = iround(x - measure(rtrim(fld.label)) - g.charwidth);
                if (lx >= x1 + b + lh) box.labelx = lx;
                box.labely = y + texty;
            }
        }
        box.x1 = x;
        box.y1 = top;
        box.x2 = std::min(x + fieldpixels(fld.width, measure), x2 - b - lh / 2);
        box.y2 = top + lh + 4;
        out.boxes.push_back(box);
        if (col == columns - 1) y += iround(1.5 * lh);
    }

    const int bw = measure("Cancel") + lh;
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

void promptdlg(int, int, int, std::string_view, std::string_view, int, int, std::vector<Promptfield>&, int,
               int& result)
{
    result = 0;
}
