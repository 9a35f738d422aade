// Binary structure file, list layer: header block, directory, store and the
// routines that allocate, store, look up, load and register lists.

#include "store/lists.hpp"

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/cmdfile.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cstring>
#include <string>

// Keeps numbered lists in a word-addressed file and moves them through one in-memory store. A
// writer builds its list at store.top, and storelist finds file space, writes the words and then
// updates the directory entry. A reader goes through listinfo to the entry, and fetchlist checks
// it and copies the words back into the store. The directory image, the store indexes and the
// table of held lists are shared state, so bsfreset must run before another file is opened.
Bsfdir bsfdir;
Store store;
Storelists storelists;

namespace {

[[noreturn]] void storeoverflow(listtype k)
{
    msgreport(1111, "1***store overflow*** (list type" + fmti(k, 5) + ")", 1);
    recio::stopwith(" Error"); // not reached: code 1111 stops the run inside msgreport
}

// Name of list k in the missing-list message; 0 for the "Garbage" form.
const char* listname(listtype k)
{
    // A valid list without a name here, such as 35, also gives null and so gets the "Garbage"
    // wording.
    switch (k) {
    case 1: return "cell parameters";
    case 2: return "symmetry";
    case 3: return "cell content";
    case 7: return "reflections";
    case 8: return "positive triplets";
    case 9: return "psi-zero";
    case 10: return "negative triplets";
    case 11: return "enantiomorphous triplets";
    case 15: return "coordinates";
    case 20: return "negative quartets";
    case 21: return "enantiomorphous quartets";
    case 24: return "psi-e triplets";
    case 26: return "one-phase seminvariants";
    case 27: return "two-phases seminvariants";
    default: return nullptr;
    }
}

// Read from the file layer on each call, since the directory image in bsfdir does not hold this
// word.
int nextfree()
{
    std::int32_t f = 0;
    bsfget(kHdrAddr, &f, 1);
    return f;
}

} // namespace

std::uint32_t* Store::at(int i, int n)
{
    // Comparing i with kStoreWords - n + 1 avoids forming i + n, which could overflow. With n = 5
    // the last index accepted is 29996.
    if (i < 1 || n < 0 || i > kStoreWords - n + 1) storeoverflow(curlist);
    return &s[i - 1];
}

// Both copies move the 32 bits unchanged: a word written with setint must be read with integer,
// because real would not convert it.
void Store::copyout(int i, void* v) { std::memcpy(v, at(i), 4); }
void Store::copyin(int i, const void* v) { std::memcpy(at(i), v, 4); }

void storefits(listtype k, int index, int n)
{
    if (index < 1 || n < 0 || index > kStoreWords - n + 1) storeoverflow(k);
}

void bsfreset()
{
    bsfbufinit();
    bsfdir.w.fill(0);
    // Makes the next bsfchkdir read the directory again instead of using the image of the earlier
    // file.
    bsfdir.loaded = -1;
    storelists = Storelists{};
    store.top = 1;
    store.base = 1;
    store.limit = 5000;
    store.curlist = 0;
}

int bsfstart(bool init)
{
    int newfile = 0;
    bsfget(kHdrAddr, bsfdir.w.data(), 10);
    // Any value other than kValidMark would do; it sends an existing file down the same path as a
    // new one.
    if (init) bsfdir(8) = 10001;
    if (bsfdir(8) != kValidMark) {
        bsfcreate();
        newfile = 1;
    }
    bsfchkdir();
    clearlists();
    return newfile;
}

void bsfcreate()
{
    // The directory image doubles as scratch space for the header block, so it is refilled below
    // before the directory itself is written.
    for (int i = 1; i <= kHdrLen; ++i) bsfdir(i) = kBsfEmpty;
    bsfdir(1) = kFirstListAddr;
    bsfdir(2) = kDirLen;
    bsfdir(3) = kDirAddr;
    bsfdir(4) = kHdrLen;
    bsfdir(5) = kTitleWord;
    bsfdir(6) = kEntryLen;
    bsfdir(8) = kValidMark;
    std::string title = jobtitle;
    title.resize(80, ' ');
    for (int i = 0; i < 20; ++i) bsfdir(kTitleWord + i) = recio::pack4(title.substr(4 * i, 4));
    bsfput(kHdrAddr, bsfdir.w.data(), kHdrLen);

    bsfdir.w.fill(0);
    bsfdir(1) = kValidMark;
    bsfdir(2) = kNumLists;
    bsfdir(3) = kDirAddr;
    bsfdir(4) = kDirAddr + kDirLen - 1;
    bsfdir(5) = kEntryLen;
    bsfdir(6) = kDirLen;
    bsfput(kDirAddr, bsfdir.w.data(), kDirLen);

    bsfflush();
    // Reading everything back checks what was written and leaves the directory, not the header, in
    // bsfdir.
    if (bsfreaddir() == -1) bsfcorrupt();
}

