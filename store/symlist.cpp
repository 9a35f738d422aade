// List 2: writing and loading the symmetry of every phase.

#include "store/symlist.hpp"

#include "base/scanner.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/spacegroup.hpp"

#include <cmath>
#include <span>

namespace {

// Converts symmetry between symops/symcodes and the variable-length blocks of list 2, working in
// the shared store from store.base. A block's length follows from its own header, so block k is
// reached only by walking those before it, and checkblock vets each one on the way. wrsym uses
// symptrs to walk to the end of phase p - 1 and appends there. ldsym decodes block after block
// into the same globals, so the last one read stays, and then derives the packed operators. Both
// walks also refresh symptr.
constexpr listtype kSym = 2;

// lattcode of the stored block, indexed by latticeidx (position in "pabcifr").
constexpr int kLattcode[8] = {0, 1, 5, 6, 7, 2, 4, 3};
// latticeidx from lattcode (1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C).
constexpr int kLattidx[8] = {0, 1, 5, 7, 6, 2, 3, 4};
// Lattice points per cell by lattcode.
constexpr double kLattmult[8] = {0, 1, 2, 3, 4, 2, 2, 2};

// The 54 fixed words are 13 header, 16 symbol, 10 matrix and count, 8 text, 6 integers and the
// closing word. Each stored operator adds 12 words plus 1 for its inverse. With nops = 1 and
// centric = 1, n is 2 and the block takes 54 + 13 + 4 = 71 words.
int blocklength(int nops, int centric)
{
    const int n = nops * (centric + 1);
    return 54 + 13 * nops + n * n;
}

// The block header and operators hold whole numbers as reals; this turns them back into counts,
// codes and indices.
int roundint(float x) { return static_cast<int>(std::lround(x)); }

// Checks block words 6 to 8 and the closing word of the block at list offset
// off (list of `length` words at store index base) and returns its length;
// anything out of range can only come from a damaged file.
int checkblock(int base, int off, int length)
{
    // The 13 header words must lie inside the list before any of them is read.
    if (off < 0 || off + 13 > length) bsfcorrupt();
    const int s = base + off;
    const float lat = store.real(s + 5), cen = store.real(s + 6), nops = store.real(s + 7);
    // Written as negated range tests so that a NaN, which fails every comparison, is rejected too.
    // The lattice code later indexes kLattidx and kLattmult.
    if (!(lat >= 1.0f && lat <= 7.0f) || !(cen == 1.0f || cen == 2.0f) ||
        !(nops >= 1.0f && nops <= Symcodes::kMaxStored))
        bsfcorrupt();
    const int len = blocklength(roundint(nops), roundint(cen) - 1);
    // nops alone may be 24, but with the centric factor it must stay within the 48 rows of multab.
    // The length is tested before the closing word is read, since that word's index depends on it.
    if (roundint(nops) * roundint(cen) > Symops::kMaxOps || off + len > length ||
        store.integer(s + len - 1) != off + len)
        bsfcorrupt();
    return len;
}

// List 2 fetched whole at the store's base; its length in words.
int fetchsym(int& count) { return fetchwhole(kSym, count, false); }

} // namespace

void symptrs(int& n)
{
    int count = 0;
    const int length = fetchsym(count);
    int off = 0;
    // With n = 0 nothing is walked and next becomes 0. Phases beyond kMaxPhases are still walked,
    // because next needs their lengths, but get no offset entry.
    for (int k = 1; k <= n; ++k) {
        if (k <= Symptr::kMaxPhases) symptr.offset[k] = off;
        off += checkblock(store.base, off, length);
    }
    symptr.next = off;
}

