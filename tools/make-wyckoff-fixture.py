#!/usr/bin/python3
"""Writes tests/fixtures/wyckoff.txt: every Wyckoff position of eleven space
groups with its site order, exact site and special operation, computed with
cctbx (Debian package python3-cctbx; run with /usr/bin/python3 from the
project root). The site-symmetry tests compare the program's analysis with
these values.

Per group:
  group SYMBOL            the symbol in the program's grammar
  cell A B C AL BE GA     a cell of the group's system (Angstrom, degrees)
Per Wyckoff position, one line:
  site L ORDER  X Y Z  S11 S12 S13 S21 S22 S23 S31 S32 S33
       DX DY DZ  DORDER EX EY EZ
where X Y Z is a point of the position at generic parameter values (its
distinct copies more than 1.5 Angstrom apart), ORDER the site order (group
order over multiplicity), S the rotation part of cctbx's special operation
(a projector onto the directions the site allows), DX DY DZ the point moved
0.2 Angstrom in a random direction, DORDER and EX EY EZ the order and the
exact site cctbx finds for it with min_distance_sym_equiv 0.6.
"""
import math
import random
import sys

from cctbx import sgtbx, uctbx

GROUPS = [
    ('P 21/c', 'p 1 21/c 1', (5.1, 6.3, 7.4, 90, 104, 90)),
    ('C 2/c', 'c 1 2/c 1', (9.7, 8.8, 5.3, 90, 105.5, 90)),
    ('P n m a', 'p n m a', (7.5, 5.6, 8.9, 90, 90, 90)),
    ('P 4/n m m :2', 'p 4/n m m', (6.3, 6.3, 7.1, 90, 90, 90)),
    ('I 41/a m d :2', 'i 41/a m d', (7.8, 7.8, 13.5, 90, 90, 90)),
    ('P -3 m 1', 'p -3 m 1', (6.1, 6.1, 6.6, 90, 90, 120)),
    ('R -3 m :H', 'r -3 m', (6.2, 6.2, 17.0, 90, 90, 120)),
    ('P 63/m m c', 'p 63/m m c', (6.4, 6.4, 9.2, 90, 90, 120)),
    ('P m -3 m', 'p m 3 m', (8.0, 8.0, 8.0, 90, 90, 90)),
    ('F d -3 m :2', 'f d 3 m', (16.0, 16.0, 16.0, 90, 90, 90)),
    ('I a -3 d', 'i a 3 d', (14.0, 14.0, 14.0, 90, 90, 90)),
]

MIN_COPY = 1.5   # Angstrom between distinct copies of a point
DISPLACE = 0.2   # Angstrom off the special position


def orbit(group, site):
    pts = []
    for op in group.all_ops():
        p = [v % 1.0 for v in op * site]
        if not any(max(abs(((a - b) + 0.5) % 1.0 - 0.5) for a, b in zip(p, q)) < 1e-7 for q in pts):
            pts.append(p)
    return pts


def nearest(uc, a, b):
    d = [((x - y) + 0.5) % 1.0 - 0.5 for x, y in zip(a, b)]
    best = 1e9
    for i in (-1, 0, 1):
        for j in (-1, 0, 1):
            for k in (-1, 0, 1):
                best = min(best, uc.length((d[0] + i, d[1] + j, d[2] + k)))
    return best


def generic_site(rng, uc, group, pos):
    op = pos.special_op()
    for _ in range(20000):
        site = op * tuple(rng.uniform(0.03, 0.97) for _ in range(3))
        pts = orbit(group, site)
        if len(pts) != pos.multiplicity():
            continue
        if all(nearest(uc, site, q) > MIN_COPY for q in pts[1:]):
            return site
    raise RuntimeError('no generic site for %s' % pos.letter())


def displaced(rng, uc, site):
    while True:
        v = [rng.gauss(0, 1) for _ in range(3)]
        n = math.sqrt(sum(c * c for c in v))
        if n > 1e-3:
            break
    cart = uc.orthogonalize(site)
    cart = [c + DISPLACE * x / n for c, x in zip(cart, v)]
    return uc.fractionalize(cart)


def fmt(values):
    return ' '.join('%.10f' % v for v in values)


def main(path):
    rng = random.Random(20240611)
    out = ['# made by tools/make-wyckoff-fixture.py with cctbx']
    for name, program, cell in GROUPS:
        info = sgtbx.space_group_info(name)
        group = info.group()
        uc = uctbx.unit_cell(cell)
        out.append('group ' + program)
        out.append('cell ' + ' '.join('%g' % c for c in cell))
        table = sgtbx.wyckoff_table(info.type())
        for i in range(table.size()):
            pos = table.position(i)
            order = group.order_z() // pos.multiplicity()
            site = generic_site(rng, uc, group, pos)
            rot = pos.special_op().r().as_double()
            disp = displaced(rng, uc, site)
            ss = sgtbx.site_symmetry(uc, group, disp, 0.6)
            dorder = group.order_z() // ss.multiplicity()
            out.append('site %s %d %s %s %s %d %s' % (pos.letter(), order, fmt(site), fmt(rot), fmt(disp),
                                                     dorder, fmt(ss.exact_site())))
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tests/fixtures/wyckoff.txt')
