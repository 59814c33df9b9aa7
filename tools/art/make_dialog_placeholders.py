#!/usr/bin/env python3
"""Draws the stand-in pictures of the small dialogs and the tutorial overlay until the art
is drawn, and the bitmap font their texts use. Every picture has the size the layouts lay
out with. Run by hand (needs ImageMagick's convert and the DejaVu fonts):
    tools/art/make_dialog_placeholders.py
Writes assets/fonts/ui_font.{fnt,png}, assets/newUI/dialog/*.png and assets/guide/*.png.
"""
import os
import subprocess

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# The font: printable ASCII in DejaVu Sans Mono, one fixed-size cell per glyph in one row.
FONT_POINTS = 28
CELL_W, CELL_H = 17, 34
FONT_BASE = 27


def run(args):
    subprocess.run(args, check=True)


def make_font():
    out_dir = os.path.join(ROOT, "fonts")
    os.makedirs(out_dir, exist_ok=True)
    cells = []
    for code in range(32, 127):
        ch = chr(code)
        cell = "/tmp/ui_font_%d.png" % code
        text = ch.replace("\\", "\\\\").replace("%", "%%")
        if ch == " ":
            run(["convert", "-size", "%dx%d" % (CELL_W, CELL_H), "xc:none", "PNG32:" + cell])
        else:
            if text.startswith("@"):
                text = "\\" + text
            run(["convert", "-background", "none", "-fill", "white", "-font", "DejaVu-Sans-Mono",
                 "-pointsize", str(FONT_POINTS), "-size", "%dx%d" % (CELL_W, CELL_H), "-gravity", "center",
                 "label:" + text, "PNG32:" + cell])
        cells.append(cell)
    run(["convert"] + cells + ["+append", "+repage", "PNG32:" + os.path.join(out_dir, "ui_font.png")])
    for cell in cells:
        os.remove(cell)
    lines = [
        'info face="ui" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=0,0' % FONT_POINTS,
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (CELL_H, FONT_BASE, CELL_W * 95, CELL_H),
        'page id=0 file="ui_font.png"',
        "chars count=95",
    ]
    for i, code in enumerate(range(32, 127)):
        lines.append("char id=%d x=%d y=0 width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                     % (code, i * CELL_W, CELL_W, CELL_H, CELL_W))
    with open(os.path.join(out_dir, "ui_font.fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")


# picture -> (width, height, fill, outline, label)
PICTURES = {
    "newUI/dialog/panel.png": (96, 96, "#1c4f86", "#9fd4ff", ""),
    "newUI/dialog/button.png": (220, 76, "#3aa64a", "#dfffe0", ""),
    "newUI/dialog/button_down.png": (220, 76, "#2a7a36", "#dfffe0", ""),
    "newUI/dialog/close.png": (64, 64, "#c83a3a", "#ffffff", "X"),
    "newUI/dialog/close_down.png": (64, 64, "#8a2020", "#ffffff", "X"),
    "newUI/dialog/music_on.png": (96, 96, "#3a7ac8", "#ffffff", "M"),
    "newUI/dialog/music_off.png": (96, 96, "#606060", "#ffffff", "M"),
    "newUI/dialog/sound_on.png": (96, 96, "#3a7ac8", "#ffffff", "S"),
    "newUI/dialog/sound_off.png": (96, 96, "#606060", "#ffffff", "S"),
    "newUI/dialog/facebook.png": (220, 76, "#3b5998", "#ffffff", "f"),
    "newUI/dialog/star.png": (80, 80, "#ffd030", "#a07000", "*"),
    "guide/frame.png": (96, 96, "#f8f0d8", "#8a6a30", ""),
    "guide/continue.png": (180, 64, "#3aa64a", "#ffffff", ""),
    "guide/arrow.png": (64, 80, "#ffe040", "#a08000", "v"),
}


def make_picture(name, w, h, fill, outline, label):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    args = ["convert", "-size", "%dx%d" % (w, h), "xc:none", "-fill", fill, "-stroke", outline,
            "-strokewidth", "4", "-draw", "roundrectangle 2,2 %d,%d 14,14" % (w - 3, h - 3)]
    if label:
        args += ["-stroke", "none", "-fill", outline, "-font", "DejaVu-Sans-Bold", "-pointsize",
                 str(int(h * 0.55)), "-gravity", "center", "-annotate", "+0+0", label]
    run(args + ["PNG32:" + path])


def make_mask():
    # Opaque at the rim and transparent inside: drawn with the blend that keeps the
    # darkness by the picture's alpha, its inside cuts a hole.
    path = os.path.join(ROOT, "guide/mask.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    run(["convert", "-size", "64x64", "xc:white", "-fill", "none", "-draw", "color 0,0 reset",
         "-channel", "A", "-fx", "min(1, max(0, (max(abs(i-31.5), abs(j-31.5)) - 22) / 8))",
         "+channel", "PNG32:" + path])


if __name__ == "__main__":
    make_font()
    for name, spec in PICTURES.items():
        make_picture(name, *spec)
    make_mask()
