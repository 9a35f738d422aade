#!/usr/bin/python3
"""Writes data/Belvoro.anm, the table of anomalous-scattering terms and mass
absorption coefficients over wavelength, for the elements of the form-factor
file (H to Cf, Z = 1 to 98), and the reference values the tests compare it
with.

Run by hand with Debian's python3 after
    apt-get install -y --no-install-recommends python3-xraylib
and commit both outputs:
    /usr/bin/python3 tools/make-anomalous-table.py data/Belvoro.anm \
        tests/fixtures/anomalous/xraylib_points.txt

Source: xraylib (the library that made lines 4 and 5 of the form-factor file):
f' = Fi, f'' = |Fii| (xraylib gives it negative), mu/rho = CS_Total (cm2/g,
total cross section with coherent scattering), at E = hc / lambda.

The grid of every element is uniform in ln(lambda) from 0.1 to 3.0 Angstrom
(step 0.04), with the K-alpha1 lines of Ag, Mo, Cu, Co, Fe and Cr added, and
refined by bisection wherever linear interpolation in ln(lambda) misses the
library at a quarter, half or three quarters of an interval by more than
0.004 electrons in f' or f'' or 0.2 % in mu/rho. Every absorption edge inside
the range (K, L1-L3, M1-M5) stands as two rows 2e-8 Angstrom apart on either
side of the jump of CS_Total, so interpolation never draws a line across an
edge. The values of every row are those of the library at the wavelength as
printed.
"""
from decimal import Decimal
import math
import random
import sys

import xraylib

HC = 12.398419843320026  # keV Angstrom, as xraylib's KEV2ANGST
LMIN, LMAX = 0.1, 3.0
BASE_STEP = 0.04
LAST_Z = 98
TOL_F = 0.004      # electrons
TOL_MU = 0.002     # relative
MIN_WIDTH = 1e-6   # in ln(lambda): intervals are not split below this
EDGE_GAP = 2e-8    # Angstrom between the two rows of an edge
SHELLS = ("K", "L1", "L2", "L3", "M1", "M2", "M3", "M4", "M5")
LINES = (("Ag", 47), ("Mo", 42), ("Cu", 29), ("Co", 27), ("Fe", 26), ("Cr", 24))


def terms(z, lam):
    e = HC / lam
    return (xraylib.Fi(z, e), abs(xraylib.Fii(z, e)), xraylib.CS_Total(z, e))


def lam8(x):
    return round(x, 8)


def kalpha1(z):
    return lam8(HC / xraylib.LineEnergy(z, xraylib.KL3_LINE))


def edges(z):
    """(lambda on the short side, lambda on the long side) of every jump of
    CS_Total inside the range."""
    out = []
    for sh in SHELLS:
        try:
            e0 = xraylib.EdgeEnergy(z, getattr(xraylib, sh + "_SHELL"))
        except ValueError:
            continue
        if e0 <= 0 or not (LMIN < HC / e0 < LMAX):
            continue
        lo, hi = e0 * 0.997, e0 * 1.003
        threshold = math.sqrt(xraylib.CS_Total(z, lo) * xraylib.CS_Total(z, hi))
        for _ in range(60):
            mid = 0.5 * (lo + hi)
            if xraylib.CS_Total(z, mid) > threshold:
                hi = mid
            else:
                lo = mid
        edge = HC / (0.5 * (lo + hi))
        short = math.floor((edge - EDGE_GAP / 2) * 1e8) / 1e8
        long_ = math.ceil((edge + EDGE_GAP / 2) * 1e8) / 1e8
        if not xraylib.CS_Total(z, HC / short) > 1.01 * xraylib.CS_Total(z, HC / long_):
            sys.exit(f"Z={z} {sh}: no jump of CS_Total found at {edge:.6f} A")
        out.append((lam8(short), lam8(long_)))
    return out


def misses(z, a, b, ta, tb):
    """True when linear interpolation in ln(lambda) between rows a and b
    misses the library inside the interval."""
    ua, ub = math.log(a), math.log(b)
    for t in (0.25, 0.5, 0.75):
        v = terms(z, math.exp(ua + t * (ub - ua)))
        for k in range(3):
            w = ta[k] + t * (tb[k] - ta[k])
            if k < 2 and abs(w - v[k]) > TOL_F:
                return True
            if k == 2 and abs(w - v[k]) > TOL_MU * v[k]:
                return True
    return False


