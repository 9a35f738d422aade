#!/usr/bin/python3
"""Reference element counts per unit cell of the phase-file fixtures.

Reads every tests/fixtures/phases/*.pha that has coordinate records, builds
the structure with pymatgen (Structure.from_spacegroup) and writes
tests/fixtures/phases/counts.txt: one line per file and element,
"file symbol count", the count being the number of atoms of that element in
the cell, weighted by occupancy. Run once with Debian's python3-pymatgen:

    /usr/bin/python3 tools/make-phase-counts.py
"""
import pathlib
import re

from pymatgen.core import Lattice, Structure

ROOT = pathlib.Path(__file__).resolve().parent.parent
PHASES = ROOT / "tests" / "fixtures" / "phases"


def hm_symbol(spac):
    """A blank-separated short symbol ("P 32 2 1") in pymatgen's form."""
    parts = spac.split()
    out = parts[0].upper()
    for part in parts[1:]:
        m = re.fullmatch(r"(-?)(\d)(\d?)(/?)([a-z]?)", part)
        if m and m.group(3):
            part = f"{m.group(1)}{m.group(2)}_{m.group(3)}{m.group(4)}{m.group(5)}"
        out += part
    return out


def snap(v):
    """A coordinate written with six decimals for a twelfth is that twelfth."""
    t = round(v * 12)
    return t / 12 if abs(v * 12 - t) < 1e-4 else v


def counts(path):
    cell = None
    symbol = None
    species, coords, occ = [], [], []
    for raw in path.read_text().splitlines():
        line = raw.strip()
        if not line or line.startswith(">"):
            continue
        word, _, rest = line.partition(" ")
        word = word.lower()
        if word.startswith("cell"):
            cell = [float(v) for v in rest.split()]
        elif word.startswith("spac"):
            symbol = rest.strip().lower()
        elif word.startswith("coor"):
            f = rest.split()
            species.append({f[0].capitalize(): float(f[5]) if len(f) > 5 else 1.0})
            coords.append([snap(float(v)) for v in f[1:4]])
        elif not (word.startswith(("titl", "cont", "isot")) or word == "z"):
            # Any other word ends a phase file; a non-numeric rest makes it malformed.
            [float(v) for v in rest.split()]
            break
    if not species:
        return None
    lattice = Lattice.from_parameters(*cell)
    s = Structure.from_spacegroup(hm_symbol(symbol), lattice, species, coords,
                                  site_properties=None, tol=1e-3)
    total = {}
    for site in s:
        for sp, o in site.species.items():
            total[str(sp).lower()] = total.get(str(sp).lower(), 0.0) + o
    return total


def main():
    lines = []
    for path in sorted(PHASES.glob("*.pha")):
        try:
            c = counts(path)
        except (ValueError, IndexError, TypeError):
            continue  # files that are malformed on purpose
        if not c:
            continue
        for sym in sorted(c):
            lines.append(f"{path.name} {sym} {c[sym]:.4f}")
    (PHASES / "counts.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
