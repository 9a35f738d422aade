#!/usr/bin/python3
"""Writes tests/fixtures/wilson_random.hkl: squared structure amplitudes of a
random 40-atom structure in P 21/c, for the test of the Wilson scaling.

Run once by hand with Debian's python3 (apt-get install python3-cctbx) and
commit the output:
    /usr/bin/python3 tools/make-wilson-fixture.py > tests/fixtures/wilson_random.hkl

The structure has 40 atoms in the asymmetric unit (20 C, 10 N, 10 O; 160 in
the cell), all with B = 0, placed at random by cctbx with a fixed seed. Its
|F|^2 (International Tables 1992 form factors, the same Cromer-Mann
coefficients as the form-factor file) are multiplied by exp(-3 s^2) (B = 1.5
Angstrom^2, s = sin theta / lambda) and by 7.3, so that a Wilson plot should
give B = 1.5 and an absolute scale of 1/7.3.

Layout: comment lines starting with "#" (cell, group, content, wavelength,
2-theta range), then one line "h k l F^2" per unique reflection of the
Cu K-alpha1 range 5 to 120 degrees (one degree beyond it included).
"""
import math
import random

from cctbx import crystal
from cctbx.development import random_structure
from scitbx.array_family import flex

CELL = (11.0, 12.5, 14.0, 90.0, 105.0, 90.0)
GROUP = "P 1 21/c 1"
LAMBDA = 1.540598
TTH_MAX = 121.0  # 120 degrees plus the one-degree margin of the generation
B = 1.5
K_INV = 7.3


def main():
    random.seed(5)
    flex.set_random_seed(5)
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    xs = random_structure.xray_structure(
        space_group_info=sym.space_group_info(),
        unit_cell=sym.unit_cell(),
        elements=["C"] * 20 + ["N"] * 10 + ["O"] * 10,
        u_iso=0.0,
        min_distance=1.2,
        random_u_iso=False,
    )
    xs.scattering_type_registry(table="it1992")
    dmin = LAMBDA / (2.0 * math.sin(math.radians(TTH_MAX / 2.0)))
    fc = xs.structure_factors(d_min=dmin, algorithm="direct").f_calc()
    fc = fc.select(~fc.sys_absent_flags().data())
    print("# random 40-atom structure in P 21/c, all B = 0 (cctbx random_structure, seed 5)")
    print("# cell %.4f %.4f %.4f %.2f %.2f %.2f" % CELL)
    print("# content c 80 n 40 o 40")
    print("# lambda %.6f  2-theta 5 to 120" % LAMBDA)
    print("# F^2 = |Fc|^2 * exp(-2 * %.2f * s^2) * %.2f" % (B, K_INV))
    s2 = fc.sin_theta_over_lambda_sq().data()
    for (h, k, l), f, q in zip(fc.indices(), fc.data(), s2):
        print("%4d %4d %4d %14.4f" % (h, k, l, abs(f) ** 2 * math.exp(-2.0 * B * q) * K_INV))


if __name__ == "__main__":
    main()
