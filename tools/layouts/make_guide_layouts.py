#!/usr/bin/env python3
"""Writes the tutorial's layout files: the shared text box (newccb/guide/GuideSprite.ccbi)
and one overlay per scripted step (newccb/guide/level<L>_<S>.ccbi). Each overlay has a
mask container whose first child is the main hole (over the step's cells, or over the HUD
element the game moves it to), a third mask over an item slot where the step teaches an
item, the two arrows and the text box. Holes over cells are placed for the level's board
size on the 640 x 960 design area (board at scale 0.6, centred). Run by hand:
    tools/layouts/make_guide_layouts.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "newccb", "guide")
W, H = 640, 960
CELL, SCALE = 128, 0.6
MASK = "guide/mask.png"
MASK_INSETS = [20, 20, 24, 24]
# Board sizes (columns, rows) of the levels with a tutorial; 9 x 9 where the level is not
# drawn yet.
BOARDS = {1: (7, 7), 2: (7, 8), 8: (8, 9)}
# Item bar slots in the layout (the game moves the third mask onto the real slot).
SLOTS = {"shovel": (100, 70), "bomb": (240, 70), "fork": (380, 70), "stick": (520, 70)}

# level, step -> (kind, cells, hud/slot)
SCRIPT = {
    (1, 1): ("swap", [(0, 2), (1, 2)]), (1, 2): ("continue", "hud"), (1, 3): ("swap", [(3, 4), (4, 4)]),
    (1, 4): ("tap", [(3, 4)]), (1, 5): ("continue", "hud"),
    (2, 1): ("swap", [(0, 1), (1, 1)]), (2, 2): ("continue", "hud"), (2, 3): ("swap", [(1, 3), (1, 4)]),
    (2, 4): ("continue", "hud"),
    (8, 1): ("swap", [(0, 4), (1, 4)]), (8, 2): ("continue", "hud"), (8, 3): ("swap", [(3, 3), (3, 4)]),
    (8, 4): ("tap", [(3, 4)]),
    (17, 1): ("swap", [(2, 0), (3, 0)]),
    (20, 1): ("item", "shovel"), (20, 2): ("lesson", "shovel", (448, -192)),
    (26, 1): ("swap", [(1, 1), (1, 2)]), (26, 2): ("continue", "hud"), (26, 3): ("swap", [(1, 4), (1, 5)]),
    (26, 4): ("tap", [(3, 5)]),
    (30, 1): ("continue", "boss"), (30, 2): ("continue", "hud"), (30, 3): ("continue", "hud"),
    (32, 1): ("item", "bomb"), (32, 2): ("lesson", "bomb", (448, -64)),
    (38, 1): ("swap", [(0, 5), (0, 6)]), (38, 2): ("continue", "hud"), (38, 3): ("swap", [(4, 0), (4, 1)]),
    (38, 4): ("tap", [(4, 1)]),
    (42, 1): ("item", "fork"), (42, 2): ("lesson", "fork", (320, -192)),
    (51, 1): ("continue", "board"), (51, 2): ("swap", [(4, 2), (5, 2)]), (51, 3): ("swap", [(6, 2), (7, 2)]),
    (51, 4): ("tap", [(7, 2)]),
    (53, 1): ("item", "stick"),
    (55, 1): ("swap", [(5, 2), (5, 3)]), (55, 2): ("continue", "hud"), (55, 3): ("swap", [(5, 4), (5, 5)]),
    (55, 4): ("tap", [(5, 5)], "hudslot"),
    (61, 1): ("continue", "board"), (61, 2): ("swap", [(0, 1), (0, 2)]), (61, 3): ("continue", "board"),
    (71, 1): ("continue", "board"), (71, 2): ("swap", [(5, 1), (5, 2)]),
    (83, 1): ("continue", "board"),
}


def board_to_world(level, x, y):
    cols, rows = BOARDS.get(level, (9, 9))
    return (W / 2 + (x - cols * CELL / 2) * SCALE, H / 2 + (y - rows * CELL / 2) * SCALE)


def cell_rect(level, cells):
    """World rectangle (x, y, w, h) around the cells, a little larger than them."""
    rows = BOARDS.get(level, (9, 9))[1]
    xs, ys = [], []
    for r, c in cells:
        for dx in (0, CELL):
            for dy in (0, CELL):
                wx, wy = board_to_world(level, c * CELL + dx, (rows - r - 1) * CELL + dy)
                xs.append(wx)
                ys.append(wy)
    pad = 6
    return (min(xs) - pad, min(ys) - pad, max(xs) - min(xs) + 2 * pad, max(ys) - min(ys) + 2 * pad)


def mask(member, size, position=(0, 0), anchor=(0, 0)):
    return {"class": "Scale9Sprite", "member": member, "image": MASK, "insets": MASK_INSETS,
            "size": [round(size[0], 1), round(size[1], 1)], "anchor": list(anchor),
            "position": [round(position[0], 1), round(position[1], 1)]}


def arrow(member, position, visible=True):
    node = {"class": "Sprite", "member": member, "image": "guide/arrow.png",
            "position": [round(position[0], 1), round(position[1], 1)], "anchor": [0.5, 0]}
    if not visible:
        node["visible"] = False
    return node


def overlay(level, step):
    entry = SCRIPT[(level, step)]
    kind = entry[0]
    children = []
    if kind in ("swap", "tap"):
        x, y, w, h = cell_rect(level, entry[1])
    elif kind == "continue" and entry[1] == "hud":
        x, y, w, h = 220, 820, 200, 110
    elif kind == "continue" and entry[1] == "boss":
        x, y, w, h = 220, 600, 200, 200
    elif kind == "lesson":
        bx, by = entry[2]
        rows = BOARDS.get(level, (9, 9))[1]
        cx, cy = board_to_world(level, bx, rows * CELL + by)
        x, y, w, h = cx - 45, cy - 45, 90, 90
    else:  # a continue step over the board, or an item introduction
        x, y, w, h = 120, 280, 400, 400
    container_children = [mask("m_pMask", (w, h))]
    container = {"class": "Node", "member": "m_pMaskContainer", "position": [round(x, 1), round(y, 1)],
                 "children": container_children}
    children.append(container)
    # The arrow of an item lesson's second half points at the main hole.
    children.append(arrow("m_pMaskArrow", (x + w / 2, y + h), visible=False))
    slot = None
    if kind in ("item", "lesson"):
        slot = SLOTS[entry[1]]
    elif kind == "tap" and len(entry) > 2:
        slot = (320, 880)
    if slot:
        children.append(mask("m_pMask3", (110, 110), (slot[0] - 55, slot[1] - 55)))
        children.append(arrow("m_pMask3Arrow", (slot[0], slot[1] + 55)))
    else:
        children.append(arrow("m_pMask3Arrow", (x + w / 2, y + h)))
    box_y = y - 150 if y > 500 else y + h + 160
    box_y = max(140, min(box_y, 860))
    children.append({"class": "LayoutFile", "file": "newccb/guide/GuideSprite.ccbi", "member": "m_pGuideSprite",
                     "position": [W / 2, round(box_y, 1)]})
    return {"layout": 1, "root": {"class": "IntroLayer", "base": "Layer", "children": children}}


GUIDE_SPRITE = {
    "layout": 1,
    "root": {
        "class": "GuideSprite", "base": "Node",
        "children": [
            {"class": "Scale9Sprite", "member": "m_pGuideInfoFrame", "image": "guide/frame.png",
             "insets": [24, 24, 48, 48], "size": [580, 200]},
            {"class": "LabelBMFont", "member": "m_pGuideInfoLabel", "font": "fonts/ui_font.fnt", "text": "",
             "width": 540, "align": "center"},
            {"class": "Node", "member": "m_pContinueButtonNode", "position": [0, -120], "children": [
                {"class": "ControlButton", "name": "continue", "background": "guide/continue.png",
                 "title": "Continue", "titleFont": "fonts/ui_font.fnt", "callback": "OnContinue"}
            ]},
        ],
    },
}


def write(name, document, comment):
    with open(os.path.join(ROOT, name), "w") as f:
        f.write("// " + comment + " Written by tools/layouts/make_guide_layouts.py.\n")
        json.dump(document, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    write("GuideSprite.ccbi", GUIDE_SPRITE, "The text box of a tutorial step.")
    for (level, step) in sorted(SCRIPT):
        write("level%d_%d.ccbi" % (level, step), overlay(level, step),
              "The overlay of step %d of level %d." % (step, level))
