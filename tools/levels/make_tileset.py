#!/usr/bin/env python3
"""Writes the level editor's tile set: assets/levels/pieces.tsx and its picture pieces.png.

Each tile stands for one piece type; only the tile's "type" property (and "proptype" for
the row/column special) matters to the game, the picture is an aid for the designer in
Tiled. Run by hand after changing the list below (needs ImageMagick's convert):
    tools/levels/make_tileset.py
Never renumber existing tiles: the level files refer to them by id.
"""
import os
import subprocess
import tempfile

# (tile id, type, extra properties, colour, label)
TILES = [
    (0, "random", {}, "#9aa7b0", "rnd"),
    (1, "element1", {}, "#e04848", "e1"),
    (2, "element2", {}, "#f0a030", "e2"),
    (3, "element3", {}, "#e8d838", "e3"),
    (4, "element4", {}, "#48b858", "e4"),
    (5, "element5", {}, "#4878e0", "e5"),
    (6, "randombomb", {}, "#606870", "rbomb"),
    (7, "bombelement1", {}, "#a02020", "b1"),
    (8, "bombelement2", {}, "#b07010", "b2"),
    (9, "bombelement3", {}, "#a89810", "b3"),
    (10, "bombelement4", {}, "#207830", "b4"),
    (11, "bombelement5", {}, "#2048a0", "b5"),
    (12, "blank", {}, "#101010", "blank"),
    (13, "jelly", {}, "#d080c0", "jelly"),
    (14, "magicterrain", {}, "#8040c0", "magic"),
    (15, "bubble", {}, "#a0e0ff", "bubble"),
    (16, "ice", {}, "#d0f0ff", "ice"),
    (17, "ice2", {}, "#90c8f0", "ice2"),
    (18, "ice2magicterrain", {}, "#7090e0", "ice2m"),
    (19, "shell", {}, "#c0a080", "shell"),
    (20, "zergpos", {}, "#c06060", "zpos"),
    (21, "zerg", {}, "#803030", "zerg"),
    (22, "end", {}, "#403020", "door"),
    (23, "minifishtank", {}, "#60a0a0", "tank"),
    (24, "eatpropmonster", {}, "#a06040", "eater"),
    (25, "compose1", {}, "#ff6060", "c1"),
    (26, "compose2", {}, "#ffb060", "c2"),
    (27, "compose3", {"proptype": "1"}, "#fff060", "c3col"),
    (28, "compose3", {"proptype": "2"}, "#fff0a0", "c3row"),
    (29, "compose4", {}, "#60ff60", "c4"),
    (30, "compose5", {}, "#6090ff", "c5"),
    (31, "universal", {}, "#ffffff", "univ"),
]
TILE = 64
COLUMNS = 8


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = os.path.join(root, "assets", "levels")
    rows = (len(TILES) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * TILE, rows * TILE

    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for tid, _, _, colour, label in TILES:
            part = os.path.join(tmp, "%02d.png" % tid)
            r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
            ink = "black" if 0.3 * r + 0.59 * g + 0.11 * b > 100 else "white"
            subprocess.run(["convert", "-size", "%dx%d" % (TILE, TILE), "xc:" + colour,
                            "-fill", ink, "-font", "DejaVu-Sans", "-pointsize", "14",
                            "-gravity", "center", "-annotate", "+0+0", label, part], check=True)
            parts.append(part)
        subprocess.run(["montage"] + parts + ["-tile", "%dx" % COLUMNS, "-geometry", "+0+0",
                                              os.path.join(out_dir, "pieces.png")], check=True)

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<tileset version="1.10" tiledversion="1.10.2" name="pieces" tilewidth="%d" tileheight="%d" '
             'tilecount="%d" columns="%d">' % (TILE, TILE, len(TILES), COLUMNS),
             ' <image source="pieces.png" width="%d" height="%d"/>' % (width, height)]
    for tid, typ, extra, _, _ in TILES:
        lines.append(' <tile id="%d">' % tid)
        lines.append('  <properties>')
        for name, value in sorted(extra.items()):
            lines.append('   <property name="%s" value="%s"/>' % (name, value))
        lines.append('   <property name="type" value="%s"/>' % typ)
        lines.append('  </properties>')
        lines.append(' </tile>')
    lines.append('</tileset>')
    with open(os.path.join(out_dir, "pieces.tsx"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
