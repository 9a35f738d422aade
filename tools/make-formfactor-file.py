#!/usr/bin/python3
"""Writes data/Belvoro.xen, the form-factor file, for H to Cf (Z = 1 to 98).

Run by hand with Debian's python3 after
    apt-get install -y python3-gemmi python3-xraylib python3-periodictable
and commit the output:
    /usr/bin/python3 tools/make-formfactor-file.py > data/Belvoro.xen

Sources:
  Cromer-Mann a1..a4, b1..b4, c: International Tables for Crystallography
      Vol. C (1992) Table 6.1.1.4, as gemmi carries them (Element.it92);
  f', f'' (electrons) and mu/rho (cm2/g, total cross section with coherent
      scattering) at Cu K-alpha1 and Mo K-alpha1: xraylib Fi, Fii, CS_Total;
  atomic mass (g/mol), covalent radius (Angstrom), density (g/cm3), element
      name and coherent neutron scattering length b (fm, real part):
      periodictable.
A value a source does not publish is written as 0.0.

Layout: line 1 release stamp and title, line 2 the number of lines of an
entry (9), then one entry of 9 lines per element, each line beginning with
the lower-case element symbol:
  1  Z, atomic mass, covalent radius, density
  2  a1 b1 a2 b2 a3 b3
  3  a4 b4 c
  4  f', f'', mu/rho at Mo K-alpha1
  5  f', f'', mu/rho at Cu K-alpha1
  6  as line 2
  7  as line 3
  8  neutron b
  9  element name
Numbers are plain decimals separated by one blank (no exponents, no commas),
f'' positive.
"""
from decimal import Decimal
import sys

import gemmi
import periodictable
import xraylib

RELEASE = "12.96"
CU_KA1_KEV = 8.0478
MO_KA1_KEV = 17.4793
LAST_Z = 98


def plain(v):
    """A number as given by its source, in plain decimal notation."""
    if v is None:
        return "0.0"
    text = format(Decimal(repr(float(v))), "f")
    if "." not in text:
        text += ".0"
    if float(text) == 0.0:
        return "0.0"
    return text


def fixed(v, decimals):
    """A computed number rounded to a number of decimals, trailing zeros dropped."""
    text = f"{v:.{decimals}f}".rstrip("0")
    if text.endswith("."):
        text += "0"
    if float(text) == 0.0:
        return "0.0"
    return text


def anomalous(z, kev):
    fp = xraylib.Fi(z, kev)
    fpp = abs(xraylib.Fii(z, kev))  # xraylib gives f'' with a negative sign
    mu = xraylib.CS_Total(z, kev)
    return [fixed(fp, 4), fixed(fpp, 4), fixed(mu, 4)]


def entry(z):
    el = periodictable.elements[z]
    sym = el.symbol.lower()
    cm = gemmi.Element(el.symbol).it92
    if cm is None:
        sys.exit(f"no Cromer-Mann coefficients for {el.symbol}")
    a, b = list(cm.a), list(cm.b)
    line2 = [plain(a[0]), plain(b[0]), plain(a[1]), plain(b[1]), plain(a[2]), plain(b[2])]
    line3 = [plain(a[3]), plain(b[3]), plain(cm.c)]
    line1 = [str(z), plain(el.mass), plain(getattr(el, "covalent_radius", None)),
             plain(el.density)]
    bc = el.neutron.b_c if el.neutron is not None else None
    name = el.name.capitalize()
    if len(name) > 12:
        sys.exit(f"element name longer than 12 characters: {name}")
    rows = [line1, line2, line3, anomalous(z, MO_KA1_KEV), anomalous(z, CU_KA1_KEV),
            line2, line3, [plain(bc)], [name]]
    return [" ".join([sym] + r) for r in rows]


def main():
    lines = [f"{RELEASE} Vardel form factors H-Cf: Cromer-Mann, f' f'' mu/rho Mo Cu, b fm",
             "9"]
    for z in range(1, LAST_Z + 1):
        lines += entry(z)
    for n, line in enumerate(lines, 1):
        if len(line) > 80:
            sys.exit(f"line {n} is longer than 80 characters: {line}")
        if n > 2 and n % 9 != 2:  # number lines: no exponent may slip through
            if any("e" in item.lower() for item in line.split()[1:]):
                sys.exit(f"line {n} holds a number with an exponent: {line}")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
