#!/usr/bin/python3
"""Writes tests/fixtures/geomphase.txt: atoms a little off special positions
of four space groups, the exact site cctbx moves each to, and the coordinate
refine codes a phase's geometry set-up derives from the site (Debian package
python3-cctbx; run with /usr/bin/python3 from the project root).

Per group:
  group SYMBOL            the symbol in the program's grammar
  cell A B C AL BE GA     a cell of the group's system (Angstrom, degrees)
Per atom, one line:
  atom X Y Z  EX EY EZ  CX CY CZ
where X Y Z is the given position (an exact site moved by 0.05 Angstrom),
EX EY EZ the exact site (min_distance_sym_equiv 0.6) and CX CY CZ the codes:
0 for a coordinate the site fixes, i (1 x, 2 y, 3 z) for a coordinate that
is free on its own; when any coordinate follows another one, all three are 0.
"""
import math
import random
import sys

from cctbx import sgtbx, uctbx

GROUPS = [
    ('F m -3 m', 'f m 3 m', (12.0, 12.0, 12.0, 90, 90, 90),
     [(0, 0, 0), (0.25, 0.25, 0.25), (0.23, 0, 0), (0.31, 0.31, 0.31), (0, 0.17, 0.17), (0.05, 0.14, 0.31)]),
    ('P 63/m m c', 'p 63/m m c', (9.0, 9.0, 12.0, 90, 90, 120),
     [(0, 0, 0), (1 / 3, 2 / 3, 0.25), (1 / 3, 2 / 3, 0.06), (0.17, 0.34, 0.25), (0.2, 0.4, 0.07),
      (0.13, 0.41, 0.09)]),
    ('R -3 c :H', 'r -3 c', (4.76, 4.76, 12.99, 90, 90, 120),
     [(0, 0, 0.25), (0, 0, 0.35), (0.31, 0, 0.25), (0.07, 0.29, 0.11)]),
    ('P 21/c', 'p 1 21/c 1', (5.1, 6.3, 7.4, 90, 104, 90),
     [(0, 0, 0), (0.5, 0, 0.5), (0.21, 0.34, 0.12)]),
]

DISPLACE = 0.05  # Angstrom off the exact site


def rank(m):
    m = [row[:] for row in m]
    r = 0
    for col in range(3):
        piv = max(range(r, 3), key=lambda i: abs(m[i][col]), default=None)
        if piv is None or abs(m[piv][col]) < 1e-9:
            continue
        m[r], m[piv] = m[piv], m[r]
        for i in range(3):
            if i != r:
                f = m[i][col] / m[r][col]
                m[i] = [a - f * b for a, b in zip(m[i], m[r])]
        r += 1
    return r


def codes(ss):
    """The special operation projects onto the directions the site allows.
    They are coordinate axes exactly when the rank equals the number of
    coordinates the site leaves free."""
    rot = ss.special_op().r().as_double()
    m = [[rot[3 * i + j] for j in range(3)] for i in range(3)]
    free = [any(abs(v) > 1e-9 for v in m[i]) for i in range(3)]
    if rank(m) != sum(free):
        return [0, 0, 0]
    return [i + 1 if free[i] else 0 for i in range(3)]


def fmt(values):
    return ' '.join('%.10f' % v for v in values)


def main(path):
    rng = random.Random(20261217)
    out = ['# made by tools/make-geomphase-fixture.py with cctbx']
    for name, program, cell, sites in GROUPS:
        group = sgtbx.space_group_info(name).group()
        uc = uctbx.unit_cell(cell)
        out.append('group ' + program)
        out.append('cell ' + ' '.join('%g' % c for c in cell))
        for site in sites:
            exact = sgtbx.site_symmetry(uc, group, site, 0.6).exact_site()
            v = [rng.gauss(0, 1) for _ in range(3)]
            n = math.sqrt(sum(c * c for c in v))
            cart = [c + DISPLACE * x / n for c, x in zip(uc.orthogonalize(exact), v)]
            given = uc.fractionalize(cart)
            ss = sgtbx.site_symmetry(uc, group, given, 0.6)
            out.append('atom %s %s %s' % (fmt(given), fmt(ss.exact_site()), ' '.join('%d' % c for c in codes(ss))))
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tests/fixtures/geomphase.txt')
