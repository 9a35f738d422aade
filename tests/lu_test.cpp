// LU decomposition and substitution.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/lu.hpp"

namespace {

using Mat = std::vector<double>; // column-major, leading dimension lda

// Checks ludecomp and lusolve on small matrices worked by hand and on random ones from fixed
// seeds. ludecomp factors the matrix in place, so tests that need the original afterwards keep a
// copy. Its factors and row exchanges then go to lusolve, which overwrites the right-hand side
// with the solution. This accessor serves them with 1-based rows and columns and no range check:
// with lda 3, (1, 2) is element 3 of the vector.
double& at(Mat& a, int lda, int i, int j)
{
    return a[std::size_t(i - 1) + std::size_t(lda) * (j - 1)];
}

TEST(Ludecomp, EdgeCases)
{
    struct Case {
        const char* name;
        int n;
        std::vector<double> a; // column-major n x n
        // Entry k is the 1-based row exchanged with row k at step k, so {2, 2} swaps rows 1 and 2
        // and then leaves row 2 in place. For the zero row it keeps the zeros the test put there.
        std::vector<int> indx;
        double d;
        int flag;
        bool unchanged;
    };
    const Case cases[] = {
        {"identity", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, 1.0, 0, true},
        {"exchange at step 1", 2, {0, 1, 1, 0}, {2, 2}, -1.0, 0, false},
        // rows (2, 1) and (4, 2): scaled candidates 2/2 and 4/4 tie; row 2 wins
        {"tie goes to the later row", 2, {2, 4, 1, 2}, {2, 2}, -1.0, 0, false},
        {"zero row", 3, {1, 0, 3, 2, 0, 4, 5, 0, 6}, {0, 0, 0}, 1.0, -1, true},
    };
    for (const auto& c : cases) {
        Mat a = c.a;
        std::vector<int> indx(c.n, 0);
        // 99 is no possible sign, so a d that was never set fails the comparison, also for the
        // zero row, where 1.0 is expected.
        double d = 99;
        int flag = 0;
        ludecomp(a.data(), c.n, c.n, indx.data(), d, flag);
        EXPECT_EQ(flag, c.flag) << c.name;
        EXPECT_EQ(d, c.d) << c.name;
        EXPECT_EQ(indx, c.indx) << c.name;
        if (c.unchanged) {
            EXPECT_EQ(a, c.a) << c.name;
        }
    }
}

TEST(Ludecomp, IdentityLeavesRightHandSide)
{
    Mat a = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<int> indx(3);
    double d;
    int flag = 0;
    ludecomp(a.data(), 3, 3, indx.data(), d, flag);
    std::vector<double> b = {3.5, -2, 7};
    lusolve(a.data(), 3, 3, indx.data(), b.data());
    EXPECT_EQ(b, (std::vector<double>{3.5, -2, 7}));
}

// The comparison is exact, so a constant written as the double 1e-20 would fail. The rows (1, 2)
// and (2, 4) tie in scaled size and the later one becomes the pivot row, which leaves 2 - 0.5 * 4
// = 0 as second pivot. The flag stays 0: such a matrix is not reported as singular.
TEST(Ludecomp, ZeroPivotBecomesTinyValue)
{
    EXPECT_EQ(kLuTiny, 9.999999682655225e-21);
    // singular without a zero row: the second pivot is exactly zero
    Mat a = {1, 2, 2, 4};
    std::vector<int> indx(2);
    double d;
    int flag = 0;
    ludecomp(a.data(), 2, 2, indx.data(), d, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(at(a, 2, 2, 2), kLuTiny);
}

TEST(Ludecomp, LeadingZerosOfTheRightHandSide)
{
    const int n = 4;
    Mat a = {4, 1, 0, 2, 1, 5, 2, 0, 0, 2, 6, 1, 2, 0, 1, 7};
    std::vector<int> indx(n);
    double d;
    int flag = 0;
    ludecomp(a.data(), n, n, indx.data(), d, flag);
    std::vector<double> b = {0, 0, 1, 2};
    std::vector<double> x = b;
    lusolve(a.data(), n, n, indx.data(), x.data());
    // the same solution by a forward substitution that does not skip zeros
    std::vector<double> y = b;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i - 1];
        double sum = y[ip - 1];
        // Undoes the row exchange while substituting: the value at ip is already in sum, so its
        // place can take the one from row i. With ip = 2 and y = (3, 5), sum is 5 and y becomes
        // (5, 3). Reading sum later would lose the 5.
        y[ip - 1] = y[i - 1];
        for (int j = 1; j < i; ++j)
            sum -= at(a, n, i, j) * y[j - 1];
        y[i - 1] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = y[i - 1];
        for (int j = i + 1; j <= n; ++j)
            sum -= at(a, n, i, j) * y[j - 1];
        y[i - 1] = sum / at(a, n, i, i);
    }
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ(x[i], y[i]);
}

