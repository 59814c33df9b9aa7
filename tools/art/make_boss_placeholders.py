#!/usr/bin/env python3
"""Draws stand-in pictures for the boss levels until the art is drawn: the boss (256 points
square, two cells), its weapon (64), the weapon's splash (128) and one hurt particle (16).
Run by hand (needs ImageMagick's convert):
    tools/art/make_boss_placeholders.py
Writes assets/element/octopus.png and assets/particle/*.png.
"""
import os
import subprocess

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# path -> (size, fill, outline, label)
PICTURES = {
    "element/octopus.png": (256, "#a050c0", "#40104a", "BOSS"),
    "particle/bossweapon.png": (64, "#d8f4ff", "#4080b0", ""),
    "particle/bossweaponstage2.png": (128, "#d8f4ffa0", "#80b8d8", ""),
    "particle/bosshurt.png": (16, "#ffffff", "#ffd040", ""),
}


def picture(path, size, fill, outline, label):
    inset = max(1, size // 32)
    args = ["convert", "-size", "%dx%d" % (size, size), "xc:none", "-fill", fill, "-stroke", outline,
            "-strokewidth", str(max(1, size // 32)), "-draw",
            "ellipse %d,%d %d,%d 0,360" % (size // 2, size // 2, size // 2 - inset, size // 2 - inset)]
    if label:
        args += ["-stroke", "none", "-fill", outline, "-font", "DejaVu-Sans-Bold", "-pointsize", str(size // 5),
                 "-gravity", "center", "-annotate", "+0+0", label]
    subprocess.run(args + ["PNG32:" + path], check=True)


def main():
    for name, (size, fill, outline, label) in PICTURES.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        picture(path, size, fill, outline, label)


if __name__ == "__main__":
    main()
