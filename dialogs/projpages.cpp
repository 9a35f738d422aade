// The five pages of the project dialog. Each draws its controls after the
// frame's, edits the dialog's record in place and hands every event that
// is not its own back to the frame. A page that changes what it shows
// (a mode switched, a file added) draws itself again from the record.

#include "dialogs/projdlg.hpp"

#include "base/listing.hpp"
#include "dialogs/fieldtext.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string T(std::string_view s) { return std::string(rtrim(s)); }

int texty(int y) { return y + (lineheight - fontcell.height) / 2; }

void textat(std::string_view text, int x, int y, int colour)
{
    if (text.empty()) return;
    graphx[1] = x;
    graphy[1] = y;
    Graphs(static_cast<int>(text.size()), 90, text, colour, colour);
}

// A framed box with its heading on the top edge.
void frame(int x1, int y1, int x2, int y2, std::string_view heading)
{
    fillbox(x1, y1, x2, y2, wincolour(kShadow), -1);
    if (!heading.empty()) textlabel(heading, static_cast<int>(heading.size()), x1 + lineheight / 2, y1 - fontcell.height / 2, 1);
}

struct Pfield {
    int x = 0, y = 0, w = 0;
    std::string* text = nullptr;
    int maxlen = 0;
    int numeric = 0;
    bool on = true;
    int ctl = 0; // relative control number
};

// What a page shares: its area, its fields and the edit in progress.
struct Page {
    const Pagearea& r;
    int lv = winlevel;
    int base = levelbase(winlevel);
    int start; // the last frame control (absolute)
    int okctl;
    std::vector<Pfield> f;
    int editing = -1, first = 1, active = 0;

    Page(const Pagearea& area, int lastctl, int ok) : r(area), start(lastctl), okctl(ok) {}

    // Clears the area and restarts the numbering after the frame.
    int begin()
    {
        const int bb = wincolour(kBodyBack);
        fillbox(r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 2, bb, bb);
        f.clear();
        editing = -1;
        active = 0;
        return start;
    }
    void end(int lastctl) { winstack.lastentry[lv] = lastctl; }

    void showfield(const Pfield& p)
    {
        bevelbox(p.x, p.y, p.x + p.w, p.y + lineheight, 1, 1);
        const std::string s = fits(*p.text, p.w - 6);
        textat(s, p.x + 3, texty(p.y), p.on ? wincolour(kBodyFore) : wincolour(kShadow));
    }
    // An edit box at (x, y), w wide, on text; dimmed and inactive unless on.
    int field(int x, int y, int w, std::string& text, int maxlen, int numeric, bool on, int& lastctl)
    {
        Pfield p;
        p.x = x, p.y = y, p.w = w, p.text = &text, p.maxlen = maxlen, p.numeric = numeric, p.on = on;
        showfield(p);
        regcontrol(lastctl, x, y, x + w, y + lineheight, on ? 1 : 0, 0, 0, on ? 1 : 0);
        p.ctl = lastctl - base;
        f.push_back(p);
        return p.ctl;
    }
    int button(int x, int y, int w, std::string_view caption, bool on, int& lastctl)
    {
        regcontrol(lastctl, x, y, x + w, y + lineheight, on ? 1 : 0, 1, 0, 0);
        drawbutton(lastctl, 0, caption);
        return lastctl - base;
    }
    int option(int x, int y, std::string_view label, bool on, bool enabled, int& lastctl)
    {
        optionbtn(x, y + 5, label, static_cast<int>(label.size()), 20, on ? 1 : 0, enabled ? 1 : 0, lastctl);
        if (!enabled) {
            // Dimmed in the Shadow colour, which shows on every body colour.
            ctrltable[lastctl].active = 0;
            const int sh = wincolour(kShadow);
            graphx[1] = x;
            graphy[1] = y + 5;
            Graphs(9, 10, "", sh, sh);
            textat(label, x + 20, y + 5, sh);
        }
        return lastctl - base;
    }
    int check(int x, int y, std::string_view label, bool on, bool enabled, int& lastctl)
    {
        int n = static_cast<int>(label.size());
        const int bb = wincolour(kBodyBack);
        fillbox(x - 2, y, x + lineheight + 8 + textwidth(label), y + lineheight - 1, bb, bb);
        checkbox2(x, y, label, n, on ? 1 : 0, lastctl);
        if (!enabled) ctrltable[lastctl].active = 0;
        return lastctl - base;
    }
    void label(std::string_view text, int x, int y, bool on = true)
    {
        textat(text, x, texty(y), on ? wincolour(kBodyFore) : wincolour(kShadow));
    }

