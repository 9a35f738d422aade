// Systematic absences: lattice centring conditions and the phase shifts of
// the symmetry operators with translations.
#include "store/spacegroup.hpp"

#include <cmath>
#include <cstdlib>

// Per lattice type: number of conditions, then (h, k, l coefficients,
// modulus) for each; the coefficient sum must be divisible by the modulus.
const LattConditions lattconditions = {
    {1, 0, 1, 1, 2},                                // a
    {1, 1, 0, 1, 2},                                // b
    {1, 1, 1, 0, 2},                                // c
    {1, 1, 1, 1, 2},                                // i
    {3, 0, 1, 1, 2, 1, 0, 1, 2, 1, 1, 0, 2},        // f
    {1, -1, 1, 1, 3},                               // r, obverse on hexagonal axes
};

std::vector<int> absenceops()
{
    std::vector<int> ops;
    for (int i = 2; i <= symcodes.nops; ++i) {
        bool translated = false;
        for (int c = 1; c <= 3; ++c)
            if (std::fabs(symcodes.ptrans(i, c)) > 1e-5) translated = true;
        if (translated) ops.push_back(i);
    }
    return ops;
}

void sysabsent(int& absent, int h, int k, int l, const LattConditions& table, int latttype,
               int count, const std::vector<int>& oplist)
{
    if (h == 0 && k == 0 && l == 0) {
        absent = 1;
        return;
    }
    absent = 0;

    if (latttype >= 1 && latttype <= 6) {
        const int* row = table[latttype - 1];
        for (int c = 0; c < row[0]; ++c) {
            const int* cond = row + 1 + 4 * c;
            const int s = h * cond[0] + k * cond[1] + l * cond[2];
            if (s % cond[3] != 0) {
                absent = 1;
                return;
            }
        }
    }

    const int hkl[3] = {h, k, l};
    const int passes = symcodes.centric == 1 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const int sign = pass == 1 ? 1 : -1;
        for (int n = 0; n < count && n < static_cast<int>(oplist.size()); ++n) {
            const int op = oplist[n];
            double phase = 0.0;
            bool fixed = true;
            for (int c = 1; c <= 3 && fixed; ++c) {
                // Column c of R from the packed rows: (hR)_c = sum_j h_j R(j, c).
                int hc = 0;
                for (int j = 1; j <= 3; ++j)
                    for (int w = 1; w <= 2; ++w) {
                        const int p = symcodes.prot(op, j, w);
                        if (std::abs(p) == c) hc += hkl[j - 1] * sign * (p > 0 ? 1 : -1);
                    }
                if (hc != hkl[c - 1]) fixed = false;
                else phase += hc * symcodes.ptrans(op, c);
            }
            if (!fixed) continue;
            // A phase within 0.0005 of a whole number of cycles is whole.
            const long v = static_cast<long>((std::fabs(phase) + 0.0005) * 1000.0);
            if (v % 1000 != 0) {
                absent = 1;
                return;
            }
        }
    }
}
