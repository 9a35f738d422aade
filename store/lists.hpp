#pragma once
// Binary structure file, list layer: the header block at word 1600, the
// directory of 39 list slots at word 1650, the lists laid one after another
// from word 1890, and the in-memory word store into which a list is built
// before it is written and loaded when it is read.
//
// Header block (50 integers): next free word, directory length, directory
// address, header length, first title word, entry length, -, initialised
// mark 10000, -, -, 20 title words (4 characters each), -.
// Directory (240 integers): valid mark 10000, 39 entries, own address, own
// last word, entry length, own length, then entry k at words 6k+1..6k+6:
// [k or 0, times stored, first word, last word of its space, header length
// (record lists) or 0, length written last].
// Every list opens with the list header, five reals: 11111.0, the list
// number, times stored, 0.0, -1.0.

#include <array>
#include <cstdint>

using listtype = int; // list number, 1 to 39

inline constexpr int kHdrAddr = 1600;   // header block
inline constexpr int kHdrLen = 50;
inline constexpr int kDirAddr = kHdrAddr + kHdrLen;      // 1650
inline constexpr int kDirLen = 240;
inline constexpr int kEntryLen = 6;
inline constexpr int kNumLists = kDirLen / kEntryLen - 1; // 39
inline constexpr int kFirstListAddr = kDirAddr + kDirLen; // 1890
inline constexpr int kTitleWord = 11;   // header word where the title begins
inline constexpr int kValidMark = 10000;
inline constexpr int kListMark = 11111;
inline constexpr int kStoreWords = 30000;

// In-memory image of the directory (also used to assemble the header block).
struct Bsfdir {
    std::array<std::int32_t, kDirLen> w{};
    int loaded = -1; // 1 when the image holds the directory of the open file
    std::int32_t& operator()(int i) { return w[i - 1]; } // word i, from 1
};
extern Bsfdir bsfdir;

// The word store S(1..30000); each word is a real or an integer by the
// layout of the list it belongs to.
struct Store {
    std::array<std::uint32_t, kStoreWords> s{};
    int top = 1;      // where the next list is placed
    int limit = 5000; // reglist refuses to register a list at top > limit - 5
    int base = 1;     // writers and loaders start by setting top := base
    int curlist = 0;  // list being built or loaded, named by an overflow

    // Word i (from 1) as a pointer valid for n words; an index outside the
    // store ends the run with the overflow message.
    std::uint32_t* at(int i, int n = 1);
    float real(int i) { float v; copyout(i, &v); return v; }
    std::int32_t integer(int i) { std::int32_t v; copyout(i, &v); return v; }
    void setreal(int i, float v) { copyin(i, &v); }
    void setint(int i, std::int32_t v) { copyin(i, &v); }

private:
    void copyout(int i, void* v);
    void copyin(int i, const void* v);
};
extern Store store;

// Table of lists held in the store: [list number, times stored, first store
// index, last store index].
struct Storelists {
    std::array<std::array<int, 4>, kNumLists> e{};
    int n = 0;
};
extern Storelists storelists;

// Forgets everything held of the file opened before: page pool, directory
// image, table of lists held, store indexes. Runs before every opening.
void bsfreset();
// After the file is open: reads the header block's first words, initialises
// the file when `init` is set or the file is new, loads the directory and
// empties the table of lists held. Returns 1 when the file was initialised.
int bsfstart(bool init);

void bsfcreate();
int bsfreaddir(); // 0, or -1 when the directory's valid mark is wrong
void bsfchkdir();
void setdirentry(listtype k, int count, int first, int last, int hdrlen, int length);
void listinfo(listtype k, int& count, int& first, int& last, int& hdrlen, int& length);
void putlisthdr(listtype k);
void storelist(listtype k, int n);
void listalloc(int n, listtype k, int& count, int& first, int& last, int& hdrlen, int& length);
void loadlist(listtype k, int& count, int& first, int& last);
void fetchlist(listtype k, int& count, int index, int& loaded);
void reglist(listtype k, int count, int first, int last);
void clearlists();

// Fetches list k whole at the store's base and registers it there; gives its
// length in words and its count. With `claim` the store's top moves past the
// list, else it stays at the base.
int fetchwhole(listtype k, int& count, bool claim);

// Ends the run with the overflow message unless the n words from store index
// `index` lie within the store. Writers call it before they build a list.
void storefits(listtype k, int index, int n);
