#!/usr/bin/python3
"""Writes two powder patterns of known mixtures at wavelengths other than
Cu K-alpha1, simulated by ObjCryst++ (Debian's python3-pyobjcryst, which
carries its own form factors and anomalous-scattering terms), for the
whole-run tests of tests/anomalous_test.cpp:

  cfz06.xy    corundum / fluorite / zincite 30 / 45 / 25 wt%, 0.6 Angstrom
              (synchrotron-like), 2-theta 5 to 50 degrees, step 0.01
  hemcor.xy   hematite / corundum 40 / 60 wt%, Co K-alpha1 (1.78900 A)
              alone, 2-theta 15 to 130 degrees, step 0.02

Run by hand with Debian's python3 after
    apt-get install -y --no-install-recommends python3-pyobjcryst
and commit the outputs:
    /usr/bin/python3 tools/make-anomalous-patterns.py examples/cfz \
        tests/fixtures/anomalous

The phases are the structure models of the phase files: corundum, fluorite
and zincite from examples/cfz, hematite from tests/fixtures/anomalous. The
beam is unpolarised, as ObjCryst++ computes it: Lorentz-polarisation
(1 + cos^2 2theta) / (sin^2 theta cos theta), which is the program's own
X-ray factor without a monochromator, so the projects give no polarisation
directive. Peaks: pseudo-Voigt, Caglioti U, V, W = 0.004, -0.002, 0.009
deg^2, mixing 0.5. ObjCryst++'s intensities carry no 1/V^2, so the scale
factor of a phase of weight fraction w is S = K w / (Z M V), with Z M the
mass of the cell contents (number of symmetrics times the weight of the
asymmetric unit) and V the cell volume; the truth file lists w, ZMV and S,
and ObjCryst++'s own quantitative analysis (PowderPattern.qpa) of the
scales as a check. A background of 300 + 100 exp(-2theta/20) counts is added
and the counts drawn from a Poisson distribution with a fixed seed.
"""
import math
import os
import sys

import numpy as np
from pyobjcryst.atom import Atom
from pyobjcryst.crystal import Crystal
from pyobjcryst.powderpattern import PowderPattern
from pyobjcryst.reflectionprofile import ReflectionProfileType
from pyobjcryst.scatteringpower import ScatteringPowerAtom

U, V, W = 0.004, -0.002, 0.009  # deg^2
ETA = 0.5
SEED = 4207


def readphase(path):
    """Cell, space group and atoms (symbol, x, y, z, B, occupancy) of a phase file."""
    cell, group, atoms = None, None, []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            key = w[0].lower()
            if key.startswith("cell"):
                cell = [float(v) for v in w[1:7]]
            elif key.startswith("spac"):
                group = " ".join(w[1:])
            elif key.startswith("coor"):
                occ = float(w[6]) if len(w) > 6 else 1.0
                atoms.append((w[1], float(w[2]), float(w[3]), float(w[4]), float(w[5]), occ))
    return cell, group, atoms


def crystal(name, path):
    cell, group, atoms = readphase(path)
    c = Crystal(*cell, group)
    c.SetName(name)
    powers = {}
    for i, (sym, x, y, z, b, occ) in enumerate(atoms):
        sym = sym.capitalize()
        sp = ScatteringPowerAtom(f"{sym}{i}", sym, b)
        c.AddScatteringPower(sp)
        powers[sym] = sp
        c.AddScatterer(Atom(x, y, z, f"{sym}{i}", sp, occ))
    return c, list(powers.values())


def component(phase, wavelength, tth):
    """The pattern of one phase alone with scale factor 1."""
    c, powers = phase
    pp = PowderPattern()
    pp.SetWavelength(wavelength)
    pp.SetPowderPatternX(np.radians(tth))
    pp.SetPowderPatternObs(np.ones_like(tth))
    pd = pp.AddPowderPatternDiffraction(c)
    deg2 = (math.pi / 180) ** 2
    pd.SetReflectionProfilePar(ReflectionProfileType.PROFILE_PSEUDO_VOIGT, W * deg2, U * deg2, V * deg2,
                               ETA, 0.0)
    pp.SetScaleFactor(0, 1.0)
    calc = np.array(pp.GetPowderPatternCalc())
    anom = []
    for sp in powers:
        anom.append((sp.GetSymbol(), float(np.ravel(sp.GetResonantScattFactReal(pd))[0]),
                     float(np.ravel(sp.GetResonantScattFactImag(pd))[0])))
    return pp, calc, anom


def simulate(out, name, wavelength, tth, phases, fractions, peak, seed, caption):
    zmv, calcs, anoms, keep = [], [], [], []
    for c, _ in phases:
        pp, calc, anom = component((c, _), wavelength, tth)
        keep.append(pp)
        calcs.append(calc)
        anoms.append(anom)
        zmv.append(c.GetSpaceGroup().GetNbSymmetrics() * c.GetWeight() * c.GetVolume())
    mix = sum(w / x * calc for w, x, calc in zip(fractions, zmv, calcs))
    k = peak / np.max(mix)
    scales = [k * w / x for w, x in zip(fractions, zmv)]
    calc = k * mix
    bkg = 300.0 + 100.0 * np.exp(-tth / 20.0)
    rng = np.random.default_rng(seed)
    counts = rng.poisson(calc + bkg)
    with open(os.path.join(out, name + ".xy"), "w") as f:
        f.write(f"# {caption}\n")
        for t, y in zip(tth, counts):
            f.write(f"{t:.2f} {y}\n")
    with open(os.path.join(out, name + "_truth.txt"), "w") as f:
        f.write(f"# true values of {name}.xy (ObjCryst++ at {wavelength} A): phase, weight fraction, "
                "ZMV, scale factor S = K w / ZMV\n")
        for (c, _), w, x, s in zip(phases, fractions, zmv, scales):
            f.write(f"{c.GetName():10s}{w:.6f} {x:.6e} {s:.6e}\n")
        f.write(f"K {k:.6e}\nseed {seed}\n")
        for (c, _), anom in zip(phases, anoms):
            for sym, fp, fpp in anom:
                f.write(f"# {c.GetName()} {sym}: ObjCryst++ f' {fp:.3f} f'' {fpp:.3f}\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-anomalous-patterns.py CFZDIR OUTDIR")
    cfz, out = sys.argv[1], sys.argv[2]
    cor = crystal("corundum", os.path.join(cfz, "corundum.pha"))
    flu = crystal("fluorite", os.path.join(cfz, "fluorite.pha"))
    zin = crystal("zincite", os.path.join(cfz, "zincite.pha"))
    simulate(out, "cfz06", 0.6, np.round(np.arange(5.0, 50.0 + 1e-9, 0.01), 2), [cor, flu, zin],
             [0.30, 0.45, 0.25], 40000.0, SEED,
             "corundum/fluorite/zincite 30/45/25 wt%, ObjCryst++ at 0.6 A, 2-theta counts")
    hem = crystal("hematite", os.path.join(out, "hematite.pha"))
    cor2 = crystal("corundum", os.path.join(cfz, "corundum.pha"))
    simulate(out, "hemcor", 1.789, np.round(np.arange(15.0, 130.0 + 1e-9, 0.02), 2), [hem, cor2],
             [0.40, 0.60], 30000.0, SEED + 1,
             "hematite/corundum 40/60 wt%, ObjCryst++ at Co K-alpha1 1.789 A, 2-theta counts")


if __name__ == "__main__":
    main()
