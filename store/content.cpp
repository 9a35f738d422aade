// List 3 and the form-factor file reader.

#include "store/content.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/scanner.hpp"
#include "records/datasettings.hpp"
#include "platform/recio.hpp"
#include "store/anomtable.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <cmath>
#include <span>

namespace {

// Builds list 3, the element content of the cell with scattering data, and reads it back into
// cellcont. wrcontent keeps the blocks of earlier phases, walks the form-factor file entry by
// entry, fills a record for each element found, corrects the X-ray dispersion terms for the
// wavelength and stores the list last. Blocks vary in length, so contptrs and ldcontent reach a
// phase by walking from the first block, with checkblock testing each one. The helpers share the
// store, the scanner line and cellcont, so the order of reads matters throughout.
constexpr listtype kContent = 3;
// A block is 12 leading words, 22 per element and 5 closing words: two elements take 12 + 44 + 5 =
// 61.
constexpr int kFirstRec = 12; // offset of the first element record in a block
constexpr int kRecLen = 22;
constexpr int kEntryLines = 9;

// Counts in the leading words are kept as reals, hence the rounding on the way back.
int roundint(float x) { return static_cast<int>(std::lround(x)); }

// The atomic-number word of an element record as an integer; -1 for a word
// no element has (negative, 1000 or more, or not a number), which only a
// damaged file can hold.
int atomicnumber(float word) { return word >= 0.0f && word < 1000.0f ? static_cast<int>(word) : -1; }

// The next item of the scanner line (delimited by blanks or commas), "" when
// the line holds no further item.
std::string scanitem()
{
    std::array<std::int32_t, kScanWords> word{};
    int length = 0;
    if (scword(word, length) != 0 || length <= 0) return "";
    // The text is cut from the scanner line itself, whose item start counts from 1; the packed
    // form in word is dropped.
    return std::string(&scanline.cells[scanline.itemstart - 1], static_cast<std::size_t>(length));
}

// Padding keeps one-letter symbols apart from longer ones: "C" becomes "C " and does not match
// "CL". Longer items are cut, so "CL1" does match.
std::string first2(const std::string& s) { return (s + "  ").substr(0, 2); }

// Skips n lines of the form-factor file; 0 or -1.
int skiplines(int unit, int n)
{
    // A count of zero or less skips nothing. Lines go through ffline, so the end of the file is
    // reported here too.
    for (int i = 0; i < n; ++i)
        if (ffline(unit) != 0) return -1;
    return 0;
}

// Reads n numbers of the current scanner line into the record words listed.
int numbersinto(int rec, std::span<const int> words)
{
    // Six places, so a word list may name at most six. Word numbers count from 1 within the
    // record, and nothing is stored when the line does not give its numbers.
    std::array<double, 6> v{};
    const int n = static_cast<int>(words.size());
    if (scnums(std::span<double>(v.data(), n), n) != 0) return -1;
    for (int i = 0; i < n; ++i) store.setreal(rec + words[i] - 1, static_cast<float>(v[i]));
    return 0;
}

// List 3 fetched whole at the store's base; its length in words.
int fetchcontent()
{
    int count = 0;
    return fetchwhole(kContent, count, true);
}

// Checks the block at list offset off and returns the offset of its closing
// position word plus one (where the next block starts).
int checkblock(int off, int length)
{
    // Offsets count from the start of the list, while s is a place in the store.
    const int s = store.base + off;
    // The leading words must lie inside the list before they are read.
    if (off < 0 || off + kFirstRec > length) bsfcorrupt();
    const float nt = store.real(s + 5);
    // The range test comes first and is negated, so a count that is not a number is refused before
    // it is rounded or used for a length.
    if (!(nt >= 0.0f && nt <= Cellcont::kMaxTypes) || roundint(store.real(s + 6)) != kFirstRec ||
        roundint(store.real(s + 7)) != kRecLen)
        bsfcorrupt();
    // For off = 0 and two elements this is 61: the closing word sits at offset 60, holds 61, and
    // the next block starts at 61. The length is tested first so that the closing word is not read
    // from beyond the list.
    const int endpos = off + kFirstRec + kRecLen * roundint(nt) + 5;
    if (endpos > length || store.integer(store.base + endpos - 1) != endpos) bsfcorrupt();
    return endpos;
}

// Ignores the result, as the callers are already failing; the normal end of wrcontent closes the
// unit itself and checks it.
void closeff(int unit) { recio::closeunit(unit); }

} // namespace

