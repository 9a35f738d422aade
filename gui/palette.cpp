// The palette file reader.
//
// The file is 89 lines of right-aligned 3-column integers: the set in use,
// then 22 lines per set (drawing colours, window colours, 16 base colours
// as default and current red, green, blue). The reader appends one line,
// the set in use again, as its test that the file can be written back; the
// home directory's file is read first-hand only until the user's copy
// exists and is never written (the write test is the copy's).

#include "gui/palette.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/userconf.hpp"
#include "gui/colours.hpp"
#include "platform/recio.hpp"

#include <string>
#include <vector>

namespace {

constexpr int kLines = 89;

std::string i3format(int fields) { return fields == 1 ? "(I3)" : "(" + std::to_string(fields) + "I3)"; }

// Reads the fields of one line into v[first..first + n - 1]; false when the
// line is missing or a field is no number.
bool readfields(int unit, int n, int* v)
{
    std::vector<recio::InItem> items;
    for (int i = 0; i < n; ++i) items.push_back(&v[i]);
    return recio::readf(unit, i3format(n), items).ok();
}

// The whole file into c and set; 0, or the number of the line that failed.
int readsets(int unit, Colschemes& c, int& set)
{
    int line = 1;
    if (!readfields(unit, 1, &set)) return line;
    if (set < 1 || set > Colschemes::kSets) set = 1; // no such set: the first
    for (int s = 1; s <= Colschemes::kSets; ++s) {
        Colschemes::Set& t = c.set[s];
        for (auto* list : {&t.defdraw, &t.curdraw})
            if (++line, !readfields(unit, Colschemes::kDraw, list->data() + 1)) return line;
        for (auto* list : {&t.defmain, &t.defdialog, &t.curmain, &t.curdialog})
            if (++line, !readfields(unit, Colschemes::kElements, list->data() + 1)) return line;
        for (int k = 0; k < 16; ++k) {
            int ch[6] = {};
            if (++line, !readfields(unit, 6, ch)) return line;
            t.defpal[static_cast<std::size_t>(k)] = rgbpack(ch[0], ch[1], ch[2]);
            t.curpal[static_cast<std::size_t>(k)] = rgbpack(ch[3], ch[4], ch[5]);
        }
    }
    return 0;
}

} // namespace

void rdpalette(int& status)
{
    const int unit = unitnos.aux;
    const std::string name = readablecopy(instpaths.palfile);
    int ierr = 0;
    if (opnseq(unit, name, 0, 2, 1, ierr) != 0) {
        listline(" *** error ***  open error, code =" + fmti(ierr, 5) + " file is " + padto(name, 80));
        winmode = 0;
        status = -2;
        return;
    }

    // Everything into a copy first: a damaged file changes nothing.
    Colschemes read = colschemes;
    int set = 0;
    if (const int bad = readsets(unit, read, set); bad != 0) {
        palbadline = bad;
        recio::closeunit(unit);
        listline(" *** error ***  read error in line" + fmti(bad, 3) + " of file is " + padto(name, 80));
        status = -3;
        return;
    }
    static_assert(kLines == 1 + 4 * 22);
    colschemes = read;
    colset = set;
    const Colschemes::Set& inuse = colschemes.set[colset];

    if (grafopen != 0) {
        std::array<int, 256> pal{};
        for (int k = 0; k < 16; ++k) pal[static_cast<std::size_t>(k)] = inuse.curpal[static_cast<std::size_t>(k)];
        palshades(pal);
    }
    for (int e = 1; e <= Colschemes::kElements; ++e) {
        winscheme[1][static_cast<std::size_t>(e)] = inuse.curmain[static_cast<std::size_t>(e)];
        winscheme[2][static_cast<std::size_t>(e)] = inuse.curdialog[static_cast<std::size_t>(e)];
    }

    // Write test: the set number once more behind the 89 lines read.
    const bool written = inhome(name) || recio::writef(unit, "(I3)", {colset}).ok();
    if (!recio::closeunit(unit).ok() || !written) palwritable = 0;
    status = 0;
}
