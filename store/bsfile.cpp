// Binary structure file, word layer: page pool, record transfers.

#include "store/bsfile.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

Bsfbuf bsfbuf;

namespace {

void note(char op, int record)
{
    if (op == 'r') ++bsfbuf.reads; else ++bsfbuf.writes;
    if (bsfbuf.tracing) bsfbuf.trace.push_back({op, record});
}

std::span<std::int32_t> asints(std::uint32_t* p, int n)
{
    return {reinterpret_cast<std::int32_t*>(p), static_cast<std::size_t>(n)};
}

// Brings the page of `address` into the buffer and returns the offset of the
// address within it.
int bsfpage(int address)
{
    if (bsfbuf.ready < 0)
        msgreport(1111, " No buffers allocated to the disc routines", 1);
    const int page = address / kBsfRecWords;
    if (bsfbuf.page != page) {
        if (bsfbuf.page != kBsfEmpty && bsfbuf.dirty < 0) {
            xstor(bsfbuf.page, bsfbuf.words.data(), kBsfRecWords);
            bsfbuf.dirty = 0;
        }
        bsfbuf.page = page;
        bsfbuf.dirty = 0;
        xftch(page, bsfbuf.words.data(), kBsfRecWords);
    }
    return address % kBsfRecWords;
}

// A run of words must lie at non-negative addresses that an int can hold;
// anything else can only come from a damaged directory or header.
void checkrun(int address, int n)
{
    if (address < 0 || n > INT_MAX - address) bsfcorrupt();
}

// Walks the run of n words from `address` page by page: each piece of m
// words lies at offset off of the page buffer and at pos of the caller's
// array, and goes to copy(off, pos, m).
template <class F>
void pagerun(int address, int n, F&& copy)
{
    if (n <= 0) return;
    checkrun(address, n);
    int pos = 0;
    while (n > 0) {
        const int off = bsfpage(address);
        const int m = std::min(n, kBsfRecWords - off);
        copy(off, pos, m);
        address += m;
        pos += m;
        n -= m;
    }
}

template <class T>
void moveget(int address, T* dest, int n)
{
    static_assert(sizeof(T) == 4);
    pagerun(address, n,
            [&](int off, int pos, int m) { std::memcpy(dest + pos, bsfbuf.words.data() + off, sizeof(T) * m); });
}

template <class T>
void moveput(int address, const T* src, int n)
{
    static_assert(sizeof(T) == 4);
    pagerun(address, n, [&](int off, int pos, int m) {
        bsfbuf.dirty = -1;
        std::memcpy(bsfbuf.words.data() + off, src + pos, sizeof(T) * m);
    });
}

// A record that cannot be written: the page is given up (the file is
// unchanged by it), so that nothing later tries to write it again, and the
// failure is reported with the file's name and the system's reason.
[[noreturn]] void writefail(const char* routine, int code)
{
    bsfbuf.page = kBsfEmpty;
    bsfbuf.dirty = 0;
    const std::string name = recio::unitname(bsfbuf.unit);
    writefailed(name.empty() ? "the structure file" : name, code,
                std::string(routine) + ": error writing the structure file,");
}

} // namespace

void bsfcorrupt()
{
    msgreport(1111, " The binary structure file has been corrupted", 1);
    recio::stopwith(" Error"); // not reached: code 1111 stops the run inside msgreport
}

void bsfbufinit()
{
    bsfbuf.page = kBsfEmpty;
    bsfbuf.dirty = 0;
    bsfbuf.noextend = false;
    bsfbuf.words.fill(0);
    bsfbuf.ready = 1;
}

void bsfsetnoextend(bool on) { bsfbuf.noextend = on; }

void bsfget(int address, std::uint32_t* dest, int n) { moveget(address, dest, n); }
void bsfput(int address, const std::uint32_t* src, int n) { moveput(address, src, n); }
void bsfget(int address, std::int32_t* dest, int n) { moveget(address, dest, n); }
void bsfput(int address, const std::int32_t* src, int n) { moveput(address, src, n); }
void bsfget(int address, float* dest, int n) { moveget(address, dest, n); }
void bsfput(int address, const float* src, int n) { moveput(address, src, n); }

void bsfflush()
{
    if (bsfbuf.ready < 0) return;
    if (bsfbuf.page != kBsfEmpty && bsfbuf.dirty < 0) {
        xstor(bsfbuf.page, bsfbuf.words.data(), kBsfRecWords);
        bsfbuf.dirty = 0;
    }
}

void xftch(int page, std::uint32_t* buffer, int length)
{
    const int n = std::max(length, 0);
    note('r', page + 1);
    const recio::IoResult r = recio::readrec(bsfbuf.unit, page + 1, asints(buffer, n));
    if (r.ok()) return;
    // A record that cannot be read (the ordinary case: one past the end of
    // the file) becomes a record of zeros.
    const int whole = (n + kBsfRecWords - 1) / kBsfRecWords * kBsfRecWords;
    std::fill(buffer, buffer + whole, 0u);
    if (bsfbuf.noextend) return;
    note('w', page + 1);
    const recio::IoResult w = recio::writerec(bsfbuf.unit, page + 1, asints(buffer, whole));
    if (!w.ok()) writefail("xftch", w.code);
}

void xstor(int page, const std::uint32_t* buffer, int length)
{
    const int whole = (std::max(length, 0) + kBsfRecWords - 1) / kBsfRecWords * kBsfRecWords;
    note('w', page + 1);
    const recio::IoResult w = recio::writerec(
        bsfbuf.unit, page + 1,
        {reinterpret_cast<const std::int32_t*>(buffer), static_cast<std::size_t>(whole)});
    if (!w.ok()) writefail("xstor", w.code);
}
