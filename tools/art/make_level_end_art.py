#!/usr/bin/env python3
"""Draws simple stand-in pictures for the item bar and the win and fail dialogs until the
art is drawn, and the dialogs' bitmap font (printable ASCII). Run by hand (needs
ImageMagick's convert):
    tools/art/make_level_end_art.py
Writes assets/newUI/*.png (item icons, slot, lock, plus sign, highlight, count-down
overlay, pause button, dialog panel, star, close and dialog buttons) and
assets/fonts/result_font.{fnt,png}.
"""
import os
import subprocess

ITEM = 100

# picture -> (width, height, fill, outline, label)
PICTURES = {
    "daoju_shoufei_01.png": (ITEM, ITEM, "#b08050", "#ffffff", "S"),   # shovel
    "daoju_shoufei_02.png": (ITEM, ITEM, "#404040", "#ff8040", "B"),   # bomb
    "daoju_shoufei_03.png": (ITEM, ITEM, "#a0a0b0", "#ffffff", "F"),   # fork
    "daoju_shoufei_04.png": (ITEM, ITEM, "#8050c0", "#ffe060", "M"),   # magic stick
    "daoju_shoufei_05.png": (ITEM, ITEM, "#40a060", "#ffffff", "+5"),  # five more moves
    "item_slot.png": (110, 110, "#20406080", "#a0d0ff", ""),
    "item_lock.png": (110, 110, "#202020c0", "#808080", "L"),
    "item_plus.png": (40, 40, "#40c040", "#ffffff", "+"),
    "item_selected.png": (118, 118, "none", "#fff060", ""),
    "item_progress.png": (100, 100, "#00000080", "none", ""),
    "pause.png": (80, 80, "#3070b0", "#ffffff", "II"),
    "dialog_panel.png": (96, 96, "#1c3c68", "#a0d0ff", ""),
    "star.png": (90, 90, "#ffd020", "#a06000", "*"),
    "close.png": (64, 64, "#c03030", "#ffffff", "X"),
    "button.png": (200, 72, "#30a050", "#ffffff", ""),
    "button_down.png": (200, 72, "#207038", "#ffffff", ""),
}

GLYPH_W, GLYPH_H, PER_ROW = 24, 40, 16


def picture(path, w, h, fill, outline, label):
    inset = 4
    args = ["convert", "-size", "%dx%d" % (w, h), "xc:none", "-fill", fill, "-stroke", outline,
            "-strokewidth", "4", "-draw",
            "roundrectangle %d,%d %d,%d 18,18" % (inset, inset, w - 1 - inset, h - 1 - inset)]
    if label:
        args += ["-stroke", "none", "-fill", outline, "-font", "DejaVu-Sans-Bold", "-pointsize", str(h // 2),
                 "-gravity", "center", "-annotate", "+0+0", label]
    subprocess.run(args + ["PNG32:" + path], check=True)


def ui_font(folder):
    chars = [chr(c) for c in range(32, 127)]
    rows = (len(chars) + PER_ROW - 1) // PER_ROW
    args = ["convert", "-size", "%dx%d" % (PER_ROW * GLYPH_W, rows * GLYPH_H), "xc:none", "-fill", "white",
            "-stroke", "#102040", "-strokewidth", "1", "-font", "DejaVu-Sans-Mono-Bold", "-pointsize", "34",
            "-gravity", "northwest"]
    lines = ['info face="result" size=34 bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=0,0',
             "common lineHeight=%d base=32 scaleW=%d scaleH=%d pages=1 packed=0"
             % (GLYPH_H, PER_ROW * GLYPH_W, rows * GLYPH_H),
             'page id=0 file="result_font.png"',
             "chars count=%d" % len(chars)]
    for i, ch in enumerate(chars):
        x, y = (i % PER_ROW) * GLYPH_W, (i // PER_ROW) * GLYPH_H
        if ch != " ":
            args += ["-annotate", "+%d+%d" % (x + 1, y), ch]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, GLYPH_W, GLYPH_H, GLYPH_W - 3))
    subprocess.run(args + ["PNG32:" + os.path.join(folder, "result_font.png")], check=True)
    with open(os.path.join(folder, "result_font.fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ui = os.path.join(root, "assets", "newUI")
    os.makedirs(ui, exist_ok=True)
    for name, look in sorted(PICTURES.items()):
        picture(os.path.join(ui, name), *look)
    ui_font(os.path.join(root, "assets", "fonts"))


if __name__ == "__main__":
    main()
