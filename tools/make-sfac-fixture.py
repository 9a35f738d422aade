#!/usr/bin/python3
"""Writes tests/fixtures/strfactors.txt: structure-factor moduli of quartz,
corundum and zincite (non-centrosymmetric, with anomalous terms) computed
independently with gemmi's symmetry operators (Debian package python3-gemmi;
run with /usr/bin/python3 from the project root) and the program's own
scattering coefficients, f' and f'' (Cu K-alpha) from data/Belvoro.xen.

The modulus is sqrt((|F(h)|^2 + |F(-h)|^2) / 2) with
F(h) = sum over atoms and all operators (centring included) of
w (f0(s) + f' + i f'') exp(-B s^2) exp(2 pi i h.(R x + t)), where w is the
atom's occupancy times its site factor (site multiplicity over the general
multiplicity) and s^2 = (sin theta / lambda)^2.

Per phase:
  phase NAME SYMBOL
  cell a b c alpha beta gamma
  types N       then N lines "SYM c a1 a2 a3 a4 b1 b2 b3 b4 f' f''"
  atoms N       then N lines "TYPE x y z B w" (TYPE counts from 1)
  refl N        then N lines "h k l s2 |F|"
"""
import cmath
import math
import sys
import gemmi

from gemmigroups import friedelorbit

LAMBDA = 1.5406
PHASES = [
    ('quartz', 'P 31 2 1', 'p 31 2 1', (4.9134, 4.9134, 5.4052, 90, 90, 120),
     ['si', 'o'], [(1, (0.4697, 0.0, 1.0 / 3.0), 0.5, 0.5),
                   (2, (0.4135, 0.2669, 0.4524), 1.0, 1.0)]),
    ('corundum', 'R -3 c:H', 'r -3 c', (4.7589, 4.7589, 12.991, 90, 90, 120),
     ['al', 'o'], [(1, (0.0, 0.0, 0.35216), 0.3, 1.0 / 3.0),
                   (2, (0.30624, 0.0, 0.25), 0.4, 0.5)]),
    ('zincite', 'P 63 m c', 'p 63 m c', (3.2498, 3.2498, 5.2066, 90, 90, 120),
     ['zn', 'o'], [(1, (1.0 / 3.0, 2.0 / 3.0, 0.0), 0.8, 1.0 / 6.0),
                   (2, (1.0 / 3.0, 2.0 / 3.0, 0.382), 1.0, 1.0 / 6.0)]),
]


def coefficients(path):
    lines = [l.split() for l in open(path).read().splitlines()[2:]]
    out = {}
    for i in range(0, len(lines) - 8, 9):
        e = lines[i:i + 9]
        sym = e[0][0]
        if e[0][1] == '#':
            continue
        a1, b1, a2, b2, a3, b3 = map(float, e[1][1:7])
        a4, b4, c = map(float, e[2][1:4])
        fp, fpp = map(float, e[4][1:3])
        out[sym] = dict(a=[a1, a2, a3, a4], b=[b1, b2, b3, b4], c=c, fp=fp, fpp=fpp)
    return out


def fmod(ops, cell, types, atoms, hkl, s2):
    def f_of(h):
        total = 0j
        for t, xyz, biso, w in atoms:
            ty = types[t - 1]
            f0 = ty['c'] + sum(a * math.exp(-b * s2) for a, b in zip(ty['a'], ty['b']))
            f = complex(f0 + ty['fp'], ty['fpp']) * w * math.exp(-biso * s2)
            for op in ops:
                x = op.apply_to_xyz(list(xyz))
                total += f * cmath.exp(2j * math.pi * sum(hi * xi for hi, xi in zip(h, x)))
        return total
    fp = f_of(hkl)
    fm = f_of([-v for v in hkl])
    return math.sqrt((abs(fp) ** 2 + abs(fm) ** 2) / 2.0)


def main(path):
    coef = coefficients('data/Belvoro.xen')
    out = ['# made by tools/make-sfac-fixture.py with gemmi ' + gemmi.__version__]
    for name, hm, sym, cell, tnames, atoms in PHASES:
        sg = gemmi.SpaceGroup(hm)
        ops = list(sg.operations())
        uc = gemmi.UnitCell(*cell)
        types = [coef[t] for t in tnames]
        out.append('phase %s %s' % (name, sym))
        out.append('cell ' + ' '.join('%g' % v for v in cell))
        out.append('types %d' % len(types))
        for t, ty in zip(tnames, types):
            out.append(' '.join([t] + ['%r' % v for v in
                       [ty['c']] + ty['a'] + ty['b'] + [ty['fp'], ty['fpp']]]))
        out.append('atoms %d' % len(atoms))
        for t, xyz, biso, w in atoms:
            out.append('%d %r %r %r %r %r' % ((t,) + xyz + (biso, w)))
        s2max = (math.sin(math.radians(50.0)) / LAMBDA) ** 2
        seen, rows = set(), []
        lim = [int(2 * math.sqrt(s2max) * e) for e in cell[:3]]
        for h in range(0, lim[0] + 1):
            for k in range(-lim[1], lim[1] + 1):
                for l in range(-lim[2], lim[2] + 1):
                    if h == k == l == 0:
                        continue
                    s2 = uc.calculate_1_d2([h, k, l]) / 4.0
                    if s2 > s2max or sg.operations().is_systematically_absent([h, k, l]):
                        continue
                    orbit = friedelorbit(sg.operations().sym_ops, (h, k, l))
                    rep = max(orbit)
                    if rep in seen:
                        continue
                    seen.add(rep)
                    rows.append((s2, rep, fmod(ops, cell, types, atoms, list(rep), s2)))
        rows.sort()
        out.append('refl %d' % len(rows))
        for s2, (h, k, l), f in rows:
            out.append('%d %d %d %.10g %.10g' % (h, k, l, s2, f))
    with open(path, 'w') as fh:
        fh.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tests/fixtures/strfactors.txt')