int ffline(int unit)
{
    // Clearing first means a failed read leaves no items of the previous line to be scanned.
    scanload("");
    std::string line;
    const recio::IoResult r = recio::readline(unit, line);
    // Running off the end is how a missing element shows itself, so it has its own message.
    if (r.cls == recio::IoClass::eof) {
        msgreport(-1, "Required form factor not found", 1);
        return -1;
    }
    if (!r.ok()) {
        msgreport(r.code, " Read error " + fmti(r.code, 5) + " on channel " + fmti(unit, 2), 1);
        return -1;
    }
    scanload(line);
    scanline.position = 1;
    return 0;
}

int ffentryline(int unit, int rec)
{
    if (ffline(unit) != 0) return -1;
    // The record's first word must already hold the symbol. Taking the symbol off the line leaves
    // the scanner at the numbers that follow; a different symbol means the reading is out of step
    // with the entry.
    const std::string sym = recio::unpack2(store.integer(rec));
    if (first2(scanitem()) != first2(sym)) {
        msgreport(0, "Required form factor not found", 1);
        return -1;
    }
    return 0;
}

int rdffentry(int rec, double natoms, int linecount, int linemode, int radcode, int unit,
              int /*sfflag*/, int& remaining)
{
    // On entry the scanner stands on the entry's first line, just past its symbol, which wrcontent
    // has read to find the match. On success the unit is left after the entry's last line, ready
    // for the next entry.
    store.setreal(rec + 12, static_cast<float>(natoms));
    // Line 1: atomic number, atomic mass and two further values.
    std::array<double, 4> v{};
    if (scnumsz(v, 4) < 0) return -1;
    store.setreal(rec + 13, static_cast<float>(v[0]));
    store.setreal(rec + 14, static_cast<float>(v[1]));
    store.setreal(rec + 15, static_cast<float>(v[2]));
    store.setreal(rec + 17, static_cast<float>(v[3]));
    // The mass goes to words 15 and 22; ldcontent takes it from word 22.
    store.setreal(rec + 21, static_cast<float>(v[1]));
    // Counts the lines taken so far, from which the number still to be skipped is worked out.
    int used = 1;
    if (radcode == 3) {
        if (skiplines(unit, 6) != 0 || ffentryline(unit, rec) != 0) return -1;
        constexpr int w[] = {3};
        if (numbersinto(rec, w) != 0) return -1;
        used = 8;
    } else if (radcode == 1 && linemode == 1) {
        constexpr int w2[] = {4, 5, 6, 7, 8, 9};
        constexpr int w3[] = {10, 11, 3};
        constexpr int w5[] = {2, 12, 17};
        if (ffentryline(unit, rec) != 0 || numbersinto(rec, w2) != 0) return -1;
        if (ffentryline(unit, rec) != 0 || numbersinto(rec, w3) != 0) return -1;
        // Read all the same, to keep the line count and to check the symbol.
        if (ffentryline(unit, rec) != 0) return -1; // line 4 is not used
        if (ffentryline(unit, rec) != 0 || numbersinto(rec, w5) != 0) return -1;
        used = 5;
    } else {
        return -1; // no other radiation or line mode is selected by this program
    }
    // With 9 lines, X-rays skip 9 - 1 - 5 = 3 and neutrons 9 - 1 - 8 = 0, which leaves the last
    // line to be read in both cases.
    if (skiplines(unit, linecount - 1 - used) != 0) return -1;
    // The last line: the element's name.
    if (ffentryline(unit, rec) != 0) return -1;
    // Padding to 12 characters lets the name be cut into three words of four, however short it is.
    const std::string name = (scanitem() + std::string(12, ' ')).substr(0, 12);
    for (int i = 0; i < 3; ++i) store.setint(rec + 18 + i, recio::pack4(name.substr(4 * i, 4)));
    --remaining;
    return 0;
}

