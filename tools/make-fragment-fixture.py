"""Writes tests/fixtures/fragment.txt: a four-atom chain in P 1 21/c 1 whose
atoms are stored as symmetry images away from each other, and for each atom
the images of its stored position under the group's operations (gemmi,
Debian package python3-gemmi), reduced into [0, 1). Run with /usr/bin/python3
from the project root."""
import gemmi

CELL = (7.0, 8.0, 9.0, 90.0, 100.0, 90.0)
# The chain in fractional coordinates as a whole molecule (bonds of about
# 1.5 angstrom), then the operation each atom is stored under.
CHAIN = [(0.80, 0.30, 0.40), (0.99, 0.32, 0.45), (1.18, 0.30, 0.51), (1.37, 0.33, 0.56)]
STORED_BY = [0, 2, 1, 3]  # operation index of gemmi's list per atom

sg = gemmi.SpaceGroup('P 1 21/c 1')
ops = list(sg.operations())
cell = gemmi.UnitCell(*CELL)
with open('tests/fixtures/fragment.txt', 'w') as f:
    f.write('# made by tools/make-fragment-fixture.py with gemmi %s\n' % gemmi.__version__)
    f.write('cell %s\n' % ' '.join('%.4f' % v for v in CELL))
    for k, (p, by) in enumerate(zip(CHAIN, STORED_BY)):
        s = ops[by].apply_to_xyz(list(p))
        s = [v - int(v // 1) for v in s]
        f.write('atom %d %.6f %.6f %.6f\n' % (k + 1, *s))
        for op in ops:
            q = op.apply_to_xyz(s)
            q = [v - (v // 1) for v in q]
            f.write('image %d %.6f %.6f %.6f\n' % (k + 1, *q))
    for a, b in zip(CHAIN, CHAIN[1:]):
        d = cell.orthogonalize(gemmi.Fractional(*[x - y for x, y in zip(a, b)])).length()
        f.write('bond %.4f\n' % d)
