// Lists 6 and 36: the reflections of all phases, one record per row of
// reftable, with the header words that go with them.

#include "store/patlists.hpp"

#include "platform/recio.hpp"
#include "records/preforient.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/reclist.hpp"

#include <cmath>
#include <cstring>

namespace {

// Writes the reflection table with its header settings as a record list, and puts those settings
// back on loading. Loading restores the header values only: the rows stay in the file and are then
// fetched one at a time with getreflrec, so reftable is left as it was.
constexpr int kReserved[9] = {11, 12, 13, 14, 16, 17, 18, 19, 20};

void writerefl(listtype k, std::span<const double> col1, std::span<const double> col2)
{
    const int rows = reftable.rows;
    // The second column of col2 starts at index kMaxReflRows whatever the row count, so col2 must
    // reach rows values beyond that point.
    if (rows < 0 || rows > kMaxReflRows || col1.size() < static_cast<std::size_t>(rows) ||
        col2.size() < static_cast<std::size_t>(kMaxReflRows) + rows)
        recio::stopwith(" OVERFLOW in wrrefl");
    const int h = rechdrstart(k, 7, kReflRecLen, rows, kReflHdrLen);
    for (int w : kReserved) store.setreal(h + w - 1, static_cast<float>(listreserved.reflword[w]));
    store.setreal(h + 20, static_cast<float>(pofactwork));
    // Stored as an integer, unlike the header words before it, so loadrefl must read it with
    // store.integer.
    store.setint(h + 21, nphasework.maxrefl);

    static constexpr int kCols[11] = {1, 2, 3, 4, 8, 9, 10, 11, 13, 12, 6};
    reclistwrite(k, h, rows, [&](int i, std::uint32_t* rec) {
        for (int j = 0; j < 11; ++j) putreal(rec + j, reftable.at(i, kCols[j]));
        for (int j = 1; j <= 3; ++j) putreal(rec + 10 + j, reftable.rowword[j][i]);
        putreal(rec + 14, col2[i - 1]);
        putreal(rec + 15, col2[kMaxReflRows + i - 1]);
        putreal(rec + 16, col1[i - 1]);
    });
}

void loadrefl(listtype k, int& nrefl)
{
    // Runs first because it ends the run on a damaged header, before any setting is overwritten.
    const int nrec = reclistfixed(reflreader, k, kReflRecLen, kReflHdrLen, kMaxReflRows);
    const int h = store.base;
    for (int w : kReserved) listreserved.reflword[w] = store.real(h + w - 1);
    pofactwork = store.real(h + 20);
    nphasework.maxrefl = store.integer(h + 21);
    nrefl = nrec;
    // Leaves the top just behind the record buffer, at base + 22 + 17, so that getreflrec can go
    // on using it.
    store.top = reflreader.buf + reflreader.reclen;
}

} // namespace

void wrrefl(std::span<const double> col1, std::span<const double> col2) { writerefl(6, col1, col2); }
void ldrefl(int& nrefl) { loadrefl(6, nrefl); }
void wrreflsav(std::span<const double> col1, std::span<const double> col2) { writerefl(36, col1, col2); }
void ldreflsav(int& nrefl) { loadrefl(36, nrefl); }