void wrsym(int p)
{
    int off = 0;
    // Phase 1 starts at offset 0 and needs nothing from the existing list. For a later phase the
    // walk also brings the earlier blocks into the store, which storelist writes out again below.
    if (p > 1) {
        int q = p - 1;
        symptrs(q);
        off = symptr.next;
    }
    if (p >= 1 && p <= Symptr::kMaxPhases) symptr.offset[p] = off;
    const int nops = symcodes.nops, centric = symcodes.centric;
    const int nall = nops * (centric + 1);
    if (nops < 1 || nops > Symcodes::kMaxStored || nall > Symops::kMaxOps)
        recio::stopwith("wrsym: no stored operators"); // the interpreter never leaves these
    const int len = blocklength(nops, centric);
    const int s = store.base + off;
    storefits(kSym, store.base, off + len);

    // top points at the new block only while its list header is put down, then returns to the
    // start of the list.
    store.top = s;
    putlisthdr(kSym);
    store.top = store.base;
    // An index outside 1 to 7 is stored as primitive. Index 5 (i) becomes code 2, which kLattidx
    // turns back into 5 on loading.
    const int li = symcodes.latticeidx >= 1 && symcodes.latticeidx <= 7 ? symcodes.latticeidx : 1;
    store.setreal(s + 5, static_cast<float>(kLattcode[li]));
    store.setreal(s + 6, static_cast<float>(centric + 1));
    store.setreal(s + 7, static_cast<float>(nops));
    store.setreal(s + 8, static_cast<float>(symops.family));
    store.setreal(s + 9, static_cast<float>(symops.semcodes[0]));
    store.setreal(s + 10, 13.0f);
    store.setreal(s + 11, 0.0f);
    // With 4 operators the symbol starts at offset 13 + 48 = 61.
    store.setreal(s + 12, static_cast<float>(12 * nops + 13));

    int w = s + 13;
    for (int op = 1; op <= nops; ++op) {
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) store.setreal(w++, static_cast<float>(symops.rot(op, r, c)));
        for (int r = 1; r <= 3; ++r) store.setreal(w++, static_cast<float>(symops.trans(op, r)));
    }
    for (char ch : symops.symbol) store.setint(w++, recio::pack1(ch == '\0' ? ' ' : ch));
    // Column by column, unlike the rotations above; ldsym reads in the same order.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) store.setint(w++, symops.semmatrix[r][c]);
    store.setint(w++, symops.semcount);
    for (const std::string& t : symops.semvector) store.setint(w++, recio::pack4(t));
    for (const std::string& t : symops.semcondition) store.setint(w++, recio::pack4(t));
    for (int i = 1; i < 7; ++i) store.setint(w++, symops.semcodes[i]);

    // Inverse of each stored operator, found among the stored rotations.
    const int rot0 = s + 13;
    // Operator 1 is taken to be the identity, its own inverse, so the search starts at operator 2.
    store.setint(w++, 1);
    for (int k = 2; k <= nops; ++k) {
        std::array<double, 9> m{}; // by columns
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[c * 3 + r] = store.real(rot0 + 12 * (k - 1) + 3 * r + c);
        std::array<int, 9> inv{};
        inv3x3(m, inv);
        int found = 0;
        for (int j = 1; j <= nops && found == 0; ++j) {
            bool same = true;
            // Exact comparison works because rotation entries are small integers, which a float
            // holds without error.
            for (int r = 0; r < 3 && same; ++r)
                for (int c = 0; c < 3 && same; ++c)
                    same = store.real(rot0 + 12 * (j - 1) + 3 * r + c) == static_cast<float>(inv[c * 3 + r]);
            if (same) found = j;
        }
        // Each inverse must be among the nops stored rotations themselves; the partners implied by
        // a centre of symmetry are not tried.
        if (found == 0) recio::stopwith("333");
        store.setint(w++, found);
    }
    for (int i = 1; i <= nall; ++i)
        for (int j = 1; j <= nall; ++j) store.setint(w++, symops.multab[i - 1][j - 1]);
    // The closing word equals the offset of the next block, and checkblock compares it on every
    // later walk.
    store.setint(w, off + len);
    storelist(kSym, off + len);
}

void ldsym(int& n)
{
    if (n < 1) return;
    int count = 0;
    const int length = fetchsym(count);
    // s outlives the loop because the lattice code of phase n is read through it afterwards.
    int off = 0, s = store.base;
    for (int k = 1; k <= n; ++k) {
        const int len = checkblock(store.base, off, length);
        if (k <= Symptr::kMaxPhases) symptr.offset[k] = off;
        s = store.base + off;
        const int nops = roundint(store.real(s + 7));
        const int centric = roundint(store.real(s + 6)) - 1;
        const int nall = nops * (centric + 1);
        symcodes.nops = nops;
        symcodes.centric = centric;
        symcodes.latticeidx = kLattidx[roundint(store.real(s + 5))];
        symops.family = roundint(store.real(s + 8));
        symops.semcodes[0] = roundint(store.real(s + 9));
        symops.gencount = roundint(store.real(s + 11));

        int w = s + 13;
        for (int op = 1; op <= nops; ++op) {
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c) symops.rot(op, r, c) = roundint(store.real(w++));
            for (int r = 1; r <= 3; ++r) symops.trans(op, r) = store.real(w++);
        }
        for (char& ch : symops.symbol) ch = recio::unpack1(store.integer(w++));
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) symops.semmatrix[r][c] = store.integer(w++);
        symops.semcount = store.integer(w++);
        for (std::string& t : symops.semvector) t = recio::unpack4(store.integer(w++));
        for (std::string& t : symops.semcondition) t = recio::unpack4(store.integer(w++));
        for (int i = 1; i < 7; ++i) symops.semcodes[i] = store.integer(w++);
        // The stored inverses are not kept in symops, but must be stepped over to reach the
        // multiplication table.
        w += nops; // inverse table
        for (int i = 1; i <= nall; ++i)
            for (int j = 1; j <= nall; ++j) {
                const int e = store.integer(w++);
                if (e < 1 || e > nall) bsfcorrupt(); // operator numbers index the tables
                symops.multab[i - 1][j - 1] = e;
            }
        off += len;
    }
    symptr.next = off;
    symcodes.lattmult = kLattmult[roundint(store.real(s + 5))];
    // The whole list is registered, including blocks after phase n, and top moves past it so that
    // later data does not overwrite it.
    reglist(kSym, count, store.base, store.base + length - 1);
    store.top = store.base + length;
    // The packed form is not stored in list 2, so it is rebuilt here, once the loop has left phase
    // n's operators and nops in place.
    packsym(symops.rotation, symops.translation, symcodes.nops, symcodes.packedrot,
            symcodes.packedtrans);
}
