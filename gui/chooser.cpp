// The file chooser and its path and text helpers.

#include "gui/chooser.hpp"

#include "base/runctl.hpp"
#include "gui/choices.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/textfield.hpp"
#include "base/texthelp.hpp"
#include "platform/dirlist.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Drops trailing blanks and NUL characters. The result is a view into the caller's text, so it
// must not outlive that text.
std::string_view rtrimv(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// Trims both ends, not just the left one, and returns a copy; a text of blanks gives an empty
// string.
std::string ltrim(std::string_view s)
{
    const std::size_t k = s.find_first_not_of(' ');
    return k == std::string_view::npos ? std::string() : std::string(rtrimv(s.substr(k)));
}

// Exactly n characters: a longer text is cut, a shorter one filled up with blanks.
std::string padded(std::string_view s, std::size_t n)
{
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

int findfwd(std::string_view text, std::string_view pat, int start)
{
    // An all-blank pattern would vanish when trimmed, so its first character is kept and a search
    // for a single blank still works; an empty pattern finds nothing.
    std::string_view p = rtrimv(pat);
    if (p.empty()) p = pat.substr(0, std::min<std::size_t>(pat.size(), 1));
    if (p.empty()) return 0;
    const int n = trimlen(text), m = static_cast<int>(p.size());
    // Positions count from 1 and a start below 1 is raised to 1. With text "a.b.c", pattern "."
    // and start 3, k = 3 fails on "b" and k = 4 is returned.
    for (int k = std::max(start, 1); k + m - 1 <= n; ++k)
        if (text.substr(static_cast<std::size_t>(k - 1), static_cast<std::size_t>(m)) == p) return k;
    return 0;
}

int findback(std::string_view text, std::string_view pat, int from)
{
    std::string_view p = rtrimv(pat);
    if (p.empty()) p = pat.substr(0, std::min<std::size_t>(pat.size(), 1));
    if (p.empty()) return 0;
    // The limit applies to the end of the match, not its start, which is why k begins at end - m +
    // 1. For "*.cif", pattern "." and from 0, end is 5 and k runs down from 5 to 2.
    const int end = from <= 0 ? trimlen(text) : std::min(from, static_cast<int>(text.size()));
    const int m = static_cast<int>(p.size());
    for (int k = end - m + 1; k >= 1; --k)
        if (text.substr(static_cast<std::size_t>(k - 1), static_cast<std::size_t>(m)) == p) return k;
    return 0;
}

// Called repeatedly with the same pos it walks a path: "/data/ph" becomes "/data/ph/" and yields
// an empty token (pos 2), "data" (pos 7) and "ph" (pos 10). Position 10 lies past the 9
// characters, so a further call changes nothing, and dirtree takes an unmoved pos as the end.
void nexttoken(int& pos, std::string_view text, char delim, std::string& token)
{
    std::string t(rtrimv(text));
    if (t.empty() || t.back() != '/') t += '/';
    if (pos < 1 || pos > static_cast<int>(t.size())) return;
    const std::size_t k = t.find(delim, static_cast<std::size_t>(pos - 1));
    if (k == std::string::npos) return;
    token = t.substr(static_cast<std::size_t>(pos - 1), k - static_cast<std::size_t>(pos - 1));
    pos = static_cast<int>(k) + 2;
}

void splitwords(std::string_view text, char delim, std::vector<std::string>& words)
{
    const std::string_view t = rtrimv(text);
    std::size_t i = 0, w = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == delim) ++i;
        if (i >= t.size()) break;
        std::size_t j = i;
        while (j < t.size() && t[j] != delim) ++j;
        const std::string_view word = t.substr(i, j - i);
        // An existing element that is empty takes the whole word; one with a length acts as a
        // fixed-width field and keeps that length. Elements beyond the last word found are left as
        // they were.
        if (w < words.size()) {
            std::string& e = words[w];
            e = e.empty() ? std::string(word) : padded(word, e.size());
        } else {
            words.emplace_back(word);
        }
        ++w;
        i = j;
    }
}