    int fieldof(int ctl) const
    {
        for (std::size_t i = 0; i < f.size(); ++i)
            if (f[i].ctl == ctl && f[i].on) return static_cast<int>(i);
        return -1;
    }
    void stopedit()
    {
        if (editing >= 0) showfield(f[static_cast<std::size_t>(editing)]);
        editing = -1;
    }
    void startedit(int i, int xpos)
    {
        if (editing >= 0 && editing != i) stopedit();
        Pfield& p = f[static_cast<std::size_t>(i)];
        editing = i;
        first = 1;
        focusctl(base + p.ctl);
        int x = xpos < 0 ? p.x + 3 : xpos;
        textfield(p.x + 3, texty(p.y), p.w - 6, *p.text, first, p.maxlen, 0, x, active, p.numeric);
    }

    // Waits for the next event that is not an edit of a field: a click on
    // another control, 0 (a click outside every control) or -12. Esc is
    // Cancel; Enter is OK, or Cancel when Tab put the focus there. Enter is
    // asked raw because the focus may rest on a text field.
    int wait(int& px, int& py)
    {
        for (;;) {
            int ctl = 0;
            rawenter = 1;
            getevent(px, py, ctl);
            if (ctl == -12) return -12;
            if (ctl == -27 || ctl == -13) {
                stopedit();
                return ctl == -27 || winstack.deffocus[lv] == okctl + 1 ? okctl + 1 : okctl;
            }
            if (ctl == -9) {
                const int k = winstack.deffocus[lv];
                if (k == okctl || k == okctl + 1) {
                    stopedit();
                    continue;
                }
                if (const int i = fieldof(k); i >= 0) startedit(i, -1);
                continue;
            }
            if (ctl < 0) {
                if (editing >= 0 && ctl != -13 && ctl != -27) {
                    Pfield& p = f[static_cast<std::size_t>(editing)];
                    if (p.numeric == 1 && !numkey(ctl)) continue;
                    int x = p.x + 3;
                    textfield(p.x + 3, texty(p.y), p.w - 6, *p.text, first, p.maxlen, ctl, x, active, p.numeric);
                }
                continue;
            }
            if (const int i = fieldof(ctl); i >= 0) {
                startedit(i, px);
                continue;
            }
            stopedit();
            return ctl;
        }
    }
};

// The frame drawn again after a chooser or a dialog covered the window.
int redrawframe(int x, int y, int mode, int page)
{
    int last = 0;
    projframe(x, y, mode, page, last);
    return last;
}

std::string P(std::string_view s, std::size_t n = kProjText) { return padto(rtrim(s), n); }

} // namespace

