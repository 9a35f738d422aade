#!/usr/bin/python3
"""Writes data/BelvoroV.pal, the palette file with the four colour sets.

Run by hand and commit both outputs:
    /usr/bin/python3 tools/make-palette-file.py > data/BelvoroV.pal
    /usr/bin/python3 tools/make-palette-file.py --cpp > gui/palette_builtin.cpp

The second is the compiled-in copy of the same four sets: the colours in
force until the file has been read, and kept when the file is damaged.

Layout (every number an integer right-aligned in 3 columns, no separator):
line 1 the set in use; then for each of the four sets 22 lines: default and
current drawing colours (20 each), default window colours of the main window
and of dialog windows, current window colours of both (11 each), and 16
lines of base colours, each "default r g b, current r g b" in 6-bit channels
(0 to 63). The shipped defaults equal the current values.

Colour indices 0 to 15 select the base colours. Index 0 is the outline
colour and the drawing-colours dialog offers neither 0 nor 3, so the drawing
colours use neither; drawing colours 1 to 8 (observed, calculated,
background, difference, axis, difference zero line, background points,
interval marks) differ within each set, the phase colours 9 to 20 may repeat.
Window elements, in order: highlight, normal, shadow, body background, body
foreground, title background, title foreground, button highlight, button
face, button shadow, button foreground.

Legibility: text reaches a contrast ratio of 4.5:1 against its background
and disabled text, drawn in the highlight colour, 3:1 (relative luminance of
sRGB). The body of the main window is also the plot's background, so the
axis colour (drawing colour 5) and colour 14 (the run's end line) are dark.
Set 3 is the dark one: the structure viewer's "Black Background" selects it.
"""
import sys

COLSET = 1

SETS = [
    {   # 1: grey frame and plot, white dialogs, saturated curves
        "base": [(0, 0, 0), (63, 63, 63), (36, 36, 36), (63, 63, 63),
                 (10, 10, 10), (0, 0, 48), (56, 0, 0), (0, 40, 0),
                 (48, 0, 48), (0, 40, 40), (63, 32, 0), (40, 20, 0),
                 (0, 0, 32), (32, 40, 63), (14, 10, 0), (32, 0, 48)],
        "draw": [6, 5, 7, 8, 4, 9, 10, 11,
                 13, 10, 15, 7, 14, 9, 11, 5, 6, 8, 12, 13],
        "main": [1, 2, 4, 2, 0, 12, 1, 1, 2, 4, 0],
        "dialog": [1, 2, 4, 1, 0, 12, 1, 1, 2, 4, 0],
    },
    {   # 2: grey tones for printing, three dark accents
        "base": [(0, 0, 0), (63, 63, 63), (36, 36, 36), (63, 63, 63),
                 (16, 16, 16), (8, 8, 8), (24, 24, 24), (36, 36, 36),
                 (44, 44, 44), (0, 0, 40), (40, 0, 0), (0, 32, 0),
                 (10, 10, 10), (40, 40, 40), (10, 10, 17), (50, 30, 30)],
        "draw": [5, 10, 7, 6, 12, 8, 9, 11,
                 9, 10, 11, 14, 15, 13, 6, 7, 8, 5, 9, 10],
        "main": [1, 2, 4, 2, 0, 12, 1, 1, 2, 4, 0],
        "dialog": [1, 2, 4, 1, 0, 12, 1, 1, 2, 4, 0],
    },
    {   # 3: dark frame and plot, bright curves (the black background)
        "base": [(0, 0, 0), (49, 49, 53), (20, 20, 24), (4, 4, 10),
                 (8, 8, 10), (20, 40, 63), (63, 24, 24), (24, 63, 24),
                 (63, 32, 63), (16, 63, 63), (63, 48, 0), (63, 63, 32),
                 (10, 10, 36), (40, 40, 63), (63, 63, 0), (48, 48, 48)],
        "draw": [9, 14, 7, 8, 1, 15, 10, 6,
                 5, 6, 7, 8, 10, 11, 13, 14, 9, 15, 1, 5],
        "main": [1, 2, 4, 2, 1, 12, 1, 1, 2, 4, 1],
        "dialog": [1, 2, 4, 4, 11, 12, 1, 1, 2, 4, 1],
    },
    {   # 4: beige frame and plot, cream dialogs, muted curves
        "base": [(0, 0, 0), (63, 63, 60), (38, 36, 30), (63, 62, 56),
                 (17, 15, 12), (10, 20, 50), (50, 10, 10), (10, 40, 20),
                 (45, 20, 50), (10, 40, 45), (60, 35, 10), (35, 25, 10),
                 (40, 20, 10), (30, 45, 60), (13, 10, 0), (10, 10, 10)],
        "draw": [5, 6, 7, 8, 15, 13, 10, 9,
                 9, 11, 13, 14, 5, 6, 7, 8, 10, 12, 15, 9],
        "main": [1, 2, 4, 2, 0, 12, 1, 1, 2, 4, 0],
        "dialog": [1, 2, 4, 3, 0, 12, 1, 1, 2, 4, 0],
    },
]


