// The five pages of the project dialog. Each draws its controls after the
// frame's, edits the dialog's record in place and hands every event that
// is not its own back to the frame. A page that changes what it shows
// (a mode switched, a file added) draws itself again from the record.

#include "dialogs/projdlg.hpp"

#include "base/listing.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "gui/buttons.hpp"
#include "gui/codes.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "base/texthelp.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Record texts are stored padded with blanks. This gives the trimmed copy that paths and list rows
// are built from, so that joining two texts leaves no gap between them.
std::string T(std::string_view s) { return std::string(rtrim(s)); }

// A framed box with its heading on the top edge.
void frame(int x1, int y1, int x2, int y2, std::string_view heading)
{
    fillbox(x1, y1, x2, y2, wincolour(kShadow), -1);
    // The heading starts half a font height above y1, so the top edge runs through the middle of
    // its letters. An empty heading leaves the edge free for a check box that the caller puts
    // there.
    if (!heading.empty()) textlabel(heading, static_cast<int>(heading.size()), x1 + lineheight / 2, y1 - fontcell.height / 2, 1);
}

// Clears the page's area and restarts the form's numbering after the frame.
void beginpage(Pagectx& c)
{
    // The cleared rectangle reaches 2 units beyond the area on each side, so that edges drawn
    // right on the area's border are wiped too.
    const Pagearea& r = c.area;
    const int bb = wincolour(kBodyBack);
    fillbox(r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 2, bb, bb);
    // Numbering starts again after the frame's last control, so a redraw gives the page's controls
    // the same numbers instead of adding to the old ones. This needs c.framelast to be current.
    c.form.restart(c.framelast);
}

// A control of the page itself (not one of the frame).
bool ownctl(const Pagectx& c, int ctl) { return ctl > c.framelast - c.form.base(); }


// The counterpart of T for storing: the text is trimmed, then padded to the width of its record
// field. That width is kProjText unless the caller names another, as the user format does with
// kProjFormat.
std::string P(std::string_view s, std::size_t n = kProjText) { return padto(rtrim(s), n); }

// What a page's handler asks to be drawn again: nothing, the page, or the
// frame and the page (after a chooser or a dialog covered the window).
enum class Again { kNothing, kPage, kAll };
using Pagehandler = std::function<Again(int ctl, int py)>;

// The wait of a page: it draws the page, then gives the page's own
// controls and a release outside every control (0) to `own`, until a
// control of the frame comes back in event. A refresh request draws the
// page again.
void runpage(Pagectx& c, const std::function<void()>& draw, const Pagehandler& own, int& event)
{
    // The wait flag is off whenever the page draws or handles an event and on only around the
    // wait. Handlers are therefore entered with it off, and must turn it on around a dialog of
    // their own and off again afterwards.
    waitflagoff();
    draw();
    waitflagon();
    for (;;) {
        int px = 0, py = 0;
        const int ctl = c.form.wait(px, py);
        waitflagoff();
        if (ctl == kEvRedraw) {
            draw();
        } else if (ctl == kEvNone || ownctl(c, ctl)) {
            // Control numbers from the wait are relative to the form's base, which is why ownctl
            // subtracts the base from framelast. The handler's answer alone decides how much is
            // drawn again.
            const Again again = own(ctl, py);
            // The frame has to come before the page: it returns the new last frame control, and
            // the draw that follows restarts the numbering from it.
            if (again == Again::kAll) c.framelast = projframe(c.x, c.y, c.mode, c.page, c.form);
            if (again != Again::kNothing) draw();
        } else {
            // The flag goes back on before returning, so the caller gets the frame's event with
            // the flag as it is after a normal wait.
            waitflagon();
            event = ctl;
            return;
        }
        waitflagon();
    }
}

