#!/usr/bin/env python3
"""Bakes a bitmap font (the .fnt text format the engine's LabelBMFont reads, and its picture)
from a free font with ImageMagick, as a readable description asks:

    make_level_font.py DESCRIPTION.json OUT_DIR SCRATCH_DIR

The description names the font (a fontconfig pattern such as "DejaVu Sans:bold"), its size in
points, the glyphs, the fixed cell every glyph is drawn centred in, the baseline, the advance
from one glyph to the next, and the paint: fill, outline and shadow colours. The glyphs sit
side by side in one row; OUT_DIR receives <name>.fnt and <name>.png.
"""
import json
import os
import subprocess
import sys


def run(args):
    subprocess.run(args, check=True)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    desc_path, out_dir, scratch = sys.argv[1:]
    with open(desc_path) as f:
        desc = json.load(f)
    font_file = subprocess.run(["fc-match", "-f", "%{file}", desc["font"]], check=True, capture_output=True,
                               text=True).stdout.strip()
    if not font_file or not os.path.exists(font_file):
        sys.exit("make_level_font: no font file for %r" % desc["font"])
    name, glyphs = desc["name"], desc["glyphs"]
    w, h = desc["cell"]
    os.makedirs(scratch, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)
    cells = []
    for i, ch in enumerate(glyphs):
        cell = os.path.join(scratch, "%s_%02d.png" % (name, i))
        text = ch.replace("\\", "\\\\").replace("%", "%%")
        common = ["-font", font_file, "-pointsize", str(desc["points"]), "-gravity", "center"]
        # Shadow (offset down-right), then the outline, then the fill on top.
        run(["convert", "-size", "%dx%d" % (w, h), "xc:none"] + common +
            ["-fill", desc["shadow"], "-stroke", desc["shadow"], "-strokewidth", str(desc["outlineWidth"]),
             "-annotate", "+2+3", text, "-blur", "0x1.5",
             "-fill", desc["outline"], "-stroke", desc["outline"], "-strokewidth", str(desc["outlineWidth"]),
             "-annotate", "+0+0", text,
             "-stroke", "none", "-fill", desc["fill"], "-annotate", "+0+0", text, "PNG32:" + cell])
        cells.append(cell)
    run(["convert"] + cells + ["+append", "+repage", "PNG32:" + os.path.join(out_dir, name + ".png")])
    lines = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=0,0' % (name, desc["points"]),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (h, desc["base"], w * len(glyphs), h),
        'page id=0 file="%s.png"' % name,
        "chars count=%d" % len(glyphs),
    ]
    for i, ch in enumerate(glyphs):
        lines.append("char id=%d x=%d y=0 width=%d height=%d xoffset=%d yoffset=0 xadvance=%d page=0 chnl=15"
                     % (ord(ch), i * w, w, h, -(w - desc["advance"]) // 2, desc["advance"]))
    with open(os.path.join(out_dir, name + ".fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    for cell in cells:
        os.remove(cell)


if __name__ == "__main__":
    main()
