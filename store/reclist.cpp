// Record lists: writing a list record by record, opening one for reading, and
// the sequential readers of the pattern and reflection lists.

#include "store/reclist.hpp"

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Moves record lists between the file and a one-record buffer in the store that sits right behind
// the list's header. For writing, rechdrstart builds the header, then reclistwrite runs
// recliststart, one reclistput per record and reclistend, with the position held in a local
// Recreader. For reading, reclistfixed opens the list and checks its header, after which getpatrec
// or getreflrec takes the records in file order. These two readers are shared state, so opening
// another list through one of them replaces its position.
Recreader patreader;
Recreader reflreader;

namespace {

// Header word i (from 1) of the list whose header lies at store index `at`,
// a real holding a whole number.
int hdrword(int at, int i)
{
    // The range test comes before the cast because converting a float that int cannot hold is
    // undefined. NaN fails both comparisons, so it also gives -1, which the callers' lower limits
    // on lengths and counts reject.
    const float v = store.real(at + i - 1);
    return v > -1e9f && v < 1e9f ? static_cast<int>(v) : -1;
}

[[noreturn]] void countmismatch(const Recreader& st)
{
    msgreport(1111, " record list" + fmti(st.list, 4) + ": header and records do not agree", 1);
    recio::stopwith(" Error"); // not reached: code 1111 stops the run inside msgreport
}

} // namespace

// The extra record is the end record: 100 pattern points take 301 + 101 * 11 = 1412 words.
int reclistlength(int hdrlen, int reclen, int nrec) { return hdrlen + (nrec + 1) * reclen; }

void putrechdr(int index, int rectype, int reclen, int nrec, int hdrlen)
{
    store.setreal(index + 5, float(rectype));
    store.setreal(index + 6, float(reclen));
    store.setreal(index + 7, float(nrec));
    store.setreal(index + 8, 0.0f);
    store.setreal(index + 9, float(hdrlen));
}

int rechdrstart(listtype k, int rectype, int reclen, int nrec, int hdrlen)
{
    store.top = store.base;
    const int h = store.top;
    putlisthdr(k);
    storefits(k, h, hdrlen + reclen);
    // Clearing must come before putrechdr, which fills words 6 to 10. Header words the caller
    // never sets then reach the file as zeros.
    for (int i = 6; i <= hdrlen; ++i) store.setreal(h + i - 1, 0.0f);
    putrechdr(h, rectype, reclen, nrec, hdrlen);
    return h;
}

void reclistwrite(listtype k, int index, int nrec,
                  const std::function<void(int, std::uint32_t*)>& fill)
{
    Recreader st;
    recliststart(st, k, index);
    // One buffer serves all records and is not cleared between them, so a word that fill skips
    // keeps its earlier value. The pattern writer sets only words 1 to 6, so its other five stay
    // zero.
    std::vector<std::uint32_t> rec(std::size_t(st.reclen), 0u);
    for (int i = 1; i <= nrec; ++i) {
        fill(i, rec.data());
        reclistput(st, rec.data());
    }
    reclistend(st);
}

void putreal(std::uint32_t* w, double v)
{
    const float f = static_cast<float>(v);
    std::memcpy(w, &f, 4);
}

bool wholein(float v, int lo, int hi, int& out)
{
    // The half-unit margin only keeps lround in range; the last test decides. With lo = hi = 17,
    // 17.4 passes here and rounds to 17, but is refused for being 0.4 away. By then out has been
    // set, so it counts only when the result is true.
    if (!std::isfinite(v) || v < lo - 0.5f || v > hi + 0.5f) return false;
    out = static_cast<int>(std::lround(v));
    return std::fabs(v - out) < 1e-3f;
}

void recliststart(Recreader& st, listtype k, int index)
{
    const int reclen = hdrword(index, 7), nrec = hdrword(index, 8), hdrlen = hdrword(index, 10);
    if (hdrlen < 10 || reclen < 1 || nrec < 0) countmismatch(Recreader{0, 0, 0, 0, k, 0, 0, 0});
    int count = 0, first = 0, last = 0, dirhdr = 0, length = 0;
    listalloc(reclistlength(hdrlen, reclen, nrec), k, count, first, last, dirhdr, length);
    storefits(k, index, hdrlen + reclen);
    // reclistend reads this count back from header word 3 for the directory entry, so the header
    // must stay in place until the list is closed.
    store.setreal(index + 2, float(count));
    bsfput(first, store.at(index, hdrlen), hdrlen);
    st = Recreader{first + hdrlen, first, index + hdrlen, reclen, k, 0, hdrlen, index};
}