// Works in two stages: ten header words give the lengths and addresses, then the title and the
// directory are read with them. Overwrites jobtitle with the stored title, and bsfdir passes from
// header to directory on the way.
int bsfreaddir()
{
    bsfget(kHdrAddr, bsfdir.w.data(), 10);
    // The header's own lengths and addresses steer the reads below; values
    // that would not fit the image can only come from a damaged file.
    const int hdrlen = bsfdir(4), titleword = bsfdir(5);
    const int dirlen = bsfdir(2), diraddr = bsfdir(3);
    // The title takes 20 words, hence hdrlen - 19: with a header of 50 words it may start no later
    // than word 31.
    if (hdrlen < 10 || hdrlen > kDirLen || titleword < 1 || titleword > hdrlen - 19 ||
        dirlen < kEntryLen || dirlen > kDirLen || diraddr < 0)
        return -1;
    bsfget(kHdrAddr, bsfdir.w.data(), hdrlen);
    std::string title;
    for (int i = 0; i < 20; ++i) title += recio::unpack4(bsfdir(titleword + i));
    jobtitle = title;
    bsfdir.w.fill(0);
    bsfget(diraddr, bsfdir.w.data(), dirlen);
    return bsfdir(1) == kValidMark ? 0 : -1;
}

void bsfchkdir()
{
    if (bsfdir.loaded >= 0) return;
    if (bsfreaddir() == -1) bsfcorrupt();
    bsfdir.loaded = 1;
}

void setdirentry(listtype k, int count, int first, int last, int hdrlen, int length)
{
    bsfchkdir();
    if (k <= 0 || k > kNumLists) {
        msgreport(1111, fmti(k, 7) + " is not a valid list type", 1);
        return;
    }
    // Slot 0 holds the directory's own data, so list 15 has e = 90 and uses words 91 to 96.
    const int e = kEntryLen * k;
    bsfdir(e + 1) = k;
    bsfdir(e + 2) = count;
    bsfdir(e + 3) = first;
    bsfdir(e + 4) = last;
    bsfdir(e + 5) = hdrlen;
    bsfdir(e + 6) = length;
    // The whole directory is written back, to the address it records for itself in word 3.
    bsfput(bsfdir(3), bsfdir.w.data(), kDirLen);
}

// first = -1 is the sign that the list is not stored; the other outputs are then left as the
// caller set them, so callers preset those they use.
void listinfo(listtype k, int& count, int& first, int& last, int& hdrlen, int& length)
{
    if (k <= 0) {
        first = -1;
        return;
    }
    bsfchkdir();
    const int e = kEntryLen * k;
    if (k > kNumLists || bsfdir(e + 1) <= 0) {
        first = -1;
        return;
    }
    count = bsfdir(e + 2);
    first = bsfdir(e + 3);
    last = bsfdir(e + 4);
    hdrlen = bsfdir(e + 5);
    length = bsfdir(e + 6);
}

void putlisthdr(listtype k)
{
    store.curlist = k;
    storefits(k, store.top, 5);
    store.setreal(store.top, float(kListMark));
    store.setreal(store.top + 1, float(k));
    // A provisional count; storelist replaces it with the real one just before writing.
    store.setreal(store.top + 2, 1.0f);
    store.setreal(store.top + 3, 0.0f);
    store.setreal(store.top + 4, -1.0f);
}

