#!/usr/bin/python3
"""Writes tests/fixtures/chebyshev.txt: Chebyshev series values from numpy's
chebval (our series halves the first coefficient) and the expansion of a
tabulated background on the Chebyshev nodes from numpy's chebinterpolate.

Run once with Debian's python3-numpy: /usr/bin/python3 tools/make-chebyshev-fixture.py
"""
import math
import os

import numpy as np
from numpy.polynomial import chebyshev as C

rng = np.random.default_rng(20261217)
out = []

# chebval: "val m x c1 .. cm value"
for m in (1, 2, 3, 5, 8, 17, 24, 36):
    for x in (-1.0, -0.73, 0.0, 0.31, 0.999, 1.0):
        c = rng.uniform(-50.0, 50.0, m)
        ch = c.copy()
        ch[0] *= 0.5
        v = C.chebval(x, ch)
        out.append("val %d %.17g %s %.17g" % (m, x, " ".join("%.17g" % t for t in c), v))

# chebinterpolate of a tabulated target: "grid min max step npts", then
# "target t1 .. tn", then "coef n c1 .. cn" (our c1 = 2 x numpy's first)
tmin, step, npts = 12.0, 0.05, 401
tmax = tmin + step * (npts - 1)
tth = tmin + step * np.arange(npts)
target = 300.0 + 80.0 * np.exp(-((tth - 18.0) / 9.0) ** 2) + 0.002 * (tth - 20.0) ** 3 - 1.5 * tth
out.append("grid %.17g %.17g %.17g %d" % (tmin, tmax, step, npts))
out.append("target " + " ".join("%.17g" % t for t in target))


def sample(y):
    x = max(((tmax - tmin) * y + tmin + tmax) / 2.0, tmin)
    r = (x - tmin) / step
    n = round(r)
    i = n + 1 if abs(r - n) < 1e-6 else int(r) + 2
    i = min(i, npts)
    return target[i - 1]


for n in (8, 20, 36):
    c = C.chebinterpolate(np.vectorize(sample), n - 1)
    c = c.copy()
    c[0] *= 2.0
    out.append("coef %d %s" % (n, " ".join("%.17g" % t for t in c)))

path = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "chebyshev.txt")
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")

# Weighted least squares of a noisy quartic background, weights 1/target:
# "lsq reftth npts t1..tn" (corrected 2-theta), "lsqy y1..yn", "lsqc c1..c5"
rt = 20.0
t = np.linspace(10.0, 80.0, 351)
x = t / rt - 1.0
truec = np.array([200.0, -30.0, 12.0, -2.5, 0.3])
clean = sum(truec[k] * x ** k for k in range(5))
noisy = clean + rng.normal(0.0, 1.0, t.size) * np.sqrt(clean)
A = np.vstack([x ** k for k in range(5)]).T
sw = np.sqrt(1.0 / noisy)
sol = np.linalg.lstsq(A * sw[:, None], noisy * sw, rcond=None)[0]
with open(path, "a") as f:
    f.write("lsq %.17g %d %s\n" % (rt, t.size, " ".join("%.17g" % v for v in t)))
    f.write("lsqy %s\n" % " ".join("%.17g" % v for v in noisy))
    f.write("lsqc %s\n" % " ".join("%.17g" % v for v in sol))