void pagegeneral(const Pagearea& r, int& lastctl, int okctl, int x, int y, int mode, Projrec& rec, int& event)
{
    Page pg(r, lastctl, okctl);
    const int L = lineheight, bw = 70;
    int browse = 0;
    auto draw = [&] {
        int last = pg.begin();
        int yy = r.y1;
        const int w = r.x2 - r.x1;
        pg.label("Home Directory", r.x1, yy);
        pg.field(r.x1, yy + L + 2, w, rec.home, 255, 0, false, last);
        yy += 2 * L + 14;
        pg.label("User working directory", r.x1, yy);
        pg.field(r.x1, yy + L + 2, w - bw - L / 2, rec.workdir, 255, 0, true, last);
        browse = pg.button(r.x2 - bw, yy + L + 2, bw, "Browse", true, last);
        yy += 2 * L + 14;
        pg.label("Project Name", r.x1, yy);
        pg.field(r.x1, yy + L + 2, w, rec.name, 255, 0, true, last);
        yy += 2 * L + 14;
        pg.label("Job title", r.x1, yy);
        pg.field(r.x1, yy + L + 2, w, rec.title, 255, 0, true, last);
        pg.end(last);
        lastctl = last;
    };
    waitflagoff();
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = pg.wait(px, py);
        if (ctl == 0) continue;
        waitflagoff();
        if (ctl == -12) {
            draw();
        } else if (ctl == browse) {
            Chooserreq req;
            req.workdir = T(rec.workdir);
            req.mask = "*.vdl";
            req.types = {"  Vardel files: *.vdl         ", "  All files: *.*              "};
            req.title = "Select the working directory :";
            int st = 2;
            waitflagon();
            projchooser(req, st);
            waitflagoff();
            if (st == 1) rec.workdir = P(req.dir);
            pg.start = redrawframe(x, y, mode, 1);
            draw();
        } else if (ctl > pg.start - pg.base) {
            // another control of the page: nothing
        } else {
            waitflagon();
            event = ctl;
            return;
        }
        waitflagon();
    }
}

