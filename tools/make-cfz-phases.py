#!/usr/bin/python3
"""Writes the phase files of corundum, fluorite and zincite from the
round-robin structure models (cell, coordinates, Uiso): B = 8 pi^2 Uiso.

    tools/make-cfz-phases.py STRUCTURE_DIR OUTPUT_DIR [FIXTURE_DIR]

STRUCTURE_DIR holds corundum_cpd.cif, fluorite_cpd.cif and zincite_cpd.cif
(../shared/data/structures from the project root).

With FIXTURE_DIR (tests/fixtures/cfz from the project root) the script also
writes, with python3-pymatgen (Debian's package):
  zincite_cmc21.pha  zincite in the C-centred orthohexagonal cell
                     a' = a, b' = a + 2b, c' = c (volume doubled), space
                     group C m c 21, the same atoms and B values;
  cellmass.txt       per phase file the cell volume V (cubic angstroms), the
                     mass of the cell contents M (atomic mass units) and
                     ZMV = V M, from pymatgen's full cell of each model."""
import math
import os
import sys

# formula units per cell of the published structures
PHASES = [("corundum", "Al2O3", 6), ("fluorite", "CaF2", 4), ("zincite", "ZnO", 2)]


def readcif(path):
    tags, atoms, loop, cols = {}, [], False, []
    for raw in open(path):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line == "loop_":
            loop, cols = True, []
            continue
        if line.startswith("_"):
            if loop and (not atoms):
                parts = line.split(None, 1)
                if len(parts) == 1:
                    cols.append(parts[0])
                    continue
            loop = False
            key, value = line.split(None, 1)
            tags[key] = value.strip("'\"")
            continue
        if loop:
            atoms.append(dict(zip(cols, line.split())))
    return tags, atoms


def spacegroup(text):
    sym = text.split(":")[0].strip()
    return sym


def model(src, name):
    """Cell, space-group symbol and atoms (symbol, x, y, z, B, occupancy)."""
    tags, atoms = readcif(os.path.join(src, name + "_cpd.cif"))
    cell = [float(tags[k]) for k in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                                     "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
    sites = []
    for a in atoms:
        b = 8 * math.pi ** 2 * float(a["_atom_site_U_iso_or_equiv"])
        xyz = [float(a["_atom_site_fract_" + c]) for c in "xyz"]
        sites.append((a["_atom_site_type_symbol"], *xyz, b, float(a["_atom_site_occupancy"])))
    return cell, spacegroup(tags["_symmetry_space_group_name_H-M"]), sites


def phasetext(title, cell, symbol, z, sites):
    lines = [f"Title  {title}",
             "cell " + " ".join(f"{v:.6f}" for v in cell),
             "space " + symbol,
             f"z {z}"]
    for sym, x, y, zc, b, occ in sites:
        lines.append(f"Coord {sym} {x:.6f} {y:.6f} {zc:.6f} {b:.4f} {occ:.4f}")
    return "\n".join(lines) + "\n"


def fullcell(cell, symbol, sites):
    """pymatgen's structure of the whole cell (occupancies kept)."""
    from pymatgen.core import Lattice, Structure
    lattice = Lattice.from_parameters(*cell)
    species = [{s[0]: s[5]} for s in sites]
    coords = [s[1:4] for s in sites]
    return Structure.from_spacegroup(symbol.replace(" ", ""), lattice, species, coords, tol=1e-4)


def cmc21(cell, sites):
    """Zincite's hexagonal model in the orthohexagonal C-centred cell.

    With a' = a, b' = a + 2b, c' = c a point (x, y, z) of the hexagonal cell
    lies at (x - y/2, y/2, z). The atoms of P 63 m c on 2b (1/3, 2/3, z)
    go to 4a (0, 1/3, z) of C m c 21."""
    a, _, c = cell[0], cell[1], cell[2]
    ortho = [a, a * math.sqrt(3.0), c, 90.0, 90.0, 90.0]
    out = []
    for sym, x, y, z, b, occ in sites:
        xo, yo = (x - y / 2) % 1.0, (y / 2) % 1.0
        # 0.333333 - 0.666667/2 lands a rounding step off 0
        xo = 0.0 if min(xo, 1 - xo) < 1e-5 else xo
        out.append((sym, xo, yo, z, b, occ))
    return ortho, out


def checksame(hexcell, hexsites, ortho, osites):
    """Stops unless the C m c 21 cell holds exactly the hexagonal structure."""
    from pymatgen.analysis.structure_matcher import StructureMatcher
    hexs = fullcell(hexcell, "P 63 m c", hexsites)
    hexs.make_supercell([[1, 0, 0], [1, 2, 0], [0, 0, 1]])
    orth = fullcell(ortho, "C m c 21", osites)
    if len(orth) != len(hexs) or not StructureMatcher(primitive_cell=False, scale=False,
                                                      attempt_supercell=False).fit(hexs, orth):
        sys.exit("the C m c 21 description does not reproduce the hexagonal zincite")
    return orth


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    models = {}
    for name, formula, z in PHASES:
        cell, symbol, sites = model(src, name)
        models[name] = (cell, symbol, sites)
        with open(os.path.join(out, name + ".pha"), "w") as f:
            f.write(phasetext(f"{name} {formula}, round-robin structure model", cell, symbol, z, sites))
    if len(sys.argv) == 3:
        return

    fix = sys.argv[3]
    os.makedirs(fix, exist_ok=True)
    cell, _, sites = models["zincite"]
    ortho, osites = cmc21(cell, sites)
    # the cell is written with six decimals: the checks use what is written
    ortho = [float(f"{v:.6f}") for v in ortho]
    orth = checksame(cell, sites, ortho, osites)
    with open(os.path.join(fix, "zincite_cmc21.pha"), "w") as f:
        f.write(phasetext("zincite ZnO in the orthohexagonal cell a, a+2b, c", ortho, "C m c 21", 4, osites))

    rows = [("corundum.pha", fullcell(*models["corundum"])), ("fluorite.pha", fullcell(*models["fluorite"])),
            ("zincite.pha", fullcell(*models["zincite"])), ("zincite_cmc21.pha", orth)]
    text = ("# cell volume V (A^3), mass of the cell contents M (amu) and ZMV = V M of each phase\n"
            "# file, from python3-pymatgen's full cell (tools/make-cfz-phases.py)\n")
    for fname, s in rows:
        v, m = s.volume, float(s.composition.weight)
        text += f"{fname:<18} {v:.6f} {m:.6f} {v * m:.4f}\n"
    with open(os.path.join(fix, "cellmass.txt"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