bool isfilename(std::string_view name)
{
    const std::string_view n = rtrimv(name);
    return n.find_first_not_of(' ') != std::string_view::npos && n.find_first_of("*?") == std::string_view::npos;
}

void freename(std::string_view name, std::string& freed)
{
    const std::string n(rtrimv(name));
    freed = n;
    if (!recio::fileexists(n)) return;
    const std::size_t dot = n.find('.');
    // The first dot separates base and extension, and the cut to 6 leaves room for the two digits:
    // if "longname.dat" exists, the first candidate is "longna01.dat".
    const std::string base = n.substr(0, std::min<std::size_t>(dot == std::string::npos ? n.size() : dot, 6));
    const std::string ext = dot == std::string::npos ? std::string() : n.substr(dot + 1);
    for (int k = 1; k <= 99; ++k) {
        char nn[4];
        std::snprintf(nn, sizeof nn, "%02d", k);
        std::string c = base + nn + "." + ext;
        if (!recio::fileexists(c)) {
            freed = c;
            return;
        }
    }
}

// The list is built in a local vector and moved to the caller at the end, so a failed listing
// leaves the outputs alone. For "/data/ph" the slashes give a depth of 3: "  /", then "data" after
// 6 blanks and "ph" after 8, and then the subdirectories.
void dirtree(std::string_view dir, std::vector<std::string>& items, int& n, int& depth, int& status)
{
    status = 0;
    const std::string path(rtrimv(dir));
    int st = 0;
    std::vector<std::string> subs = platform::listdir(path, "", true, st);
    if (st != 0) {
        status = -1;
        return;
    }
    int d = 1;
    if (path.size() > 1) d = 1 + static_cast<int>(std::count(path.begin(), path.end(), '/')) - (path.back() == '/' ? 1 : 0);
    std::vector<std::string> out;
    out.emplace_back("  /");
    int pos = 1;
    std::string tok;
    if (!path.empty() && path[0] == '/') nexttoken(pos, path, '/', tok); // the root's empty component
    for (int k = 2; k <= d; ++k) {
        const int before = pos;
        nexttoken(pos, path, '/', tok);
        // The path ran out of components before the slash count did; the depth is therefore taken
        // again from the items actually built.
        if (pos == before) break;
        out.push_back(std::string(static_cast<std::size_t>(2 + 2 * k), ' ') + tok);
    }
    d = static_cast<int>(out.size());
    // The mark overwrites the first of the leading blanks, so the text keeps its indentation and
    // length.
    out[static_cast<std::size_t>(d - 1)][0] = '>';
    for (const std::string& s : subs) out.push_back(std::string(static_cast<std::size_t>(2 + 2 * d), ' ') + s);
    items = std::move(out);
    n = static_cast<int>(items.size());
    depth = d;
}

// ---------------------------------------------------------------------------
// The chooser
// ---------------------------------------------------------------------------

namespace {

constexpr int kX1 = 80, kY1 = 55, kX2 = 640, kY2 = 380;
constexpr int kNameMax = 70;

// The mask of a type entry: from the second character after its first ":"
// to its last non-blank.
std::string typemask(std::string_view entry)
{
    // Skips the colon and the character after it: "  Files : *.cif" has its colon at index 8 and
    // the mask starts at 10. An entry without a colon, or with nothing after it, gives an empty
    // mask, and the size test keeps substr from throwing.
    const std::size_t c = entry.find(':');
    if (c == std::string_view::npos || c + 2 > entry.size()) return std::string();
    return std::string(rtrimv(entry.substr(c + 2)));
}

// The state of one open chooser, shared by the drawing helpers and the event loop in filechooser.
// Rows of files and tree carry their mark in the first character. req refers to the caller's
// request, which chosen() fills in, while dir, mask and name are working copies, so that Cancel
// can drop them.
struct Chooser {
    Chooserreq& req;
    std::string dir, mask, name;
    int itype = 1;
    std::vector<std::string> types;
    Rowtexts files, tree;
    int nfiles = 0, ntree = 0, depth = 1;
    int lh = 20, h = 10, bd = 5, th = 20;
    double cw = 8, ch = 16;
    Fieldrects fields{};
    int fx1 = 0, fy1 = 0, fx2 = 0, fy2 = 0; // Files list
    int tx1 = 0, tx2 = 0;                   // tree
    int namex = 0, namey = 0, dirx = 0, dirw = 0;
    int filesfirst = 1, fileslast = 0, filesvis = 0, treefirst = 1, treelast = 0, treevis = 0;
    int fileselected = 0;
    int active = 0, namefirst = 1, caretx = 0;