// The chooser over the dialog, between the wait flag's off and on; true
// when the user chose.
bool choose(Chooserreq& req)
{
    // Anything but 1 counts as not chosen, so a chooser that leaves the status alone is taken as
    // cancelled and the record stays as it was.
    int st = 2;
    waitflagon();
    projchooser(req, st);
    waitflagoff();
    return st == 1;
}

} // namespace

// The draw and handler lambdas share `browse` by reference: each draw stores the button's number
// and the handler compares against the latest one. The other pages keep their control numbers in
// the same way.
void pagegeneral(Pagectx& c, Projrec& rec, int& event)
{
    Form& f = c.form;
    const Pagearea& r = c.area;
    const int L = lineheight, bw = 70;
    int browse = 0;
    auto draw = [&] {
        beginpage(c);
        int yy = r.y1;
        const int w = r.x2 - r.x1;
        f.label("Home Directory", r.x1, yy);
        // The last argument disables the field: the home directory is shown here but can't be
        // edited.
        f.field(r.x1, yy + L + 2, w, rec.home, 255, Form::kText, false);
        yy += 2 * L + 14;
        f.label("User working directory", r.x1, yy);
        // The field gives up the button's width and half a line height, which leaves a gap between
        // it and "Browse".
        f.field(r.x1, yy + L + 2, w - bw - L / 2, rec.workdir, 255, Form::kText);
        browse = f.button(r.x2 - bw, yy + L + 2, bw, "Browse");
        yy += 2 * L + 14;
        f.label("Project Name", r.x1, yy);
        f.field(r.x1, yy + L + 2, w, rec.name, 255, Form::kText);
        yy += 2 * L + 14;
        f.label("Job title", r.x1, yy);
        f.field(r.x1, yy + L + 2, w, rec.title, 255, Form::kText);
        f.end();
    };
    auto own = [&](int ctl, int) {
        if (ctl != browse) return Again::kNothing;
        Chooserreq req;
        req.workdir = T(rec.workdir);
        req.mask = "*.vdl";
        req.types = {"  Vardel files: *.vdl         ", "  All files: *.*              "};
        req.title = "Select the working directory :";
        // Only the folder is taken; the name of a file picked in the chooser is not used on this
        // page.
        if (choose(req)) rec.workdir = P(req.dir);
        // The chooser covered the window even when it was cancelled, so the frame and the page are
        // both drawn again in either case.
        return Again::kAll;
    };
    runpage(c, draw, own, event);
}

