// The font dialog and its sample.

#include "gui/fontdlg.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/userconf.hpp"
#include "gui/drawwrap.hpp"
#include "gui/form.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "platform/recio.hpp"
#include "gui/fonts.hpp"

#include <algorithm>
#include <string>

namespace {

std::string facename(int k)
{
    // The index is clamped to the table, and the trailing blanks are dropped so that the size of
    // the result can serve as the face length in fontselect.
    return std::string(rtrim(fonttable.face[static_cast<std::size_t>(std::clamp(k, 0, Fonttable::kFaces))]));
}

// Selects face k of the table at the given cell sizes and refreshes fontcell.
void selectface(int k, int height, int width)
{
    // fontselect leaves fontcell as it was, so the metrics call must follow it before anything is
    // laid out by cell size.
    const std::string face = facename(k);
    fontselect(face, static_cast<int>(face.size()), height, width);
    Graphs(0, kGopFontMetrics, "", 0, 0);
}

// Line 5 of the configuration file takes the normal font now configured;
// lines 1 to 4 are copied whole (a line shorter than 80 characters padded
// to 80) and line 6 is written back as read. Nothing is written when the
// file cannot be opened or read.
void storefont()
{
    const int unit = unitnos.aux;
    int ierr = 0;
    if (opnseq(unit, instpaths.cfgpath, 0, 2, 1, ierr) != 0) return;
    // Entry 0 stays unused, so that the index equals the line number in the file.
    std::string lines[5];
    bool ok = true;
    for (int i = 1; i <= 4 && ok; ++i) ok = recio::readline(unit, lines[i]).ok();
    int h5 = 0, w5 = 0, h6 = 0, w6 = 0;
    std::string face5(32, ' '), face6(32, ' ');
    ok = ok && recio::readf(unit, "(2I3,A)", {&h5, &w5, &face5}).ok();
    ok = ok && recio::readf(unit, "(2I3,A)", {&h6, &w6, &face6}).ok();
    recio::closeunit(unit);
    // All six lines are in memory before the file is opened for writing, so a failed read ends
    // here with the file as it was.
    if (!ok || !cfgwritable() || opnseq(unit, instpaths.cfgpath, 0, 2, 1, ierr) != 0) return;
    for (int i = 1; i <= 4; ++i) {
        if (lines[i].size() < 80) lines[i].resize(80, ' ');
        recio::writeline(unit, lines[i]);
    }
    // The face is padded to 32 characters, the length of the buffer that reads it back.
    recio::writef(unit, "(2I3,A)", {fonttable.normh, fonttable.normw, padto(fonttable.normface, 32)});
    recio::writef(unit, "(2I3,A)", {h6, w6, face6});
    recio::closeunit(unit);
}

} // namespace

void fontsample(int x1, int y1, int x2, int y2)
{
    const int cellh = static_cast<int>(fontcell.height);
    bevelbox(x1, y1, x2, y2, 1, 1);
    std::string text = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvXxYyZz";
    // The width request returns its result in graphx[1], the word that also holds the text
    // position; the position is therefore set only after the trimming loop.
    auto width = [&] {
        Graphs(static_cast<int>(text.size()), kGopTextWidth, text, 0, 0);
        return graphx[1];
    };
    while (!text.empty() && width() > x2 - x1 - 6) text.pop_back();
    const int fg = wincolour(kBodyFore);
    graphx[1] = x1 + 3;
    // Centres the cell in the box: a box 50 high with a cell of 20 puts the text 15 below y1.
    graphy[1] = y1 + (y2 - y1 - cellh) / 2;
    Graphs(static_cast<int>(text.size()), kGopText, text, fg, fg);
}

void fontdlgrect(int& x1, int& y1, int& x2, int& y2)
{
    // The dialog will open one level up, so its title and border sizes are taken from there,
    // capped at the highest level.
    const int m = std::min(winlevel + 1, static_cast<int>(Winstack::kLevels));
    x1 = 160;
    y1 = 40;
    // A line height of 20 gives 20.5 * 24 = 492 pixels.
    x2 = x1 + static_cast<int>(20.5 * (lineheight + 4));
    y2 = y1 + 10 * lineheight + winstack.titleheight[m] + 2 * winstack.border[m];
}

