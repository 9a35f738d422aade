// Reading the trial phase sets of list 16: the header with its two per-set
// arrays, and one record at a time through a one-record buffer in the store.

#include "store/bsfile.hpp"
#include "store/reclist.hpp"

#include <cmath>

Trialreader trialreader;

namespace {

// Header word i (from 1) at store index `at`, truncated to an integer; a
// word that is no whole-number size gives -1.
int hdrint(int at, int i)
{
    const float v = store.real(at + i - 1);
    return v > -1e8f && v < 1e8f ? static_cast<int>(v) : -1;
}

} // namespace

void ldtrialsets(std::vector<double>& values1, std::vector<double>& values2, int& nsets)
{
    store.top = store.base;
    opentrialsets(values1, values2, nsets);
}

void opentrialsets(std::vector<double>& values1, std::vector<double>& values2, int& nsets)
{
    int count = 0, ffirst = -1, flast = 0, hdrlen = 0, length = 0;
    listinfo(16, count, ffirst, flast, hdrlen, length);
    const int index = store.top;
    int first = 0, last = 0;
    loadlist(16, count, first, last);
    Trialreader& t = trialreader;
    t.headlen = hdrint(index, 6);
    t.mult = hdrint(index, 7);
    t.items = hdrint(index, 8);
    t.offset = hdrint(index, 9);
    t.hdrlen = hdrint(index, 10);
    t.nsets = hdrint(index, 11);
    // The header must describe what the list holds: its arrays inside the
    // header, and every record inside the list's space.
    const long long reclen = static_cast<long long>(t.mult) * t.items + t.headlen;
    if (t.headlen != 11 || t.mult < 0 || t.items < 0 || t.nsets < 0 || t.offset < 11 || t.hdrlen != hdrlen ||
        t.offset + 2LL * t.nsets > t.hdrlen || t.hdrlen + reclen * t.nsets > length)
        bsfcorrupt();
    t.reclen = static_cast<int>(reclen);
    storefits(16, index, t.hdrlen + t.reclen);
    nsets = t.nsets;
    values1.assign(std::size_t(nsets), 0.0);
    values2.assign(std::size_t(nsets), 0.0);
    for (int j = 1; j <= nsets; ++j) {
        values1[std::size_t(j - 1)] = store.real(index + t.offset + j - 1);
        values2[std::size_t(j - 1)] = store.real(index + t.offset + nsets + j - 1);
    }
    t.rec1 = ffirst + t.hdrlen;
    t.headbuf = index + t.hdrlen;
    t.itembuf = t.headbuf + t.headlen;
}

void gettrialset(int n, std::array<double, 11>& head, std::vector<double>& values, std::vector<int>& indices)
{
    const Trialreader& t = trialreader;
    if (n < 1 || n > t.nsets) bsfcorrupt();
    bsfget(t.rec1 + (n - 1) * t.reclen, store.at(t.headbuf, t.reclen), t.reclen);
    for (int k = 0; k < 11; ++k) head[std::size_t(k)] = store.real(t.headbuf + k);
    const int nitems = t.mult * t.items;
    values.assign(std::size_t(nitems), 0.0);
    indices.assign(std::size_t(nitems), 0);
    for (int k = 0; k < nitems; ++k) {
        const std::int32_t w = store.integer(t.itembuf + k);
        const std::int32_t code = w / 512;
        indices[std::size_t(k)] = w - 512 * code;
        values[std::size_t(k)] = code / 1000000.0;
    }
}
