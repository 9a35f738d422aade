#!/usr/bin/python3
"""Writes the quartz + corundum fixture of the data step under
tests/data/datastep/ (run with /usr/bin/python3 from the project root; uses
the Debian packages python3-gemmi, python3-numpy and python3-pymatgen):

  quartz.pha, corundum.pha   the phase files
  qc.dat                     a synthetic Cu K-alpha1 pattern, 10 to 80 degrees
                             2-theta in steps of 0.02 (3501 counts, ten to a
                             record): structure factors squared from gemmi,
                             textbook Lorentz-polarisation, Gaussian peaks of
                             0.12 degree FWHM on a flat background of 60
                             counts, Poisson noise with a fixed seed
  expected.txt               per phase: the density from pymatgen and the
                             number of reflections from gemmi (unique, not
                             absent, 2-theta from 10 to 81 degrees)
"""
import math
import os
import sys

import gemmi
import numpy as np
from pymatgen.core import Lattice, Structure

from gemmigroups import friedelorbit

LAMBDA = 1.5406
TMIN, TMAX, STEP = 10.0, 80.0, 0.02
OUT = 'tests/data/datastep'

PHASES = [
    dict(name='quartz', hm='P 31 2 1', sym='P 31 2 1',
         cell=(4.9134, 4.9134, 5.4052, 90.0, 90.0, 120.0), z=3,
         sites=[('Si', (0.4697, 0.0, 1.0 / 3.0), 0.5), ('O', (0.4135, 0.2669, 0.4524), 1.0)],
         scale=1.0),
    dict(name='corundum', hm='R -3 c:H', sym='R -3 c',
         cell=(4.7589, 4.7589, 12.991, 90.0, 90.0, 120.0), z=6,
         sites=[('Al', (0.0, 0.0, 0.35216), 0.3), ('O', (0.30624, 0.0, 0.25), 0.4)],
         scale=0.5),
]


def small(ph):
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*ph['cell'])
    st.spacegroup_hm = ph['hm']
    for el, xyz, b in ph['sites']:
        s = gemmi.SmallStructure.Site()
        s.label = el
        s.type_symbol = el
        s.element = gemmi.Element(el)
        s.fract = gemmi.Fractional(*xyz)
        s.occ = 1.0
        s.u_iso = b / (8 * math.pi ** 2)
        st.add_site(s)
    st.setup_cell_images()
    return st


def reflections(ph, tmax):
    sg = gemmi.SpaceGroup(ph['hm'])
    ops = sg.operations()
    uc = gemmi.UnitCell(*ph['cell'])
    dmax = 2 * math.sin(math.radians(tmax / 2)) / LAMBDA
    lim = [int(dmax * e) + 1 for e in ph['cell'][:3]]
    seen = {}
    for h in range(-lim[0], lim[0] + 1):
        for k in range(-lim[1], lim[1] + 1):
            for l in range(-lim[2], lim[2] + 1):
                if h == k == l == 0 or ops.is_systematically_absent([h, k, l]):
                    continue
                s2 = uc.calculate_1_d2([h, k, l]) / 4
                tth = 2 * math.degrees(math.asin(min(1.0, LAMBDA * math.sqrt(s2))))
                if tth < TMIN or tth > tmax:
                    continue
                orbit = friedelorbit(ops.sym_ops, (h, k, l))
                rep = max(orbit)
                if rep not in seen:
                    seen[rep] = (len(orbit), tth)
    return seen


def phasefile(ph):
    lines = ['Title  %s, synthetic test phase' % ph['name'],
             'cell ' + ' '.join('%.4f' % v for v in ph['cell']),
             'space ' + ph['sym'],
             'z %d' % ph['z']]
    for el, xyz, b in ph['sites']:
        lines.append('Coord %-2s %8.5f %8.5f %8.5f %6.3f' % ((el.lower(),) + xyz + (b,)))
    return '\n'.join(lines) + '\n'


def density(ph):
    sg = gemmi.SpaceGroup(ph['hm'])
    species, coords = [], []
    for el, xyz, b in ph['sites']:
        done = set()
        for op in sg.operations():
            p = tuple(round(v % 1.0, 5) % 1.0 for v in op.apply_to_xyz(list(xyz)))
            if p not in done:
                done.add(p)
                species.append(el)
                coords.append(p)
    a, b, c, al, be, ga = ph['cell']
    return Structure(Lattice.from_parameters(a, b, c, al, be, ga), species, coords).density


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261217)
    tth = TMIN + STEP * np.arange(int(round((TMAX - TMIN) / STEP)) + 1)
    y = np.full(tth.shape, 60.0)
    sigma = 0.12 / (2 * math.sqrt(2 * math.log(2)))
    expected = []
    for ph in PHASES:
        with open(os.path.join(OUT, ph['name'] + '.pha'), 'w') as f:
            f.write(phasefile(ph))
        st = small(ph)
        calc = gemmi.StructureFactorCalculatorX(st.cell)
        refl = reflections(ph, TMAX + 1.0)
        for hkl, (mult, t) in refl.items():
            f2 = abs(calc.calculate_sf_from_small_structure(st, list(hkl))) ** 2
            th = math.radians(t / 2)
            lp = (1 + math.cos(2 * th) ** 2) / (math.sin(th) ** 2 * math.cos(th))
            area = ph['scale'] * 0.02 * mult * f2 * lp
            y += area / (sigma * math.sqrt(2 * math.pi)) * np.exp(-0.5 * ((tth - t) / sigma) ** 2)
        expected.append('%s %.6f %d' % (ph['name'], density(ph), len(refl)))
    counts = rng.poisson(y)
    with open(os.path.join(OUT, 'qc.dat'), 'w') as f:
        for i in range(0, len(counts), 10):
            f.write(' '.join('%d' % v for v in counts[i:i + 10]) + '\n')
    with open(os.path.join(OUT, 'expected.txt'), 'w') as f:
        f.write('# phase density reflections\n' + '\n'.join(expected) + '\n')


if __name__ == '__main__':
    main()
