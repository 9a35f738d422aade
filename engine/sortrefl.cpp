// Shell sort over the sort buffer, the reflection-table sort and the
// sharing of intensity in overlap groups (see sortrefl.hpp).
#include "engine/sortrefl.hpp"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

// Sorts fixed-width rows inside one global buffer and shares observed intensity among overlapping
// reflections. sortticks copies its rows in from word 1, calls shellsort and copies them back, so
// its buffer contents matter only during the call. ovlshare does not sort: it expects reflections
// already in 2-theta order, marks the groups in a first pass and rewrites fobs column 1 in a
// second.
std::array<double, kSortWords + 1> sortbuf{};

void shellsort(int first, int n, int width, int key)
{
    if (n <= 1) return;
    if (first < 1 || width < 1 || std::abs(key) > width ||
        long(first) - 1 + long(n) * long(width) > kSortWords)
        engineabort("OVERFLOW in shellsort");
    const double sign = key > 0 ? 1.0 : -1.0;
    const int kw = std::abs(key) - 1;
    for (int gap = n / 2; gap >= 1; gap /= 2) {
        // Passes repeat at one gap until none exchanges anything, so the final gap of 1 leaves the
        // rows fully ordered. For n = 10 the gaps are 5, 2, 1.
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (int i = 1; i <= n - gap; ++i) {
                const int a = first + (i - 1) * width;
                const int b = a + gap * width;
                if ((sortbuf[a + kw] - sortbuf[b + kw]) * sign > 0.0) {
                    for (int w = 0; w < width; ++w) std::swap(sortbuf[a + w], sortbuf[b + w]);
                    exchanged = true;
                }
            }
        }
    }
}

void sortticks()
{
    int rows = 0;
    for (int p = 1; p <= nphasework.nphase; ++p) rows += nphasework.nrefl[p];
    if (wavecount.count == 2) rows *= 2;
    if (rows > kRefTableRows) engineabort("OVERFLOW in sortticks");
    // Word 6 of a buffer row takes table column 12, which is why the sort below uses key 6. The
    // copy back must use the same list.
    static constexpr std::array<int, 12> cols{1, 2, 3, 6, 4, 12, 7, 8, 9, 10, 11, 13};
    for (int r = 1; r <= rows; ++r)
        for (int j = 0; j < 12; ++j) sortbuf[(r - 1) * 12 + j + 1] = reftable(r, cols[std::size_t(j)]);
    shellsort(1, rows, 12, 6);
    for (int r = 1; r <= rows; ++r)
        for (int j = 0; j < 12; ++j) reftable(r, cols[std::size_t(j)]) = sortbuf[(r - 1) * 12 + j + 1];
}

void ovlshare(int p, const Array3<int>& ihkl, const Array3<double>& setfc, Array3<double>& fobs)
{
    const int n = nphasework.nrefl[p];
    if (n <= 0) return;
    std::vector<int> novl1;
    std::vector<double> fo2gr;
    try {
        novl1.assign(std::size_t(n) + 1, 1);
    } catch (const std::bad_alloc&) {
        engineabort("novl1 Allocation error");
    }
    try {
        fo2gr.assign(std::size_t(n) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        engineabort("fo2gr Allocation error");
    }
    auto mult = [&](int i) { return double(ihkl(i, 4, p)); };
    auto fo = [&](int i) { return fobs(i, 1, p); };
    auto tth = [&](int i) { return setfc(i, 2, p); };

    for (int r = 1; r <= n; ++r) {
        // novl1 holds the group size at a group's first member and 0 at the others, which are
        // skipped here.
        if (novl1[std::size_t(r)] == 0) continue;
        fo2gr[std::size_t(r)] = mult(r) * fo(r) * fo(r);
        for (int j = r + 1; j <= n; ++j) {
            const double width = j - 1 <= kMaxWidths ? reflwidths.fwhm[p][std::size_t(j - 1)] : 0.0;
            // The distance is taken to the predecessor, not to the group's first member, so groups
            // chain: with FWHM 0.1 the limit is 0.08, and 20.00, 20.07 and 20.14 form one group.
            if (std::fabs(tth(j) - tth(j - 1)) > 0.8 * width) break;
            ++novl1[std::size_t(r)];
            novl1[std::size_t(j)] = 0;
            fo2gr[std::size_t(r)] += mult(j) * fo(j) * fo(j);
        }
    }

    for (int r = 1; r <= n; ++r) {
        const int k = novl1[std::size_t(r)];
        if (k == 0) continue;
        const double total = fo2gr[std::size_t(r)];
        if (k == 1) {
            fobs(r, 1, p) = std::sqrt(total / mult(r));
            continue;
        }
        double S = 0.0, M = 0.0;
        for (int j = r; j < r + k; ++j) {
            const double fc = setfc(j, 1, p);
            S += mult(j) * fc * fc;
            M += mult(j);
        }
        for (int j = r; j < r + k; ++j) {
            const double fc = setfc(j, 1, p);
            // Either form keeps the group's sum of mult x Fobs^2. With mult 2 and 2, Fcalc 3 and 4
            // and total 100, S is 50 and the new Fobs^2 are 18 and 32, again summing to 100.
            fobs(j, 1, p) = S >= 1e-4 ? std::sqrt(fc * fc * total / S) : std::sqrt(total / M);
        }
    }
}
