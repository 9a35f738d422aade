// The dialog of the reflection-list copies and the copy itself.

#include "dialogs/reflistdlg.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "gui/browser.hpp"
#include "gui/buttons.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/listbox.hpp"
#include "gui/menus.hpp"
#include "gui/msgbox.hpp"
#include "gui/scrollbar.hpp"
#include "gui/smallctl.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "engine/reflfiles.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Controls: 1 title, 2 the phase rows (3 to 7 their bar), 8 the chosen
// entries (9 to 13 their bar), 14 "Overwrite", 15 "Append", 16 "OK",
// 17 "Cancel".
enum Ctl : int { kLeft = 2, kRight = 8, kOver = 14, kApp = 15, kOK = 16, kCancel = 17 };
// Marked rows beyond the tenth get no entry: follow() stops collecting at this count.
constexpr int kMaxEntries = 10;
// Applied when a file is read and again when the target is written, so no line in a copy is
// longer.
constexpr std::size_t kLineLen = 80;

// phase counts from 1; mode is 1 for Overwrite and 2 for Append. row holds the mode as text too,
// so it has to be rebuilt with entryrow whenever mode changes.
struct Entry {
    int phase = 0, mode = 1;
    std::string row;
};

// Both buffers start as blanks as long as the whole path, so either part fits; the blanks left
// behind the name are trimmed off.
std::string phasename(int p)
{
    const std::string& full = phasefiles.name[static_cast<std::size_t>(p)];
    std::string dir(full.size(), ' '), name(full.size(), ' ');
    splitpath(full, dir, name);
    return std::string(rtrim(name));
}

// phaserow starts with the mark column, which is dropped here: "  abc" in mode 1 becomes "  OVR :
// abc". It must not be empty, since substr(1) would throw.
std::string entryrow(const Entry& e, const std::string& phaserow)
{
    return std::string("  ") + (e.mode == 1 ? "OVR" : "APP") + " : " + phaserow.substr(1);
}

// The lines of an existing file, each cut to 80 characters; false when it
// cannot be opened.
bool readlines(const std::string& name, std::vector<std::string>& lines)
{
    // Lines are added behind what the vector already holds; the caller clears it first if it wants
    // the file alone.
    if (!recio::fileexists(name)) return false;
    std::ifstream in(recio::resolvename(name), std::ios::binary);
    if (!in) return false;
    std::string l;
    while (std::getline(in, l)) {
        // The stream is binary, so a CR LF file leaves the CR at the end of each line.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.size() > kLineLen) l.resize(kLineLen);
        lines.push_back(l);
    }
    // An existing but empty file also gives true, which is why reflcopy tests the source for
    // emptiness separately.
    return true;
}

void box(const std::string& text, int kind)
{
    int result = 0;
    msgbox(" ...", text, kind, result);
}

} // namespace

// A kind outside 80 to 82 is pulled to the nearest one. For 81, k is 1 and the suffixes are "f81"
// and "int"; they carry no dot, so the root has to end in it.
Reflcopynames reflcopynames(int p, int kind)
{
    static const char* const src[3] = {"f80", "f81", "f82"};
    static const char* const dst[3] = {"fo", "int", "cor"};
    const int k = std::clamp(kind, 80, 82) - 80;
    const std::string root = reflroot(p);
    return {root + src[k], root + dst[k]};
}

// The text is built in the shared brwstore, shown by the browser and then written as a whole.
// Appending therefore rewrites the target: its old lines come first, the new list after them.
int reflcopy(int p, int kind, int mode, const std::string& title)
{
    const Reflcopynames n = reflcopynames(p, kind);
    std::vector<std::string> source;
    if (!readlines(n.source, source) || source.empty()) {
        box(" The file " + n.source + " does not exist: run the refinement with print level 2", 0);
        return -1;
    }
    brwstore.clear();
    // The result is not needed: with no target yet nothing is added, and Append then gives the
    // same file as Overwrite.
    if (mode == 2) readlines(n.target, brwstore);
    brwstore.insert(brwstore.end(), source.begin(), source.end());
    int status = 0;
    brwmode = 9;
    guisvc.Browser(status, std::string(rtrim(title)) + " for  " + phasename(p));
    // The lines are taken before the status is looked at, so brwstore is left empty whether the
    // user accepts or rejects. The clear is needed because a moved-from vector has no guaranteed
    // content.
    const std::vector<std::string> lines = std::move(brwstore);
    brwstore.clear();
    if (status != 1) return 0;
    // An existing target is written under the name it has; a new one in the
    // case of the phase file's name.
    const std::string target = recio::fileexists(n.target) ? recio::resolvename(n.target) : n.target;
    bool ok = false;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        ok = static_cast<bool>(out);
        // The first failed write ends the loop through ok.
        for (std::size_t i = 0; ok && i < lines.size(); ++i) {
            std::string l = lines[i];
            if (l.size() > kLineLen) l.resize(kLineLen);
            out << l << '\n';
            ok = static_cast<bool>(out);
        }
        if (ok) {
            // Buffered output may reach the disk only on closing, so a full disk can show up here
            // first; the stream is tested after the close for that reason.
            out.close();
            ok = !out.fail();
        }
    }
    if (!ok) {
        box(" The file " + n.target + " could not be written", 0);
        return -1;
    }
    box(" The file " + n.target + " has been created", 1);
    return 1;
}

