#!/usr/bin/python3
"""Writes tests/fixtures/viewer.txt, the references of the structure viewer's
geometry, from gemmi and numpy (Debian packages python3-gemmi and
python3-numpy). Run once from the project root with /usr/bin/python3.

Line layout:
  cell a b c alpha beta gamma volume g11 g22 g33 g12 g13 g23
      volume and metric tensor of gemmi.UnitCell
  eig NAME a11 a22 a33 a12 a13 a23 values v1 v2 v3 vectors e11 e21 e31 e12 ...
      numpy.linalg.eigh: eigenvalues ascending, column k the vector of value k
  set NAME SYMBOL m MODE NATOMS NPOS a b c alpha beta gamma
      (blanks of the symbol written as "_"), followed by NATOMS lines "atom EL x y z" (the base atoms) and NPOS
      lines "pos x y z": the images of the base atoms under every operation
      of gemmi's group (centring included), shifted by whole cells into the
      box strictly inside (-m, 1 + m) per axis for cell mode 1, (-m, 2 + m)
      for mode 2 and (-1 - m, 2 + m) for mode 3; with m = 0 the orbit
      reduced into [0, 1).
  bonds NAME N   then N lines "bond i j": the pairs of positions of set NAME
      (numbered from 1) whose distance lies within L - 0.35 to L + 0.41, L
      the sum of the two elements' radii of data/Belvoro.xen (the third
      number of each element's first line), found with gemmi.NeighborSearch

It also writes tests/fixtures/viewer-ellipsoid.txt, the displacement
tensors of the thermal-ellipsoid tests:
  utens a b c alpha beta gamma U11 U22 U33 U12 U13 U23
      a tensor in crystal axes (U^ij of the reciprocal-length convention)
  ucart u11 u22 u33 u12 u13 u23
      the same tensor in the viewer's Cartesian axes, U_cart = A U A' with
      A = O diag(a*, b*, c*), O the viewer's orthogonalisation (c along Z, a
      in the X-Z plane)
  ueig values l1 l2 l3 vectors e11 e21 e31 e12 ...
      numpy.linalg.eigh of U_cart (values ascending, column k the vector k)
  ufrac f11 f21 f31 f12 ...   column k: O^-1 times vector k (fractional)
"""
import itertools
import os

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "tests", "fixtures", "viewer.txt")
OUT_ELL = os.path.join(ROOT, "tests", "fixtures", "viewer-ellipsoid.txt")

TENSORS = [
    ((10.0, 12.0, 8.0, 90.0, 110.0, 90.0), (0.02, 0.03, 0.015, 0.0, 0.005, 0.0)),
]


def viewer_orth(cellpar):
    a, b, c, al, be, ga = cellpar
    al, be, ga = np.radians([al, be, ga])
    cgs = (np.cos(al) * np.cos(be) - np.cos(ga)) / (np.sin(al) * np.sin(be))
    sgs = np.sqrt(1 - cgs * cgs)
    return np.array([[a * np.sin(be), -b * np.sin(al) * cgs, 0.0],
                     [0.0, b * np.sin(al) * sgs, 0.0],
                     [a * np.cos(be), b * np.cos(al), c]])


def ellipsoid_lines():
    lines = ["# made by tools/make-viewer-fixture.py with numpy %s" % np.__version__]
    for cellpar, u in TENSORS:
        o = viewer_orth(cellpar)
        rec = np.linalg.inv(o).T  # rows: a*, b*, c* in Cartesian axes
        n = np.diag([np.linalg.norm(rec[k]) for k in range(3)])
        u11, u22, u33, u12, u13, u23 = u
        um = np.array([[u11, u12, u13], [u12, u22, u23], [u13, u23, u33]])
        a = o @ n
        uc = a @ um @ a.T
        w, v = np.linalg.eigh(uc)
        f = np.linalg.inv(o) @ v
        lines.append("utens %s %s" % (" ".join("%g" % x for x in cellpar), " ".join("%g" % x for x in u)))
        lines.append("ucart %s" % " ".join("%.12f" % x for x in (uc[0, 0], uc[1, 1], uc[2, 2], uc[0, 1], uc[0, 2], uc[1, 2])))
        lines.append("ueig values %s vectors %s" % (" ".join("%.12f" % x for x in w),
                                                   " ".join("%.12f" % v[i, k] for k in range(3) for i in range(3))))
        lines.append("ufrac %s" % " ".join("%.12f" % f[i, k] for k in range(3) for i in range(3)))
    return lines

