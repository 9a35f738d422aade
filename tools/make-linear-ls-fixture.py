#!/usr/bin/python3
"""Writes tests/fixtures/linear_ls.txt: a linear model (cubic polynomial
background in X = 2theta/2theta_ref - 1 plus two fixed Gaussian phase
profiles with refined scales) on 400 points, the observed counts, and the
weighted linear least-squares solution with e.s.d.s and correlations."""
import numpy as np

rng = np.random.default_rng(11)
n = 400
tth = 10 + 0.05 * np.arange(n)
ref = 20.0
X = tth / ref - 1

def peaks(centres, h):
    out = np.zeros(n)
    for c, a in centres:
        out += a * np.exp(-4 * np.log(2) * ((tth - c) / h) ** 2)
    return out

p1 = peaks([(12.0, 50), (17.3, 80), (24.1, 30)], 0.2)
p2 = peaks([(14.2, 60), (19.9, 40), (27.5, 70)], 0.3)
J = np.column_stack([np.ones(n), X, X ** 2, X ** 3, p1, p2])
truth = np.array([100, -20, 15, 5, 2.0, 3.5])
y = J @ truth + rng.normal(0, 3, n)
y = np.maximum(y, 1)
w = 1 / y
N = J.T @ (w[:, None] * J)
sol = np.linalg.solve(N, J.T @ (w * y))
r = y - J @ sol
chi2 = np.sum(w * r * r)
inv = np.linalg.inv(N)
esd = np.sqrt(chi2 / (n - 6) * np.diag(inv))
corr = inv / np.sqrt(np.outer(np.diag(inv), np.diag(inv)))
with open("tests/fixtures/linear_ls.txt", "w") as f:
    f.write("# n ref / tth y w p1 p2 / solution / esd / corr rows\n")
    f.write(f"{n} {ref}\n")
    for i in range(n):
        f.write(f"{tth[i]:.17g} {y[i]:.17g} {w[i]:.17g} {p1[i]:.17g} {p2[i]:.17g}\n")
    f.write(" ".join(f"{v:.17g}" for v in sol) + "\n")
    f.write(" ".join(f"{v:.17g}" for v in esd) + "\n")
    for row in corr:
        f.write(" ".join(f"{v:.17g}" for v in row) + "\n")