// Fills only the first n rows of each column; rows n + 1 to lda stay zero. A diagonal element is
// at least n - 1, while the others in its row are at most 1 in size.
Mat randommatrix(int n, int lda, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(-1, 1);
    Mat a(std::size_t(lda) * n, 0.0);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            at(a, lda, i, j) = u(rng) + (i == j ? n : 0.0); // diagonally dominant
    return a;
}

TEST(Ludecomp, RandomSystemsSolveToSmallResidual)
{
    std::mt19937_64 rng(12345);
    for (int n : {50, 702}) {
        // With n = 50 the matrix is the top left block of a larger array, so code that steps from
        // column to column by n instead of lda fails here.
        const int lda = 702;
        Mat a0 = randommatrix(n, lda, rng);
        Mat a = a0;
        std::vector<double> b(n);
        std::uniform_real_distribution<double> u(-1, 1);
        for (auto& v : b)
            v = u(rng);
        std::vector<int> indx(n);
        double d;
        int flag = 0;
        ludecomp(a.data(), n, lda, indx.data(), d, flag);
        ASSERT_EQ(flag, 0);
        std::vector<double> x = b;
        lusolve(a.data(), n, lda, indx.data(), x.data());
        double rmax = 0, bmax = 0, amax = 0, xmax = 0;
        for (int i = 1; i <= n; ++i) {
            double r = b[i - 1];
            double arow = 0;
            for (int j = 1; j <= n; ++j) {
                r -= at(a0, lda, i, j) * x[j - 1];
                arow += std::fabs(at(a0, lda, i, j));
            }
            rmax = std::max(rmax, std::fabs(r));
            bmax = std::max(bmax, std::fabs(b[i - 1]));
            amax = std::max(amax, arow);
            xmax = std::max(xmax, std::fabs(x[i - 1]));
        }
        // Dividing by the largest row sum times the largest solution element, plus the largest
        // right-hand side, makes the limit independent of the scale and usable for both sizes.
        EXPECT_LT(rmax / (amax * xmax + bmax), 1e-12) << n;
    }
}

// Column j of the inverse solves A x = column j of the identity. One factorization serves all 60
// solves, so lusolve must leave the factors and indx as they are.
TEST(Ludecomp, InverseByColumnSubstitutions)
{
    std::mt19937_64 rng(777);
    const int n = 60, lda = 60;
    Mat a0 = randommatrix(n, lda, rng);
    Mat a = a0;
    std::vector<int> indx(n);
    double d;
    int flag = 0;
    ludecomp(a.data(), n, lda, indx.data(), d, flag);
    Mat inv(std::size_t(n) * n, 0.0);
    for (int j = 1; j <= n; ++j) {
        std::vector<double> col(n, 0.0);
        col[j - 1] = 1.0;
        lusolve(a.data(), n, lda, indx.data(), col.data());
        for (int i = 1; i <= n; ++i)
            at(inv, n, i, j) = col[i - 1];
    }
    double norm = 0; // infinity norm of A X - I
    for (int i = 1; i <= n; ++i) {
        double row = 0;
        for (int j = 1; j <= n; ++j) {
            double s = 0;
            for (int k = 1; k <= n; ++k)
                s += at(a0, lda, i, k) * at(inv, n, k, j);
            row += std::fabs(s - (i == j ? 1.0 : 0.0));
        }
        norm = std::max(norm, row);
    }
    EXPECT_LT(norm, 1e-10);
}

// The zero in the corner forces an exchange, so d is -1. The pivots are 3, 2 and 23/6, whose
// product 23 takes its sign from d.
TEST(Ludecomp, DeterminantFromSignAndDiagonal)
{
    Mat a = {0, 3, 1, 2, 1, 0, 1, 4, 5}; // det = -23 (columns (0,3,1), (2,1,0), (1,4,5))
    std::vector<int> indx(3);
    double d;
    int flag = 0;
    ludecomp(a.data(), 3, 3, indx.data(), d, flag);
    const double det = d * at(a, 3, 1, 1) * at(a, 3, 2, 2) * at(a, 3, 3, 3);
    EXPECT_NEAR(det, -23.0, 1e-12);
}

} // namespace