def grid(z):
    pairs = edges(z)
    gaps = set(pairs)
    n = int(round(math.log(LMAX / LMIN) / BASE_STEP))
    pts = {lam8(LMIN * math.exp(i * math.log(LMAX / LMIN) / n)) for i in range(n + 1)}
    pts |= {kalpha1(zz) for _, zz in LINES}
    for s, l in pairs:
        pts |= {s, l}
    pts = sorted(p for p in pts if LMIN <= p <= LMAX)
    # No base point may fall between the two rows of an edge.
    for s, l in pairs:
        pts = [p for p in pts if not (s < p < l)]
    rows = {p: terms(z, p) for p in pts}
    work = list(zip(pts, pts[1:]))
    while work:
        a, b = work.pop()
        if (a, b) in gaps or math.log(b / a) < MIN_WIDTH:
            continue
        if misses(z, a, b, rows[a], rows[b]):
            m = lam8(math.sqrt(a * b))
            if m <= a or m >= b:
                continue
            rows[m] = terms(z, m)
            work += [(a, m), (m, b)]
    return sorted(rows.items()), pairs


def plain(v, decimals):
    text = f"{v:.{decimals}f}"
    return "0.0000" if float(text) == 0.0 and decimals == 4 else text


def mutext(v):
    """mu/rho with five significant digits, plain decimals."""
    if v <= 0:
        return "0.0"
    digits = max(0, 4 - int(math.floor(math.log10(v))))
    return format(Decimal(f"{v:.{digits}f}"), "f")


def interpolate(rows, lam):
    u = math.log(lam)
    for (a, ta), (b, tb) in zip(rows, rows[1:]):
        if a <= lam <= b:
            t = (u - math.log(a)) / (math.log(b) - math.log(a))
            return [ta[k] + t * (tb[k] - ta[k]) for k in range(3)]
    raise ValueError(lam)


def verify(z, rows, pairs, rng):
    """Largest interpolation misses at random wavelengths away from edges
    (0.5 % in lambda), from the rows as printed."""
    printed = [(lam, (float(plain(t[0], 4)), float(plain(t[1], 4)), float(mutext(t[2]))))
               for lam, t in rows]
    worst_f, worst_mu = 0.0, 0.0
    for _ in range(1500):
        lam = LMIN * math.exp(rng.random() * math.log(LMAX / LMIN))
        if any(abs(lam / s - 1) < 0.005 for s, _ in pairs):
            continue
        want = terms(z, lam)
        got = interpolate(printed, lam)
        worst_f = max(worst_f, abs(got[0] - want[0]), abs(got[1] - want[1]))
        worst_mu = max(worst_mu, abs(got[2] - want[2]) / want[2])
    return worst_f, worst_mu


def symbol(z):
    return xraylib.AtomicNumberToSymbol(z).lower()


def write_table(path):
    rng = random.Random(42)
    out = [
        "Vardel anomalous scattering terms f' f'' and mass absorption mu/rho, 0.1-3.0 A",
        "# Made by tools/make-anomalous-table.py from xraylib "
        f"{getattr(xraylib, '__version__', '')}: f' = Fi, f'' = |Fii|,",
        "# mu/rho = CS_Total (cm2/g), at E = 12.3984198 keV A / lambda.",
        "# Lines beginning with '#' are comments.  One block per element:",
        "#   z <atomic number> <symbol> <number of rows>",
        "#   then the rows, lambda (Angstrom, increasing)  f'  f''  mu/rho",
        "# Values between rows: linear in ln(lambda).  An absorption edge is two rows",
        "# 2e-8 A apart on either side of the jump; the K-alpha1 lines of Ag, Mo, Cu,",
        "# Co, Fe and Cr are rows of their own.",
    ]
    worst_f = worst_mu = 0.0
    for z in range(1, LAST_Z + 1):
        rows, pairs = grid(z)
        wf, wm = verify(z, rows, pairs, rng)
        worst_f, worst_mu = max(worst_f, wf), max(worst_mu, wm)
        out.append(f"z {z} {symbol(z)} {len(rows)}")
        for lam, t in rows:
            out.append(f"{lam:.8f} {plain(t[0], 4)} {plain(t[1], 4)} {mutext(t[2])}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    sys.stderr.write(f"{path}: {len(out)} lines; largest interpolation miss away from "
                     f"edges {worst_f:.4f} electrons, {100 * worst_mu:.3f} % of mu/rho\n")


def write_points(path):
    """xraylib's own values at the wavelengths the tests check."""
    out = ["# xraylib Fi, |Fii|, CS_Total at the wavelengths the anomalous-table test checks",
           "# z  lambda(A)  f'  f''  mu/rho(cm2/g)"]
    lams = [kalpha1(z) for _, z in LINES] + [0.6, 0.3]
    for z in (8, 20, 26, 30, 40, 56, 82):
        for lam in lams:
            t = terms(z, lam)
            out.append(f"{z} {lam:.8f} {t[0]:.6f} {t[1]:.6f} {t[2]:.6f}")
    for lam in (1.740, 1.750):  # either side of the Fe K edge (1.7433 A)
        t = terms(26, lam)
        out.append(f"26 {lam:.8f} {t[0]:.6f} {t[1]:.6f} {t[2]:.6f}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-anomalous-table.py TABLE POINTS")
    write_table(sys.argv[1])
    write_points(sys.argv[2])


if __name__ == "__main__":
    main()