void pagepattern(const Pagearea& r, int& lastctl, int okctl, int x, int y, int mode, Projrec& rec, int& event)
{
    Page pg(r, lastctl, okctl);
    ProjOpts& o = rec.opts;
    const int L = lineheight, bw = 70;
    int browse = 0, caption = 0, freeck = 0, userck = 0, sigma = 0, opt1 = 0;
    auto draw = [&] {
        int last = pg.begin();
        const int w = r.x2 - r.x1;
        int yy = r.y1;
        pg.label("Pattern filename:", r.x1, yy);
        pg.field(r.x1, yy + L + 2, w - bw - L / 2, rec.patfile, 255, 0, true, last);
        browse = pg.button(r.x2 - bw, yy + L + 2, bw, "Browse", true, last);

        // File content: two columns of two numbers, then the caption line.
        const int numw = textwidth("0.00000") + 8;
        const int fy1 = yy + 2 * L + 14, fy2 = fy1 + 3 * (L + 6) + L / 2;
        frame(r.x1, fy1, r.x2, fy2, " File content: ");
        const int lw1 = textwidth("Starting 2-Th") + L / 2;
        const int c1 = r.x1 + L / 2, b1 = c1 + lw1;
        const int c2 = b1 + numw + L, b2 = r.x2 - L / 2 - numw;
        int ry = fy1 + L / 2 + 2;
        pg.label("Starting 2-Th", c1, ry);
        pg.field(b1, ry, numw, rec.tthstart, 7, 1, true, last);
        pg.label("Final 2-Th", c2, ry);
        pg.field(b2, ry, numw, rec.tthend, 7, 1, true, last);
        ry += L + 6;
        pg.label("Step", c1, ry);
        pg.field(b1, ry, numw, rec.tthstep, 7, 1, true, last);
        pg.label("# of counts per record", c2, ry);
        pg.field(b2, ry, numw, rec.percount, 7, 1, true, last);
        ry += L + 6;
        caption = pg.check(c1, ry, "Caption  line", o.w[1] > 0, true, last);
        sigma = pg.check(c2, ry, "Sigma(counts)", o.w[10] == 1, true, last);

        // Free format with its three file types.
        const bool freefmt = o.w[9] == 1;
        const int gy1 = fy2 + L, gy2 = gy1 + 2 * (L + 4) + L / 2 + 4;
        frame(r.x1, gy1, r.x2, gy2, "");
        freeck = pg.check(r.x1 + L / 2, gy1 - L / 2, " free format  ", freefmt, true, last);
        const int oy = gy1 + L / 2 + 4;
        opt1 = pg.option(c1, oy, "2-Theta & count", freefmt && o.w[2] == 1, freefmt, last);
        pg.option(c1 + (w - L) / 2, oy, "count", freefmt && o.w[2] == 2, freefmt, last);
        pg.option(c1, oy + L + 4, "row of 2-Th & row of counts", freefmt && o.w[2] == 3, freefmt, last);

        // User format.
        const int uy1 = gy2 + L, uy2 = uy1 + L + L / 2 + 6;
        frame(r.x1, uy1, r.x2, uy2, "");
        userck = pg.check(r.x1 + L / 2, uy1 - L / 2, " user format  ", !freefmt, true, last);
        pg.field(c1, uy1 + L / 2 + 2, w - L, rec.userformat, 40, 0, !freefmt, last);
        pg.end(last);
        lastctl = last;
    };
    waitflagoff();
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = pg.wait(px, py);
        waitflagoff();
        bool again = true;
        if (ctl == 0) {
            focusctl(pg.base + okctl);
            again = false;
        } else if (ctl == -12) {
        } else if (ctl == browse) {
            Chooserreq req;
            req.workdir = T(rec.workdir); // or the folder last used for the kind
            req.mask = "*.pow";
            req.types = {"  Pattern profile: *.pow      ", "  All files: *.*              "};
            req.title = "Select profile file :";
            int st = 2;
            waitflagon();
            projchooser(req, st);
            waitflagoff();
            if (st == 1) {
                rec.patdir = P(req.dir);
                rec.patname = P(req.name);
                rec.patfile = P(T(req.dir) + "/" + T(req.name));
            }
            pg.start = redrawframe(x, y, mode, 2);
        } else if (ctl == caption) {
            o[1] = o.w[1] > 0 ? 0 : 1;
        } else if (ctl == sigma) {
            o[10] = o.w[10] == 1 ? 0 : 1;
        } else if (ctl == freeck) {
            if (o.w[9] == 1) again = false;
            o[9] = 1;
            rec.userformat = P("", kProjFormat);
        } else if (ctl == userck) {
            if (o.w[9] == 0) again = false;
            o[9] = 0;
        } else if (ctl >= opt1 && ctl <= opt1 + 2) {
            o[2] = ctl - opt1 + 1;
        } else if (ctl > pg.start - pg.base) {
            again = false;
        } else {
            waitflagon();
            event = ctl;
            return;
        }
        if (again) draw();
        waitflagon();
    }
}

