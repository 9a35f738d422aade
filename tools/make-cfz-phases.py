#!/usr/bin/python3
"""Writes the phase files of corundum, fluorite and zincite from the
round-robin structure models (cell, coordinates, Uiso): B = 8 pi^2 Uiso.

    tools/make-cfz-phases.py STRUCTURE_DIR OUTPUT_DIR

STRUCTURE_DIR holds corundum_cpd.cif, fluorite_cpd.cif and zincite_cpd.cif
(../shared/data/structures from the project root)."""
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


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, formula, z in PHASES:
        tags, atoms = readcif(os.path.join(src, name + "_cpd.cif"))
        cell = [float(tags[k]) for k in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
        lines = [f"Title  {name} {formula}, round-robin structure model",
                 "cell " + " ".join(f"{v:.6f}" for v in cell),
                 "space " + spacegroup(tags["_symmetry_space_group_name_H-M"]),
                 f"z {z}"]
        for a in atoms:
            b = 8 * math.pi ** 2 * float(a["_atom_site_U_iso_or_equiv"])
            xyz = " ".join(f"{float(a['_atom_site_fract_' + c]):.6f}" for c in "xyz")
            lines.append(f"Coord {a['_atom_site_type_symbol']} {xyz} {b:.4f} {float(a['_atom_site_occupancy']):.4f}")
        with open(os.path.join(out, name + ".pha"), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