CELLS = [
    (5, 6, 7, 80, 95, 100),
    (4.2, 4.2, 9.7, 90, 90, 90),
    (7.31, 9.05, 11.2, 101.3, 77.4, 116.0),
    (4.9134, 4.9134, 5.4052, 90, 90, 120),
]

# Groups as the program's symbol interpreter gives them and as gemmi names them.
SETS = [
    ("nacl", "f m 3 m", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
     [("na", 0, 0, 0), ("cl", 0.5, 0.5, 0.5)]),
    ("rutile", "p 42/m n m", "P 42/m n m", (4.594, 4.594, 2.959, 90, 90, 90),
     [("ti", 0, 0, 0), ("o", 0.3053, 0.3053, 0)]),
    ("rhomb", "r -3 m", "R -3 m:H", (3.0, 3.0, 20.0, 90, 90, 120),
     [("c", 0, 0, 0.4), ("c", 0, 0, 0), ("c", 0, 0, 0.79)]),
    ("p21c", "p 1 21/c 1", "P 1 21/c 1", (6.1, 7.3, 8.2, 90, 104.5, 90),
     [("c", 0.1234, 0.2217, 0.3121), ("o", 0.4110, 0.0731, 0.1836)]),
    ("quartz", "p 31 2 1", "P 31 2 1", (4.9134, 4.9134, 5.4052, 90, 90, 120),
     [("si", 0.4697, 0, 1.0 / 3), ("o", 0.4135, 0.2669, 0.4524)]),
]
BOXES = [(0.0, 1), (0.15, 1), (0.15, 2), (0.15, 3)]


def radii():
    r = {}
    with open(os.path.join(ROOT, "data", "Belvoro.xen")) as f:
        lines = f.read().splitlines()
    for line in lines[2:]:
        w = line.split()
        if len(w) >= 4 and w[0] not in r:
            try:
                r[w[0]] = float(w[3])
            except ValueError:
                pass
    return r


def unique(points, tol=1e-4):
    out = []
    for p in points:
        if not any(all(abs(p[k] - q[k]) <= tol for k in range(3)) for q in out):
            out.append(p)
    return out


def images(sg, atoms, m, mode):
    ops = list(sg.operations())
    lo = {1: -m, 2: -m, 3: -1 - m}[mode]
    hi = {1: 1 + m, 2: 2 + m, 3: 2 + m}[mode]
    out = []
    for _, x, y, z in atoms:
        orbit = unique([[c % 1.0 for c in op.apply_to_xyz([x, y, z])] for op in ops])
        orbit = [[0.0 if abs(c - 1) < 1e-9 else c for c in p] for p in orbit]
        if m == 0:
            out.extend(orbit)
            continue
        for p in orbit:
            ranges = []
            for c in p:
                ranges.append([c + n for n in range(-3, 4) if lo < c + n < hi])
            for q in itertools.product(*ranges):
                for c in q:
                    assert min(abs(c - lo), abs(c - hi)) > 0.002, (p, q)
                out.append(list(q))
    return unique(out)


