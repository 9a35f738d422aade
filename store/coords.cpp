// Lists 15 and 35: the atoms of every phase.

#include "store/coords.hpp"

#include "base/messages.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kHeader = 33;
constexpr int kRecord = 11;
// Header words of the eight single viewer reals, in order.
constexpr int kViewWords[8] = {11, 12, 14, 15, 16, 22, 23, 24};

int roundint(float x) { return static_cast<int>(std::lround(x)); }

// List k fetched whole at the store's base; its length in words.
int fetchcoords(listtype k)
{
    int count = 0;
    return fetchwhole(k, count, true);
}

// Puts the viewer settings back from the header at store index s.
void getsettings(int s, bool matrix)
{
    viewsettings.flag = roundint(store.real(s + 8));
    for (int i = 0; i < 8; ++i) viewsettings.words[i] = store.real(s + kViewWords[i] - 1);
    if (!matrix) return;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) viewsettings.m(r, c) = store.real(s + 24 + 3 * (r - 1) + c - 1);
}

// Walks the blocks of phases 1 to n of the list at the store's base, checking
// header and block ends; returns the position of phase n's count and leaves
// its atom count in natoms and its end position in lastend. unpack copies
// each block's atoms to atomtab.
int walk(listtype k, int& natoms, int n, bool unpack, int* lastend = nullptr)
{
    const int length = fetchcoords(k);
    const int s = store.base;
    if (length < kHeader || roundint(store.real(s + 5)) != kHeader ||
        roundint(store.real(s + 6)) != kRecord)
        bsfcorrupt();
    getsettings(s, unpack);
    int end = 0, pos = 0;
    natoms = 0;
    for (int q = 1; q <= n; ++q) {
        pos = kHeader + 1 + end;
        if (pos + 1 > length) bsfcorrupt();
        const int cnt = store.integer(s + pos - 1);
        if (cnt < 0 || cnt > Atomtab::kMaxAtoms) bsfcorrupt();
        const int last = pos + kRecord * cnt + 2;
        if (last > length || store.integer(s + last - 1) != last) bsfcorrupt();
        if (unpack) {
            for (int i = 1; i <= cnt; ++i) {
                const int r = s + pos + kRecord * (i - 1); // first word of record i
                const int w1 = store.integer(r), w3 = store.integer(r + 2);
                // As putrecords writes them: |type| / 100 and type % 100.
                if (w1 < 0 || w1 > (INT_MAX - 99) / 100 || w3 < 0 || w3 > 99) bsfcorrupt();
                int type = 0;
                if (w3 != 0) type = 100 * w1 + w3;
                else type = w1 >= 1 ? -100 * w1 : 100 * w1;
                atomtab.type(i) = type;
                for (int j = 1; j <= 5; ++j) atomtab.par(i, j) = store.real(r + 2 + j);
                atomtab.b(i) = store.real(r + 8);
                atomtab.label(i) = recio::unpack4(store.integer(r + 9)) + recio::unpack4(store.integer(r + 10));
            }
            atomtab.natoms = cnt;
        }
        natoms = cnt;
        end = last;
        if (q <= Coordptr::kMaxPhases) coordptr.end[q] = end;
    }
    if (lastend) *lastend = end;
    return pos;
}

void toomany(int natoms)
{
    if (natoms < 0 || natoms > Atomtab::kMaxAtoms) {
        msgreport(kMsgFatal, " Too many atoms in a phase (at most 400)", 1);
        recio::stopwith(" Error"); // not reached: code 1111 stops the run inside msgreport
    }
}

// Header words 1 to 33 at store index s, with the viewer settings and the
// atom count of the phase written before the last one.
void putheader(listtype k, int s, int prevcount)
{
    store.top = s;
    putlisthdr(k);
    for (int w = 6; w <= kHeader; ++w) store.setreal(s + w - 1, 0.0f);
    store.setreal(s + 5, static_cast<float>(kHeader));
    store.setreal(s + 6, static_cast<float>(kRecord));
    store.setreal(s + 7, static_cast<float>(prevcount));
    store.setreal(s + 8, static_cast<float>(viewsettings.flag));
    store.setreal(s + 9, static_cast<float>(prevcount));
    for (int i = 0; i < 8; ++i) store.setreal(s + kViewWords[i] - 1, static_cast<float>(viewsettings.words[i]));
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            store.setreal(s + 24 + 3 * (r - 1) + c - 1, static_cast<float>(viewsettings.m(r, c)));
}

// The records of the first natoms atoms of atomtab from list position pos
// (the count's position) on.
void putrecords(int s, int pos, int natoms)
{
    for (int i = 1; i <= natoms; ++i) {
        const int r = s + pos + kRecord * (i - 1);
        const int type = atomtab.type(i);
        store.setint(r, std::abs(type) / 100);
        store.setint(r + 1, i);
        store.setint(r + 2, type >= 0 ? type % 100 : 0);
        for (int j = 1; j <= 5; ++j) store.setreal(r + 2 + j, static_cast<float>(atomtab.par(i, j)));
        store.setreal(r + 8, static_cast<float>(atomtab.b(i)));
        const std::string lab = (atomtab.label(i) + std::string(8, ' ')).substr(0, 8);
        store.setint(r + 9, recio::pack4(lab.substr(0, 4)));
        store.setint(r + 10, recio::pack4(lab.substr(4, 4)));
    }
}

