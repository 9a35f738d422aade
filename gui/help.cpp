// The help display in the web browser and the built-in help viewer.

#include "gui/help.hpp"

#include "base/runctl.hpp"
#include "gui/drawhelp.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/menus.hpp"
#include "gui/menutree.hpp"
#include "gui/msgbox.hpp"
#include "base/texthelp.hpp"
#include "platform/opener.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// helpview closes this unit on both paths that follow a successful open, so that the next topic
// can open it again.
constexpr int kHelpUnit = 44;

// The result is a view into the caller's text and must not outlive it. Trailing NULs go as well as
// blanks.
std::string_view rtrimv(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// The width in pixels comes back in graphx[1], so a call overwrites point 1 of Graphs. Empty text
// is 0 wide and makes no call.
int measure(std::string_view s)
{
    if (s.empty()) return 0;
    Graphs(static_cast<int>(s.size()), kGopTextWidth, s, 0, 0);
    return graphx[1];
}

// Writes one row at the row x; a row that begins with "[" takes no line.
void putrow(Helplayout& lay, std::string text, int t1, int t2)
{
    // The row must be in the list before helplink runs, which reads the last row and takes the
    // list size as its number.
    lay.rows.push_back({lay.rowx, std::move(text)});
    helplink(lay, t1, t2);
    --lay.rowsleft;
    ++lay.rowcount;
}

// Writes the open paragraph as far as it is wider than the room; all of it
// when flush is set.
void overflow(Helplayout& lay, bool flush, int t1, int t2)
{
    // Each pass cuts one row off the front of the paragraph, until the rest fits or nothing is
    // left.
    for (;;) {
        const int room = lay.right - lay.rowx;
        if (lay.para.empty()) return;
        if (measure(lay.para) <= room) {
            if (flush) {
                putrow(lay, lay.para, t1, t2);
                lay.para.clear();
            }
            return;
        }
        // The longest head that fits, broken before a blank when there is one.
        int fit = static_cast<int>(lay.para.size());
        while (fit > 1 && measure(std::string_view(lay.para).substr(0, static_cast<std::size_t>(fit))) > room) --fit;
        int col = fit + 1;
        const int br = wrapcol(lay.para, col);
        // fit stops at 1, so even with no room at all one character leaves the paragraph and the
        // loop gets on.
        int cut = fit;
        if (br > 0) {
            cut = br;
        } else {
            lay.wrapped = true; // a word wider than the row
        }
        std::string head = lay.para.substr(0, static_cast<std::size_t>(cut));
        std::string rest = lay.para.substr(static_cast<std::size_t>(cut));
        const std::size_t k = rest.find_first_not_of(' ');
        // Blanks at the break are dropped, or the next row would start indented by them.
        lay.para = k == std::string::npos ? std::string() : rest.substr(k);
        putrow(lay, std::string(rtrimv(head)), t1, t2);
    }
}

// Writes without measuring: helpfill ends its text lines with overflow, so what is still open fits
// at the present rowx. It must be written before rowx changes.
void writeopen(Helplayout& lay, int t1, int t2)
{
    if (!lay.para.empty()) {
        putrow(lay, lay.para, t1, t2);
        lay.para.clear();
    }
}

// A blank line: the open paragraph and one empty row, or two empty rows.
void blankline(Helplayout& lay, int t1, int t2)
{
    if (!lay.para.empty()) {
        overflow(lay, true, t1, t2);
        // Only after the paragraph has been written at its own x may the row go back to the first
        // indent.
        lay.rowx = lay.indent1;
        putrow(lay, "", t1, t2);
    } else {
        lay.rowx = lay.indent1;
        putrow(lay, "", t1, t2);
        putrow(lay, "", t1, t2);
    }
}

} // namespace

// Looks at the row just appended. Without a "[" it only counts as a plain row; otherwise its first
// bracket becomes a link to topic (t1, t2), and further brackets in the row make no link.
void helplink(Helplayout& lay, int t1, int t2)
{
    const Helprow& row = lay.rows.back();
    const std::size_t b = row.text.find('[');
    if (b == std::string::npos) {
        ++lay.plainrows;
        return;
    }
    const std::size_t e = row.text.find(']', b);
    // The brackets are part of the width: in "see [optics] now" b is 4 and e is 11, giving 8
    // characters. Without a "]" the link runs to the end of the row.
    const std::string_view inside = std::string_view(row.text).substr(b, e == std::string::npos ? std::string::npos : e - b + 1);
    Helplink l;
    // Row numbers of links are 1-based, so users subtract 1 to index rows.
    l.row = static_cast<int>(lay.rows.size());
    l.line = lay.plainrows;
    l.left = row.x + measure(std::string_view(row.text).substr(0, b));
    l.right = l.left + measure(inside) + static_cast<int>(fontcell.width / 2);
    l.t1 = t1;
    l.t2 = t2;
    lay.links.push_back(l);
}

