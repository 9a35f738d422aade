// Record lists: writing a list record by record, opening one for reading, and
// the sequential readers of the pattern and reflection lists.

#include "store/reclist.hpp"

#include "control/listing.hpp"
#include "control/messages.hpp"
#include "store/bsfile.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

Recreader patreader;
Recreader reflreader;

namespace {

// Header word i (from 1) of the list whose header lies at store index `at`,
// a real holding a whole number.
int hdrword(int at, int i)
{
    const float v = store.real(at + i - 1);
    return v > -1e9f && v < 1e9f ? static_cast<int>(v) : -1;
}

[[noreturn]] void countmismatch(const Recreader& st)
{
    msgreport(1111, " record list" + fmti(st.list, 4) + ": header and records do not agree", 1);
    std::abort(); // code 1111 ends the run inside msgreport
}

} // namespace

int reclistlength(int hdrlen, int reclen, int nrec) { return hdrlen + (nrec + 1) * reclen; }

void putrechdr(int index, int rectype, int reclen, int nrec, int hdrlen)
{
    store.setreal(index + 5, float(rectype));
    store.setreal(index + 6, float(reclen));
    store.setreal(index + 7, float(nrec));
    store.setreal(index + 8, 0.0f);
    store.setreal(index + 9, float(hdrlen));
}

void recliststart(Recreader& st, listtype k, int index)
{
    const int reclen = hdrword(index, 7), nrec = hdrword(index, 8), hdrlen = hdrword(index, 10);
    if (hdrlen < 10 || reclen < 1 || nrec < 0) countmismatch(Recreader{0, 0, 0, 0, k, 0, 0, 0});
    int count = 0, first = 0, last = 0, dirhdr = 0, length = 0;
    listalloc(reclistlength(hdrlen, reclen, nrec), k, count, first, last, dirhdr, length);
    storefits(k, index, hdrlen + reclen);
    store.setreal(index + 2, float(count));
    bsfput(first, store.at(index, hdrlen), hdrlen);
    st = Recreader{first + hdrlen, first, index + hdrlen, reclen, k, 0, hdrlen, index};
}

void reclistput(Recreader& st, const std::uint32_t* rec)
{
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
    if (hdrlen < 10 || reclen < 1 || length < reclistlength(hdrlen, reclen, 0)) bsfcorrupt();
    storefits(k, index, hdrlen + reclen);
    st = Recreader{ffirst + hdrlen, ffirst, index + hdrlen, reclen, k, 0, hdrlen, index};
}

void getpatrec(std::uint32_t* rec)
{
    Recreader& st = patreader;
    std::uint32_t* buf = store.at(st.buf, st.reclen);
    bsfget(st.next, buf, st.reclen);
    st.next += st.reclen;
    ++st.done;
    const int n = std::min(st.reclen, 6);
    std::copy(buf, buf + n, rec);
    std::fill(rec + n, rec + 9, 0u);
}

void getreflrec(std::uint32_t* rec)
{
    Recreader& st = reflreader;
    std::uint32_t* buf = store.at(st.buf, st.reclen);
    bsfget(st.next, buf, st.reclen);
    st.next += st.reclen;
    ++st.done;
    const int n = std::min(st.reclen, 17);
    std::copy(buf, buf + n, rec);
    std::fill(rec + n, rec + 17, 0u);
}
