// The text browser and its loaders.

#include "gui/browser.hpp"

#include "base/cmdfile.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/inset.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"
#include "gui/winbusy.hpp"
#include "platform/recio.hpp"
#include "gui/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kField = 256;   // the edit field holds this many characters
constexpr int kPageCols = 90; // columns a page shows

// Drops trailing blanks and NUL characters; a text of nothing else becomes empty.
std::string rstrip(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

std::string i5(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%5d", v);
    return b;
}

// Slot 2 holds the vertical position (line in the top row), slot 3 the horizontal one (first
// column shown). Both live in the shared scrollstate.
Scrollslot& slot(int k) { return scrollstate.slot[static_cast<std::size_t>(k)]; }

// One open browser window: geometry, position and the edit field.
struct View {
    int level = 0, base = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int bd = 0, th = 0, lh = 0, h = 0, sh = 0;
    double cw = 8, ch = 16;
    // Pixels from one row to the next, 1.4 character heights cut to an integer, plus 1: a height
    // of 16 gives 22 + 1 = 23.
    int ls = 23;
    int nvis = 1, total = 1;
    // off is added to the number of a used control so that the numbering is the same with and
    // without a vertical bar: 0 with the bar, 5 without. wv is the width the bar takes.
    int off = 0, wv = 0;
    int vbase = 0, hbase = 0; // entries before the bars' first controls
    double hfrac = 1;
    int xt = 0, yt = 0, wt = 0;
    // Row in the window, line in brwstore and first column, all counted from 1. While the row
    // holds a line, cur = r + slot(2).value - 1; code that changes one must keep the others in
    // step.
    int r = 1, cur = 1, fc = 1;
    int tf = 1; // first shown character of the edited row, scrolled with its caret
    std::string buf = std::string(kField, ' ');
    // Pixel position wanted for the caret. It is kept across row changes, so moving up or down
    // stays near the same column.
    int caretx = 0;
    int active = 0;
    bool edit = false;
    bool stale = false; // the page was drawn anew since the field was entered

    bool hasv() const { return off == 0; }
    // Share of the text that one page shows: 20 rows of 80 lines give 0.25.
    double vfrac() const { return total > 0 ? static_cast<double>(nvis) / total : 1.0; }
    int rowy(int row) const { return yt + (row - 1) * ls; }
    int ci() const { return txtedit.ci; }
    // Example: first 5 and ci 2 give 6, the four characters scrolled out on the left plus two in
    // view.
    int pos() const { return txtedit.first - 1 + txtedit.ci; } // characters before the caret

    // The edit buffer from line cur (blank when there is none).
    void load()
    {
        buf.assign(kField, ' ');
        if (cur >= 1 && cur <= brwlines()) {
            const std::string& l = brwstore[static_cast<std::size_t>(cur - 1)];
            // Both lengths are limited so that the buffer keeps its kField characters: a line of
            // 300 fills it with its first 256, a shorter one leaves blanks behind it.
            buf.replace(0, std::min(l.size(), buf.size()), l.substr(0, std::min(l.size(), buf.size())));
        }
    }
    // Line cur from the edit buffer; the part of a long line beyond the
    // field stays behind it.
    void store()
    {
        if (cur < 1) return;
        // The first key typed into an empty text creates its first line here.
        if (brwlines() == 0) brwstore.emplace_back();
        if (cur > brwlines()) return;
        std::string& l = brwstore[static_cast<std::size_t>(cur - 1)];
        const std::string tail = l.size() > kField ? l.substr(kField) : std::string();
        // With a tail the padding of buf must stay, or the tail would move left: in a line of 300
        // characters the last 44 still begin at column 257.
        l = tail.empty() ? rstrip(buf) : buf + tail;
    }
    void clear() const
    {
        const int* in = winstack.inner[level];
        const int bg = wincolour(kBodyBack);
        // The area stops short of the vertical bar on the right and the horizontal bar at the
        // bottom, so neither has to be redrawn with the page.
        fillbox(in[0] + 1, in[1] + 1, in[2] - wv - 3, in[3] - lh - 4, bg, bg);
    }
    // The page drawn anew: the field's last row went with the old page.
    void page()
    {
        clear();
        browsepage(slot(2).value, slot(3).value, wt, ls);
        stale = true;
    }
    // Puts the edit field on row r with the text of line cur. Set r and cur before the call, and
    // store any change first, because load() overwrites the buffer.
    void enter(int xpos)
    {
        load();
        caretx = xpos;
        fc = static_cast<int>(std::lround(slot(3).value));
        tf = fc;
        // The field leaving its row draws its text there once more: after a
        // new page that is the row's new line, not the old one.
        if (stale) txtedit = Txtedit{xt, rowy(r), wt, tf, 0, buf};
        stale = false;
        textfield(xt, rowy(r), wt, buf, tf, kField, 0, caretx, active, 0);
    }
    void settotal()
    {
        total = brwlines();
        // An empty text still gets a maximum of 1, the lowest line number the slot can stand on.
        slot(2).maximum = std::max(total, 1);
    }
};

// Vertical action a (1 line up, 2 page up, 3 thumb, 4 page down, 5 line down).
void vaction(View& v, int a, int y)
{
    if (!v.hasv()) return;
    scrollstate.vslot = 2;
    const double before = slot(2).value;
    vscrollbar(2, a, v.vbase, y, v.vfrac());
    // The page is redrawn only if the top line really moved; at either end of the text the field
    // is just entered again.
    if (slot(2).value != before) v.page();
    const double top = slot(2).value;
    // The row stays where it is and the line under it changes. If that lies past the end, the last
    // line is taken: with 50 lines, top 45 and row 10, n is 54, so cur becomes 50 and r becomes 6.
    const int n = static_cast<int>(v.r + top - 1);
    if (n > brwlines()) {
        v.cur = std::max(brwlines(), 1);
        v.r = std::max(static_cast<int>(brwlines() - top + 1), 1);
    } else {
        v.cur = n;
    }
    v.enter(v.caretx);
}

// Horizontal action a (1 column left, 2 page left, 3 thumb, 4 page right, 5 column right).
void haction(View& v, int a, int x, bool fromkey)
{
    scrollstate.hslot = 3;
    const double before = slot(3).value;
    slider(2, a, v.hbase, x, "", 0, v.hfrac);
    // A bar action that moved nothing ends here. The Left key goes on regardless, so the page and
    // the field are set up again from the slot.
    if (slot(3).value == before && !fromkey) return;
    v.page();
    v.fc = static_cast<int>(std::lround(slot(3).value));
    const int n = static_cast<int>(v.r + slot(2).value - 1);
    if (n >= 1 && n <= brwlines()) {
        v.cur = n;
        v.enter(v.caretx);
    }
}

// Enter: the line is split at the caret.
void split(View& v)
{
    if (brwlines() == 0) brwstore.emplace_back();
    // As an index counted from 0, cur denotes the line after line cur, which is where the new line
    // is inserted.
    const std::size_t at = static_cast<std::size_t>(v.cur);
    const std::string line = v.cur <= brwlines() ? brwstore[at - 1] : std::string();
    const int p = txtedit.first + v.ci() - 1;
    const int t = trimlen(line);
    // With the caret at or behind the last non-blank character there is nothing to carry over, so
    // line cur stays untouched and a blank line follows it.
    if (p >= t) {
        brwstore.insert(brwstore.begin() + static_cast<long>(std::min(at, brwstore.size())), std::string());
    } else {
        // Blanks at the start of the remainder are kept: "abc def" split after 3 characters gives
        // "abc" and " def".
        std::string rest = rstrip(std::string_view(line).substr(static_cast<std::size_t>(p)));
        brwstore[at - 1] = line.substr(0, static_cast<std::size_t>(p));
        brwstore.insert(brwstore.begin() + static_cast<long>(at), std::move(rest));
    }
    // The new maximum has to be in the slot before vaction scrolls towards the added line.
    v.settotal();
    // With a row free below, the field moves down onto the new line. On the bottom row the page
    // scrolls up by one instead, and vaction works out cur from the unchanged row.
    if (v.r < v.nvis) {
        v.page();
        ++v.cur;
        ++v.r;
        v.enter(v.xt);
    } else if (brwlines() > v.nvis && v.hasv()) {
        v.caretx = v.xt;
        vaction(v, 5, 0);
    } else {
        v.page();
        v.enter(v.xt);
    }
}

// Backspace at the start of line cur: it is joined to the line above.
void join(View& v)
{
    // Needs a line above: the caller checks that cur is above 1 and not past the end, otherwise at
    // - 2 would index before the text.
    const std::size_t at = static_cast<std::size_t>(v.cur);
    const std::string line = brwstore[at - 1];
    const std::string& up = brwstore[at - 2];
    const int n = trimlen(up);
    // Puts the caret at the seam, the pixel width of the upper text plus 2. This must be measured
    // before the upper line is replaced, since up refers to the stored string.
    if (n > 0) v.caretx = v.xt + pixwidth(std::string_view(up).substr(0, static_cast<std::size_t>(n))) + 2;
    std::string joined = line;
    if (n > 0) {
        joined = up.substr(0, static_cast<std::size_t>(n)) + line;
        // The sum is limited to the field: 200 and 100 characters make 300, of which 256 stay.
        // Below a blank line the lower line moves up whole.
        if (joined.size() > kField) joined.resize(kField);
    }
    brwstore[at - 2] = std::move(joined);
    brwstore.erase(brwstore.begin() + static_cast<long>(at - 1));
    --v.cur;
    v.settotal();
    if (v.r > 1) {
        v.page();
        --v.r;
        v.enter(v.caretx);
    } else {
        v.caretx = v.xt;
        // On the top row there is no row to step up to, so the text scrolls down by one and
        // vaction sets cur to the line now shown there.
        vaction(v, 1, 0);
    }
}

// Ctrl-Y: line cur is deleted.
void remove(View& v)
{
    if (brwlines() == 0 || v.cur > brwlines()) return;
    brwstore.erase(brwstore.begin() + static_cast<long>(v.cur - 1));
    v.settotal();
    // The last line was deleted, so the field steps back to the one before: a row up, or with the
    // top row already in use, by moving the top line. Otherwise the next line has moved up into
    // cur.
    if (v.cur > brwlines()) {
        if (v.cur > 1) --v.cur;
        if (v.r > 1)
            --v.r;
        else if (slot(2).value > 1)
            slot(2).value -= 1;
    }
    v.page();
    v.enter(v.xt);
}

const char* modetitle(int mode)
{
    switch (mode) {
    case 3: return " List of Atoms";
    case 4: return " General informations";
    case 7: return " Edit input file ";
    default: return "";
    }
}

std::string cut92(std::string_view s)
{
    std::string t(s.substr(0, std::min<std::size_t>(s.size(), 92)));
    return t;
}

// Lines of a text file read by name; false when it cannot be opened.
bool readfile(const std::string& name, std::vector<std::string>& out)
{
    // Borrows the data file unit, which must not be in use. Lines are appended to out, so the
    // caller empties it first.
    const int u = unitnos.datafile;
    if (!recio::openunit(u, name, recio::Status::old, recio::Form::formatted).ok()) return false;
    std::string line;
    while (recio::readline(u, line).ok()) out.push_back(line);
    recio::closeunit(u);
    return true;
}

} // namespace