// Feeds one line of the help file into the layout. A line with "#" or "&" only sets an indent;
// "@@" and "@" start a paragraph at the second or first indent; an empty line makes a gap; other
// text joins the open paragraph.
void helpfill(Helplayout& lay, std::string_view line, int t1, int t2)
{
    const std::string_view t = rtrimv(line);
    const std::size_t hash = t.find('#'), amp = t.find('&');
    if (hash != std::string_view::npos) {
        // The text before the mark serves as a ruler: three blanks before "#" put the first indent
        // three blank widths right of start.
        lay.indent1 = lay.start + measure(t.substr(0, hash));
        return;
    }
    if (amp != std::string_view::npos) {
        lay.indent2 = lay.start + measure(t.substr(0, amp));
        lay.second = true;
        return;
    }
    std::string text(t);
    if (text.rfind("@@", 0) == 0) {
        // With no paragraph open, "@@" gives an empty row instead, so it always takes a row.
        if (lay.para.empty()) putrow(lay, "", t1, t2);
        else writeopen(lay, t1, t2);
        lay.second = true;
        text = text.substr(2);
    } else if (!text.empty() && text[0] == '@') {
        writeopen(lay, t1, t2);
        lay.second = false;
        text = text.substr(1);
    } else if (text.empty()) {
        blankline(lay, t1, t2);
        return;
    }
    if (!lay.para.empty()) lay.para += ' ';
    lay.para += text;
    // An indent2 of 0 counts as not set, and the first indent serves instead.
    lay.rowx = lay.second && lay.indent2 != 0 ? lay.indent2 : lay.indent1;
    // Without flush the last part that fits stays open, so that the next line of the file can
    // continue it.
    overflow(lay, false, t1, t2);
}

// Searches forward from the present position without rewinding, so a second call finds the next
// section of the same topic. On success the unit stands just after the header line; otherwise t1
// and t2 keep their values.
void findtopic(int unit, int k1, int k2, int& notfound, int& t1, int& t2, int& count)
{
    notfound = 1;
    std::string line;
    while (recio::readline(unit, line).ok()) {
        if (line.empty() || (line[0] != '/' && line[0] != '\\')) {
            ++count;
            continue;
        }
        if (line[0] != '/') continue;
        int a = 0, b = 0, c = 0, d = 0;
        // The header holds four two-column numbers after the slash: "/ 3 1 5 2" is topic (3, 1)
        // with link target (5, 2).
        if (!recio::readstr(line, "(1x,4i2)", {&a, &b, &c, &d}).ok()) continue;
        // A header whose second key is 0 serves both menu 0 and menu 1.
        if (a == k1 && (b == k2 || (b == 0 && (k2 == 0 || k2 == 1)))) {
            t1 = c;
            t2 = d;
            notfound = 0;
            return;
        }
    }
}

void helpwin(int x1, int y1, int x2, int y2, int k1, int k2)
{
    // The level is raised first, because the words below and winopen belong to the new level.
    raiselevel();
    winstack.frametype[winlevel] = 0;
    winstack.scheme[winlevel] = 2;
    winstack.deffocus[winlevel] = 2;
    int item = 0;
    const int vfirst = menutree.first[1], vlast = menutree.last[1];
    if (k2 == 1 && vfirst >= 1 && vlast >= vfirst) {
        // Menu 1 is the structure viewer's command column, filled only while
        // the viewer runs: its topics are keyed by command code, and the
        // column's own topic (key 0) is that of its Help command (code 14).
        item = vfirst + ((k1 >= 1 && k1 <= vlast - vfirst + 1) ? k1 : 14) - 1;
    } else if (progmode % 10 >= 4) {
        // A key outside 1 to 199 falls back to the tenth item of menu 41; key 3 gives its third.
        item = menutree.first[41] + ((k1 >= 1 && k1 <= 199) ? k1 : 10) - 1;
    } else {
        item = (k1 >= 1 && k1 <= 199) ? k1 : 14;
    }
    std::string label = item >= 1 && item <= Menutree::kItems ? menutree.label[static_cast<std::size_t>(item)] : "";
    // Padded or cut to the fixed label length, so the title has the same number of characters for
    // each topic.
    label.resize(Menutree::kLabel, ' ');
    int last = 0;
    waitflagoff();
    winopen(x1, y1, x2, y2, " Help on " + label, 0, last);
    winstack.lastentry[winlevel] = last;
    waitflagon();
}

