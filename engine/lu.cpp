// LU decomposition and substitution (see lu.hpp).
#include "engine/lu.hpp"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// 1 / largest magnitude of each row, kept between calls
double rowscale[kLuMaxOrder];

} // namespace

// Works one column at a time from the left: column j is reduced with the finished columns before
// it, then its pivot is chosen among rows j to n.
void ludecomp(double* a, int n, int lda, int* indx, double& d, int& flag)
{
    assert(n >= 0 && n <= kLuMaxOrder && lda >= n);
    auto A = [a, lda](int i, int j) -> double& {
        return a[std::size_t(i - 1) + std::size_t(lda) * std::size_t(j - 1)];
    };
    d = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j)
            big = std::fmax(big, std::fabs(A(i, j)));
        if (big == 0.0) {
            flag = -1;
            return;
        }
        // Scaling makes pivots comparable between rows: leading entries 10 and 1 in rows whose
        // largest values are 1000 and 1 weigh 0.01 and 1, so the second row is taken.
        rowscale[i - 1] = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        // Rows must go downwards, since each sum reads the finished A(k, j) above it.
        for (int i = 1; i < j; ++i) {
            double sum = A(i, j);
            for (int k = 1; k < i; ++k)
                sum -= A(i, k) * A(k, j);
            A(i, j) = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = A(i, j);
            for (int k = 1; k < j; ++k)
                sum -= A(i, k) * A(k, j);
            A(i, j) = sum;
            const double cand = rowscale[i - 1] * std::fabs(sum);
            if (cand >= big) { // on ties the later row wins
                big = cand;
                imax = i;
            }
        }
        if (imax != j) {
            // The whole row moves, including the multipliers already stored left of column j, so L
            // stays consistent with the permutation.
            for (int k = 1; k <= n; ++k)
                std::swap(A(imax, k), A(j, k));
            d = -d;
            // Row j's own scale is not read again, so only the displaced row's is kept.
            rowscale[imax - 1] = rowscale[j - 1];
        }
        indx[j - 1] = imax;
        // Must precede the reciprocal below; it also covers the last column, whose pivot lusolve
        // divides by.
        if (A(j, j) == 0.0)
            A(j, j) = kLuTiny;
        if (j < n) {
            const double r = 1.0 / A(j, j);
            for (int i = j + 1; i <= n; ++i)
                A(i, j) *= r;
        }
    }
}

void lusolve(const double* a, int n, int lda, const int* indx, double* b)
{
    auto A = [a, lda](int i, int j) -> double {
        return a[std::size_t(i - 1) + std::size_t(lda) * std::size_t(j - 1)];
    };
    // First row with a non-zero right-hand side; for b = (0, 0, 5) no products are formed before
    // row 4.
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i - 1];
        double sum = b[ip - 1];
        // Exchanges are replayed in the order ludecomp made them, interleaved with the forward
        // substitution; b is overwritten.
        b[ip - 1] = b[i - 1];
        if (ii != 0) {
            for (int j = ii; j < i; ++j)
                sum -= A(i, j) * b[j - 1];
        } else if (sum != 0.0) {
            ii = i;
        }
        b[i - 1] = sum;
    }
    // Runs upwards because row i needs the solved values after it.
    for (int i = n; i >= 1; --i) {
        double sum = b[i - 1];
        for (int j = i + 1; j <= n; ++j)
            sum -= A(i, j) * b[j - 1];
        b[i - 1] = sum / A(i, i);
    }
}