// Draws text only and leaves old pixels alone, so View::page clears the area first. The origin
// must agree with xt and yt of the View, or the edit field would not cover the text of its row.
void browsepage(double top, double left, int maxw, int step)
{
    waitflagoff();
    const int* in = winstack.inner[winlevel];
    const double cw = fontcell.width, ch = fontcell.height;
    const int x = static_cast<int>(in[0] + cw);
    int y = in[1] + lineheight / 2;
    const int first = static_cast<int>(top);
    const int col = static_cast<int>(std::lround(left));
    const int fg = wincolour(kBodyFore), bg = wincolour(kBodyBack);
    for (int k = std::max(first, 1); k <= brwlines(); ++k) {
        const std::string& l = brwstore[static_cast<std::size_t>(k - 1)];
        // The limit counts from the line's start, before the scrolled columns are dropped: with
        // col 11 the page shows columns 11 to 90.
        std::string_view s = std::string_view(l).substr(0, std::min<std::size_t>(l.size(), kPageCols));
        // The start is limited to the length because substr throws beyond it: a line of 40
        // characters at col 51 shows as empty.
        s = col > kPageCols || col < 1 ? std::string_view() : s.substr(std::min(s.size(), static_cast<std::size_t>(col - 1)));
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        while (!s.empty() && pixwidth(s) > maxw) s.remove_suffix(1);
        if (!s.empty()) {
            graphx[1] = x;
            graphy[1] = y;
            Graphs(static_cast<int>(s.size()), kGopText, s, fg, bg);
        }
        // Empty lines advance as well, which keeps row and line number in step.
        y += step;
        if (y + ch > in[3] - lineheight - 1) break;
    }
    waitflagon();
}