void listalloc(int n, listtype k, int& count, int& first, int& last, int& hdrlen, int& length)
{
    count = 0;
    int stored = 0;
    listinfo(k, count, first, last, hdrlen, stored);
    // Reuse depends on the length written last, not on the size of the space. After writes of 100
    // and then 60 words, a list of 80 gets new space.
    if (first == -1 || stored < n) {
        // New space at the end of the file; any old space is abandoned.
        // The next free address lies after the directory, and the new list
        // must end below the largest word address.
        const int f = nextfree();
        if (f < kFirstListAddr || n < 0 || n > INT_MAX - f) bsfcorrupt();
        // With f = 1890 and n = 100 the list fills words 1890 to 1989 and the next free word
        // becomes 1990.
        first = f;
        const std::int32_t next = f + n;
        bsfput(kHdrAddr, &next, 1);
        bsfflush();
        last = f + n - 1;
        hdrlen = 0;
    }
    count = count + 1;
    length = n;
}

void storelist(listtype k, int n)
{
    int count = 0, first = 0, last = 0, hdrlen = 0, length = 0;
    listalloc(n, k, count, first, last, hdrlen, length);
    if (k <= 0) {
        listline("");
        listline(fmti(k, 7) + " is not a valid list type");
        return;
    }
    // At least three words are required because the count goes into the third, even for a shorter
    // list.
    storefits(k, store.top, std::max(n, 3));
    store.setreal(store.top + 2, float(count));
    bsfput(first, store.at(store.top, n), n);
    // The entry follows the data, so a new list is not in the directory before its words have been
    // put.
    setdirentry(k, count, first, last, hdrlen, length);
    bsfflush();
}

void loadlist(listtype k, int& count, int& first, int& last)
{
    int ffile = 0, lfile = 0, hdrlen = 0, length = 0;
    listinfo(k, count, ffile, lfile, hdrlen, length);
    // A negative length, or one beyond any store, comes only from a damaged
    // directory entry.
    if (length < 0 || length > INT_MAX - store.top) bsfcorrupt();
    // store.top is not advanced here; a second load without moving it would overwrite this list.
    first = store.top;
    last = store.top + length - 1;
    reglist(k, count, first, last);
    int loaded = 0;
    fetchlist(k, count, first, loaded);
}

void fetchlist(listtype k, int& count, int index, int& loaded)
{
    int first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, count, first, last, hdrlen, length);
    if (first != -1) {
        // An entry that points outside the space the file has given out can
        // only come from damage; reading it would extend the file anywhere.
        const long long end = static_cast<long long>(first) + length - 1;
        if (first < kFirstListAddr || hdrlen > length || end > last || last >= nextfree())
            bsfcorrupt();
        // For a list with a header length only that header is read, and loaded comes back negative
        // to say so.
        const int n = hdrlen > 0 ? hdrlen : length;
        store.curlist = k;
        storefits(k, index, std::max(n, 2));
        bsfget(first, store.at(index, n), n);
        const float word2 = store.real(index + 1);
        // The range test comes first because converting a NaN or a huge real to int is undefined.
        // A mismatch goes on to the fatal message below.
        if (word2 > -1e9f && word2 < 1e9f && static_cast<int>(word2) == k) {
            loaded = hdrlen > 0 ? -n : n;
            return;
        }
        listline("");
        listline("");
        listline(" requested list" + fmti(k, 4) + " has been corrupted");
    }
    const char* name = listname(k);
    const std::string head = name ? std::string("No ") + name : std::string("Garbage");
    msgreport(1111, head + " stored in direct access file.  (list " + fmti(k, 2) + ")", 1);
}

void reglist(listtype k, int count, int first, int last)
{
    int i = 0;
    while (i < storelists.n && storelists.e[i][0] != k) ++i;
    if (i == storelists.n) {
        if (storelists.n == kNumLists) storeoverflow(k);
        ++storelists.n;
    }
    // A list already in the table has its row replaced, so each number appears once.
    storelists.e[i] = {k, count, first, last};
    // Tests only where the next list starts: with limit 5000, a top of 4995 passes and 4996 stops
    // the run.
    if (store.top - store.limit + 5 > 0) storeoverflow(k);
}

void clearlists() { storelists.n = 0; }

int fetchwhole(listtype k, int& count, bool claim)
{
    store.top = store.base;
    int first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, count, first, last, hdrlen, length);
    const int top = store.top;
    if (first != -1) reglist(k, count, top, top + length - 1);
    int loaded = 0;
    fetchlist(k, count, top, loaded);
    // With base 1 and a list of 100 words, top becomes 101, so the next list is placed behind this
    // one.
    if (claim) store.top = top + length;
    return length;
}
