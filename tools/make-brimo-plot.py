#!/usr/bin/python3
"""Writes tests/fixtures/brimo.plt, a small plot file of the sibling program.

Run by hand and commit the output:
    /usr/bin/python3 tools/make-brimo-plot.py > tests/fixtures/brimo.plt

Record layout (fixed columns, read as formatted records):
  2F8.2   the two scale values
  10I5    first and last point, n, first and last point of the window,
          reflection count, m
  10I5    two tables of m integers, then three tables of n integers
  5F10.2  five reals
  6F10.2  one real per reflection
  6F10.2  per point from first to last: 2-theta, observed, calculated, the
          fifth pattern column, corrected 2-theta, background
  10I5    a count k, then two groups of k reals in 5F10.2

The pattern is one Gaussian peak at 30 degrees on a flat background of 50
counts, points 3 to 27 of a 0.5 degree step from 20 degrees.
"""
import math


def ints(values, per=10):
    out = []
    for i in range(0, len(values), per):
        out.append("".join("%5d" % v for v in values[i:i + per]))
    return out


def reals(values, per, w=10):
    out = []
    for i in range(0, len(values), per):
        out.append("".join("%*.2f" % (w, v) for v in values[i:i + per]))
    return out


first, last, wfirst, wlast = 3, 27, 5, 25
m, n, refl = 3, 2, [29.75, 30.00, 41.50, 55.25]
lines = ["%8.2f%8.2f" % (1.25, 0.75)]
lines += ints([first, last, n, wfirst, wlast, len(refl), m])
lines += ints([1, 2, 3])
lines += ints([4, 5, 6])
lines += ints([7, 8])
lines += ints([9, 10])
lines += ints([11, 12])
lines += reals([1.0, 2.0, 3.0, 4.0, 5.0], 5)
lines += reals(refl, 6)
for p in range(first, last + 1):
    t = 20.0 + 0.5 * (p - 1)
    peak = 1000.0 * math.exp(-((t - 30.0) / 0.8) ** 2)
    obs = 50.0 + peak
    calc = 50.0 + 0.98 * peak
    lines += reals([t, obs, calc, obs - calc, t - 0.01, 50.0], 6)
lines += ints([3])
lines += reals([0.5, 1.5, 2.5], 5)
lines += reals([10.0, 20.0, 30.0], 5)
print("\n".join(lines))