// Word 9 of the options decides between free format (1) and the user format, and with it which
// controls are enabled. The texts are edited in the record directly, while the check boxes and
// options change only through the handler.
void pagepattern(Pagectx& c, Projrec& rec, int& event)
{
    Form& f = c.form;
    const Pagearea& r = c.area;
    ProjOpts& o = rec.opts;
    const int L = lineheight, bw = 70;
    int browse = 0, caption = 0, freeck = 0, userck = 0, sigma = 0, opt1 = 0;
    auto draw = [&] {
        beginpage(c);
        const int w = r.x2 - r.x1;
        int yy = r.y1;
        f.label("Pattern filename:", r.x1, yy);
        f.field(r.x1, yy + L + 2, w - bw - L / 2, rec.patfile, 255, Form::kText);
        browse = f.button(r.x2 - bw, yy + L + 2, bw, "Browse");

        // File content: two columns of two numbers, then the caption line.
        const int numw = textwidth("0.00000") + 8;
        // The box holds three rows of L + 6 with half a line height to spare. With L = 16 it is 74
        // high; its rows start at 10, 32 and 54, so the last one ends at 70, inside the frame.
        const int fy1 = yy + 2 * L + 14, fy2 = fy1 + 3 * (L + 6) + L / 2;
        frame(r.x1, fy1, r.x2, fy2, " File content: ");
        // The left column's labels share the width of the longest, "Starting 2-Th". The right
        // column's number boxes are placed from the frame's right edge instead, so both columns
        // line up whatever the font.
        const int lw1 = textwidth("Starting 2-Th") + L / 2;
        const int c1 = r.x1 + L / 2, b1 = c1 + lw1;
        const int c2 = b1 + numw + L, b2 = r.x2 - L / 2 - numw;
        int ry = fy1 + L / 2 + 2;
        f.label("Starting 2-Th", c1, ry);
        f.field(b1, ry, numw, rec.tthstart, 7, Form::kNumeric);
        f.label("Final 2-Th", c2, ry);
        f.field(b2, ry, numw, rec.tthend, 7, Form::kNumeric);
        ry += L + 6;
        f.label("Step", c1, ry);
        f.field(b1, ry, numw, rec.tthstep, 7, Form::kNumeric);
        f.label("# of counts per record", c2, ry);
        f.field(b2, ry, numw, rec.percount, 7, Form::kNumeric);
        ry += L + 6;
        caption = f.check(c1, ry, "Caption  line", o.w[1] > 0);
        sigma = f.check(c2, ry, "Sigma(counts)", o.w[10] == 1);

        // Free format with its three file types.
        const bool freefmt = o.w[9] == 1;
        const int gy1 = fy2 + L, gy2 = gy1 + 2 * (L + 4) + L / 2 + 4;
        frame(r.x1, gy1, r.x2, gy2, "");
        // The check box sits half a line height above the frame's top and so takes the place of
        // its heading.
        freeck = f.check(r.x1 + L / 2, gy1 - L / 2, " free format  ", freefmt);
        const int oy = gy1 + L / 2 + 4;
        // Only the first option's number is kept. The handler counts on the three being created
        // one after another in the order of the values 1 to 3 of word 2, so a control inserted
        // between them would break the mapping.
        opt1 = f.option(c1, oy, "2-Theta & count", freefmt && o.w[2] == 1, freefmt);
        f.option(c1 + (w - L) / 2, oy, "count", freefmt && o.w[2] == 2, freefmt);
        f.option(c1, oy + L + 4, "row of 2-Th & row of counts", freefmt && o.w[2] == 3, freefmt);

        // User format.
        const int uy1 = gy2 + L, uy2 = uy1 + L + L / 2 + 6;
        frame(r.x1, uy1, r.x2, uy2, "");
        userck = f.check(r.x1 + L / 2, uy1 - L / 2, " user format  ", !freefmt);
        f.field(c1, uy1 + L / 2 + 2, w - L, rec.userformat, 40, Form::kText, !freefmt);
        f.end();
    };
    auto own = [&](int ctl, int) {
        if (ctl == kEvNone) {
            // A release outside every control moves the focus to the frame's "OK", whose number
            // counts from the form's base.
            focusctl(f.base() + kProjOK);
            return Again::kNothing;
        }
        if (ctl == browse) {
            Chooserreq req;
            req.workdir = T(rec.workdir); // or the folder last used for the kind
            req.mask = "*.pow";
            req.types = {"  Pattern profile: *.pow      ", "  All files: *.*              "};
            req.title = "Select profile file :";
            if (choose(req)) {
                rec.patdir = P(req.dir);
                rec.patname = P(req.name);
                // Folder and name are kept separately and also joined for the field: "/data" and
                // "a.pow" give "/data/a.pow". Both are trimmed first, or the padding would end up
                // in the middle of the path.
                rec.patfile = P(T(req.dir) + "/" + T(req.name));
            }
            return Again::kAll;
        }
        if (ctl == caption) {
            // Any positive value counts as on, so a click turns, for example, 3 into 0 and the
            // next click gives 1, not 3.
            o[1] = o.w[1] > 0 ? 0 : 1;
        } else if (ctl == sigma) {
            o[10] = o.w[10] == 1 ? 0 : 1;
        } else if (ctl == freeck) {
            // The free and user format boxes act as a pair: clicking the one that is on leaves it
            // on, and only the other one switches it off. Choosing free format also empties the
            // user format text, even if free format was already set.
            const bool was = o.w[9] == 1;
            o[9] = 1;
            rec.userformat = P("", kProjFormat);
            if (was) return Again::kNothing;
        } else if (ctl == userck) {
            if (o.w[9] == 0) return Again::kNothing;
            o[9] = 0;
        } else if (ctl >= opt1 && ctl <= opt1 + 2) {
            // The second option, opt1 + 1, gives 2, the value that the draw tests for "count".
            o[2] = ctl - opt1 + 1;
        } else {
            return Again::kNothing;
        }
        // The page is drawn again because a changed word can alter more than the control clicked:
        // switching the format enables one group and disables the other.
        return Again::kPage;
    };
    runpage(c, draw, own, event);
}