void wrcontent(double wavelength, int& status, int p)
{
    // Selects which lines of an entry rdffentry uses, and is kept in the block as well. status
    // serves both ways below: its incoming value goes out as a message code, then it becomes 0
    // once the title line is read and -1 on the failures that set it.
    const int radcode = datasettings.neutron == 0 ? 1 : 3;
    const int unit = unitnos.aux;
    const int ntypes = cellcont.ntypes;
    std::array<std::string, Cellcont::kMaxTypes> symbols{};
    // The number of types has not been checked yet, so the loop has its own bound to stay inside
    // the array.
    for (int e = 1; e <= ntypes && e <= Cellcont::kMaxTypes; ++e) symbols[e - 1] = first2(cellcont.e(e).symbol);
    const std::string fname(rtrim(instpaths.formfile));

    int ierr = 0;
    if (opnseq(unit, instpaths.formfile, 0, 2, 1, ierr) != 0) {
        msgreport(status, " File not found, file is " + fname, 1);
        status = -1;
        return;
    }
    // The local arrays below have one place per type up to this limit. The file is already open
    // here and must be closed.
    if (ntypes < 0 || ntypes > Cellcont::kMaxTypes) {
        closeff(unit);
        msgreport(kMsgFatal, " Too many element types in the cell content (at most 20)", 1);
        return;
    }

    store.top = store.base;
    int off = 0;
    // A later phase is added behind the earlier ones: contptrs fetches the list and leaves the end
    // of block p - 1, which is where block p starts. Blocks from p onwards are replaced or
    // dropped, since the list is stored with this block as its last.
    if (p > 1) {
        int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
        listinfo(kContent, count, first, last, hdrlen, length);
        if (first == -1) {
            closeff(unit);
            msgreport(-1, "No cell content stored in direct access file.  (list  3)", 1);
            status = -1;
            return;
        }
        int q = p - 1;
        contptrs(q);
        off = cellcont.blockend;
    }
    const int s = store.base + off;
    // With off = 61 and three elements the new list ends at 61 + 12 + 66 + 5 = 144.
    const int endpos = off + kFirstRec + kRecLen * ntypes + 5;
    storefits(kContent, store.base, endpos);
    // Words that an entry does not supply must read as zero, not as leftovers of other lists.
    for (int i = 0; i < endpos - off; ++i) store.setreal(s + i, 0.0f);
    store.top = s;
    putlisthdr(kContent);
    store.top = store.base;
    store.setreal(s + 4, 1.0f);
    store.setreal(s + 5, static_cast<float>(ntypes));
    // checkblock compares this word and the next with the same constants when the block is read
    // back.
    store.setreal(s + 6, static_cast<float>(kFirstRec));
    store.setreal(s + 7, static_cast<float>(kRecLen));
    store.setreal(s + 8, 1.0f);
    store.setreal(s + 9, static_cast<float>(radcode));
    store.setreal(s + 10, static_cast<float>(wavelength));

    auto corrupted = [&](const std::string& text) {
        closeff(unit);
        msgreport(status, text, 1);
        listline(" Possible file corrupted. File is " + fname);
        status = -1;
    };

    recio::rewindunit(unit);
    std::string title;
    const recio::IoResult r = recio::readline(unit, title);
    if (r.cls == recio::IoClass::eof) {
        closeff(unit);
        msgreport(-1, "Required form factor not found", 1);
        status = -1;
        return;
    }
    if (!r.ok()) {
        corrupted(" Read error, code =" + fmti(r.code, 5) + " File is " + fname);
        return;
    }
    status = 0;

    if (ffline(unit) != 0) {
        closeff(unit);
        status = -1;
        return;
    }
    // Skipping whole entries relies on this length, so a file with any other is refused.
    if (scitem() != kEntryLines) {
        closeff(unit);
        status = -1;
        msgreport(-1, "Possible form factor file corrupted!!!", 1);
        return;
    }

    std::array<bool, Cellcont::kMaxTypes> found{};
    int nfound = 0, remaining = ntypes;
    // Records are filled in the order of the file, not of cellcont. With no element types the loop
    // does not run and no entry is read.
    while (nfound < ntypes) {
        if (ffline(unit) != 0) { // end of the file with elements still missing
            closeff(unit);
            status = -1;
            return;
        }
        const std::string item = scanitem();
        int match = 0;
        // An entry headed "#" matches no element but still takes up a full entry and is skipped.
        // found keeps a type from being matched twice.
        if (item != "#")
            for (int e = 1; e <= ntypes && match == 0; ++e)
                if (!found[e - 1] && first2(item) == symbols[e - 1]) match = e;
        if (match == 0) {
            // One line of the entry is already read, so eight remain.
            if (skiplines(unit, kEntryLines - 1) != 0) {
                closeff(unit);
                status = -1;
                return;
            }
            continue;
        }
        // The place follows nfound, while symbol and count come from match: if the third type is
        // found second, its record starts at offset 12 + 22 = 34 of the block.
        const int rec = s + kFirstRec + kRecLen * nfound;
        // Must come before rdffentry, which checks the following lines against this word.
        store.setint(rec, recio::pack2(symbols[match - 1]));
        if (rdffentry(rec, cellcont.e(match).natoms, kEntryLines, 1, radcode, unit,
                      datasettings.sfacfile, remaining) != 0) {
            corrupted(" Possible file corrupted. File is " + fname);
            return;
        }
        found[match - 1] = true;
        ++nfound;
    }
    // The unit has to be free before anomterms is handed the same number.
    if (!recio::closeunit(unit).ok()) {
        corrupted(" Possible file corrupted. File is " + fname);
        return;
    }
    // Line 5 holds f', f'' and mu/rho at Cu K-alpha1; any other X-ray
    // wavelength takes them from the table over wavelength.
    if (radcode == 1 && !atcukalpha1(wavelength)) {
        // Atomic numbers are taken from the records rather than cellcont, so that t[e] belongs to
        // record e whatever order the file had.
        std::array<int, Cellcont::kMaxTypes> z{};
        std::array<AnomTerms, Cellcont::kMaxTypes> t{};
        const auto n = static_cast<std::size_t>(ntypes);
        for (int e = 0; e < ntypes; ++e)
            z[static_cast<std::size_t>(e)] = atomicnumber(store.real(s + kFirstRec + kRecLen * e + 13));
        if (anomterms(unit, anomfile(), wavelength, std::span<const int>(z.data(), n),
                      std::span<AnomTerms>(t.data(), n)) != 0) {
            // Returning before storelist leaves the stored list as it was.
            status = -1;
            return;
        }
        for (int e = 0; e < ntypes; ++e) {
            const int rec = s + kFirstRec + kRecLen * e;
            const AnomTerms& a = t[static_cast<std::size_t>(e)];
            store.setreal(rec + 1, static_cast<float>(a.fp));
            store.setreal(rec + 11, static_cast<float>(a.fpp));
            store.setreal(rec + 16, static_cast<float>(a.murho));
        }
    }
    const int c = s + kFirstRec + kRecLen * ntypes; // the unset word
    store.setreal(c, 0.0f);
    store.setreal(c + 1, static_cast<float>(cellcont.z));
    store.setreal(c + 2, 0.0f);
    // Cleared together with its word in the list, so that the two agree.
    cellcont.mu = 0.0;
    store.setreal(c + 3, static_cast<float>(cellcont.radius));
    // Stored as an integer, unlike the leading counts; it is the value checkblock demands.
    store.setint(c + 4, endpos);
    store.top = store.base;
    storelist(kContent, endpos);
}

