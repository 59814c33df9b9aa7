#!/usr/bin/env python3
"""Writes the layout files of the board pieces (newccb/element/<type>.ccbi, Boom.ccbi) and
of the board's banners and penalty view (newccb/ui/...). The files are JSON in our layout
format (docs/layout-format.md); this script is the readable source of their common shape.
Run by hand after changing it:
    tools/layouts/make_piece_layouts.py
Sequences the game plays on the pieces:
  fish "element1".."element5": enter0, idle0, idle1 (none plays by itself: pieces are made
    by the hundred during play and start still)
  "shell": enter0 .. enter2 (one per stage); "minifishtank": enter1 .. enter3 (its fill)
  "end" (the zerg door): enter0 closed, enter1 open
  "eatpropmonster": enter0, breath, eatProp, jump, jump_down
  Boom.ccbi (the bomb warning): boom1, boom2, boom3, each repeating until replaced
"""
import json
import os

PIECE = 120
HALF = PIECE / 2


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def picture(image, animations=None, **extra):
    node = {"class": "Sprite", "image": image, "position": [HALF, HALF]}
    node.update(extra)
    if animations:
        node["animations"] = animations
    return node


def keys(*pairs, easing=None):
    frames = []
    for t, v in pairs:
        k = {"time": t, "value": v}
        if easing:
            k["easing"] = easing
        frames.append(k)
    return frames


def piece(type_name, root_class, children, sequences=()):
    doc = {"layout": 1}
    if sequences:
        doc["sequences"] = list(sequences)
    doc["root"] = {"class": root_class, "base": "Node", "size": [PIECE, PIECE], "anchor": [0.5, 0.5],
                   "children": children}
    return doc


def fish(colour):
    return piece("element%d" % colour, "Element", [
        picture("element/element%d.png" % colour, {
            "enter0": {"scale": keys((0, 0.92), (0.25, 1.0), easing="out")},
            "idle0": {"scale": keys((0, 1.0), (0.2, [1.08, 0.92]), (0.4, [0.95, 1.05]), (0.6, 1.0))},
            "idle1": {"rotation": keys((0, 0), (0.2, -10), (0.45, 10), (0.7, -5), (0.9, 0))},
        })
    ], [
        {"name": "enter0", "duration": 0.25},
        {"name": "idle0", "duration": 0.6},
        {"name": "idle1", "duration": 0.9},
    ])


def staged(type_name, images, names):
    """A piece with one picture per stage: each stage's sequence shows its own picture with a
    small pop, and hides the others."""
    seqs = [{"name": n, "duration": 0.3} for n in names]
    children = []
    for index, image in enumerate(images):
        anim = {}
        for shown, name in enumerate(names):
            visible = shown == index
            anim[name] = {"visible": keys((0, visible))}
            if visible:
                anim[name]["scale"] = keys((0, 0.85), (0.3, 1.0), easing="backOut")
        children.append(picture(image, anim, visible=index == 0))
    return piece(type_name, "Element", children, seqs)


def bomb(colour):
    return piece("bombelement%d" % colour, "BombElement", [
        picture("element/element%d.png" % colour),
        # The sea-mine badge the numbers sit on.
        picture("element/bombmark.png"),
        # The 60 x 60 window of the count-down numbers, centred on the fish.
        {"class": "Node", "member": "m_pClipContainer", "position": [HALF - 30, HALF - 30], "size": [60, 60]},
    ])


def eater():
    """The eat-prop monster: its hungry face, and while it eats a special ("eatProp") its
    chewing face instead."""
    sequences = ["enter0", "breath", "eatProp", "jump", "jump_down"]
    hungry = {
        "enter0": {"scale": keys((0, 1.0), (0.2, 1.0))},
        "breath": {"scale": keys((0, 1.0), (0.5, [1.06, 0.94]), (1.0, 1.0))},
        "jump": {"position": keys((0, [HALF, HALF]), (0.3, [HALF, HALF + 40]), (0.5, [HALF, HALF]))},
        "jump_down": {"position": keys((0, [HALF, HALF + 40]), (0.25, [HALF, HALF]))},
    }
    chewing = {}
    for name in sequences:
        hungry.setdefault(name, {})["visible"] = keys((0, name != "eatProp"))
        chewing[name] = {"visible": keys((0, name == "eatProp"))}
    chewing["eatProp"]["scale"] = keys((0, 1.0), (0.15, 1.3), (0.3, [1.1, 0.9]), (0.45, [0.95, 1.05]), (0.6, 1.0))
    return piece("eatpropmonster", "Element", [
        picture("element/eatpropmonster.png", hungry),
        picture("element/eatpropmonster_eat.png", chewing, visible=False),
    ], [
        {"name": "enter0", "duration": 0.2},
        {"name": "breath", "duration": 1.0},
        {"name": "eatProp", "duration": 0.6},
        {"name": "jump", "duration": 0.5},
        {"name": "jump_down", "duration": 0.25},
    ])


