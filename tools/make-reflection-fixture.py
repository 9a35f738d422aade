#!/usr/bin/python3
"""Writes tests/fixtures/reflections.txt: for each of the 230 space groups
(in the settings and spelling of tests/fixtures/spacegroups.txt) a cell, a
2-theta range and the complete list of reflections that are not
systematically absent, computed with gemmi (Debian package python3-gemmi;
run with /usr/bin/python3 from the project root).

Each reflection is given by the representative of its set of equivalents
(under the point group and Friedel's law) with the largest h, then k, then l,
its powder multiplicity (the number of distinct indices in that set) and its
2-theta for the wavelength of the block. The reflections run over
(sin theta / lambda)^2 from the 2-theta minimum to one degree above the
maximum.

Per group:
  group N SYMBOL
  cell a b c alpha beta gamma
  range TTHMIN TTHMAX LAMBDA
  refl COUNT        then COUNT lines "h k l mult 2theta"
"""
import math
import sys
import gemmi

from gemmigroups import friedelorbit, group, symbol

LAMBDA = 1.5406
TTHMIN = 10.0
CELLS = {
    'triclinic': (5.1, 6.3, 7.2, 80.0, 95.0, 105.0),
    'monoclinic': (7.1, 5.3, 8.2, 90.0, 103.0, 90.0),
    'orthorhombic': (5.3, 7.1, 8.2, 90.0, 90.0, 90.0),
    'tetragonal': (6.2, 6.2, 8.4, 90.0, 90.0, 90.0),
    'trigonal': (6.2, 6.2, 8.4, 90.0, 90.0, 120.0),
    'hexagonal': (6.2, 6.2, 8.4, 90.0, 90.0, 120.0),
    'cubic': (9.1, 9.1, 9.1, 90.0, 90.0, 90.0),
}


def s2limit(tth):
    return (math.sin(math.radians(tth / 2.0)) / LAMBDA) ** 2


def reflections(sg, cell, tthmax):
    uc = gemmi.UnitCell(*cell)
    ops = sg.operations()
    s2min, s2max = s2limit(TTHMIN), s2limit(tthmax + 1.0)
    dmax = 2.0 * math.sqrt(s2max)
    lim = [int(math.floor(e * dmax)) + 1 for e in cell[:3]]
    found = {}
    for h in range(-lim[0], lim[0] + 1):
        for k in range(-lim[1], lim[1] + 1):
            for l in range(-lim[2], lim[2] + 1):
                if h == k == l == 0:
                    continue
                s2 = uc.calculate_1_d2([h, k, l]) / 4.0
                if s2 < s2min or s2 > s2max:
                    continue
                if ops.is_systematically_absent([h, k, l]):
                    continue
                orbit = friedelorbit(ops.sym_ops, (h, k, l))
                rep = max(orbit)
                if rep in found:
                    continue
                tth = 2.0 * math.degrees(math.asin(min(1.0, LAMBDA * math.sqrt(s2))))
                found[rep] = (len(orbit), tth)
    return sorted(found.items(), key=lambda kv: (kv[1][1], kv[0]))


def main(path):
    out = ['# made by tools/make-reflection-fixture.py with gemmi ' + gemmi.__version__]
    for n in range(1, 231):
        sg = group(n)
        # the cell is enlarged for groups with few reflections, so that
        # every block has some hundreds of them
        for scale in (1.0, 1.5, 2.0):
            cell = CELLS[sg.crystal_system_str()]
            cell = tuple(round(v * scale, 4) for v in cell[:3]) + cell[3:]
            for tthmax in range(40, 125, 10):
                refl = reflections(sg, cell, tthmax)
                if len(refl) >= 150:
                    break
            if len(refl) >= 150:
                break
        out.append('group %d %s' % (n, symbol(sg)))
        out.append('cell ' + ' '.join('%g' % v for v in cell))
        out.append('range %g %g %g' % (TTHMIN, tthmax, LAMBDA))
        out.append('refl %d' % len(refl))
        for (h, k, l), (mult, tth) in refl:
            out.append('%d %d %d %d %.6f' % (h, k, l, mult, tth))
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tests/fixtures/reflections.txt')
