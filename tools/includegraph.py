#!/usr/bin/env python3
"""The include graph of the program's folders, checked against its layers.

The layers are the order of VARDEL_DIRS in CMakeLists.txt, ground first: a
folder may include headers of its own folder and of the folders before it,
never of a folder after it. The script prints the folder graph (how many
includes run from one folder to another) and fails when an include runs
upward, when two folders include each other, or when two files include each
other (x.cpp/x.hpp and y.cpp/y.hpp taken as the modules x and y).

  tools/includegraph.py            check, print the edges that break a rule
  tools/includegraph.py --graph    also print every folder edge
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/([A-Za-z0-9_.]+)"')


def layers():
    text = open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8").read()
    m = re.search(r"set\(VARDEL_DIRS([^)]*)\)", text)
    if not m:
        sys.exit("includegraph: no set(VARDEL_DIRS ...) in CMakeLists.txt")
    return m.group(1).split()


def scan(dirs):
    """(folder, module) -> set of (folder, module) it includes."""
    deps = {}
    for d in dirs:
        path = os.path.join(ROOT, d)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".cpp", ".hpp")):
                continue
            mod = (d, os.path.splitext(name)[0])
            out = deps.setdefault(mod, set())
            with open(os.path.join(path, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m and m.group(1) in dirs:
                        target = (m.group(1), os.path.splitext(m.group(2))[0])
                        if target != mod:
                            out.add(target)
    return deps


def main():
    dirs = layers()
    rank = {d: i for i, d in enumerate(dirs)}
    deps = scan(dirs)
    edges = {}
    faults = []
    for (d, mod), targets in sorted(deps.items()):
        for (td, tmod) in sorted(targets):
            if td != d:
                edges[(d, td)] = edges.get((d, td), 0) + 1
                if rank[td] > rank[d]:
                    faults.append(f"upward include: {d}/{mod} includes {td}/{tmod}")
            if (d, mod) in deps.get((td, tmod), ()) and (d, mod) < (td, tmod):
                faults.append(f"two files include each other: {d}/{mod} and {td}/{tmod}")
    for (a, b) in sorted(edges):
        if (b, a) in edges and a < b:
            faults.append(f"folders include each other: {a} ({edges[(a, b)]}) and {b} ({edges[(b, a)]})")
    if "--graph" in sys.argv:
        print("layers, ground first: " + " ".join(dirs))
        for (a, b), n in sorted(edges.items(), key=lambda e: (rank[e[0][0]], rank[e[0][1]])):
            print(f"  {a} -> {b}: {n}")
    for f in faults:
        print(f)
    print(f"includegraph: {len(edges)} folder edges, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