void reclistput(Recreader& st, const std::uint32_t* rec)
{
    // The space was allotted for the record count in header word 8, so one record more would run
    // over the place of the end record.
    if (st.done >= hdrword(st.hdrindex, 8)) countmismatch(st);
    std::uint32_t* buf = store.at(st.buf, st.reclen);
    std::copy(rec, rec + st.reclen, buf);
    bsfput(st.next, buf, st.reclen);
    st.next += st.reclen;
    ++st.done;
}

void reclistend(Recreader& st)
{
    if (st.done != hdrword(st.hdrindex, 8)) countmismatch(st);
    std::uint32_t* buf = store.at(st.buf, st.reclen);
    // The end record repeats the last data record behind its mark.
    if (st.done == 0) std::fill(buf, buf + st.reclen, 0u);
    // The buffer still holds what the last reclistput copied there, so only word 1 changes.
    store.setint(st.buf, kEndRecordMark);
    bsfput(st.next, buf, st.reclen);
    const int count = hdrword(st.hdrindex, 3);
    const int length = reclistlength(st.hdrlen, st.reclen, st.done);
    setdirentry(st.list, count, st.first, st.first + length - 1, st.hdrlen, length);
    bsfflush();
}

void reclistopen(Recreader& st, listtype k)
{
    const int index = store.top;
    int count = 0, first = 0, last = 0;
    loadlist(k, count, first, last);
    int fcount = 0, ffirst = -1, flast = 0, hdrlen = 0, length = 0;
    listinfo(k, fcount, ffirst, flast, hdrlen, length);
    const int reclen = hdrword(index, 7);
    // The shortest valid list is a header and an end record, hence the length for zero records.
    if (hdrlen < 10 || reclen < 1 || length < reclistlength(hdrlen, reclen, 0)) bsfcorrupt();
    storefits(k, index, hdrlen + reclen);
    st = Recreader{ffirst + hdrlen, ffirst, index + hdrlen, reclen, k, 0, hdrlen, index};
}

int reclistfixed(Recreader& st, listtype k, int reclen, int hdrlen, int maxrec)
{
    store.top = store.base;
    const int h = store.top;
    int count = 0, first = -1, last = 0, dirhdr = 0, length = 0;
    listinfo(k, count, first, last, dirhdr, length);
    reclistopen(st, k);
    int len = 0, nrec = 0, hwords = 0;
    // Equal limits make wholein demand exactly the caller's layout. The stored length must also
    // match the count: 3 reflection records need 22 + 17 * 4 = 90 words.
    if (!wholein(store.real(h + 6), reclen, reclen, len) || !wholein(store.real(h + 7), 0, maxrec, nrec) ||
        !wholein(store.real(h + 9), hdrlen, hdrlen, hwords) || dirhdr != hdrlen ||
        length != hdrlen + reclen * (nrec + 1))
        bsfcorrupt();
    return nrec;
}

namespace {

// Next record of an open list: its first `keep` words (at most the record
// length), the rest up to `width` words zero.
void getrec(Recreader& st, std::uint32_t* rec, int keep, int width)
{
    // Nothing here compares done with the record count, so the caller must stop after the count it
    // got on opening; the next read would return the end record. The whole record is read even if
    // fewer words are kept, which keeps next on a record boundary.
    std::uint32_t* buf = store.at(st.buf, st.reclen);
    bsfget(st.next, buf, st.reclen);
    st.next += st.reclen;
    ++st.done;
    const int n = std::min(st.reclen, keep);
    std::copy(buf, buf + n, rec);
    std::fill(rec + n, rec + width, 0u);
}

} // namespace

void getpatrec(std::uint32_t* rec) { getrec(patreader, rec, 6, 9); }

void getreflrec(std::uint32_t* rec) { getrec(reflreader, rec, 17, 17); }
