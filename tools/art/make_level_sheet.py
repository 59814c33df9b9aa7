#!/usr/bin/env python3
"""Builds the board's sprite sheet, newUI/cellmap.png with its frame list newUI/cellmap.plist
(docs/sprite-sheet-format.md), from the readable sources in assets-src/art/level/cellmap/:

    make_level_sheet.py SOURCE_DIR OUT_DIR SCRATCH_DIR

frame.json gives the layers of the frame and names the cell drawings (block1.svg,
block2.svg). The sheet holds 128 x 128 frames: the fifteen frame tiles and the cells.

A frame tile is centred on a grid corner, so each quarter of it lies in one of the four cells
meeting there. For each quarter whose cell is part of the board, every layer paints that
quarter grown by the layer's `grow` towards the corner (rounded there by `radius` where the
board's outline turns outward) and reaching past the tile's outer edges, so the tiles of a straight edge join without a seam.
Layers are painted outermost first; the board's cells, drawn over the tiles, leave the grown
parts visible as the frame around the board. rsvg-convert renders the composed drawing.
"""
import json
import os
import re
import subprocess
import sys

COLUMNS = 8

# (frame name, up-left, up-right, down-left, down-right): which cells around the corner are board.
TILES = [
    ("back1_1.png", 0, 0, 0, 1), ("back1_2.png", 0, 0, 1, 0), ("back1_3.png", 1, 0, 0, 0),
    ("back1_4.png", 0, 1, 0, 0), ("back2_1.png", 1, 1, 0, 0), ("back2_2.png", 0, 1, 0, 1),
    ("back2_3.png", 0, 0, 1, 1), ("back2_4.png", 1, 0, 1, 0), ("back2x_1.png", 0, 1, 1, 0),
    ("back2x_2.png", 1, 0, 0, 1), ("back3_1.png", 0, 1, 1, 1), ("back3_2.png", 1, 0, 1, 1),
    ("back3_3.png", 1, 1, 1, 0), ("back3_4.png", 1, 1, 0, 1), ("white.png", 1, 1, 1, 1),
]


def quarter_rect(size, left, top, grow, radius):
    """The quarter at (left, top) of a tile grown by `grow` towards the tile's centre and far
    beyond the tile's own edges, as an SVG rectangle; of its rounded corners only the one at
    the centre lies inside the tile."""
    half = size // 2
    far = size
    x0, x1 = (-far, half + grow) if left == 0 else (half - grow, size + far)
    y0, y1 = (-far, half + grow) if top == 0 else (half - grow, size + far)
    return '<rect x="%d" y="%d" width="%d" height="%d" rx="%g"' % (x0, y0, x1 - x0, y1 - y0, radius)


def tile_svg(size, flags, layers):
    half = size // 2
    quarters = list(zip(flags, (0, half, 0, half), (0, 0, half, half)))
    # Quarters sharing an edge: up-left with up-right and down-left, and so on.
    neighbours = {0: (1, 2), 1: (0, 3), 2: (0, 3), 3: (1, 2)}
    out = []
    for layer in layers:
        opacity = layer.get("opacity", 1)
        for index, (on, left, top) in enumerate(quarters):
            if not on:
                continue
            # Only a corner that sticks out of the board is rounded; where a neighbouring
            # quarter is board too the two run on straight, without a notch between them.
            convex = not any(flags[n] for n in neighbours[index])
            radius = layer["radius"] if convex else 0
            out.append('%s fill="%s" fill-opacity="%g"/>' % (
                quarter_rect(size, left, top, layer["grow"], radius), layer["fill"], opacity))
    return out


def inner_svg(path):
    """The drawing inside an SVG file's root element, and its defs ids made unique."""
    text = open(path).read()
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    match = re.search(r"<svg[^>]*>(.*)</svg>", text, flags=re.S)
    if not match:
        sys.exit("make_level_sheet: %s is not an SVG drawing" % path)
    return match.group(1)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    src, out_dir, scratch = sys.argv[1:]
    with open(os.path.join(src, "frame.json")) as f:
        spec = json.load(f)
    size = int(spec["tile"])
    names = [t[0] for t in TILES] + sorted(spec["cells"])
    rows = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * size, rows * size
    body, frames = [], {}
    for index, name in enumerate(names):
        x0, y0 = (index % COLUMNS) * size, (index // COLUMNS) * size
        frames[name] = {"rect": [x0, y0, size, size]}
        clip = "tile%d" % index
        body.append('<clipPath id="%s"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>' %
                    (clip, x0, y0, size, size))
        if name in spec["cells"]:
            drawing = inner_svg(os.path.join(src, spec["cells"][name]))
            # Gradient and other ids stay unique within the one composed drawing.
            drawing = re.sub(r'id="([^"]+)"', r'id="c%d_\1"' % index, drawing)
            drawing = re.sub(r'url\(#([^)]+)\)', r'url(#c%d_\1)' % index, drawing)
            body.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>' %
                        (x0, y0, size, size, size, size, drawing))
            continue
        flags = next(t[1:] for t in TILES if t[0] == name)
        body.append('<g clip-path="url(#%s)"><g transform="translate(%d %d)">%s</g></g>' %
                    (clip, x0, y0, "".join(tile_svg(size, flags, spec["layers"]))))
    svg = os.path.join(scratch, "cellmap.svg")
    os.makedirs(scratch, exist_ok=True)
    with open(svg, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n' %
                (width, height, width, height, "\n".join(body)))
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run(["rsvg-convert", "--format=png", "--output", os.path.join(out_dir, "cellmap.png"), svg],
                   check=True)
    with open(os.path.join(out_dir, "cellmap.plist"), "w") as f:
        json.dump({"image": "cellmap.png", "frames": frames}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