void brwlisting()
{
    brwstore.clear();
    const std::string name = recio::unitname(unitnos.listing);
    if (name.empty()) return; // the listing goes to standard output
    // Records of the listing may still be buffered; they must reach the file before it is read by
    // name through another unit.
    recio::flushall();
    readfile(name, brwstore);
}

void brwload(int& status)
{
    status = 0;
    brwstore.clear();
    const std::string name = rstrip(jobfiles[1]);
    const int u = unitnos.datafile;
    const recio::IoResult r = recio::openunit(u, name, recio::Status::old, recio::Form::formatted);
    if (!r.ok()) {
        msgreport(-1, "Open error #" + i5(r.code) + " on file " + name, 1);
        status = -1;
        return;
    }
    std::string line;
    while (recio::readline(u, line).ok()) {
        // Ctrl-Z is the old DOS end-of-file mark; whatever follows it is not text.
        if (!line.empty() && line[0] == '\x1a') break;
        const std::size_t k = line.find_first_not_of(' ');
        // Leading blanks are dropped, and a line of blanks becomes an empty one.
        brwstore.push_back(k == std::string::npos ? std::string() : line.substr(k));
    }
    recio::closeunit(u);
    // An empty file counts as a failure too, so Browser returns without opening a window.
    if (brwstore.empty()) {
        msgreport(-1, " Empty file: " + name, 1);
        status = -1;
    }
}

