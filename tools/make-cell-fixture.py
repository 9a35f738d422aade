#!/usr/bin/python3
"""Writes tests/fixtures/cells.txt: twenty random triclinic cells with their
volume, reciprocal cell, metric tensors, and for a few reflections the value
d*^2 and the diffraction angle for the second wavelength, all from cctbx
(Debian package python3-cctbx).

Line layout per cell:
  cell a b c alpha beta gamma
  volume V
  recip a* b* c* alpha* beta* gamma*      (angles in degrees)
  g g11 g22 g33 g12 g13 g23
  gstar g*11 g*22 g*33 g*12 g*13 g*23
  refl h k l d*^2 two-theta(lambda2)      (several lines)
"""
import os
import random

from cctbx import uctbx

LAMBDA2 = 1.544390
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "fixtures", "cells.txt")


def main():
    rng = random.Random(20240605)
    lines = ["# made by tools/make-cell-fixture.py with cctbx uctbx; lambda2 %.6f" % LAMBDA2]
    made = 0
    while made < 20:
        params = (rng.uniform(3.0, 25.0), rng.uniform(3.0, 25.0), rng.uniform(3.0, 25.0),
                  rng.uniform(60.0, 120.0), rng.uniform(60.0, 120.0), rng.uniform(60.0, 120.0))
        try:
            uc = uctbx.unit_cell(params)
        except RuntimeError:
            continue
        if uc.volume() < 0.2 * params[0] * params[1] * params[2]:
            continue  # nearly flat cells say nothing more
        made += 1
        lines.append("cell " + " ".join("%.10f" % x for x in params))
        lines.append("volume %.10f" % uc.volume())
        lines.append("recip " + " ".join("%.12g" % x for x in uc.reciprocal_parameters()))
        lines.append("g " + " ".join("%.12g" % x for x in uc.metrical_matrix()))
        lines.append("gstar " + " ".join("%.12g" % x for x in uc.reciprocal_metrical_matrix()))
        n = 0
        while n < 6:
            hkl = (rng.randint(-4, 4), rng.randint(-4, 4), rng.randint(-4, 4))
            if hkl == (0, 0, 0):
                continue
            dss = uc.d_star_sq(hkl)
            if dss * LAMBDA2 ** 2 / 4.0 >= 0.98:
                continue
            tt = uc.two_theta(hkl, LAMBDA2, deg=True)
            lines.append("refl %d %d %d %.12g %.12g" % (hkl + (dss, tt)))
            n += 1
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