void fontdlg(int x1, int y1, int x2, int y2)
{
    // The font in use and the candidate.
    const int h0 = static_cast<int>(fontcell.height), w0 = static_cast<int>(fontcell.width);
    // The arrows change only these three; fonttable keeps the font in use until OK or Default is
    // pressed.
    int ch = h0, cw = w0, ci = fonttable.inuse;

    Dialoglevel dlg;
    int last = 0;
    winopen(x1, y1, x2, y2, " Define Window Fonts ...", 0, last);
    const int base = levelbase(winlevel);
    const int lh = lineheight, th = winstack.titleheight[winlevel], b = winstack.border[winlevel];
    // A tall font gets a taller box: with lh 20 and a cell height of 22, 24 is below 26.4, so the
    // box is 28 high.
    const int bh = lh + 4 < 1.2 * fontcell.height ? static_cast<int>(1.3 * fontcell.height) : lh + 4;
    const int row = y1 + th + b + lh;

    textlabel("Font:", 0, x1 + 10, row + 3, 0);
    const int fx1 = x1 + 10 + textwidth("Font:") + 8, fx2 = fx1 + textwidth(std::string(19, 'A'));
    bevelbox(fx1, row, fx2, row + bh, 1, 1);
    // The order of registration fixes the numbers the event loop relies on: face box 2, its arrows
    // 3 and 4, width box 5, its arrows 6 and 7. A control inserted in between would shift them.
    regcontrol(last, fx1, row, fx2, row + bh, 0, 0, 0, 0);
    const int fa = fx2 + lh / 2;
    arrowbtn(fa, row, fa + lh, row + lh, kArrowUp, ++last);
    arrowbtn(fa + lh + 1, row, fa + 2 * lh + 1, row + lh, kArrowDown, ++last);

    const int wx1 = static_cast<int>(x2 - 5.5 * lh + 3), wx2 = static_cast<int>(x2 - 3.5 * lh + 3);
    const std::string wlabel = "Width:";
    textlabel(wlabel, 0, static_cast<int>(x2 - 6.5 * lh) - 5 - textwidth(wlabel), row + 3, 0);
    bevelbox(wx1, row, wx2, row + bh, 1, 1);
    regcontrol(last, wx1, row, wx2, row + bh, 0, 0, 0, 0);
    const int wa = wx2 + lh / 2;
    arrowbtn(wa, row, wa + lh, row + lh, kArrowUp, ++last);
    arrowbtn(wa + lh + 1, row, wa + 2 * lh + 1, row + lh, kArrowDown, ++last);

    // The form continues the numbering after the arrows; the three buttons are ok, ok + 1 and ok +
    // 2.
    Form form(last);
    const int ok = form.buttonrow(x1 + b, x2 - b, static_cast<int>(y2 - b - 1.5 * lh), 70,
                                  {"   OK  ", " Cancel", "Default"});
    form.end();

    const int sx1 = static_cast<int>(x1 + 1.5 * lh), sx2 = static_cast<int>(x2 - 1.5 * lh);
    const int sy1 = y1 + th + b + 3 * lh, sy2 = static_cast<int>(sy1 + 3.5 * lh);
    auto boxes = [&] {
        const Ctrlentry& f = ctrltable[base + 2];
        const int bb = wincolour(kBodyBack);
        // The fill stays 2 pixels inside the box so that the bevel survives, and it removes the
        // previous name, which may be longer.
        fillbox(f.x1 + 2, f.y1 + 2, f.x2 - 2, f.y2 - 2, bb, bb);
        textlabel(facename(ci), 0, f.x1 + 3, f.y1 + 3, 0);
        numfield(base + 5, "(I3)", 3, 0.0, cw, 0);
    };
    // The sample in the candidate font; the font in use selected again.
    auto sample = [&] {
        selectface(ci, ch, cw);
        fontsample(sx1, sy1, sx2, sy2);
        // Without this the next face name and width would be drawn in the candidate font, and
        // leaving by Esc would keep it selected.
        selectface(fonttable.inuse, h0, w0);
    };
    boxes();
    sample();
    waitflagon();

    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        // ev is one less than the control number, so 2 and 3 are the face arrows and 5 and 6 the
        // width arrows.
        const int ev = ctl - 1;
        if (ctl == kEvHelp) continue;
        if (ctl < -99 || ctl == kEvEscape) break; // Esc, like Cancel, keeps the font in use
        if (ev == 2 || ev == 3) {
            // The lower bound 1 keeps entry 0, the fixed-pitch face, out of the choice; the max
            // keeps the clamp bounds in order when the table counts no faces.
            ci = std::clamp(ci + (ev == 2 ? -1 : 1), 1, std::max(fonttable.count, 1));
        } else if (ev == 5 || ev == 6) {
            cw = std::clamp(cw + (ev == 5 ? 1 : -1), kFontWidthMin, kFontWidthMax);
            // Integer division: width 6 gives height 15, width 7 gives 105 / 6 = 17. The height is
            // left alone until the width is first stepped.
            ch = cw * 15 / 6;
        } else if (ctl == ok) {
            fonttable.inuse = ci;
            fonttable.normface = facename(ci);
            fonttable.normh = ch;
            fonttable.normw = cw;
            // storefont writes the norm fields of fonttable, so they are filled before it is
            // called.
            selectface(ci, ch, cw);
            storefont();
            break;
        } else if (ctl == ok + 1) {
            selectface(fonttable.inuse, h0, w0);
            break;
        } else if (ctl == ok + 2) {
            fonttable.inuse = fonttable.defidx;
            fonttable.normface = facename(fonttable.defidx);
            fonttable.normh = fonttable.defh;
            fonttable.normw = fonttable.defw;
            selectface(fonttable.defidx, fonttable.defh, fonttable.defw);
            break;
        } else {
            // Anything else, such as a press on one of the two boxes, only beeps and skips the
            // redraw.
            gbeep(100, 100);
            continue;
        }
        boxes();
        sample();
    }
    // buttonrow made OK the default control of this level; the entry is cleared on every way out
    // of the loop.
    winstack.deffocus[winlevel] = 0;
}