namespace {

// The settings kept for phase i from its "refl" text, edited in the
// intensity-file information dialog and written back.
void reflsettings(Projrec& rec, int k)
{
    // k is a phase number counted from 1 and is used directly as the index into the record's
    // tables.
    const auto i = static_cast<std::size_t>(k);
    int content = 1, sig = 0, per = 1;
    const std::string w = rec.extints[i];
    // The text holds three numbers, each three characters wide, in the order content, sig, per: "
    // 2  1  4" gives 2, 1 and 4. A shorter text, as for a file without settings yet, keeps the
    // defaults 1, 0 and 1.
    if (w.size() >= 9) {
        content = std::atoi(w.substr(0, 3).c_str());
        sig = std::atoi(w.substr(3, 3).c_str());
        per = std::atoi(w.substr(6, 3).c_str());
    }
    int rst = 2;
    waitflagon();
    reflinfodlg(120, 120, T(rec.extname[i]), sig, per, content, rst);
    waitflagoff();
    // The words are put together in the order in which they are read above; the dialog call takes
    // the same values in a different order.
    rec.extints[i] = reflwords(content, sig, per);
}

// The chooser's title, mask and type for the kind of file the Phases page
// selects (1 phases, 2 parameter files, 3 intensity files).
void kindtitle(Chooserreq& req, int selector)
{
    // The chooser's single type entry belongs to the mask set beside it, so the two have to change
    // together. Any selector other than 1 or 2 gets the intensity files.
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
}

// "Add" on the Phases page: the files chosen join the record.
void addfiles(Projrec& rec, int selector)
{
    Chooserreq req;
    req.workdir = T(rec.workdir); // or the folder last used for the kind
    req.multi = 1;
    kindtitle(req, selector);
    // Cancelling leaves the record untouched, as nothing has been added up to here.
    if (!choose(req)) return;
    const std::vector<Chosenfile> files = chosenfiles(req);
    // Phase files join as phases of their own, while parameter and intensity files are attached to
    // phases already in the record. That is why the page offers the last two kinds only once there
    // is a phase.
    if (selector == 1) {
        addphases(rec, files);
        return;
    }
    // The numbers returned are those of the phases that received a file. For intensity files the
    // settings dialog then opens once for each of them, in that order.
    const std::vector<int> placed = addcompanions(rec, selector, files);
    if (selector == 3)
        for (int k : placed) reflsettings(rec, k);
}

} // namespace