void pagephases(const Pagearea& r, int& lastctl, int okctl, int x, int y, int mode, Projrec& rec, int& selector,
                int& event)
{
    Page pg(r, lastctl, okctl);
    const int L = lineheight, bw = 70;
    int opt1 = 0, add = 0, del = 0, stdbtn = 0, rowsctl = 0, listfirst = 1, listlast = 0, nvis = 0, sbbase = 0;
    std::vector<int> marked;
    Rowtexts rows;
    if (selector < 1 || selector > 3) selector = 1;
    auto makerows = [&] {
        rows.clear();
        for (int k = 1; k <= rec.nphases; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const bool m = std::find(marked.begin(), marked.end(), k) != marked.end();
            std::string row = std::string(m ? ">" : " ") + T(rec.phasename[i]) + " , " + T(rec.paramname[i]) + " , " +
                              T(rec.extname[i]);
            rows.push_back(padto(row, 256));
        }
    };
    auto draw = [&] {
        int last = pg.begin();
        const bool any = rec.nphases > 0;
        if (!any) selector = 1;
        int ow = 0;
        for (const char* t : {"Phases", "Parameters files", "Intensities files"}) ow = std::max(ow, textwidth(t));
        const int fx2 = r.x1 + ow + 3 * L + 10, fy1 = r.y1 + L / 2, fy2 = fy1 + 3 * (L + 4) + L / 2;
        frame(r.x1, fy1, fx2, fy2, "  Select :   ");
        opt1 = pg.option(r.x1 + L / 2, fy1 + L / 2, "Phases", selector == 1, true, last);
        pg.option(r.x1 + L / 2, fy1 + L / 2 + L + 4, "Parameters files", selector == 2, any, last);
        pg.option(r.x1 + L / 2, fy1 + L / 2 + 2 * (L + 4), "Intensities files", selector == 3, any, last);
        const int bx = fx2 + 2 * L;
        add = pg.button(bx, fy1, bw, "Add", true, last);
        del = pg.button(bx, fy1 + L + 8, bw, "Delete", any, last);
        stdbtn = pg.button(bx, fy1 + 2 * (L + 8), bw, "Standard", any, last);
        makerows();
        scrollstate.vslot = 5;
        int roww = 0, k = 0;
        nvis = 0;
        listfirst = 1;
        const int n = static_cast<int>(rows.size());
        listbox(r.x1, fy2 + L / 2, r.x2, r.y2, n, rows, roww, nvis, last, sbbase, listfirst, listlast, k);
        rowsctl = k - pg.base;
        // The bar's entries are kept so that the numbering stays fixed.
        while (last < k + 5) regcontrol(last, 0, 0, 0, 0, 0, 0, 0, 0);
        pg.end(last);
        lastctl = last;
    };
    auto kindtitle = [&](Chooserreq& req) {
        if (selector == 1) {
            req.title = "Select phases :";
            req.mask = "*.pha";
            req.types = {"  Phase file: *.pha           "};
        } else if (selector == 2) {
            req.title = "Select Parameter file(s)";
            req.mask = "*.par";
            req.types = {"  Parameter file: *.par       "};
        } else {
            req.title = "Select Intensities file(s)";
            req.mask = "*.hkl";
            req.types = {"  Reflexions file: *.hkl      "};
        }
    };
    waitflagoff();
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = pg.wait(px, py);
        if (ctl == 0) continue;
        waitflagoff();
        if (ctl == -12) {
            draw();
        } else if (ctl >= opt1 && ctl <= opt1 + 2) {
            selector = ctl - opt1 + 1;
            marked.clear();
            draw();
        } else if (ctl >= rowsctl && ctl <= rowsctl + 5) {
            scrollstate.vslot = 5;
            int sel = 0;
            const int n = static_cast<int>(rows.size());
            listscroll(ctl - rowsctl + 1, listfirst, listlast, nvis, n, pg.base + rowsctl, rows, py, sbbase, 0, 1, sel);
            marked.clear();
            for (int i = 0; i < n; ++i)
                if (!rows[static_cast<std::size_t>(i)].empty() && rows[static_cast<std::size_t>(i)][0] == '>')
                    marked.push_back(i + 1);
        } else if (ctl == add) {
            Chooserreq req;
            req.workdir = T(rec.workdir); // or the folder last used for the kind
            req.multi = 1;
            kindtitle(req);
            int st = 2;
            waitflagon();
            projchooser(req, st);
            waitflagoff();
            if (st == 1) {
                const std::vector<Chosenfile> files = chosenfiles(req);
                if (selector == 1) {
                    addphases(rec, files);
                } else {
                    const std::vector<int> placed = addcompanions(rec, selector, files);
                    if (selector == 3) {
                        for (int k : placed) {
                            const auto i = static_cast<std::size_t>(k);
                            // The settings kept for that phase, from its "refl" text.
                            int content = 1, sig = 0, per = 1;
                            const std::string w = rec.extints[i];
                            if (w.size() >= 9) {
                                content = std::atoi(w.substr(0, 3).c_str());
                                sig = std::atoi(w.substr(3, 3).c_str());
                                per = std::atoi(w.substr(6, 3).c_str());
                            }
                            int rst = 2;
                            waitflagon();
                            reflinfodlg(120, 120, T(rec.extname[i]), sig, per, content, rst);
                            waitflagoff();
                            rec.extints[i] = reflwords(content, sig, per);
                        }
                    }
                }
            }
            marked.clear();
            pg.start = redrawframe(x, y, mode, 3);
            draw();
        } else if (ctl == del) {
            if (marked.empty()) {
                int res = 0;
                waitflagon();
                msgbox("W A R N I N G ...", " You have to select the phase(s) to delete !", 0, res);
                waitflagoff();
            } else {
                deletephases(rec, selector, marked);
                marked.clear();
                draw();
            }
        } else if (ctl == stdbtn) {
            int st = 0;
            waitflagon();
            stdphdlg(120, 120, rec, st);
            waitflagoff();
            pg.start = redrawframe(x, y, mode, 3);
            draw();
        } else if (ctl > pg.start - pg.base) {
        } else {
            waitflagon();
            event = ctl;
            return;
        }
        waitflagon();
    }
}