def boom():
    seqs, anim = [], {}
    for name, period in (("boom1", 1.0), ("boom2", 0.6), ("boom3", 0.3)):
        seqs.append({"name": name, "duration": period, "next": name})
        anim[name] = {"opacity": keys((0, 40), (period / 2, 200), (period, 40)),
                      "scale": keys((0, 1.0), (period / 2, 1.12), (period, 1.0))}
    return {"layout": 1, "sequences": seqs,
            "root": {"class": "Node", "size": [PIECE, PIECE], "anchor": [0.5, 0.5],
                     "children": [picture("element/boom.png", anim, opacity=40)]}}


def banner(text, colour):
    return {"layout": 1, "sequences": [{"name": "enter", "duration": 0.4, "autoPlay": True}],
            "root": {"class": "Node", "position": ["50%", "50%"], "children": [
                {"class": "LabelTTF", "text": text, "fontSize": 56, "color": colour,
                 "animations": {"enter": {"scale": keys((0, 0.2), (0.4, 1.0), easing="backOut")}}}]}}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    element = os.path.join(root, "assets", "newccb", "element")
    ui = os.path.join(root, "assets", "newccb", "ui")
    for colour in range(1, 6):
        write(os.path.join(element, "element%d.ccbi" % colour), fish(colour))
        write(os.path.join(element, "bombelement%d.ccbi" % colour), bomb(colour))
        write(os.path.join(element, "compose%d.ccbi" % colour),
              piece("compose%d" % colour, "Element", [picture("element/compose%d.png" % colour)]))
    for name, image in (("universal", "universal"), ("compose_universal", "universal"), ("ice", "ice"),
                        ("ice2", "ice2"), ("ice2magicterrain", "ice2magicterrain"), ("zerg", "zerg")):
        write(os.path.join(element, name + ".ccbi"), piece(name, "Element", [picture("element/%s.png" % image)]))
    write(os.path.join(element, "shell.ccbi"),
          staged("shell", ["element/shell.png", "element/shell_2.png", "element/shell_3.png"],
                 ["enter0", "enter1", "enter2"]))
    write(os.path.join(element, "minifishtank.ccbi"),
          staged("minifishtank", ["element/minifishtank.png", "element/minifishtank_2.png",
                                  "element/minifishtank_3.png"], ["enter1", "enter2", "enter3"]))
    write(os.path.join(element, "end.ccbi"),
          staged("end", ["element/end.png", "element/end_open.png"], ["enter0", "enter1"]))
    write(os.path.join(element, "eatpropmonster.ccbi"), eater())
    write(os.path.join(element, "Boom.ccbi"), boom())

    write(os.path.join(ui, "reducehp.ccbi"), {"layout": 1, "root": {
        "class": "ReduceHp", "base": "Node", "children": [
            {"class": "LabelBMFont", "member": "m_pReduceNumLabel", "font": "fonts/countdown_font.fnt", "text": "-1",
             "color": [255, 80, 80]}]}})
    write(os.path.join(ui, "GameBG.ccbi"), {"layout": 1, "root": {
        "class": "Node", "size": ["100%", "100%"], "children": [
            {"class": "LayerColor", "color": [18, 58, 104], "size": ["100%", "100%"]},
            # The sea behind the board, as large as the design area.
            {"class": "Sprite", "image": "newUI/game_bg.png", "position": ["50%", "50%"]}]}})
    write(os.path.join(ui, "levelcomplete.ccbi"), banner("Level complete!", [255, 240, 120]))
    write(os.path.join(ui, "NoPossMove.ccbi"), banner("No more moves - shuffling", [255, 255, 255]))
    write(os.path.join(ui, "5movesleft.ccbi"), banner("5 moves left!", [255, 160, 80]))


if __name__ == "__main__":
    main()