void contptrs(int& n)
{
    const int length = fetchcontent();
    int off = 0;
    // Leaves the pointers at block n, or untouched when n is below 1. blockstart and firstrec are
    // places in the store, whereas blockend and end count from the start of the list. Phases
    // beyond kMaxPhases are walked but not entered in end.
    for (int k = 1; k <= n; ++k) {
        cellcont.blockstart = store.base + off;
        cellcont.firstrec = cellcont.blockstart + kFirstRec;
        cellcont.reclen = kRecLen;
        off = checkblock(off, length);
        cellcont.blockend = off;
        if (k <= Cellcont::kMaxPhases) cellcont.end[k] = off;
    }
}

void ldcontent(int& n)
{
    const int length = fetchcontent();
    int off = 0;
    // Each block overwrites the one before in cellcont, so phase n is what remains; the ends of
    // the earlier phases are kept in end.
    for (int k = 1; k <= n; ++k) {
        const int s = store.base + off;
        const int next = checkblock(off, length);
        cellcont.blockstart = s;
        cellcont.firstrec = s + roundint(store.real(s + 6));
        cellcont.reclen = roundint(store.real(s + 7));
        cellcont.ntypes = roundint(store.real(s + 5));
        cellcont.nscatter = 0;
        for (int e = 1; e <= cellcont.ntypes; ++e) {
            const int r = cellcont.firstrec + cellcont.reclen * (e - 1);
            auto word = [&](int w) { return static_cast<double>(store.real(r + w - 1)); };
            Cellcont::Element& el = cellcont.e(e);
            el.symbol = recio::unpack4(store.integer(r));
            el.natoms = word(13);
            el.atomicno = atomicnumber(store.real(r + 13));
            if (el.atomicno < 0) bsfcorrupt();
            el.mass = word(22);
            el.atomval = word(16);
            el.name = recio::unpack4(store.integer(r + 18)) + recio::unpack4(store.integer(r + 19)) +
                      recio::unpack4(store.integer(r + 20));
            el.c = word(3);
            for (int i = 0; i < 4; ++i) {
                // The pairs alternate: i = 3 takes a from word 10 and b from word 11. Neutron
                // scattering keeps just the constant c.
                el.a[i] = datasettings.neutron == 1 ? 0.0 : word(4 + 2 * i);
                el.b[i] = datasettings.neutron == 1 ? 0.0 : word(5 + 2 * i);
            }
            el.fprime = word(2);
            el.fdprime = word(12);
            el.murho = word(17);
            // Atoms of a type in the cell: a count no cell holds would
            // overflow the sum.
            if (!(std::fabs(el.natoms) < 1e7)) bsfcorrupt();
            // For X-rays, types with atomic number 1 or below are left out: 24 C, 36 H and 12 O
            // count as 36, against 72 for neutrons.
            if (datasettings.neutron != 0 || el.atomicno > 1)
                cellcont.nscatter += static_cast<int>(std::lround(word(13)));
        }
        const int c = cellcont.firstrec + cellcont.reclen * cellcont.ntypes;
        cellcont.z = store.real(c + 1);
        cellcont.mu = store.real(c + 2);
        cellcont.radius = store.real(c + 3);
        // checkblock has already found this word equal to next.
        cellcont.blockend = store.integer(c + 4);
        if (k <= Cellcont::kMaxPhases) cellcont.end[k] = cellcont.blockend;
        off = next;
    }
}
