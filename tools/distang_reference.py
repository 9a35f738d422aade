#!/usr/bin/python3
"""Reference interatomic distances and bond angles of rock salt and corundum
for the distances-and-angles report tests, from gemmi's symmetry expansion.

Writes tests/fixtures/distang_reference.txt: per structure and central atom
for its own Dmax the distinct distances (Angstrom) to atoms of the same or a later number,
and the distinct bond angles (degrees) at the central atom between two
neighbours that are also within the distance limits of each other. Distances
are to every lattice copy around the central atom.
Run once: /usr/bin/python3 tools/distang_reference.py
"""
import itertools
import math
import os

import gemmi

DMIN, AMIN, AMAX = 1.0, 70.0, 170.0

STRUCTURES = [
    ("rocksalt", 4.0, "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
     [("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("corundum", 3.0, "R -3 c:H", (4.7589, 4.7589, 12.991, 90, 90, 120),
     [("Al", (0.0, 0.0, 0.35216)), ("O", (0.30624, 0.0, 0.25))]),
]


def distinct(values, tol):
    out = []
    for v in sorted(values):
        if not out or v - out[-1] > tol:
            out.append(v)
    return out


def main():
    lines = ["# structure atom kind Dmax values (d: distances in Angstrom, a: angles in degrees)",
             f"# Dmin {DMIN} Angmin {AMIN} Angmax {AMAX}"]
    for name, DMAX, group, cellpar, atoms in STRUCTURES:
        st = gemmi.SmallStructure()
        st.cell = gemmi.UnitCell(*cellpar)
        st.spacegroup_hm = group
        st.setup_cell_images()
        for k, (el, xyz) in enumerate(atoms, start=1):
            s = gemmi.SmallStructure.Site()
            s.label = str(k)
            s.type_symbol = el
            s.element = gemmi.Element(el)
            s.fract = gemmi.Fractional(*xyz)
            s.occ = 1.0
            st.add_site(s)
        cellsites = st.get_all_unit_cell_sites()
        # every copy in the 5x5x5 block of cells around the origin cell
        copies = []
        for site in cellsites:
            f = site.fract
            for t in itertools.product(range(-2, 3), repeat=3):
                frac = gemmi.Fractional(f.x + t[0], f.y + t[1], f.z + t[2])
                copies.append((int(site.label), st.cell.orthogonalize(frac)))
        for k, (el, xyz) in enumerate(atoms, start=1):
            centre = st.cell.orthogonalize(gemmi.Fractional(*xyz))
            near = [(n, p, centre.dist(p)) for n, p in copies if DMIN < centre.dist(p) <= DMAX]
            dists = distinct([d for n, p, d in near if n >= k], 1e-4)
            angles = []
            for (_, b, db), (_, q, dq) in itertools.product(near, near):
                if not (DMIN < b.dist(q) <= DMAX):
                    continue
                u, v = b - centre, q - centre
                c = max(-0.999999, min(0.999999, u.dot(v) / (db * dq)))
                a = math.degrees(math.acos(c))
                if AMIN < a <= AMAX:
                    angles.append(a)
            lines.append(f"{name} {k} d {DMAX} " + " ".join(f"{d:.5f}" for d in dists))
            lines.append(f"{name} {k} a {DMAX} " + " ".join(f"{a:.4f}" for a in distinct(angles, 1e-3)))
    out = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "distang_reference.txt")
    with open(out, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