// The 33 positions between the previous block (ending at end) and the block
// at pos carry nothing; they are written as zeros rather than as whatever
// the store held, so that storing the same atoms again gives the same list.
void putgap(int s, int end, int pos)
{
    for (int q = std::max(end, kHeader) + 1; q < pos; ++q) store.setreal(s + q - 1, 0.0f);
}

// The word after the records (nothing) and the block's last word, which
// holds its own position.
void putend(int s, int last)
{
    store.setreal(s + last - 2, 0.0f);
    store.setint(s + last - 1, last);
}

void writecoords(listtype k, int natoms, int p)
{
    toomany(natoms);
    store.top = store.base;
    int prevcount = 0, end = 0;
    if (p > 1) {
        // The walk puts the stored settings back; the header gets the caller's.
        const Viewsettings settings = viewsettings;
        walk(k, prevcount, p - 1, false, &end);
        viewsettings = settings;
    }
    const int s = store.base;
    const int pos = kHeader + 1 + end;
    const int last = pos + kRecord * natoms + 2;
    store.curlist = k;
    storefits(k, s, last);

    putheader(k, s, prevcount);
    putgap(s, end, pos);
    store.setint(s + pos - 1, natoms);
    putrecords(s, pos, natoms);
    putend(s, last);
    if (p >= 1 && p <= Coordptr::kMaxPhases) coordptr.end[p] = last;
    store.top = s;
    storelist(k, last);
    bsfflush();
}

// The blocks of every phase of the list, phase p's taken from atomtab.
void rewritecoords(listtype k, int natoms, int p)
{
    toomany(natoms);
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, count, first, last, hdrlen, length);
    if (first == -1 && p == 1) {
        writecoords(k, natoms, 1);
        return;
    }

    // The stored blocks: the words of each one's records, copied out of the
    // store before the new list is built over them.
    const int size = fetchcoords(k);
    const int s = store.base;
    if (size < kHeader || roundint(store.real(s + 5)) != kHeader || roundint(store.real(s + 6)) != kRecord)
        bsfcorrupt();
    std::vector<std::vector<std::uint32_t>> blocks; // per phase: count, then the records
    for (int end = 0; end < size;) {
        const int pos = kHeader + 1 + end;
        if (pos + 1 > size) bsfcorrupt();
        const int cnt = store.integer(s + pos - 1);
        if (cnt < 0 || cnt > Atomtab::kMaxAtoms) bsfcorrupt();
        const int blockend = pos + kRecord * cnt + 2;
        if (blockend > size || store.integer(s + blockend - 1) != blockend) bsfcorrupt();
        const std::uint32_t* w = store.at(s + pos - 1, kRecord * cnt + 1);
        blocks.emplace_back(w, w + kRecord * cnt + 1);
        end = blockend;
    }
    const int nphase = std::max(int(blocks.size()), p);
    if (p < 1 || p > int(blocks.size()) + 1) bsfcorrupt();

    auto atoms = [&](int q) { return q == p ? natoms : int(blocks[std::size_t(q - 1)][0]); };
    int total = 0;
    for (int q = 1; q <= nphase; ++q) total += kHeader + kRecord * atoms(q) + 3;
    store.curlist = k;
    storefits(k, s, total);

    putheader(k, s, nphase > 1 ? atoms(nphase - 1) : 0);
    int end = 0;
    for (int q = 1; q <= nphase; ++q) {
        const int pos = kHeader + 1 + end;
        const int blockend = pos + kRecord * atoms(q) + 2;
        putgap(s, end, pos);
        if (q == p) {
            store.setint(s + pos - 1, natoms);
            putrecords(s, pos, natoms);
        } else {
            const std::vector<std::uint32_t>& b = blocks[std::size_t(q - 1)];
            std::copy(b.begin(), b.end(), store.at(s + pos - 1, int(b.size())));
        }
        putend(s, blockend);
        if (q <= Coordptr::kMaxPhases) coordptr.end[q] = blockend;
        end = blockend;
    }
    store.top = s;
    storelist(k, end);
    bsfflush();
}

} // namespace

void wrcoord(int natoms, int p) { writecoords(15, natoms, p); }
void wrcoordkeep(int natoms, int p) { rewritecoords(15, natoms, p); }
void ldcoord(int& natoms, int& n) { walk(15, natoms, n, true); }
void coordptrs(int& natoms, int& n) { walk(15, natoms, n, false); }
void wrcoordsav(int natoms, int p) { writecoords(35, natoms, p); }
void ldcoordsav(int& natoms, int& n) { walk(35, natoms, n, true); }
void coordptrssav(int& natoms, int& n) { walk(35, natoms, n, false); }
