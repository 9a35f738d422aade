#!/usr/bin/python3
"""Writes tests/fixtures/celltie.txt: a triclinic, a monoclinic (unique axis
b) and a hexagonal cell with the 2-theta of some of their reflections for
Cu K-alpha1, from the d-spacings of gemmi (Debian package python3-gemmi,
UnitCell.calculate_d). Run once from anywhere with /usr/bin/python3; the
output is committed.

Line layout:
  lambda1 L
  phase NAME FAMILY a b c alpha beta gamma    (family 1 triclinic,
                                               2 monoclinic, 5 hexagonal)
  refl h k l two-theta                         (degrees, several lines)
"""
import math
import os

import gemmi

LAMBDA1 = 1.5406
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "fixtures", "celltie.txt")

PHASES = [
    ("triclinic", 1, (5.1234, 7.4321, 9.8765, 83.21, 102.47, 96.83)),
    ("monoclinic", 2, (8.5430, 5.1870, 9.6310, 90.0, 103.21, 90.0)),
    ("hexagonal", 5, (4.9134, 4.9134, 5.4052, 90.0, 90.0, 120.0)),
]

# Index triples with every sign pattern, and the axes alone.
HKL = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, -1, 0), (1, 0, 1), (-1, 0, 1),
       (0, 1, -1), (1, 1, 1), (-1, 1, 1), (1, -1, 1), (1, 1, -1), (2, -1, 3), (-2, 3, 1),
       (3, 2, -2), (0, 4, 1), (4, -2, -1)]


def main():
    lines = ["# made by tools/make-celltie-fixture.py with gemmi %s UnitCell.calculate_d" % gemmi.__version__,
             "lambda1 %.6f" % LAMBDA1]
    for name, family, cell in PHASES:
        uc = gemmi.UnitCell(*cell)
        lines.append("phase %s %d " % (name, family) + " ".join("%.6f" % x for x in cell))
        for hkl in HKL:
            d = uc.calculate_d(list(hkl))
            s = LAMBDA1 / (2.0 * d)
            if s >= 0.99:
                continue
            tth = 2.0 * math.degrees(math.asin(s))
            lines.append("refl %d %d %d %.8f" % (hkl + (tth,)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