// Marks in the left list make entries, the right list shows them with their modes, and the copying
// starts only after "OK". status is 2 from the start, so the early return on "Cancel" needs no
// assignment.
void reflistdlg(int kind, const std::string& title, int& status)
{
    status = 2;
    const int nph = std::clamp(phasefiles.count, 0, kMaxPhases);
    Rowtexts rows;
    // Row p - 1 belongs to phase p. The first of the two blanks is the mark column, where follow()
    // looks for '>'.
    for (int p = 1; p <= nph; ++p) rows.push_back("  " + phasename(p));
    Rowtexts right;
    std::vector<Entry> entries;
    int mode = 1;

    menudraw(41, 0);
    Dialoglevel dlg;
    const int lv = dlg.level();

    const int L = lineheight;
    const int W = 460, H = 260;
    const int x = (winstack.inner[1][0] + winstack.inner[1][2] - W) / 2;
    const int y = (winstack.inner[1][1] + winstack.inner[1][3] - H) / 2;
    const char* const titles[3] = {"Reflections |F| list files (Append/Overwrite)",
                                   "Reflections Intensities list files (Append/Overwrite)",
                                   "Reflections Corrections list files (Append/Overwrite)"};
    int lfirst = 1, llast = 0, lvis = 0, rfirst = 1, rlast = 0, rvis = 0;
    int lx1 = 0, lx2 = 0, rx1 = 0, rx2 = 0, ly1 = 0, ly2 = 0;

    auto rebuildright = [&] {
        right.clear();
        for (const Entry& e : entries) right.push_back(e.row);
    };
    // Both lists share this code; slot picks the scroll bar state, and first, last and nvis belong
    // to the list drawn.
    auto drawlist = [&](int slot, int x1, int x2, Rowtexts& text, int entry, int& first, int& last, int& nvis) {
        scrollstate.vslot = slot;
        int lastctl = entry - 1, roww = 0, sbbase = 0, k = 0;
        nvis = 0;
        if (first < 1) first = 1;
        // Counting starts at entry - 1, so the rows get control number entry. The loop below fills
        // up with empty controls to entry + 5, so a list without a bar still takes six numbers: 2
        // to 7 on the left, 8 to 13 on the right.
        listbox(x1, ly1, x2, ly2, static_cast<int>(text.size()), text, roww, nvis, lastctl, sbbase, first, last, k);
        while (lastctl < entry + 5) regcontrol(lastctl, 0, 0, 0, 0, 0, 0, 0, 0);
    };
    auto drawright = [&] {
        rebuildright();
        const int bb = wincolour(kBodyBack);
        fillbox(rx1, ly1, rx2, ly2, bb, bb);
        // The number of entries may have shrunk, so the list starts again from its top.
        rfirst = 1;
        drawlist(2, rx1, rx2, right, kRight, rfirst, rlast, rvis);
    };
    auto drawmodes = [&] {
        // Counting restarts here on every call, so redrawn buttons keep the numbers 14 and 15.
        int last = kOver - 1;
        const int bx1 = lx1, bx2 = rx2;
        const int by1 = ly2 + L / 2 + 2;
        optionbtn(bx1 + L, by1 + L / 2, "Overwrite", 9, 20, mode == 1 ? 1 : 0, 1, last);
        optionbtn(bx1 + L + (bx2 - bx1) / 2, by1 + L / 2, "Append", 6, 20, mode == 2 ? 1 : 0, 1, last);
    };
    auto draw = [&] {
        int last = 0;
        winopen(x, y, x + W, y + H, titles[std::clamp(kind, 80, 82) - 80], 0, last);
        const int ix1 = winstack.inner[lv][0], ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
        // With an inner width of 440 and L = 16, half is 220 - 24 = 196: a margin of 16 on each
        // side and a gap of 16 between the lists.
        const int half = (ix2 - ix1) / 2 - static_cast<int>(1.5 * L);
        lx1 = ix1 + L;
        lx2 = lx1 + half;
        rx2 = ix2 - L;
        rx1 = rx2 - half;
        ly1 = static_cast<int>(std::lround(y + 2.5 * L));
        const int by = static_cast<int>(std::lround(iy2 - 1.5 * L));
        ly2 = by - 3 * L;
        textlabel("Your choice :", 0, rx1, ly1 - static_cast<int>(fontcell.height) - 2, 0);
        drawlist(1, lx1, lx2, rows, kLeft, lfirst, llast, lvis);
        rebuildright();
        drawlist(2, rx1, rx2, right, kRight, rfirst, rlast, rvis);
        bevelbox(lx1, ly2 + L / 2, rx2, by - L / 2, 1, 1);
        last = kOver - 1;
        drawmodes();
        last = kOK - 1;
        okcancelrow(last, ix1, ix2, by);
        winstack.lastentry[lv] = last;
        winstack.deffocus[lv] = kOK;
    };
    draw();
    waitflagon();

    // The entries follow the marked rows in list order; an entry already
    // made for a phase keeps its mode.
    auto follow = [&] {
        // The list is built anew, so unmarking a phase drops its entry and its mode; marked again,
        // it takes the mode set at that time.
        std::vector<Entry> now;
        for (int p = 1; p <= nph && static_cast<int>(now.size()) < kMaxEntries; ++p) {
            const std::string& r = rows[static_cast<std::size_t>(p - 1)];
            if (r.empty() || r[0] != '>') continue;
            auto old = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.phase == p; });
            Entry e = old != entries.end() ? *old : Entry{p, mode, ""};
            e.row = entryrow(e, "  " + phasename(p));
            now.push_back(e);
        }
        entries = std::move(now);
    };

    bool ok = false;
    for (;;) {
        int px = 0, py = 0, ctl = 0;
        getevent(px, py, ctl);
        if (ctl == kEvEnter) ctl = kOK;
        // Tab acts like a press on the control in focus, except for the two buttons, so it cannot
        // close the dialog.
        if (ctl == kEvTab) {
            ctl = winstack.deffocus[lv];
            if (ctl == kOK || ctl == kCancel) continue;
        }
        if (ctl == kOK) {
            ok = true;
            break;
        }
        if (ctl == kCancel) break;
        waitflagoff();
        if (ctl == kEvRedraw) {
            draw();
        } else if (ctl >= kLeft && ctl < kLeft + 6) {
            // The shared slot must be set before listscroll, as the other list may have used it
            // last. The part passed on is 1 for the rows and 2 to 6 for the bar.
            scrollstate.vslot = 1;
            int sel = 0;
            const int n = static_cast<int>(rows.size());
            listscroll(ctl - kLeft + 1, lfirst, llast, lvis, n, kLeft, rows, py, kLeft, 0, 1, sel);
            // Only a press on the rows can change the marks; scrolling leaves the entries alone.
            if (ctl == kLeft) {
                follow();
                drawright();
            }
        } else if (ctl == kRight && !entries.empty()) {
            // Rows are 1.4 character heights apart and start 0.2 below the top. With ch = 20, a
            // press 50 below the top gives (50 - 4) / 28 = 1.64, so the second visible row.
            const double ch = fontcell.height;
            const int r = rfirst + static_cast<int>(std::floor((py - ctrltable[kRight].y1 - 0.2 * ch) / (1.4 * ch)));
            if (r >= 1 && r <= static_cast<int>(entries.size())) {
                Entry& e = entries[static_cast<std::size_t>(r - 1)];
                // The entry takes the mode now set; it is not toggled. To append a single phase,
                // choose "Append" and then press its entry.
                e.mode = mode;
                e.row = entryrow(e, "  " + phasename(e.phase));
                rebuildright();
                scrollstate.vslot = 2;
                // Only the rows are drawn again, so the scroll position stays, unlike in
                // drawright.
                listrows(right, rfirst, static_cast<int>(right.size()), rlast, rvis, kRight);
            }
        } else if (ctl > kRight && ctl < kRight + 6) {
            scrollstate.vslot = 2;
            int sel = 0;
            listscroll(ctl - kRight + 1, rfirst, rlast, rvis, static_cast<int>(right.size()), kRight, right, py, kRight, 0,
                       0, sel);
        } else if (ctl == kOver || ctl == kApp) {
            // 3 - mode swaps 1 and 2. Entries already made keep their modes.
            mode = 3 - mode;
            drawmodes();
        }
        waitflagon();
    }

    // The dialog is closed first, so the browser and the message boxes of the copies do not open
    // on top of it.
    dlg.close();
    if (!ok) return;
    // Each copy reports its own failure, and a failed or rejected one does not keep the next from
    // running.
    for (const Entry& e : entries) reflcopy(e.phase, kind, e.mode, title);
    status = 1;
}