void brwsave()
{
    const std::string name = rstrip(jobfiles[1]);
    const int u = unitnos.datafile;
    const recio::IoResult r = recio::openunit(u, name, recio::Status::unknown, recio::Form::formatted);
    if (!r.ok()) {
        msgreport(-1, "Open error #" + i5(r.code) + " on file " + name, 1);
        return;
    }
    // The file is written anew: an open for writing keeps old records past
    // the new end only when it appends, which this one does not.
    for (const std::string& l : brwstore) recio::writeline(u, rstrip(l));
    recio::closeunit(u);
}

void brwprint()
{
    for (const std::string& l : brwstore) {
        const std::string t = rstrip(l);
        // An empty line goes out as a single blank.
        recio::writeline(unitnos.listing, t.empty() ? std::string(" ") : t);
    }
    recio::flushall();
}

void Browser(int& status, std::string_view title)
{
    // The mode is taken once, so a change of brwmode while the window is open does not affect this
    // call.
    const int mode = brwmode;
    std::string wtitle;
    switch (mode) {
    case 3:
        // Cleared before v.edit is derived from it, which makes the atom list view only.
        rawenter = 0;
        wtitle = modetitle(mode);
        brwstore.clear();
        guisvc.atomlist();
        break;
    case 4:
        wtitle = modetitle(mode);
        brwstore.clear();
        guisvc.GenInfo();
        break;
    case 5: {
        std::string name = rstrip(jobfiles[15]);
        if (name.empty()) name = " ";
        wtitle = cut92("Viewing printer output file : " + name);
        brwlisting();
        break;
    }
    case 7: {
        wtitle = modetitle(mode);
        int st = 0;
        brwload(st);
        if (st == -1) return;
        break;
    }
    case 8: {
        wtitle = cut92(title);
        brwstore.clear();
        const int u = status;
        // The unit comes already open and may stand anywhere, so reading starts from its
        // beginning. It is left open, at the end.
        recio::rewindunit(u);
        std::string line;
        while (recio::readline(u, line).ok()) brwstore.push_back(line);
        break;
    }
    case 9:
        wtitle = cut92(title);
        break;
    default:
        return;
    }
    // Without a graphics window nothing is shown and status keeps the value it came with.
    if (winmode == 0 || grafopen == 0) {
        if (mode != 9) brwstore.clear();
        return;
    }

    View v;
    v.edit = rawenter == 1;
    // The level underneath is noted before the dialog raises a new one; its inner rectangle, less
    // half a line height on each side, becomes the window.
    const int lv0 = winlevel;
    Dialoglevel dlg(Dialoglevel::kSaveFirst);
    // Without a free slot the screen under the browser could not be put back.
    if (!dlg.saved()) {
        dlg.close();
        gbeep(100, 100);
        if (mode != 9) brwstore.clear();
        return;
    }
    menudraw(41, 0);

    v.lh = lineheight;
    v.h = v.lh / 2;
    v.sh = statusgeom.stripheight;
    v.x1 = winstack.inner[lv0][0] + v.h;
    v.y1 = winstack.inner[lv0][1] + v.h;
    v.x2 = winstack.inner[lv0][2] - v.h;
    v.y2 = winstack.inner[lv0][3] - v.h;

    dlg.raise();
    v.level = dlg.level();
    // Running number of the last control. It passes through the window, the bars and the buttons
    // in turn, so their order here fixes the numbers that the event loop tests.
    int last = 0;
    winopen(v.x1, v.y1, v.x2, v.y2, wtitle, 0, last);
    v.base = levelbase(v.level);
    // Takes the button strip out of the inner area, so that clearing and drawing a page stop above
    // it.
    winstack.inner[v.level][3] -= v.sh + 1;
    v.bd = winstack.border[v.level];
    v.th = winstack.titleheight[v.level];
    const int ox = winstack.outer[v.level][0], oy = winstack.outer[v.level][1];

    Graphs(2, kGopStdFont, "", 0, 0);
    v.cw = graphx[1];
    v.ch = graphy[1];
    v.ls = static_cast<int>(1.4 * v.ch) + 1;

    const int hv = (v.y2 - v.y1) - v.th - 2 * v.bd - v.sh - v.lh - 4;
    // Example: hv 480, h 10 and ls 23 give 470 / 23 = 20 rows. A very low window still gets one.
    v.nvis = std::max((hv - v.h) / v.ls, 1);
    // A text shorter than the window counts as a full page, so the test below creates no bar for
    // it.
    v.total = std::max(v.nvis, brwlines());
    slot(2) = Scrollslot{1.0, static_cast<double>(v.total), 1.0, 1.0, 1.0, static_cast<double>(v.nvis), 0.0};
    if (v.nvis < v.total) {
        scrollstate.vslot = 2;
        v.vbase = last;
        vscrolldraw(v.x2 - v.lh - v.bd - ox - 1, v.y1 + v.th + v.bd - oy + 1, v.lh, hv, last, 0.0, v.vfrac());
        vscrollbar(1, 0, v.vbase, 0, v.vfrac());
        v.wv = v.lh;
        v.off = 0;
    } else {
        v.wv = 0;
        v.off = 5;
    }
    slot(3) = Scrollslot{1.0, 133.0, 1.0, 1.0, 1.0, 10.0, 0.0};
    const int wh2 = (v.x2 - v.x1) - 2 * v.bd - v.wv - 4;
    const int k = std::min(static_cast<int>(wh2 / v.cw), 133);
    // Share of the columns in view: 66 that fit give 66 / 132 = 0.5.
    v.hfrac = k / 132.0;
    scrollstate.hslot = 3;
    v.hbase = last;
    hscrolldraw(v.x1 + v.bd - ox, v.y2 - v.bd - v.sh - v.lh - oy - 2, wh2, v.lh, last, 0.0, v.hfrac);
    slider(1, 0, v.hbase, 0, "", 0, v.hfrac);

    bevelbox(v.x1 + v.bd, v.y2 - v.bd - v.sh, v.x2 - v.bd, v.y2 - v.bd, 0, 0);
    const int bw = pixwidth("Cancel") + v.lh;
    const int by = (v.y2 - v.bd - v.sh) + (v.sh - v.lh) / 2;
    const int right = v.x2 - v.bd;
    if (mode != 5) {
        const int bx = right - 2 * (v.lh + bw);
        regcontrol(last, bx, by, bx + bw, by + v.lh, 1, 1, 0, 1);
        drawbutton(last, 1, v.edit ? "Accept" : mode == 9 ? "Save" : "Print");
    }
    regcontrol(last, right - v.lh - bw, by, right - v.lh, by + v.lh, 1, 1, 0, 1);
    drawbutton(last, 1, "Cancel");
    winstack.lastentry[v.level] = last;
    // The default focus is counted from the level's base. It falls on the first button, or on
    // Cancel in mode 5, where that is the only one.
    winstack.deffocus[v.level] = (mode == 5 ? last : last - 1) - v.base;
    waitflagon();

    // Font and metrics are taken again because the button captions drawn in between use the same
    // graphx.
    Graphs(2, kGopStdFont, "", 0, 0);
    v.cw = graphx[1];
    v.ch = graphy[1];
    v.ls = static_cast<int>(1.4 * v.ch) + 1;
    const int* in = winstack.inner[v.level];
    v.xt = static_cast<int>(in[0] + v.cw);
    v.yt = in[1] + v.h;
    v.wt = in[2] - v.wv - v.xt - 3;

    browsepage(slot(2).value, slot(3).value, v.wt, v.ls);
    v.r = 1;
    v.cur = 1;
    v.fc = 1;
    v.enter(v.xt);

    bool printed = false;
    for (;;) {
        int x = 0, y = 0, key = 0;
        do {
            getevent(x, y, key);
        } while (key == kEvRedraw);
        if (key == kEvEscape) { // Esc is Cancel
            status = 2;
            break;
        }

        // Navigation keys become scroll actions or row moves.
        if (key == kEvLeft && v.fc > 1 && v.ci() == 0) {
            haction(v, 1, x, true);
            continue;
        }
        if (key == kEvPageDown) {
            if (brwlines() > v.nvis) vaction(v, 4, y);
            continue;
        }
        if (key == kEvPageUp) {
            vaction(v, 2, y);
            continue;
        }
        if (key == kEvUp || key == kEvDown) {
            x = v.caretx;
            const bool up = key == kEvUp;
            if (up && v.r > 1) {
                --v.r;
            } else if (!up && v.r < v.nvis && v.r < brwlines()) {
                // A move within the window is finished as a click on the new row, with the caret's
                // x. At the top or bottom row the text scrolls by one line instead.
                ++v.r;
            } else {
                if (up && v.r == 1 && v.cur > 1) vaction(v, 1, y);
                if (!up && v.cur < v.total && v.total > v.nvis) vaction(v, 5, y);
                continue;
            }
            key = 0;
            // Aims at the middle of the row: for row 3 and ls 23 that is 57 below yt, and 57 / 23
            // + 1 gives row 3 again in the click code.
            y = static_cast<int>(v.yt + v.ls * (v.r - 0.5));
        }
        if (v.edit) {
            // pos() rather than ci() is tested, so in a field scrolled sideways Backspace at its
            // left edge still deletes a character.
            if (key == kEvBackspace && v.cur > 1 && v.pos() == 0 && v.cur <= brwlines()) {
                join(v);
                continue;
            }
            if (key == kEvCtrlY) {
                remove(v);
                continue;
            }
            if (key == kEvEnter) {
                split(v);
                continue;
            }
        }
        if (key == 0) {
            const int* out = winstack.outer[v.level];
            if (x > out[0] + v.bd && x < out[2] - v.bd - v.wv) {
                const int row = static_cast<int>(static_cast<double>(y - v.yt) / v.ls + 1);
                const int n = static_cast<int>(row + slot(2).value - 1);
                // Clicks below the last row or past the end of the text leave the field where it
                // is.
                if (row >= 1 && row <= v.nvis && n <= brwlines() && y >= v.yt) {
                    v.r = row;
                    v.cur = n;
                    v.enter(x);
                }
            }
            continue;
        }
        if (key < 0) {
            // Navigation keys, Delete only in edit mode; characters and
            // Backspace only in edit mode. Other codes (Esc, Tab, a closed
            // help window) are no keys of a line.
            const bool nav = key <= kEvEnd && key >= kEvDelete && (v.edit || key != kEvDelete);
            const bool typed = (key <= kEvBlank && key >= kEvLastChar) || key == kEvBackspace;
            if (nav || (v.edit && typed)) {
                if (v.active == 1) {
                    textfield(v.xt, v.rowy(v.r), v.wt, v.buf, v.tf, kField, key, v.caretx, v.active, 0);
                    // Each key is stored at once, so brwstore is up to date whenever a scroll,
                    // split, join or deletion reloads the field.
                    if (v.edit) v.store();
                } else {
                    gbeep(100, 100);
                }
            }
            continue;
        }
        // After the offset, 2 to 6 are the vertical bar, 7 to 11 the horizontal one, 12 and 13 the
        // buttons. Without a vertical bar the horizontal one starts at 2, and 2 + 5 = 7.
        const int c = key + v.off;
        if (c >= 2 && c <= 6) {
            vaction(v, c - 1, y);
            continue;
        }
        if (c >= 7 && c <= 11) {
            haction(v, c - 6, x, false);
            continue;
        }
        // In mode 5 Cancel is the first button and arrives here as 12: nothing is printed and
        // status becomes 1.
        if (c == 12) {
            if (v.edit) {
                // Mode 7 writes its file; the text of mode 9 stays in brwstore for the caller.
                if (mode == 7) brwsave();
            } else if (mode != 5 && mode != 9) {
                selwindow(0);
                brwprint();
                printed = true;
            }
            status = 1;
            break;
        }
        if (c == 13) {
            status = 2;
            break;
        }
    }

    if (mode != 9) brwstore.clear();
    normfont();
    dlg.close();
    // The message waits until the browser is closed and the screen below is back.
    if (printed) {
        emptyhook(0);
        std::string name = rstrip(jobfiles[15]);
        if (name.empty()) name = recio::unitname(unitnos.listing);
        msgreport(0, "Information appended to file : " + name, 0);
        emptyhook(1);
    }
}