// Each pass of the main loop reads one topic, lays it out in rows and pages, opens the window,
// serves its events and takes it down again. A followed link or the way back from one starts
// another pass with new keys.
void helpview()
{
    if (winmode == 0 || grafopen == 0) return;
    const double cw = fontcell.width, ch = fontcell.height;
    const double pitch = 1.5 * ch;
    const int lv = winlevel, nl = std::min(lv + 1, Winstack::kLevels);
    const int bd = winstack.border[nl], th = winstack.titleheight[nl];
    const int* in1 = winstack.inner[1];
    const int avail = (in1[2] - in1[0]) - 40;
    int ww = static_cast<int>(2 * bd + 130 * cw);
    if (ww > avail) ww = avail - 2 * bd;
    const int wx1 = in1[0] + 20 + (avail - ww) / 2, wx2 = wx1 + ww;
    const int height = (in1[3] - in1[1]) - 40;
    const int sh = statusgeom.stripheight;
    // At least one row per page: the page split tests for equality and would never break at a
    // negative count. With height 600, border 5, title and strip 20 each and pitch 22.5, 550 /
    // 22.5 - 2 gives 22 rows.
    const int perpage = std::max(static_cast<int>((height - 2 * bd - th - sh) / pitch - 2), 1);
    const int x0 = static_cast<int>(plotxform.leftmargin) + 2;
    // x0 is taken off here and added again for the link boxes, so that text starts 1.5 characters
    // inside the border.
    const int start = static_cast<int>(wx1 + bd - x0 + 1.5 * cw);
    // Rows are placed from the x origin of the plot transform; so is their
    // right limit, or a wide left margin pushes the text out of the window.
    const int right = static_cast<int>(wx2 - bd - 1.5 * cw) - x0;

    // The topic first asked for is kept, so that closing a linked topic can lead back to it.
    const int askk1 = viewcmd, askk2 = curmenu;
    int k1 = askk1, k2 = askk2;
    bool vialink = false;
    for (;;) {
        Helplayout lay;
        lay.start = start;
        lay.right = right;
        lay.perpage = perpage;
        const std::string file(recio::trimname(instpaths.helpfile));
        // No window of the viewer is open at this point, so leaving needs no clean-up.
        if (!recio::openunit(kHelpUnit, file, recio::Status::old, recio::Form::formatted).ok()) return;
        std::string line;
        recio::readline(kHelpUnit, line);
        // The first line of the file is skipped; the second is read as a ruler line for the
        // default indents.
        if (recio::readline(kHelpUnit, line).ok()) helpfill(lay, line, 0, 0);
        int notfound = 1, t1 = 0, t2 = 0, count = 0;
        findtopic(kHelpUnit, k1, k2, notfound, t1, t2, count);
        if (notfound != 0) {
            recio::closeunit(kHelpUnit);
            int res = 0;
            msgbox("W A R N I N G ...", "Sorry ! Help not available.", 0, res);
            return;
        }
        // Rows and text that the ruler line may have produced are thrown away; its indents stay.
        lay.para.clear();
        lay.rows.clear();
        lay.plainrows = 0;
        lay.rowx = start;
        lay.second = false;
        // An indent2 still 0 means no "&" was found; both indents then become start, even one set
        // by "#".
        if (lay.indent2 == 0) lay.indent1 = lay.indent2 = start;
        while (recio::readline(kHelpUnit, line).ok() && !lay.wrapped) {
            if (!line.empty() && line[0] == '\\') {
                // A backslash line ends a section and writes its open paragraph. The loop's end
                // does not, so the last section needs this line too for its text to show in full.
                blankline(lay, t1, t2);
                int nf = 1;
                findtopic(kHelpUnit, k1, k2, nf, t1, t2, count);
                if (nf != 0) break;
                continue;
            }
            // Further header lines right after the matching one are passed over, so several keys
            // can share one text.
            if (!line.empty() && line[0] == '/') continue;
            helpfill(lay, line, t1, t2);
        }
        recio::closeunit(kHelpUnit);

        // Pages of perpage rows; rows that begin with "[" share the next line.
        lay.pagefirst.assign(1, 0);
        std::vector<int> rowline(lay.rows.size(), 0), rowpage(lay.rows.size(), 0);
        int used = 0;
        for (std::size_t i = 0; i < lay.rows.size(); ++i) {
            const bool shares = !lay.rows[i].text.empty() && lay.rows[i].text[0] == '[';
            if (used == perpage) {
                lay.pagefirst.push_back(static_cast<int>(i));
                used = 0;
            }
            rowpage[i] = static_cast<int>(lay.pagefirst.size()) - 1;
            rowline[i] = used;
            if (!shares) ++used;
        }
        const int npages = static_cast<int>(lay.pagefirst.size());
        int page1rows = 0;
        for (std::size_t i = 0; i < lay.rows.size(); ++i)
            if (rowpage[i] == 0 && !(lay.rows[i].text.size() && lay.rows[i].text[0] == '[')) ++page1rows;
        // The first page sets the height. When there are more pages it is full, so no later page
        // needs more room.
        const int wh = static_cast<int>(2 * bd + th + sh + (std::max(page1rows, 1) + 2) * pitch);
        const int wy1 = in1[1] + ((in1[3] - in1[1]) - wh) / 2, wy2 = wy1 + wh;

        const int savedmenu = curmenu, savedwidth = statwidth, savedscheme = curscheme;
        waitflagoff();
        // The result decides about the restore below: after a failed save, a restore would take an
        // image stored by someone else.
        const bool saved = scrsave(0, 0, graphwin.width, graphwin.height, 1);
        helpwin(wx1, wy1, wx2, wy2, k1, k2);
        const int helplevel = winlevel;
        curmenu = npages > 1 ? 17 : 16;
        const int savedmode = progmode;
        progmode = 1;
        pushbtnrow();
        // Put back before live is worked out, which needs the real mode.
        progmode = savedmode;
        // The button count is the last entry of the level now on top less that of the help window:
        // 43 and 40 give 3. Link controls are numbered after these.
        const int nbuttons = winstack.lastentry[winlevel] - winstack.lastentry[helplevel];
        // Links react only when the topic's menu fits the running mode: menu 1 with a last digit
        // up to 3, menu 41 from 4 on. Otherwise they are plain text.
        const bool live = (k2 == 1 && progmode % 10 <= 3) || (k2 == 41 && progmode % 10 >= 4);
        const int ty = static_cast<int>(wy1 + bd + th + pitch / 2);

        int page = 0;
        // Clears the text area but not the strip with height sh, then draws the rows of the
        // current page and registers its links anew.
        auto drawpage = [&] {
            waitflagoff();
            const int* in = winstack.inner[helplevel];
            const int bg = wincolour(kBodyBack), fg = wincolour(kBodyFore);
            fillbox(in[0] + 1, in[1] + 1, in[2] - 1, in[3] - sh - 2, bg, bg);
            // Counting restarts behind the buttons on each page, so the links of the page before
            // are overwritten in the control table.
            int last = winstack.lastentry[helplevel] + nbuttons;
            // A live link is a box of the button face under its text, with a
            // line under and beside it in the highlight colour.
            struct Linkbox {
                int x1, y1, x2, y2;
            };
            std::vector<Linkbox> boxes;
            if (live)
                for (const Helplink& l : lay.links) {
                    const std::size_t r = static_cast<std::size_t>(l.row - 1);
                    if (rowpage[r] != page) continue;
                    boxes.push_back({l.left + x0, static_cast<int>(ty + rowline[r] * pitch - pitch / 6),
                                     l.right + x0, static_cast<int>(ty + rowline[r] * pitch + pitch)});
                }
            const int face = wincolour(kNormal);
            // The boxes come before the text, which their fill would cover.
            for (const Linkbox& b : boxes) fillbox(b.x1, b.y1, b.x2, b.y2, face, face);
            for (std::size_t i = 0; i < lay.rows.size(); ++i) {
                if (rowpage[i] != page) continue;
                std::string t = lay.rows[i].text;
                // The brackets of the first two links of a row are drawn as blanks.
                for (int n = 0, k = 0; n < 2; ++n) {
                    const std::size_t b = t.find('[', static_cast<std::size_t>(k));
                    if (b == std::string::npos) break;
                    const std::size_t e = t.find(']', b);
                    t[b] = ' ';
                    if (e == std::string::npos) break;
                    t[e] = ' ';
                    k = static_cast<int>(e);
                }
                const int y = static_cast<int>(ty + rowline[i] * pitch);
                if (!t.empty()) origintext(t, static_cast<int>(t.size()), lay.rows[i].x, y, fg);
            }
            for (const Linkbox& b : boxes) {
                drawline(b.x1, b.y2, b.x2, b.y2, hilite);
                drawline(b.x2, b.y1, b.x2, b.y2, hilite);
                // Registered in the order of lay.links; the event loop relies on that order to
                // turn a control number back into its link.
                regcontrol(last, b.x1, b.y1, b.x2, b.y2, 1, 0, 0, 0);
            }
            winstack.lastentry[winlevel] = last;
            waitflagon();
        };
        drawpage();

        bool close = false, follow = false;
        Helplink target{};
        while (!close && !follow) {
            int x = 0, y = 0, ctl = 0;
            getevent(x, y, ctl);
            if (ctl == kEvRedraw) {
                close = true;
            } else if (ctl >= 1 && ctl <= nbuttons) {
                // Control 1 is the menu's first item, so with first 120 control 2 is item 121.
                const int item = menutree.first[curmenu] + ctl - 1;
                const std::string_view lab = rtrimv(menutree.label[static_cast<std::size_t>(item)]);
                // Labels are trimmed only on the right, so " Up" must keep its leading blank. Up
                // on the first page and Down on the last do nothing.
                if (lab == "Cancel") close = true;
                else if (lab == " Up" && page > 0) {
                    --page;
                    drawpage();
                } else if (lab == "Down" && page + 1 < npages) {
                    ++page;
                    drawpage();
                }
            } else if (ctl > nbuttons && live) {
                // Counts this page's links up to the control: with 3 buttons, control 5 is the
                // second link shown.
                int n = nbuttons;
                for (const Helplink& l : lay.links) {
                    if (rowpage[static_cast<std::size_t>(l.row - 1)] != page) continue;
                    if (++n == ctl) {
                        target = l;
                        follow = true;
                        break;
                    }
                }
            } else {
                gbeep(100, 100);
            }
        }
        poplevel();
        // The level is set outright, since the button row may have raised one more than the single
        // poplevel takes off.
        winlevel = lv;
        curmenu = savedmenu;
        statwidth = savedwidth;
        curscheme = savedscheme;
        waitflagoff();
        if (saved) scrsave(0, 0, graphwin.width, graphwin.height, 0);
        waitflagon();
        if (follow) {
            k1 = target.t1;
            k2 = target.t2;
            vialink = true;
            continue;
        }
        // Asked for (3, 1) and gone on to (5, 1) by a link, the first close shows (3, 1) again and
        // the second leaves, because vialink is cleared here.
        if (vialink && (askk2 == 1 || askk2 == 41)) {
            k1 = askk1;
            k2 = askk2;
            vialink = false;
            continue;
        }
        return;
    }
}

