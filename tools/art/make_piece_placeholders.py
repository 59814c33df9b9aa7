#!/usr/bin/env python3
"""Draws simple stand-in pictures for the board pieces until the art is drawn, and the
count-down font of the bomb pieces. Every picture has the size the game lays out with:
pieces, covers and overlays 120 or 128 points square, digits 36 x 48. Run by hand (needs
ImageMagick's convert):
    tools/art/make_piece_placeholders.py
Writes assets/element/*.png, assets/fonts/countdown_font.{fnt,png} and assets/select.png.
"""
import os
import subprocess

PIECE = 120   # a piece fills most of its 128-point cell
CELL = 128

# picture -> (size, fill, outline, label)
PICTURES = {
    "element1.png": (PIECE, "#e04848", "#7a1010", "1"),
    "element2.png": (PIECE, "#f0a030", "#7a4a00", "2"),
    "element3.png": (PIECE, "#e8d838", "#6a6000", "3"),
    "element4.png": (PIECE, "#48b858", "#0f5a1a", "4"),
    "element5.png": (PIECE, "#4878e0", "#102a70", "5"),
    "compose1.png": (PIECE, "#ff7070", "#ffffff", "B"),
    "compose2.png": (PIECE, "#ffc070", "#ffffff", "M"),
    "compose3.png": (PIECE, "#fff070", "#ffffff", "|"),
    "compose4.png": (PIECE, "#70ff70", "#ffffff", "J"),
    "compose5.png": (PIECE, "#70a0ff", "#ffffff", "H"),
    "universal.png": (PIECE, "#ffffff", "#a000a0", "*"),
    "ice.png": (CELL, "#d8f4ff", "#80b8d8", ""),
    "ice2.png": (CELL, "#a8d8f8", "#4080b0", ""),
    "ice2magicterrain.png": (CELL, "#9890f0", "#4040a0", ""),
    "shell.png": (PIECE, "#c8a880", "#6a4a20", ""),
    "zerg.png": (PIECE, "#903838", "#401010", "Z"),
    "end.png": (CELL, "#504030", "#201000", ""),
    "minifishtank.png": (PIECE, "#70b0b0", "#205050", "T"),
    "eatpropmonster.png": (PIECE, "#b07048", "#503010", "E"),
    "bubble.png": (CELL, "#c0f0ff80", "#ffffff", ""),
    "land.png": (CELL, "#d890c8", "#a05090", ""),
    "magicterrain.png": (CELL, "#9050d0", "#5020a0", ""),
    "boom.png": (PIECE, "#ff303060", "#ff0000", ""),
}


def picture(path, size, fill, outline, label):
    inset = 4
    args = ["convert", "-size", "%dx%d" % (size, size), "xc:none", "-fill", fill, "-stroke", outline,
            "-strokewidth", "4", "-draw",
            "roundrectangle %d,%d %d,%d 24,24" % (inset, inset, size - 1 - inset, size - 1 - inset)]
    if label:
        args += ["-stroke", "none", "-fill", outline, "-font", "DejaVu-Sans-Bold", "-pointsize", "56",
                 "-gravity", "center", "-annotate", "+0+0", label]
    subprocess.run(args + ["PNG32:" + path], check=True)


def countdown_font(folder):
    glyphs = "0123456789-"
    w, h = 36, 48
    parts = []
    for i, ch in enumerate(glyphs):
        part = os.path.join(folder, ".glyph%02d.png" % i)
        subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:none", "-fill", "white", "-stroke", "#202020",
                        "-strokewidth", "2", "-font", "DejaVu-Sans-Bold", "-pointsize", "44", "-gravity", "center",
                        "-annotate", "+0+0", ch, "PNG32:" + part], check=True)
        parts.append(part)
    subprocess.run(["convert"] + parts + ["+append", "PNG32:" + os.path.join(folder, "countdown_font.png")], check=True)
    for part in parts:
        os.remove(part)
    lines = ['info face="countdown" size=44 bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=0,0',
             "common lineHeight=%d base=40 scaleW=%d scaleH=%d pages=1 packed=0" % (h, w * len(glyphs), h),
             'page id=0 file="countdown_font.png"',
             "chars count=%d" % len(glyphs)]
    for i, ch in enumerate(glyphs):
        lines.append("char id=%d x=%d y=0 width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                     % (ord(ch), i * w, w, h, w - 6))
    with open(os.path.join(folder, "countdown_font.fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    element = os.path.join(root, "assets", "element")
    drawn = os.path.join(root, "assets-src", "art", "element")
    for name, look in sorted(PICTURES.items()):
        # Pictures drawn as SVG in assets-src/art are rendered by the build instead.
        if not os.path.exists(os.path.join(drawn, name[:-4] + ".svg")):
            picture(os.path.join(element, name), *look)
    countdown_font(os.path.join(root, "assets", "fonts"))
    # The hint marker is drawn in assets-src/art/select.svg.


if __name__ == "__main__":
    main()