void pageinstr(const Pagearea& r, int& lastctl, int okctl, int, int, int, Projrec& rec, int& event)
{
    Page pg(r, lastctl, okctl);
    ProjOpts& o = rec.opts;
    const int L = lineheight;
    int src1 = 0, geo1 = 0, anom = 0;
    if (o.w[4] < 1 || o.w[4] > 3) o[4] = 1;
    if (o.w[5] < 1 || o.w[5] > 4) o[5] = 1;
    auto draw = [&] {
        int last = pg.begin();
        int ow = 0;
        for (const char* t : {"X-Ray home tube", "B.B. transmission", "Debye-Scherrer"}) ow = std::max(ow, textwidth(t));
        const int lx2 = r.x1 + ow + 2 * L + 20, mid = lx2 + L / 2;
        const int sy1 = r.y1 + L / 2, sy2 = sy1 + 3 * (L + 4) + L / 2;
        frame(r.x1, sy1, lx2, sy2, " Source: ");
        src1 = pg.option(r.x1 + L / 2, sy1 + L / 2, "X-Ray home tube", o.w[4] == 1, true, last);
        pg.option(r.x1 + L / 2, sy1 + L / 2 + L + 4, "Syncrotron", o.w[4] == 2, true, last);
        pg.option(r.x1 + L / 2, sy1 + L / 2 + 2 * (L + 4), "Neutron", o.w[4] == 3, true, last);

        // The wavelengths, each label above its box.
        const int wy2 = sy1 + 3 * (2 * L + 6) + L / 2;
        frame(mid, sy1, r.x2, wy2, " Wavelength:  ");
        const int boxw = textwidth("0.0000000") + 8;
        const char* labels[3] = {"Lambda 1", "Lambda 2", "Intensity ratio 1/2"};
        std::string* texts[3] = {&rec.wave1, &rec.wave2, &rec.ratio};
        for (int i = 0; i < 3; ++i) {
            const int ry = sy1 + L / 2 + i * (2 * L + 6);
            pg.label(labels[i], mid + L / 2, ry);
            pg.field(mid + L, ry + L + 2, boxw, *texts[i], 10, 1, true, last);
        }

        const int gy1 = sy2 + L, gy2 = gy1 + 4 * (L + 4) + L / 2;
        frame(r.x1, gy1, lx2, gy2, " Geometry: ");
        const char* geos[4] = {"B.B. reflection", "B.B. transmission", "Debye-Scherrer", "Guinier"};
        for (int i = 0; i < 4; ++i) {
            const int id = pg.option(r.x1 + L / 2, gy1 + L / 2 + i * (L + 4), geos[i], o.w[5] == i + 1, true, last);
            if (i == 0) geo1 = id;
        }
        anom = pg.check(mid, gy2 - L, "Anomalous Scattering", o.w[6] != 0, true, last);
        pg.end(last);
        lastctl = last;
    };
    waitflagoff();
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = pg.wait(px, py);
        if (ctl == 0) continue;
        waitflagoff();
        if (ctl == -12) {
            draw();
        } else if (ctl >= src1 && ctl <= src1 + 2) {
            o[4] = ctl - src1 + 1;
            draw();
        } else if (ctl >= geo1 && ctl <= geo1 + 3) {
            o[5] = ctl - geo1 + 1;
            draw();
        } else if (ctl == anom) {
            o[6] = o.w[6] != 0 ? 0 : 1;
            draw();
        } else if (ctl > pg.start - pg.base) {
        } else {
            waitflagon();
            event = ctl;
            return;
        }
        waitflagon();
    }
}

