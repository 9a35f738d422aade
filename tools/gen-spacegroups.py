#!/usr/bin/python3
"""Writes tests/fixtures/spacegroups.txt: the 230 space groups as references
for the symbol interpreter and the absence test, computed with gemmi
(Debian package python3-gemmi; run with /usr/bin/python3 from the project
root).

Per group:
  group N SYMBOL          the symbol in the program's grammar
  system NAME             gemmi's crystal system
  centric 0|1
  centring M V...         number of centring vectors, then the vectors
                          (3 numbers each, in 1/24 of the cell edges)
  ops K                   then K lines "r11 r12 ... r33 t1 t2 t3": the
                          operators apart from centring; the full set is
                          every one of them plus every centring vector
  absent HEX              bit per (h,k,l), h,k,l from -6 to 6 (l fastest),
                          1 = systematically absent; first bit is the high
                          bit of the first hex digit
"""
import sys
import gemmi

from gemmigroups import group, symbol

HMAX = 6


def main(path):
    lines = []
    for n in range(1, 231):
        sg = group(n)
        ops = sg.operations()
        assert gemmi.Op.DEN == 24
        lines.append('group %d %s' % (n, symbol(sg)))
        lines.append('system ' + sg.crystal_system_str())
        lines.append('centric %d' % int(sg.is_centrosymmetric()))
        cen = [str(t % 24) for c in ops.cen_ops for t in c]
        lines.append(' '.join(['centring', str(len(ops.cen_ops))] + cen))
        lines.append('ops %d' % len(ops.sym_ops))
        for op in ops.sym_ops:
            rot = [v // 24 for row in op.rot for v in row]
            tr = [t % 24 for t in op.tran]
            lines.append(' '.join(str(v) for v in rot + tr))
        bits = []
        rng = range(-HMAX, HMAX + 1)
        for h in rng:
            for k in rng:
                for l in rng:
                    if (h, k, l) == (0, 0, 0):
                        bits.append(1)
                    else:
                        bits.append(int(ops.is_systematically_absent([h, k, l])))
        bits += [0] * (-len(bits) % 4)
        hexs = ''.join('%x' % (bits[i] * 8 + bits[i + 1] * 4 + bits[i + 2] * 2 + bits[i + 3])
                       for i in range(0, len(bits), 4))
        lines.append('absent ' + hexs)
    with open(path, 'w') as f:
        f.write('# made by tools/gen-spacegroups.py with gemmi %s\n' % gemmi.__version__)
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tests/fixtures/spacegroups.txt')