def bonds(cellpar, els, pos, r):
    cell = gemmi.UnitCell(*cellpar)
    # A structure of the displayed positions alone, in a cell large enough
    # that no periodic image of one position comes near another.
    big = gemmi.UnitCell(200, 200, 200, 90, 90, 90)
    st = gemmi.Structure()
    st.cell = big
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    for i, (el, p) in enumerate(zip(els, pos)):
        res = gemmi.Residue()
        res.name = "X"
        res.seqid = gemmi.SeqId(i + 1, " ")
        a = gemmi.Atom()
        a.name = el.upper()
        a.element = gemmi.Element(el)
        o = cell.orthogonalize(gemmi.Fractional(*p))
        a.pos = gemmi.Position(o.x + 100, o.y + 100, o.z + 100)
        res.add_atom(a)
        chain.add_residue(res)
    model.add_chain(chain)
    st.add_model(model)
    ns = gemmi.NeighborSearch(st[0], big, 5).populate()
    pairs = set()
    atoms = [res[0] for res in st[0]["A"]]
    for i, a in enumerate(atoms):
        for mark in ns.find_atoms(a.pos, "\0", radius=4.0):
            j = mark.to_cra(st[0]).residue.seqid.num - 1
            if j <= i:
                continue
            d = a.pos.dist(atoms[j].pos)
            ideal = r[els[i]] + r[els[j]]
            if ideal - 0.35 <= d <= ideal + 0.41:
                pairs.add((i + 1, j + 1))
    return sorted(pairs)


def main():
    lines = ["# made by tools/make-viewer-fixture.py with gemmi %s and numpy %s"
             % (gemmi.__version__, np.__version__)]
    for c in CELLS:
        uc = gemmi.UnitCell(*c)
        g = uc.metric_tensor()
        lines.append("cell %s %.10f %s" % (" ".join("%g" % v for v in c), uc.volume,
                                          " ".join("%.10f" % v for v in (g.u11, g.u22, g.u33, g.u12, g.u13, g.u23))))

    rng = np.random.default_rng(20261217)
    mats = [("diagonal", np.diag([3.0, 1.0, 2.0])),
            ("twoequal", np.array([[2.0, 0.0, 0.0], [0.0, 2.0, 0.0], [0.0, 0.0, 5.0]]) + 0.0),
            ("tiediag", np.array([[4.0, 1.5, 0.3], [1.5, 4.0, -0.7], [0.3, -0.7, 1.0]]))]
    for k in range(4):
        a = rng.normal(size=(3, 3))
        mats.append(("random%d" % (k + 1), a @ a.T))
    for name, a in mats:
        w, v = np.linalg.eigh(a)
        lines.append("eig %s %s values %s vectors %s" % (
            name, " ".join("%.12f" % x for x in (a[0, 0], a[1, 1], a[2, 2], a[0, 1], a[0, 2], a[1, 2])),
            " ".join("%.12f" % x for x in w), " ".join("%.12f" % v[i, k] for k in range(3) for i in range(3))))

    r = radii()
    for name, symbol, hm, cellpar, atoms in SETS:
        sg = gemmi.SpaceGroup(hm)
        for m, mode in BOXES:
            pos = images(sg, atoms, m, mode)
            lines.append("set %s %s %g %d %d %d %s" % (name, symbol.replace(" ", "_"), m, mode, len(atoms), len(pos),
                                                   " ".join("%g" % v for v in cellpar)))
            for el, x, y, z in atoms:
                lines.append("atom %s %.6f %.6f %.6f" % (el, x, y, z))
            for p in pos:
                lines.append("pos %.6f %.6f %.6f" % tuple(p))
            if name == "quartz" and (m, mode) == (0.15, 1):
                # element of each position: the atom whose orbit holds it
                els = []
                for p in pos:
                    for el, x, y, z in atoms:
                        orbit = images(sg, [(el, x, y, z)], m, mode)
                        if any(all(abs(p[k] - q[k]) < 1e-4 for k in range(3)) for q in orbit):
                            els.append(el)
                            break
                pairs = bonds(cellpar, els, pos, r)
                lines.append("bonds %s %d" % (name, len(pairs)))
                lines.extend("bond %d %d" % pq for pq in pairs)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(OUT_ELL, "w") as f:
        f.write("\n".join(ellipsoid_lines()) + "\n")


if __name__ == "__main__":
    main()
