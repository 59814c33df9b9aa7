#!/usr/bin/env python3
"""Draws the world map's sea, one SVG per 960-point page, from the level path list: a
trail of sand and pearls winding through every level's place, reef walls along both sides,
and coral, seaweed, rocks, shells, starfish, fish and bubbles scattered beside the trail
(jellyfish and glowing plankton join them in the deeper pages).
The water darkens with depth from page 1 (the bottom) upward, and every shape is drawn in
map coordinates and cut at the page edges, so the pages join without a seam.

usage: draw_map_pages.py PATH_LIST DECOR.svg OUT_DIR PAGES
writes OUT_DIR/map_page01.svg ... (rendered to PNG by the build)
"""
import math
import random
import re
import sys

W, H = 640, 960


def read_levels(path):
    levels = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 4 or not all(x.isdigit() for x in fields):
                sys.exit("draw_map_pages: %s line %d: expected 'level page x y'" % (path, number))
            level, page, x, y = map(int, fields)
            # Height above the bottom of the map, y pointing up.
            levels.append((level, x, (H - y) + (page - 1) * H))
    levels.sort()
    return [(x, h) for _, x, h in levels]


def catmull_rom(points, steps=12):
    """A smooth curve through the points (map coordinates), as a list of samples."""
    if len(points) < 2:
        return list(points)
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in (0, 1)))
    out.append(points[-1])
    return out


def lerp(a, b, t):
    return tuple(int(round(a[k] + (b[k] - a[k]) * t)) for k in range(3))


SHALLOW, DEEP = (46, 168, 214), (12, 38, 84)


def water(height, total):
    return "#%02x%02x%02x" % lerp(SHALLOW, DEEP, min(1.0, max(0.0, height / total)))


def wall(height, side):
    """Distance of the reef wall's edge from its side of the map at a height."""
    phase = 0.0 if side == 0 else 2.1
    return 34 + 16 * math.sin(height / 170.0 + phase) + 10 * math.sin(height / 61.0 + 2 * phase)


def page_svg(page, pages, trail, decor_defs):
    bottom, top = (page - 1) * H, page * H
    total = pages * H

    def y(h):  # map height -> picture row
        return top - h

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d" '
             'viewBox="0 0 %d %d">' % (W, H, W, H), "<defs>", decor_defs,
             '<linearGradient id="sea" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
             '<stop offset="1" stop-color="%s"/></linearGradient>' % (water(top, total), water(bottom, total)),
             '<linearGradient id="wallL" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#24405e"/>'
             '<stop offset="1" stop-color="#39607f"/></linearGradient>',
             '<linearGradient id="wallR" x1="1" y1="0" x2="0" y2="0"><stop offset="0" stop-color="#24405e"/>'
             '<stop offset="1" stop-color="#39607f"/></linearGradient>',
             "</defs>", '<rect width="%d" height="%d" fill="url(#sea)"/>' % (W, H)]

    # Reef walls, sampled every 8 points a little beyond the page so the edges join.
    for side in (0, 1):
        pts = []
        for h in range(bottom - 16, top + 17, 8):
            d = wall(h, side)
            pts.append((d if side == 0 else W - d, y(h)))
        edge = " ".join("%.1f,%.1f" % p for p in pts)
        x_out = -4 if side == 0 else W + 4
        parts.append('<polygon points="%.1f,%.1f %s %.1f,%.1f" fill="url(#%s)" stroke="#10243a" stroke-width="4"/>'
                     % (x_out, pts[0][1], edge, x_out, pts[-1][1], "wallL" if side == 0 else "wallR"))

    # The sea floor at the very bottom of the map.
    if page == 1:
        parts.append('<path d="M0 905 Q110 880 220 902 Q330 926 440 900 Q540 878 640 896 L640 960 L0 960 Z" '
                     'fill="#e6c585" stroke="#fff0c6" stroke-width="4"/>')

    # The trail: a soft sandy band with a line of pearls along it.
    visible = [(x, y(h)) for x, h in trail if bottom - 60 <= h <= top + 60]
    if len(visible) >= 2:
        d = "M" + " L".join("%.1f %.1f" % p for p in visible)
        parts.append('<path d="%s" fill="none" stroke="#06213d" stroke-opacity="0.35" stroke-width="46" '
                     'stroke-linecap="round" stroke-linejoin="round"/>' % d)
        parts.append('<path d="%s" fill="none" stroke="#e9cf8f" stroke-opacity="0.75" stroke-width="34" '
                     'stroke-linecap="round" stroke-linejoin="round"/>' % d)
        parts.append('<path d="%s" fill="none" stroke="#fff6dc" stroke-width="9" stroke-dasharray="1 26" '
                     'stroke-linecap="round"/>' % d)

    # Scattered decoration, the same on every build: seeded by the page.
    rnd = random.Random(1000 + page)

    def clear_of_trail(px, ph, room):
        return all((px - tx) ** 2 + (ph - th) ** 2 > room * room for tx, th in trail)

    placed = []
    # Deeper down, jellyfish drift and glowing plankton light the dark water.
    deep = page - 1
    for kind, count, near_wall, room, scale in (("weed", 7, True, 70, (0.8, 1.3)), ("coral", 5, True, 70, (0.8, 1.2)),
                                                 ("rock", 3, True, 70, (0.8, 1.2)), ("shell", 3, False, 60, (0.7, 1.0)),
                                                 ("star", 3, False, 60, (0.7, 1.0)), ("fish", 3, False, 90, (0.6, 1.0)),
                                                 ("jelly", deep // 3, False, 80, (0.8, 1.2)),
                                                 ("glow", deep // 2, False, 50, (0.8, 1.4)),
                                                 ("bubbles", 6, False, 40, (0.7, 1.3))):
        for _ in range(count):
            for _attempt in range(40):
                ph = rnd.uniform(bottom + 30, top - 30)
                if near_wall:
                    side = rnd.randrange(2)
                    px = wall(ph, side) + rnd.uniform(4, 40)
                    px = px if side == 0 else W - px
                else:
                    px = rnd.uniform(70, W - 70)
                if clear_of_trail(px, ph, room) and all((px - qx) ** 2 + (ph - qh) ** 2 > 60 * 60 for qx, qh in placed):
                    placed.append((px, ph))
                    s = rnd.uniform(*scale)
                    flip = -1 if (kind == "fish" and rnd.random() < 0.5) else 1
                    parts.append('<use xlink:href="#%s" transform="translate(%.1f %.1f) scale(%.2f %.2f)"/>'
                                 % (kind, px, y(ph), s * flip, s))
                    break

    parts.append("</svg>")
    return "\n".join(parts)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    path_list, decor_file, out_dir, pages = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    levels = read_levels(path_list)
    if not levels:
        sys.exit("draw_map_pages: %s lists no level" % path_list)
    trail = catmull_rom(levels)
    with open(decor_file) as f:
        decor = f.read()
    match = re.search(r"<defs>(.*)</defs>", decor, re.S)
    if not match:
        sys.exit("draw_map_pages: %s has no <defs>" % decor_file)
    for page in range(1, pages + 1):
        with open("%s/map_page%02d.svg" % (out_dir, page), "w") as f:
            f.write(page_svg(page, pages, trail, match.group(1)))


if __name__ == "__main__":
    main()
