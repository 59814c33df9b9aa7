#!/usr/bin/env python3
"""Draws simple stand-in pictures for the splash screen, the world map and the exit
confirmation until the art is drawn. Every picture has the size the layouts use: map pages
640 x 960 (ten pages, one per ten levels), level buttons 96 points square, clouds 640 x 560.
Run by hand (needs ImageMagick's convert):
    tools/art/make_map_placeholders.py
Writes assets/newUI/*.png and assets/newUI/map/*.png.
"""
import os
import subprocess

PAGES = 10


def run(args):
    subprocess.run(["convert"] + args, check=True)


def disc(path, size, fill, outline, label="", pointsize=40):
    args = ["-size", "%dx%d" % (size, size), "xc:none", "-fill", fill, "-stroke", outline, "-strokewidth", "4",
            "-draw", "circle %d,%d %d,%d" % (size // 2, size // 2, size // 2, 4)]
    if label:
        args += ["-stroke", "none", "-fill", outline, "-font", "DejaVu-Sans-Bold", "-pointsize", str(pointsize),
                 "-gravity", "center", "-annotate", "+0+0", label]
    run(args + ["PNG32:" + path])


def panel(path, w, h, fill, outline, label="", pointsize=36):
    args = ["-size", "%dx%d" % (w, h), "xc:none", "-fill", fill, "-stroke", outline, "-strokewidth", "4",
            "-draw", "roundrectangle 3,3 %d,%d 20,20" % (w - 4, h - 4)]
    if label:
        args += ["-stroke", "none", "-fill", "white", "-font", "DejaVu-Sans-Bold", "-pointsize", str(pointsize),
                 "-gravity", "center", "-annotate", "+0+0", label]
    run(args + ["PNG32:" + path])


def map_page(path, page):
    # Deeper blue higher up the map; a few pale bubbles so scrolling shows.
    shade = max(40, 150 - page * 10)
    fill = "#%02x%02x%02x" % (20, shade // 2 + 40, shade + 60)
    args = ["-size", "640x960", "xc:" + fill, "-fill", "#ffffff30", "-stroke", "none"]
    for i in range(6):
        x = 60 + (i * 173 + page * 97) % 520
        y = 80 + (i * 211 + page * 53) % 800
        args += ["-draw", "circle %d,%d %d,%d" % (x, y, x + 14 + i * 3, y)]
    args += ["-fill", "#ffffff50", "-font", "DejaVu-Sans-Bold", "-pointsize", "48", "-gravity", "northeast",
             "-annotate", "+20+20", str(page)]
    run(args + ["PNG24:" + path])


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ui = os.path.join(root, "assets", "newUI")
    os.makedirs(os.path.join(ui, "map"), exist_ok=True)
    for page in range(1, PAGES + 1):
        map_page(os.path.join(ui, "map", "map_page%02d.png" % page), page)
    disc(os.path.join(ui, "level_node.png"), 96, "#f4d060", "#8a5a00")
    disc(os.path.join(ui, "level_star.png"), 32, "#ffe040", "#a07000")
    disc(os.path.join(ui, "boss_logo.png"), 80, "#b02020", "#400000", "B", 44)
    disc(os.path.join(ui, "xuanguan_03.png"), 80, "none", "#ffffff")
    disc(os.path.join(ui, "daoju_yaoshui.png"), 96, "#60c0ff", "#104070", "P", 48)
    disc(os.path.join(ui, "daoju_yucha.png"), 96, "#c0c0c0", "#404040", "F", 48)
    disc(os.path.join(ui, "daoju_yugou.png"), 96, "#e0a060", "#603010", "H", 48)
    disc(os.path.join(ui, "daoju_mofamao.png"), 96, "#a060e0", "#401060", "M", 48)
    # Clouds: a soft white band a little taller than their 480-point spacing.
    run(["-size", "640x560", "xc:none", "-fill", "#f0f4ffe0", "-stroke", "none",
         "-draw", "roundrectangle 0,40 639,519 120,120",
         "-draw", "circle 160,80 160,0", "-draw", "circle 420,70 420,0", "-draw", "circle 300,500 300,430",
         "PNG32:" + os.path.join(ui, "cloud.png")])
    # Splash: a title panel and the play button.
    panel(os.path.join(ui, "splash_title.png"), 520, 220, "#1c6ea4", "#0a3050", "Zelvo Story", 64)
    panel(os.path.join(ui, "btn_play.png"), 280, 110, "#38a848", "#105020", "Play", 52)
    # Exit confirmation: the panel and its two buttons.
    panel(os.path.join(ui, "exit_panel.png"), 520, 360, "#20507a", "#0a2a44")
    panel(os.path.join(ui, "btn_exit.png"), 200, 90, "#c03030", "#501010", "Exit", 40)
    panel(os.path.join(ui, "btn_cancel.png"), 200, 90, "#38a848", "#105020", "Cancel", 36)


if __name__ == "__main__":
    main()
