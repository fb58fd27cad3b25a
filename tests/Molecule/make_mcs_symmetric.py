#!/usr/bin/python3
"""Symmetric molecules for the common-substructure tests and benchmark.

Writes one SDF record of carbons to standard output:
  ring N [A]      a ring of N single bonds (mcs_ring40.sdf: ring 40,
                  mcs_ring60.sdf: ring 60), with one more carbon bonded to
                  atom A when given (mcs_ring40_branch20.sdf: ring 40 20)
  lattice R C     an R x C square lattice of single bonds (mcs_lattice6x7.sdf: lattice 6 7)
  strip K         K fused six-rings in a row, aromatic bonds, 4K+2 atoms
                  (mcs_strip42.sdf: strip 10)
"""
import math
import sys


def record(name, atoms, bonds):
    out = [name, "  test      2D", ""]
    out.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds)))
    for (x, y) in atoms:
        out.append("%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, 0.0))
    for (a, b, t) in bonds:
        out.append("%3d%3d%3d  0  0  0  0" % (a, b, t))
    out += ["M  END", "$$$$"]
    return out


def ring(n, branch=0):
    atoms = [(math.cos(2 * math.pi * i / n) * n / 6, math.sin(2 * math.pi * i / n) * n / 6)
             for i in range(n)]
    bonds = [(i + 1, (i + 1) % n + 1, 1) for i in range(n)]
    if branch == 0:
        return record("ring%d" % n, atoms, bonds)
    # Outside the ring, beyond the atom it is bonded to.
    x, y = atoms[branch - 1]
    scale = (n / 6 + 1.5) / (n / 6)
    atoms.append((x * scale, y * scale))
    bonds.append((branch, n + 1, 1))
    return record("ring%dbranch%d" % (n, branch), atoms, bonds)


def lattice(r, c):
    atoms = [(j * 1.5, i * 1.5) for i in range(r) for j in range(c)]
    idx = lambda i, j: i * c + j + 1
    bonds = []
    for i in range(r):
        for j in range(c):
            if j + 1 < c:
                bonds.append((idx(i, j), idx(i, j + 1), 1))
            if i + 1 < r:
                bonds.append((idx(i, j), idx(i + 1, j), 1))
    return record("lattice%dx%d" % (r, c), atoms, bonds)


def strip(k):
    # Two rows of 2k+1 atoms joined by a rung at every other atom.
    n = 2 * k + 1
    atoms = [(j * 1.2, 0.0) for j in range(n)] + [(j * 1.2, 1.4) for j in range(n)]
    bonds = []
    for j in range(n - 1):
        bonds.append((j + 1, j + 2, 4))
        bonds.append((n + j + 1, n + j + 2, 4))
    for j in range(0, n, 2):
        bonds.append((j + 1, n + j + 1, 4))
    return record("strip%d" % (4 * k + 2), atoms, bonds)


if __name__ == "__main__":
    kind, args = sys.argv[1], [int(a) for a in sys.argv[2:]]
    print("\n".join({"ring": ring, "lattice": lattice, "strip": strip}[kind](*args)))
