"""Writes the atoms and bonds of every record of an SDF file as an independent
reader sees them, for the molecule reader's tests (tests/data/bzr_expected.txt):

    python3 make_sdf_expected.py data/bzr.sdf tests/data/bzr_expected.txt

Needs RDKit (Debian: python3-rdkit) only to make the file; the tests read the
committed text. Records are read as written: no sanitising, hydrogens kept.
"""
import sys

from rdkit import Chem


def main(src, out):
    supplier = Chem.SDMolSupplier(src, sanitize=False, removeHs=False, strictParsing=True)
    orders = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.TRIPLE: 3,
              Chem.BondType.AROMATIC: 4}
    lines = ["# Atoms and bonds of every record of %s as an independent SDF reader gives them"
             % src.split('/')[-1],
             "# record <index from 1> <atom count> <bond count> <name>",
             "# atom <symbol> <x> <y> <z> <formal charge>",
             "# bond <first atom> <second atom> <order: 1, 2, 3, 4 aromatic>"]
    for i, mol in enumerate(supplier, start=1):
        if mol is None:
            sys.exit("record %d cannot be read" % i)
        conf = mol.GetConformer()
        lines.append("record %d %d %d %s" % (i, mol.GetNumAtoms(), mol.GetNumBonds(),
                                             mol.GetProp("_Name")))
        for a in mol.GetAtoms():
            p = conf.GetAtomPosition(a.GetIdx())
            lines.append("atom %s %r %r %r %d" % (a.GetSymbol(), p.x, p.y, p.z,
                                                  a.GetFormalCharge()))
        for b in mol.GetBonds():
            lines.append("bond %d %d %d" % (b.GetBeginAtomIdx() + 1, b.GetEndAtomIdx() + 1,
                                            orders[b.GetBondType()]))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