// The kind selected lives with the caller and so outlasts the page, while the marks are local and
// are lost when the page is left. The list's rows carry the marks on screen and `marked` holds
// them as phase numbers between redraws.
void pagephases(Pagectx& c, Projrec& rec, int& selector, int& event)
{
    Form& f = c.form;
    const Pagearea& r = c.area;
    const int L = lineheight, bw = 70;
    int opt1 = 0, add = 0, del = 0, stdbtn = 0, rowsctl = 0, listfirst = 1, listlast = 0, nvis = 0, sbbase = 0;
    std::vector<int> marked;
    Rowtexts rows;
    // A value outside 1 to 3 would leave no option marked, so it falls back to the phases.
    if (selector < 1 || selector > 3) selector = 1;
    auto makerows = [&] {
        rows.clear();
        for (int k = 1; k <= rec.nphases; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const bool m = std::find(marked.begin(), marked.end(), k) != marked.end();
            // The first character of a row is its mark, ">" or a blank; the handler later reads
            // the marks back from that position, so it must stay in front.
            std::string row = std::string(m ? ">" : " ") + T(rec.phasename[i]) + " , " + T(rec.paramname[i]) + " , " +
                              T(rec.extname[i]);
            rows.push_back(padto(row, 256));
        }
    };
    auto draw = [&] {
        beginpage(c);
        const bool any = rec.nphases > 0;
        // Without phases the other two options are disabled, so the selection has to return to the
        // one that can still be used, for instance after the last phase was deleted.
        if (!any) selector = 1;
        int ow = 0;
        for (const char* t : {"Phases", "Parameters files", "Intensities files"}) ow = std::max(ow, textwidth(t));
        const int fx2 = r.x1 + ow + 3 * L + 10, fy1 = r.y1 + L / 2, fy2 = fy1 + 3 * (L + 4) + L / 2;
        frame(r.x1, fy1, fx2, fy2, "  Select :   ");
        opt1 = f.option(r.x1 + L / 2, fy1 + L / 2, "Phases", selector == 1);
        f.option(r.x1 + L / 2, fy1 + L / 2 + L + 4, "Parameters files", selector == 2, any);
        f.option(r.x1 + L / 2, fy1 + L / 2 + 2 * (L + 4), "Intensities files", selector == 3, any);
        const int bx = fx2 + 2 * L;
        add = f.button(bx, fy1, bw, "Add");
        del = f.button(bx, fy1 + L + 8, bw, "Delete", Form::kPlain, any);
        stdbtn = f.button(bx, fy1 + 2 * (L + 8), bw, "Standard", Form::kPlain, any);
        makerows();
        // The scroll state is shared between lists, so this page's slot is chosen before the list
        // is drawn and again before it is scrolled.
        scrollstate.vslot = 5;
        int roww = 0, k = 0;
        nvis = 0;
        // Each redraw starts the list at its first row; scrolling does not go through here and
        // keeps its place.
        listfirst = 1;
        const int n = static_cast<int>(rows.size());
        int& last = f.last();
        listbox(r.x1, fy2 + L / 2, r.x2, r.y2, n, rows, roww, nvis, last, sbbase, listfirst, listlast, k);
        // The list reports its control's absolute number. It is made relative to the form's base
        // because the wait returns relative numbers.
        rowsctl = k - f.base();
        // The bar's entries are kept so that the numbering stays fixed.
        while (last < k + 5) regcontrol(last, 0, 0, 0, 0, 0, 0, 0, 0);
        f.end();
    };
    auto own = [&](int ctl, int py) {
        if (ctl >= opt1 && ctl <= opt1 + 2) {
            selector = ctl - opt1 + 1;
            // The marks are dropped with the change of kind, so a later "Delete" can't act on rows
            // that were marked for another kind of file.
            marked.clear();
            return Again::kPage;
        }
        if (ctl >= rowsctl && ctl <= rowsctl + 5) {
            // The list takes six numbers: the rows themselves and five entries for the bar. They
            // are passed on as actions 1 to 6, so a click on the rows is action 1.
            scrollstate.vslot = 5;
            int sel = 0;
            const int n = static_cast<int>(rows.size());
            listscroll(ctl - rowsctl + 1, listfirst, listlast, nvis, n, f.base() + rowsctl, rows, py, sbbase, 0, 1,
                       sel);
            // After the scroll routine returns, the rows are the source of the marks, and the list
            // of phase numbers is rebuilt from their first characters. Row index 0 is phase 1,
            // hence the + 1.
            marked.clear();
            for (int i = 0; i < n; ++i)
                if (!rows[static_cast<std::size_t>(i)].empty() && rows[static_cast<std::size_t>(i)][0] == '>')
                    marked.push_back(i + 1);
            return Again::kNothing;
        }
        if (ctl == add) {
            addfiles(rec, selector);
            // The marks are cleared even when the chooser was cancelled.
            marked.clear();
            return Again::kAll;
        }
        // This test must come before the deletion below, which relies on at least one phase being
        // marked.
        if (ctl == del && marked.empty()) {
            int res = 0;
            waitflagon();
            msgbox("W A R N I N G ...", " You have to select the phase(s) to delete !", 0, res);
            waitflagoff();
            return Again::kNothing;
        }
        if (ctl == del) {
            deletephases(rec, selector, marked);
            // Phase numbers may mean other phases after a deletion, so the old marks must not
            // survive into the next draw.
            marked.clear();
            return Again::kPage;
        }
        if (ctl != stdbtn) return Again::kNothing;
        int st = 0;
        waitflagon();
        stdphdlg(120, 120, rec, st);
        waitflagoff();
        // The dialog for standards works on the record itself, so its changes show once the rows
        // are rebuilt by the redraw.
        return Again::kAll;
    };
    runpage(c, draw, own, event);
}

