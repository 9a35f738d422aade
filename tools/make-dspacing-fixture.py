#!/usr/bin/python3
"""Writes tests/fixtures/dspacing_cells.txt: for one cell of every crystal
family and a handful of reflections, 1/d from gemmi and the central
differences of 1/d with respect to the cell parameters that the family lets
vary (lengths in Angstrom, angles per radian). Tied parameters move
together: b with a for tetragonal and hexagonal cells, b and c with a for
cubic ones. Run with Debian's python3 and python3-gemmi."""
import math
import os
import gemmi

CELLS = [
    # family, a, b, c, alpha, beta, gamma
    (1, 6.12, 7.43, 8.91, 78.3, 96.7, 104.2),
    (2, 9.87, 5.62, 7.35, 90.0, 113.4, 90.0),
    (3, 4.913, 5.405, 12.18, 90.0, 90.0, 90.0),
    (4, 4.594, 4.594, 2.959, 90.0, 90.0, 90.0),
    (5, 4.759, 4.759, 12.992, 90.0, 90.0, 120.0),
    (6, 5.4631, 5.4631, 5.4631, 90.0, 90.0, 90.0),
]
HKLS = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (0, 1, 1),
        (1, 1, 1), (2, -1, 3), (-1, 2, 1), (3, 1, -2), (0, 2, 4), (4, 0, 2)]

# which of the six parameters each family refines, and which parameters
# move with each of them
FREE = {
    1: {0: [0], 1: [1], 2: [2], 3: [3], 4: [4], 5: [5]},
    2: {0: [0], 1: [1], 2: [2], 4: [4]},
    3: {0: [0], 1: [1], 2: [2]},
    4: {0: [0, 1], 2: [2]},
    5: {0: [0, 1], 2: [2]},
    6: {0: [0, 1, 2]},
}


def inv_d(par, hkl):
    return 1.0 / gemmi.UnitCell(*par).calculate_d(list(hkl))


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures",
                       "dspacing_cells.txt")
    lines = ["# family a b c alpha beta gamma h k l d"
             " d(1/d)/da d(1/d)/db d(1/d)/dc d(1/d)/dalpha d(1/d)/dbeta"
             " d(1/d)/dgamma (angles per radian)"]
    for fam, *cell in CELLS:
        for hkl in HKLS:
            base = inv_d(cell, hkl)
            ders = [0.0] * 6
            for k, moved in FREE[fam].items():
                step = 1e-5 if k < 3 else 1e-4  # Angstrom, degrees
                up = list(cell)
                dn = list(cell)
                for m in moved:
                    up[m] += step
                    dn[m] -= step
                der = (inv_d(up, hkl) - inv_d(dn, hkl)) / (2 * step)
                if k >= 3:
                    der *= 180.0 / math.pi
                ders[k] = der
            lines.append("%d %s %d %d %d %.12f %s" % (
                fam, " ".join("%.6f" % v for v in cell), *hkl, 1.0 / base,
                " ".join("%.12e" % v for v in ders)))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