    explicit Chooser(Chooserreq& r) : req(r) {}

    void listfiles()
    {
        int st = 0;
        files = platform::listdir(dir, mask, false, st);
        nfiles = static_cast<int>(files.size());
        // The selection is a row number of the previous list and means nothing in the new one.
        fileselected = 0;
    }
    bool buildtree()
    {
        int st = 0;
        // When this fails, dirtree has left tree, ntree and depth untouched, so gotodir can still
        // redraw the old tree.
        dirtree(dir, tree, ntree, depth, st);
        if (st != 0) {
            int res = 0;
            msgbox("E R R O R ...", " Drive not ready !", 0, res);
            return false;
        }
        return true;
    }
    // A list box at its fixed control entries; the five bar entries are
    // switched off when the rows fit.
    void drawlist(int slotno, int x1, int y1, int x2, int y2, Rowtexts& rows, int entry, int& first, int& last,
                  int& nvis)
    {
        scrollstate.vslot = slotno;
        // Counting starts one below entry so that the rows become control entry itself. The loop
        // after listbox then registers empty controls up to entry + 5, because the event loop
        // relies on fixed ranges: 3 to 8 for the files, 10 to 15 for the tree.
        int lastctl = entry - 1, roww = 0, sbbase = 0, k = 0;
        const int n = static_cast<int>(rows.size());
        first = 1;
        listbox(x1, y1, x2, y2, n, rows, roww, nvis, lastctl, sbbase, first, last, k);
        while (lastctl < entry + 5) regcontrol(lastctl, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    void drawfiles() { drawlist(2, fx1, fy1, fx2, fy2, files, 3, filesfirst, fileslast, filesvis); }
    void drawtree() { drawlist(3, tx1, fy1, tx2, fy2, tree, 10, treefirst, treelast, treevis); }
    void drawname()
    {
        // Starting from 1 makes the field control 2, whatever has been drawn before, so it can be
        // redrawn at any time under the same number; drawdir starts from 8 for control 9 in the
        // same way.
        int lastctl = 1;
        editfield(namex, namey, -8 * lh, "", name, lastctl, fields, 1);
    }
    void drawdir()
    {
        int lastctl = 8;
        editfield(dirx, namey, -dirw, "", dir, lastctl, fields, 2);
    }
    std::string itemname(int k) const { return ltrim(std::string_view(tree[static_cast<std::size_t>(k - 1)]).substr(1)); }

    // Rebuilds a path from the tree items. With "/", "data", "ph", "a", "b" and depth 3, item 2
    // gives "/data" and item 5 gives "/data/ph/b", since subdirectories hang below the whole
    // current path. Item 1 matches neither branch and leaves "/". The caller keeps the current
    // directory, item depth, away from here.
    void treeclick(int k)
    {
        std::string nd = "/";
        auto add = [&](int i) {
            // The path starts as "/", and this test avoids a double slash behind the root.
            if (nd.back() != '/') nd += '/';
            nd += itemname(i);
        };
        if (k >= 2 && k < depth)
            for (int i = 2; i <= k; ++i) add(i);
        if (k > depth) {
            for (int i = 2; i <= depth; ++i) add(i);
            add(k);
        }
        gotodir(nd);
    }
    // The files and the tree of directory nd.
    void gotodir(const std::string& nd)
    {
        dir = nd;
        drawdir();
        if (buildtree()) {
            drawtree();
        } else {
            // The old tree no longer describes dir, so its marks are cleared before it is shown
            // again.
            for (std::string& t : tree)
                if (!t.empty()) t[0] = ' ';
            drawtree();
        }
        listfiles();
        drawfiles();
        // Unless the caller wants the name kept, a name from the previous directory is dropped and
        // its field stops being edited.
        if (req.keepname == 0) {
            name.clear();
            active = 0;
            drawname();
        }
    }
    bool anymarked() const
    {
        return std::any_of(files.begin(), files.end(), [](const std::string& r) { return !r.empty() && r[0] == '>'; });
    }
    // A new mask typed into the name field ("*.cif", "/data/ph/*.pha")
    // filters the list, from its directory when it names one, instead of
    // being chosen. True when it did; the mask in force is chosen as before
    // (the choosers of a directory return it with the folder).
    bool typedmask()
    {
        const std::string typed = ltrim(name);
        // A name without wildcards is an ordinary choice, and marked rows in a multiple selection
        // take precedence over whatever the name field holds.
        if (typed.find_first_of("*?") == std::string::npos || (req.multi != 0 && anymarked())) return false;
        const std::size_t slash = typed.rfind('/');
        std::string newmask = typed.substr(slash == std::string::npos ? 0 : slash + 1);
        if (newmask.empty()) newmask = "*";
        std::string newdir = dir;
        if (slash != std::string::npos && typed[0] == '/') newdir = slash == 0 ? "/" : typed.substr(0, slash);
        // Nothing new was asked for, so OK goes on and accepts the mask as the name. This is what
        // lets a second OK end the dialog after the first one has only filtered.
        if (newmask == mask && newdir == dir) return false;
        // Set before gotodir, which lists the files with the mask in force.
        mask = newmask;
        if (newdir != dir) gotodir(newdir);
        listfiles();
        drawfiles();
        if (req.keepname == 0) {
            // gotodir may have cleared the name; showing the bare mask makes the next OK compare
            // equal above.
            name = mask;
            active = 0;
            drawname();
        }
        return true;
    }
    // The outputs of OK: a typed absolute path is taken as it is, split
    // into its directory and name; any other name belongs to dir.
    void chosen()
    {
        std::string n = ltrim(name);
        std::string d = dir;
        if (!n.empty() && n[0] == '/') {
            const std::size_t slash = n.rfind('/');
            // For a file directly under the root, such as "/a.cif", the part before the slash
            // would be empty, so "/" is put in its place.
            d = slash == 0 ? "/" : n.substr(0, slash);
            n = n.substr(slash + 1);
        }
        req.drive = " ";
        req.dir = d;
        req.name = n;
    }
};

// The folder of the last OK for each kind of file (the mask the caller
// asked for), kept for the run.
std::map<std::string, std::string>& lastfolders()
{
    static std::map<std::string, std::string> folders;
    return folders;
}

// Where a chooser opens: the caller's directory, else the last folder used
// for that kind of file, else the caller's working folder, else the current
// directory.
std::string startfolder(const Chooserreq& req, const std::string& kind)
{
    // A directory given by the caller is taken without a check, while the remembered and working
    // folders must still exist. The error_code overloads make a vanished folder fall through to
    // the next choice instead of throwing.
    if (std::string d = ltrim(req.dir); !d.empty()) return d;
    std::error_code ec;
    const auto it = lastfolders().find(kind);
    if (it != lastfolders().end() && std::filesystem::is_directory(it->second, ec)) return it->second;
    if (std::string d = ltrim(req.workdir); !d.empty() && std::filesystem::is_directory(d, ec)) return d;
    return std::filesystem::current_path(ec).string();
}

} // namespace

void filechooser(Chooserreq& req, int& status)
{
    // Set first so that the early returns, without graphics or without a saved screen, read as
    // Cancel.
    status = 2;
    if (winmode == 0 || grafopen == 0) return;
    Chooser c(req);
    c.mask = ltrim(req.mask);
    c.name = ltrim(req.name);
    // A file name is turned into a mask by its last dot: "scan.cif" becomes "*.cif". Without a dot
    // the whole name follows the star, so "README" becomes "*README".
    if (!c.mask.empty() && c.mask[0] != '*' && c.mask[0] != '?') {
        const int k = findback(c.mask, ".", 0);
        c.mask = k > 0 ? "*" + c.mask.substr(static_cast<std::size_t>(k - 1)) : "*" + c.mask;
    }
    // Taken before the user can change type or mask, so the folder is stored at OK under the same
    // key that startfolder looks up for the next request of this kind.
    const std::string kind = c.mask;
    c.dir = startfolder(req, kind);
    c.itype = 0;
    for (std::size_t i = 0; i < req.types.size(); ++i)
        if (typemask(req.types[i]) == c.mask) c.itype = static_cast<int>(i) + 1;
    // No entry matched. An empty mask adopts the first type; any other mask gets an entry of its
    // own, added to the caller's vector, where a later call with the same request will find it.
    if (c.itype == 0) {
        if (c.mask.empty() && !req.types.empty()) {
            c.itype = 1;
            c.mask = typemask(req.types[0]);
        } else {
            req.types.push_back("  Files : " + c.mask);
            c.itype = static_cast<int>(req.types.size());
        }
    }
    const bool treeok = c.buildtree();
    // The chooser still opens with an empty tree, so a path can be typed into the name field.
    if (!treeok) {
        c.tree.clear();
        c.ntree = 0;
    }
    c.listfiles();
    if (c.name.empty() && req.keepname == 0) c.name = c.mask;

    // Without a free slot the screen under the chooser could not be put back.
    Dialoglevel dlg(kX1 - 1, kY1 - 1, kX2 + 1, kY2 + 1);
    if (!dlg.saved()) {
        dlg.close();
        gbeep(100, 100);
        return;
    }
    const int savedraw = rawenter;
    rawenter = 0;
    // The chooser numbers its controls from 1 (absolute entries): the
    // level below lends its entries for as long as the chooser is open.
    const int below = dlg.below();
    // Kept so that the level below gets its entry count back after dlg.close(); rawenter is saved
    // and restored around the loop in the same way.
    const int belowlast = winstack.lastentry[below];
    winstack.lastentry[below] = 0;
    int last = 0;
    std::string title = ltrim(req.title).empty() ? std::string("Select File :") : req.title;
    winopen(kX1, kY1, kX2, kY2, title, 0, last);
    c.bd = winstack.border[winlevel];
    c.th = winstack.titleheight[winlevel];
    c.lh = lineheight;
    c.h = c.lh / 2;
    c.ch = fontcell.height;
    c.cw = fontcell.width;
    const int x0 = kX1 + c.bd + 10, y0 = kY1 + c.bd + c.th;
    const int ty = static_cast<int>((c.lh - c.ch) * 0.5);
    textlabel("File Name:", 0, x0, y0 + c.h, 0);
    c.namex = x0;
    c.namey = y0 + c.h + c.lh;
    c.drawname(); // control 2
    c.fx1 = x0;
    c.fy1 = y0 + c.h + 2 * c.lh + 4;
    c.fx2 = x0 + 9 * c.lh;
    c.fy2 = static_cast<int>(kY2 - 3.5 * c.lh);
    c.drawfiles(); // 3 to 8
    c.dirx = x0 + 9 * c.lh + c.h;
    textlabel("Directory:", 0, c.dirx, y0 + c.h, 0);
    c.dirw = static_cast<int>((kX2 - c.dirx - c.bd) - 1.5 * c.lh);
    c.drawdir(); // 9
    // The directory is for display: it changes through the tree or a typed path, not by editing
    // this field.
    ctrltable[9].active = 0;
    c.tx1 = c.dirx;
    c.tx2 = kX2 - c.bd - c.h;
    c.drawtree(); // 10 to 15
    textlabel("File Type:", 0, x0, c.fy2 + c.h, 0);
    // The drawing helpers count in variables of their own, so last has not followed them. It must
    // be 15 here for the type field to become 16 to 22 and the buttons 23 and 24, the numbers the
    // loop below tests.
    last = 15;
    scrollstate.vslot = 4;
    choiceslots.slot = 1;
    // A copy, because choicelist blanks the first character of each row when it opens, and the
    // caller's entries should not change.
    Rowtexts typerows(req.types.begin(), req.types.end());
    int ntypes = static_cast<int>(typerows.size()), tvis = 4, tsel = -c.itype, krows = 0;
    const int fieldy = c.fy2 + c.h + c.lh;
    choicelist(x0, fieldy, x0 + 9 * c.lh, ntypes, typerows, tvis, last, tsel, krows, 1); // 16 to 22
    const int bx = c.tx1 + 5 * c.lh;
    regcontrol(last, bx, fieldy, bx + 4 * c.lh, fieldy + c.lh, 1, 1, 0, 1); // 23
    drawbutton(last, 2, "OK");
    regcontrol(last, bx + 5 * c.lh, fieldy, bx + 9 * c.lh, fieldy + c.lh, 1, 1, 0, 1); // 24
    drawbutton(last, 1, "Cancel");
    winstack.lastentry[winlevel] = last;
    winstack.deffocus[winlevel] = 23;
    waitflagon();
    (void)ty;

    for (;;) {
        int x = 0, y = 0, ctl = 0;
        getevent(x, y, ctl);
        if (ctl == kEvEscape) { // Esc is Cancel
            status = 2;
            break;
        }
        if (ctl < 0) {
            // These codes are negative, so each range is tested from its upper bound down:
            // kEvBlank to kEvLastChar for characters, kEvEnd to kEvDelete for editing keys. Keys
            // count only while the name field is active.
            const bool key = (ctl <= kEvBlank && ctl >= kEvLastChar) || ctl == kEvBackspace || (ctl <= kEvEnd && ctl >= kEvDelete);
            if (c.active == 1 && key) {
                const Fieldrects::value_type& f = c.fields[1];
                const int w = static_cast<int>(f[2] - f[0] - c.cw / 2);
                const int yy = static_cast<int>((c.lh - c.ch) * 0.5 + f[1] + 1 + 1);
                // The name is widened to 256 characters for the edit and trimmed again right
                // after, since the rest of the chooser expects it without padding.
                c.name.resize(256, ' ');
                textfield(f[0], yy, w, c.name, c.namefirst, kNameMax, ctl, c.caretx, c.active, 0);
                c.name = std::string(rtrimv(c.name));
            }
            continue;
        }
        if (ctl == 2) {
            const Fieldrects::value_type& f = c.fields[1];
            const int w = static_cast<int>(f[2] - f[0] - c.cw / 2);
            const int yy = static_cast<int>((c.lh - c.ch) * 0.5 + f[1] + 1 + 1);
            c.name.resize(256, ' ');
            // A click shows the name from its first character again and passes the click's x as
            // the caret position, with 0 in place of a key.
            c.namefirst = 1;
            c.caretx = x;
            textfield(f[0], yy, w, c.name, c.namefirst, kNameMax, 0, c.caretx, c.active, 0);
            c.name = std::string(rtrimv(c.name));
        } else if (ctl >= 3 && ctl <= 8) {
            scrollstate.vslot = 2;
            const int before = c.fileselected;
            // ctl - 2 turns controls 3 to 8 into the part numbers 1 to 6, part 1 being the rows.
            listscroll(ctl - 2, c.filesfirst, c.fileslast, c.filesvis, c.nfiles, 3, c.files, y, 3, 0, req.multi,
                       c.fileselected);
            // The name follows a newly picked row in single selection; scrolling or clicking the
            // same row again leaves a name typed meanwhile alone.
            if (req.multi == 0 && ctl == 3 && c.fileselected != 0 && c.fileselected != before) {
                c.name = ltrim(std::string_view(c.files[static_cast<std::size_t>(c.fileselected - 1)]).substr(1));
                c.active = 0;
                c.drawname();
            }
        } else if (ctl >= 10 && ctl <= 15) {
            scrollstate.vslot = 3;
            int sel = 0;
            for (std::string& t : c.tree)
                if (!t.empty() && t[0] == '>') t[0] = ' ';
            const int nt = static_cast<int>(c.tree.size());
            listscroll(ctl - 9, c.treefirst, c.treelast, c.treevis, nt, 10, c.tree, y, 10, 0, 0, sel);
            // Rows are control 10. Another directory is opened through treeclick, which redraws
            // everything that depends on dir.
            if (ctl == 10 && sel != 0 && sel != c.depth) c.treeclick(sel);
            else if (ctl == 10 && sel == c.depth) {
                // The current directory: its mark only goes.
                c.tree[static_cast<std::size_t>(sel - 1)][0] = ' ';
                c.drawtree();
            }
        } else if (ctl >= 16 && ctl <= 22) {
            scrollstate.vslot = 4;
            choiceslots.slot = 1;
            int l = 15, n = static_cast<int>(typerows.size()), nv = 4, s = c.itype, kr = 0;
            choicelist(x0, fieldy, x0 + 9 * c.lh, n, typerows, nv, l, s, kr, 2);
            // Closing the list without a choice leaves s at the current type, and the files are
            // then not listed again.
            if (s != c.itype && s >= 1) {
                c.itype = s;
                c.mask = typemask(typerows[static_cast<std::size_t>(s - 1)]);
                c.listfiles();
                c.drawfiles();
            }
            // Drawing the closed field anew from 15 gives it entries 16 to 22 once more. The
            // level's last entry is then set to 24 so that OK and Cancel still belong to it.
            int l1 = 15, s1 = -c.itype;
            choicelist(x0, fieldy, x0 + 9 * c.lh, n, typerows, nv, l1, s1, kr, 1);
            winstack.lastentry[winlevel] = 24;
        } else if (ctl == 23) {
            if (c.typedmask()) continue;
            status = 1;
            if (req.multi != 0) {
                namespace fs = std::filesystem;
                std::error_code ec;
                fs::remove("belvoro.tmp", ec);
                const int u = unitnos.rewrite;
                bool ok = recio::openunit(u, "belvoro.tmp", recio::Status::unknown, recio::Form::formatted).ok();
                for (const std::string& row : c.files) {
                    // After a failed write the remaining rows are passed over. Each marked row
                    // gives two lines, the directory padded to 256 characters and the name to 254.
                    if (!ok || row.empty() || row[0] != '>') continue;
                    ok = recio::writeline(u, padded(c.dir, 256)).ok() &&
                         recio::writeline(u, padded(row.size() > 2 ? std::string_view(row).substr(2) : "", 254)).ok();
                }
                // The close stands before && ok so that the unit is closed even when a write has
                // failed.
                if (recio::isconnected(u)) ok = recio::closeunit(u).ok() && ok;
                // An incomplete list is removed and OK turns into Cancel, so the caller does not
                // read half a selection.
                if (!ok) {
                    fs::remove("belvoro.tmp", ec);
                    int res = 0;
                    msgbox("E R R O R ...", " Cannot write belvoro.tmp", 0, res);
                    status = 2;
                }
            }
            if (status == 1) {
                c.chosen();
                // Read after chosen(), so the folder remembered is that of a typed absolute path
                // when there was one.
                lastfolders()[kind] = req.dir;
            }
            break;
        } else if (ctl == 24) {
            status = 2;
            break;
        }
    }
    dlg.close();
    winstack.lastentry[below] = belowlast;
    rawenter = savedraw;
}