void pageinstr(Pagectx& c, Projrec& rec, int& event)
{
    Form& f = c.form;
    const Pagearea& r = c.area;
    ProjOpts& o = rec.opts;
    const int L = lineheight;
    int src1 = 0, geo1 = 0, anom = 0;
    // Source and geometry are brought into range in the record before the first draw, so each
    // group has exactly one option marked. A geometry of 0 or 7, for example, becomes 1.
    if (o.w[4] < 1 || o.w[4] > 3) o[4] = 1;
    if (o.w[5] < 1 || o.w[5] > 4) o[5] = 1;
    auto draw = [&] {
        beginpage(c);
        int ow = 0;
        for (const char* t : {"X-Ray home tube", "B.B. transmission", "Debye-Scherrer"}) ow = std::max(ow, textwidth(t));
        // The left frames are as wide as the longest of these captions plus room for the option's
        // button and margins. The wavelength frame takes what remains to the right, starting half
        // a line height further on.
        const int lx2 = r.x1 + ow + 2 * L + 20, mid = lx2 + L / 2;
        const int sy1 = r.y1 + L / 2, sy2 = sy1 + 3 * (L + 4) + L / 2;
        frame(r.x1, sy1, lx2, sy2, " Source: ");
        src1 = f.option(r.x1 + L / 2, sy1 + L / 2, "X-Ray home tube", o.w[4] == 1);
        f.option(r.x1 + L / 2, sy1 + L / 2 + L + 4, "Syncrotron", o.w[4] == 2);
        f.option(r.x1 + L / 2, sy1 + L / 2 + 2 * (L + 4), "Neutron", o.w[4] == 3);

        // The wavelengths, each label above its box.
        const int wy2 = sy1 + 3 * (2 * L + 6) + L / 2;
        frame(mid, sy1, r.x2, wy2, " Wavelength:  ");
        const int boxw = textwidth("0.0000000") + 8;
        const char* labels[3] = {"Lambda 1", "Lambda 2", "Intensity ratio 1/2"};
        std::string* texts[3] = {&rec.wave1, &rec.wave2, &rec.ratio};
        for (int i = 0; i < 3; ++i) {
            const int ry = sy1 + L / 2 + i * (2 * L + 6);
            f.label(labels[i], mid + L / 2, ry);
            f.field(mid + L, ry + L + 2, boxw, *texts[i], 10, Form::kNumeric);
        }

        const int gy1 = sy2 + L, gy2 = gy1 + 4 * (L + 4) + L / 2;
        frame(r.x1, gy1, lx2, gy2, " Geometry: ");
        const char* geos[4] = {"B.B. reflection", "B.B. transmission", "Debye-Scherrer", "Guinier"};
        for (int i = 0; i < 4; ++i) {
            // The options are created in the order of the values 1 to 4, so the first number is
            // enough: "Debye-Scherrer" is geo1 + 2 and stores 3. The source group works the same
            // way from src1.
            const int id = f.option(r.x1 + L / 2, gy1 + L / 2 + i * (L + 4), geos[i], o.w[5] == i + 1);
            if (i == 0) geo1 = id;
        }
        anom = f.check(mid, gy2 - L, "Anomalous Scattering", o.w[6] != 0);
        f.end();
    };
    auto own = [&](int ctl, int) {
        if (ctl >= src1 && ctl <= src1 + 2) {
            o[4] = ctl - src1 + 1;
        } else if (ctl >= geo1 && ctl <= geo1 + 3) {
            o[5] = ctl - geo1 + 1;
        } else if (ctl == anom) {
            o[6] = o.w[6] != 0 ? 0 : 1;
        } else {
            return Again::kNothing;
        }
        return Again::kPage;
    };
    runpage(c, draw, own, event);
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

// Word 7 holds both the polarization switch and the choice: 0 is off, 1 the incident beam, 2 the
// diffracted beam. Word 8 switches absorption. Each label and field is enabled by the word of its
// own group.
void pagecorr(Pagectx& c, Projrec& rec, int& event)
{
    Form& f = c.form;
    const Pagearea& r = c.area;
    ProjOpts& o = rec.opts;
    const int L = lineheight;
    int polck = 0, inc = 0, absck = 0;
    // Absorption follows the geometry each time the page is opened.
    o[8] = o.w[5] != 1 ? 1 : 0;
    auto draw = [&] {
        beginpage(c);
        const bool pol = o.w[7] != 0, ab = o.w[8] != 0;
        int yy = r.y1 + L / 2;
        polck = f.check(r.x1, yy, "Polarization Correction", pol);
        yy += L + 8;
        inc = f.option(r.x1 + L, yy, "Monochromator on incident beam", pol && o.w[7] == 1, pol);
        f.option(r.x1 + L, yy + L + 4, "Monochromator on diffracted beam", pol && o.w[7] == 2, pol);
        yy += 2 * (L + 4) + 4;
        const int fw = textwidth("5555555555") + 8;
        f.label("Polarization Factor", r.x1 + L, yy, pol);
        f.field(r.x1 + 2 * L + textwidth("Polarization Factor"), yy, fw, rec.polfrac, 20, Form::kNumeric, pol);
        yy += L + 12;
        absck = f.check(r.x1, yy, "Absorption Correction", ab);
        yy += L + 8;
        f.label("mut", r.x1 + L, yy, ab);
        // The offset uses the longer label's width here too, so that the two number fields stand
        // in one column.
        f.field(r.x1 + 2 * L + textwidth("Polarization Factor"), yy, fw, rec.mut, 20, Form::kNumeric, ab);
        yy += L + 12;
        for (const char* line : kPolarizationNotes) {
            f.label(line, r.x1, yy);
            yy += fontcell.height + 3;
        }
        f.end();
    };
    auto own = [&](int ctl, int) {
        if (ctl == kEvNone) {
            gbeep(400, 50);
        } else if (ctl == polck) {
            // Switching the correction on starts with the incident beam. A choice of the
            // diffracted beam is lost when the box is cleared, since the same word stores both.
            o[7] = o.w[7] == 0 ? 1 : 0;
        } else if ((ctl == inc || ctl == inc + 1) && o.w[7] != 0) {
            // The choices are accepted only while the correction is on; otherwise a click on a
            // disabled option would switch it on.
            o[7] = ctl - inc + 1;
        } else if (ctl == absck) {
            // The user's choice holds while the page stays open. Opening it again sets the word
            // from the geometry: 0 for geometry 1, and 1 for the others.
            o[8] = o.w[8] == 0 ? 1 : 0;
        } else {
            return Again::kNothing;
        }
        // A release outside the controls has only beeped and changed nothing, so nothing is drawn
        // again for it.
        return ctl == kEvNone ? Again::kNothing : Again::kPage;
    };
    runpage(c, draw, own, event);
}