namespace {

// What a failed opener tells: its exit status, and for xdg-open what the
// status means.
std::string openerfailure(const std::string& program, int status)
{
    std::string text = program + " ended with status " + std::to_string(status);
    // Only the file name is compared, so a full path to xdg-open matches too; for other programs
    // the bare status is all that is told.
    if (std::filesystem::path(program).filename() != "xdg-open") return text;
    switch (status) {
    case 1: return text + " (error in its command line)";
    case 2: return text + " (the file does not exist)";
    case 3: return text + " (no web browser or other program to open it was found)";
    case 4: return text + " (the program that should open it failed)";
    default: return text;
    }
}

// How long an opener may take to fail before it is taken to have shown
// the file (a web browser started in the foreground keeps it running).
constexpr int kOpenerWaitMs = 2000;

} // namespace

// Treats the address as a file path, hands its absolute form to the platform's opener and shows a
// message box only on failure.
void showurl(std::string_view address)
{
    namespace fs = std::filesystem;
    const std::string name(recio::trimname(address));
    std::error_code ec;
    const std::string path = fs::absolute(name, ec).string();
    // When no absolute path can be formed, the name is used as given.
    const std::string shown = ec ? name : path;
    const platform::Openresult r = platform::openurl(shown);
    std::string failure = r.ok ? std::string() : r.reason;
    if (r.started) {
        const std::optional<int> status = platform::openerexit(kOpenerWaitMs);
        // No status within the wait, or status 0, leaves the failure text as it was; a nonzero one
        // replaces it.
        if (status && *status != 0) failure = openerfailure(r.program, *status);
    }
    if (failure.empty()) return;
    int res = 0;
    msgbox("W A R N I N G ...", " Unable to display URL " + shown + ": " + failure, 0, res);
}