// The polarization factor P that each choice applies (2Th the diffraction
// angle), what the factor K stands for, and the usual case of a graphite
// (002) monochromator with Cu K-alpha: 2Th(M) = 26.6 deg, cos^2 = 0.80. The
// incident-beam formula also holds for a monochromator behind the sample.
constexpr const char* kPolarizationNotes[] = {
    "No correction:   P = (1 + cos^2 2Th) / 2",
    "Incident beam:   P = (1 + K cos^2 2Th) / (1 + K)",
    "   K = cos^2 2Th(M) of the monochromator crystal",
    "Diffracted beam: P = ((1 - K) cos^2 2Th + K) / 2",
    "   K = beam share polarized normal to the plane",
    "Graphite, Cu Ka, either side: incident, K = 0.80",
};

void pagecorr(const Pagearea& r, int& lastctl, int okctl, int, int, int, Projrec& rec, int& event)
{
    Page pg(r, lastctl, okctl);
    ProjOpts& o = rec.opts;
    const int L = lineheight;
    int polck = 0, inc = 0, absck = 0;
    // Absorption follows the geometry each time the page is opened.
    o[8] = o.w[5] != 1 ? 1 : 0;
    auto draw = [&] {
        int last = pg.begin();
        const bool pol = o.w[7] != 0, ab = o.w[8] != 0;
        int yy = r.y1 + L / 2;
        polck = pg.check(r.x1, yy, "Polarization Correction", pol, true, last);
        yy += L + 8;
        inc = pg.option(r.x1 + L, yy, "Monochromator on incident beam", pol && o.w[7] == 1, pol, last);
        pg.option(r.x1 + L, yy + L + 4, "Monochromator on diffracted beam", pol && o.w[7] == 2, pol, last);
        yy += 2 * (L + 4) + 4;
        const int fw = textwidth("5555555555") + 8;
        pg.label("Polarization Factor", r.x1 + L, yy, pol);
        pg.field(r.x1 + 2 * L + textwidth("Polarization Factor"), yy, fw, rec.polfrac, 20, 1, pol, last);
        yy += L + 12;
        absck = pg.check(r.x1, yy, "Absorption Correction", ab, true, last);
        yy += L + 8;
        pg.label("mut", r.x1 + L, yy, ab);
        pg.field(r.x1 + 2 * L + textwidth("Polarization Factor"), yy, fw, rec.mut, 20, 1, ab, last);
        yy += L + 12;
        for (const char* line : kPolarizationNotes) {
            pg.label(line, r.x1, yy);
            yy += fontcell.height + 3;
        }
        pg.end(last);
        lastctl = last;
    };
    waitflagoff();
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = pg.wait(px, py);
        if (ctl == 0) {
            gbeep(400, 50);
            continue;
        }
        waitflagoff();
        if (ctl == -12) {
            draw();
        } else if (ctl == polck) {
            o[7] = o.w[7] == 0 ? 1 : 0;
            draw();
        } else if (ctl == inc || ctl == inc + 1) {
            if (o.w[7] != 0) {
                o[7] = ctl - inc + 1;
                draw();
            }
        } else if (ctl == absck) {
            o[8] = o.w[8] == 0 ? 1 : 0;
            draw();
        } else if (ctl > pg.start - pg.base) {
        } else {
            waitflagon();
            event = ctl;
            return;
        }
        waitflagon();
    }
}
