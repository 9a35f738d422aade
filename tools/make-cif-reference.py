#!/usr/bin/python3
"""Writes tests/fixtures/cif/gemmi_reference.txt: what gemmi reads from the
fixture CIF files (cell, space group and atoms of every data block), the
independent reading the CIF-import tests compare the written phase files with.

Run with Debian's python3 and python3-gemmi:
    /usr/bin/python3 tools/make-cif-reference.py
"""
import os
import gemmi
from gemmi import cif

HERE = os.path.dirname(os.path.abspath(__file__))
FIXDIR = os.path.join(HERE, "..", "tests", "fixtures", "cif")
FILES = ["icsd_quartz.cif", "icsd_two.cif", "icsd_three.cif", "csd_one.cmf", "csd_two.cmf"]


def main():
    out = ["# What gemmi %s reads from the fixture CIF files." % gemmi.__version__,
           "# Written by tools/make-cif-reference.py; one 'structure' per data block, in file order.",
           "# sgops: operations of the group including the centring translations."]
    for name in FILES:
        doc = cif.read(os.path.join(FIXDIR, name))
        for block in doc:
            st = gemmi.make_small_structure_from_block(block)
            sg = gemmi.find_spacegroup_by_name(st.spacegroup_hm)
            out.append("structure %s %s" % (name, block.name))
            out.append("cell %.6f %.6f %.6f %.6f %.6f %.6f" % st.cell.parameters)
            out.append("spacegroup %s" % st.spacegroup_hm)
            out.append("sgops %d" % len(sg.operations()))
            for site in st.sites:
                out.append("atom %s %.6f %.6f %.6f %.6f" % (
                    site.element.name, site.fract.x, site.fract.y, site.fract.z, site.occ))
    with open(os.path.join(FIXDIR, "gemmi_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