def i3(values):
    for v in values:
        if not 0 <= v <= 999:
            sys.exit(f"value {v} does not fit a field of 3 columns")
    return "".join(f"{v:3d}" for v in values)


def check(n, s):
    if len(s["base"]) != 16 or len(s["draw"]) != 20:
        sys.exit(f"set {n}: 16 base colours and 20 drawing colours needed")
    if len(s["main"]) != 11 or len(s["dialog"]) != 11:
        sys.exit(f"set {n}: 11 window colours per window kind needed")
    if any(not 0 <= c <= 63 for rgb in s["base"] for c in rgb):
        sys.exit(f"set {n}: channels are 0 to 63")
    if any(not 0 <= i <= 15 for i in s["draw"] + s["main"] + s["dialog"]):
        sys.exit(f"set {n}: colour indices select base colours 0 to 15")
    if any(i in (0, 3) for i in s["draw"]):
        sys.exit(f"set {n}: drawing colours never use index 0 or 3")
    if len(set(s["draw"][:8])) != 8:
        sys.exit(f"set {n}: drawing colours 1 to 8 must differ")


def cpp_list(values):
    return "{" + ", ".join(str(v) for v in values) + "}"


def write_cpp():
    out = ["// Generated by tools/make-palette-file.py --cpp from the same tables as",
           "// data/BelvoroV.pal; edit the script, not this file.",
           "",
           '#include "gui/palette.hpp"',
           "",
           "namespace {",
           "",
           "struct Shipped {",
           "    int draw[20];",
           "    int main[11];",
           "    int dialog[11];",
           "    int base[16][3];",
           "};",
           "",
           "constexpr Shipped kShipped[4] = {"]
    for n, s in enumerate(SETS, 1):
        check(n, s)
        base = ", ".join(cpp_list(rgb) for rgb in s["base"])
        out.append("    {" + cpp_list(s["draw"]) + ",")
        out.append("     " + cpp_list(s["main"]) + ",")
        out.append("     " + cpp_list(s["dialog"]) + ",")
        out.append("     {" + base + "}},")
    out += ["};",
            "",
            "} // namespace",
            "",
            f"int builtincolset() {{ return {COLSET}; }}",
            "",
            "Colschemes builtinschemes()",
            "{",
            "    Colschemes c;",
            "    for (int s = 1; s <= Colschemes::kSets; ++s) {",
            "        const Shipped& f = kShipped[s - 1];",
            "        Colschemes::Set& t = c.set[s];",
            "        for (int i = 1; i <= 20; ++i) t.defdraw[i] = t.curdraw[i] = f.draw[i - 1];",
            "        for (int e = 1; e <= 11; ++e) {",
            "            t.defmain[e] = t.curmain[e] = f.main[e - 1];",
            "            t.defdialog[e] = t.curdialog[e] = f.dialog[e - 1];",
            "        }",
            "        for (int k = 0; k < 16; ++k)",
            "            t.defpal[k] = t.curpal[k] = f.base[k][0] + 256 * f.base[k][1] + 65536 * f.base[k][2];",
            "    }",
            "    return c;",
            "}"]
    sys.stdout.write("\n".join(out) + "\n")


def main():
    if sys.argv[1:] == ["--cpp"]:
        write_cpp()
        return
    lines = [i3([COLSET])]
    for n, s in enumerate(SETS, 1):
        check(n, s)
        lines += [i3(s["draw"]), i3(s["draw"]),
                  i3(s["main"]), i3(s["dialog"]), i3(s["main"]), i3(s["dialog"])]
        lines += [i3(list(rgb) + list(rgb)) for rgb in s["base"]]
    assert len(lines) == 89
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
