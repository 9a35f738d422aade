#!/usr/bin/python3
"""Writes tests/fixtures/viewgeom.txt, the references of the structure
viewer's distances, bond angles and torsion angles, from gemmi (Debian
package python3-gemmi). Run once from the project root with /usr/bin/python3.

Line layout:
  angle NAME x1 y1 z1 x2 y2 z2 x3 y3 z3 x4 y4 z4 ANGLE TORSION
      four Cartesian points (angstrom); ANGLE = gemmi.calculate_angle of the
      first three (degrees), TORSION = gemmi.calculate_dihedral of all four
      (degrees); TORSION is "undefined" when a-b-c or b-c-d is collinear
      (gemmi's atan2 form then gives 0)
  near NAME a x y z m N d1 .. dN
      rock salt (Na 0 0 0, Cl 1/2 1/2 1/2, F m -3 m, cubic a): the atom at
      fractional x y z among the images of both atoms inside the box
      (-m, 1 + m) per axis; d1..dN its neighbours found by
      gemmi.NeighborSearch within 1.5 times the sum of the two radii of
      data/Belvoro.xen (the third number of each element's first line),
      sorted
"""
import itertools
import math
import os

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "tests", "fixtures", "viewgeom.txt")

# Tetrahedral directions, a right-handed torsion and its mirror image, cis,
# trans, collinear atoms.
R = 1.5
S = math.radians(60.0)
ANGLES = [
    ("tetrahedral", [(1, 1, 1), (0, 0, 0), (1, -1, -1), (-1, 1, -1)]),
    ("straight", [(-1.2, 0, 0), (0, 0, 0), (1.3, 0, 0), (1.3, 1, 0)]),
    ("folded", [(1.2, 0, 0), (0, 0, 0), (2.5, 0, 0), (2.5, 1, 0)]),
    ("gauche", [(1.4, 0, -0.5), (0, 0, 0), (0, 0, R), (1.4 * math.cos(S), 1.4 * math.sin(S), R + 0.5)]),
    ("mirror", [(1.4, 0, -0.5), (0, 0, 0), (0, 0, R), (1.4 * math.cos(S), -1.4 * math.sin(S), R + 0.5)]),
    ("cis", [(1.4, 0, -0.5), (0, 0, 0), (0, 0, R), (1.4, 0, R + 0.5)]),
    ("trans", [(1.4, 0, -0.5), (0, 0, 0), (0, 0, R), (-1.4, 0, R + 0.5)]),
    ("skew", [(0.31, -1.17, 0.52), (0.04, 0.11, -0.23), (1.21, 0.87, 0.08), (1.65, 1.02, 1.49)]),
]

NEAR = [("centralna", 5.64, (0.5, 0.5, 0.0), 0.15), ("cornerna", 5.64, (0.0, 0.0, 0.0), 0.15)]


def pos(p):
    return gemmi.Position(*p)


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


def box_images(sg, atoms, m):
    out = []
    for el, x, y, z in atoms:
        for op in sg.operations():
            p = [c % 1.0 for c in op.apply_to_xyz([x, y, z])]
            p = [0.0 if abs(c - 1) < 1e-9 else c for c in p]
            ranges = [[c + n for n in range(-2, 3) if -m < c + n < 1 + m] for c in p]
            for q in itertools.product(*ranges):
                if not any(e == el and all(abs(q[k] - s[k]) < 1e-4 for k in range(3)) for e, s in out):
                    out.append((el, list(q)))
    return out


def near_line(name, a, centre, m, r):
    sg = gemmi.SpaceGroup("F m -3 m")
    cell = gemmi.UnitCell(a, a, a, 90, 90, 90)
    shown = box_images(sg, [("na", 0, 0, 0), ("cl", 0.5, 0.5, 0.5)], m)
    big = gemmi.UnitCell(200, 200, 200, 90, 90, 90)
    st = gemmi.Structure()
    st.cell = big
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    for i, (el, p) in enumerate(shown):
        res = gemmi.Residue()
        res.name = "X"
        res.seqid = gemmi.SeqId(i + 1, " ")
        at = gemmi.Atom()
        at.name = el.upper()
        at.element = gemmi.Element(el)
        o = cell.orthogonalize(gemmi.Fractional(*p))
        at.pos = gemmi.Position(o.x + 100, o.y + 100, o.z + 100)
        res.add_atom(at)
        chain.add_residue(res)
    model.add_chain(chain)
    st.add_model(model)
    atoms = [res[0] for res in st[0]["A"]]
    me = [i for i, (el, p) in enumerate(shown) if el == "na" and all(abs(p[k] - centre[k]) < 1e-6 for k in range(3))]
    assert len(me) == 1
    me = me[0]
    ns = gemmi.NeighborSearch(st[0], big, 6).populate()
    found = []
    for mark in ns.find_atoms(atoms[me].pos, "\0", radius=6.0):
        j = mark.to_cra(st[0]).residue.seqid.num - 1
        if j == me:
            continue
        d = atoms[me].pos.dist(atoms[j].pos)
        if d <= 1.5 * (r["na"] + r[shown[j][0]]):
            found.append(d)
    found.sort()
    return "near %s %g %g %g %g %g %d %s" % (name, a, centre[0], centre[1], centre[2], m, len(found),
                                            " ".join("%.6f" % d for d in found))


def main():
    lines = ["# made by tools/make-viewgeom-fixture.py with gemmi %s" % gemmi.__version__]
    for name, pts in ANGLES:
        p = [pos(q) for q in pts]
        ang = math.degrees(gemmi.calculate_angle(p[0], p[1], p[2]))
        tor = math.degrees(gemmi.calculate_dihedral(p[0], p[1], p[2], p[3]))
        c1 = (p[1] - p[0]).cross(p[2] - p[1])
        c2 = (p[2] - p[1]).cross(p[3] - p[2])
        tor_text = "undefined" if min(c1.length(), c2.length()) < 1e-9 else "%.8f" % tor
        lines.append("angle %s %s %.8f %s" % (name, " ".join("%.6f" % c for q in pts for c in q), ang, tor_text))
    r = radii()
    for name, a, centre, m in NEAR:
        lines.append(near_line(name, a, centre, m, r))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
