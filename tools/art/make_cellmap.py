#!/usr/bin/env python3
"""Draws the board's sprite sheet: assets/newUI/cellmap.png and its frame list cellmap.plist.

Seventeen 128 x 128 frames: the fifteen frame tiles drawn at grid corners and the two
chequered cell backgrounds. A frame tile is centred on a grid corner, so each quarter of it
lies in one of the four cells meeting there; a quarter whose cell is part of the board is
filled with the rim colour, grown by the rim width, so that the cell backgrounds drawn over
the board leave a rim just outside it. Run by hand after changing the look (needs
ImageMagick's convert):
    tools/art/make_cellmap.py
"""
import json
import os
import subprocess

SIZE = 128
HALF = SIZE // 2
RIM = 12
COLUMNS = 8
RIM_COLOUR = "#f4f1e8"
BLOCK_COLOURS = {"block1.png": "#3f6f9f", "block2.png": "#4a7fb2"}

# (name, up-left, up-right, down-left, down-right)
TILES = [
    ("back1_1.png", 0, 0, 0, 1), ("back1_2.png", 0, 0, 1, 0), ("back1_3.png", 1, 0, 0, 0),
    ("back1_4.png", 0, 1, 0, 0), ("back2_1.png", 1, 1, 0, 0), ("back2_2.png", 0, 1, 0, 1),
    ("back2_3.png", 0, 0, 1, 1), ("back2_4.png", 1, 0, 1, 0), ("back2x_1.png", 0, 1, 1, 0),
    ("back2x_2.png", 1, 0, 0, 1), ("back3_1.png", 0, 1, 1, 1), ("back3_2.png", 1, 0, 1, 1),
    ("back3_3.png", 1, 1, 1, 0), ("back3_4.png", 1, 1, 0, 1), ("white.png", 1, 1, 1, 1),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = os.path.join(root, "assets", "newUI")
    names = [t[0] for t in TILES] + sorted(BLOCK_COLOURS)
    rows = (len(names) + COLUMNS - 1) // COLUMNS
    draw = ["convert", "-size", "%dx%d" % (COLUMNS * SIZE, rows * SIZE), "xc:none"]
    frames = {}
    for index, name in enumerate(names):
        x0, y0 = (index % COLUMNS) * SIZE, (index // COLUMNS) * SIZE
        frames[name] = {"rect": [x0, y0, SIZE, SIZE]}
        if name in BLOCK_COLOURS:
            draw += ["-fill", BLOCK_COLOURS[name], "-draw",
                     "rectangle %d,%d %d,%d" % (x0, y0, x0 + SIZE - 1, y0 + SIZE - 1)]
            continue
        _, ul, ur, dl, dr = next(t for t in TILES if t[0] == name)
        # Quarters in picture space (y downward): up-left, up-right, down-left, down-right.
        quarters = [(ul, 0, 0), (ur, HALF, 0), (dl, 0, HALF), (dr, HALF, HALF)]
        for on, qx, qy in quarters:
            if not on:
                continue
            left = max(0, qx - RIM)
            top = max(0, qy - RIM)
            right = min(SIZE - 1, qx + HALF - 1 + RIM)
            bottom = min(SIZE - 1, qy + HALF - 1 + RIM)
            draw += ["-fill", RIM_COLOUR, "-draw",
                     "roundrectangle %d,%d %d,%d 10,10" % (x0 + left, y0 + top, x0 + right, y0 + bottom)]
    draw.append("PNG32:" + os.path.join(out_dir, "cellmap.png"))
    subprocess.run(draw, check=True)
    with open(os.path.join(out_dir, "cellmap.plist"), "w") as f:
        json.dump({"image": "cellmap.png", "frames": frames}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
