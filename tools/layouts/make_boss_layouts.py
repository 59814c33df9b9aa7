#!/usr/bin/env python3
"""Writes the layouts of the boss levels: the boss (newccb/element/octopus.ccbi, an Element
with the stage sequences "1_relax" ... "3_hurt" and the hurt particles "m_pHurtEffect"),
the weapon (newccb/particle/BossWeapon.ccbi, sequences "BossAttackStage1" and
"BossAttackStage2") and its splash (newccb/particle/BossWeaponStage2.ccbi), and the hurt
particle file. Run by hand:
    tools/layouts/make_boss_layouts.py
Each relax sequence loops; attack and hurt go back to the relax sequence of their stage.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def write(name, doc):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def key(t, v, easing=None):
    k = {"time": t, "value": v}
    if easing:
        k["easing"] = easing
    return k


def boss(name, size):
    """The boss in three stages, each with its own picture (element/<name>.png, <name>_2.png,
    <name>_3.png) and its own face when hit (<name>_hurt.png, <name>_2_hurt.png,
    <name>_3_hurt.png): every sequence shows the one picture of its stage and state and hides
    the other five."""
    suffix = {1: "", 2: "_2", 3: "_3"}
    sequences = []
    for stage in (1, 2, 3):
        relax, attack, hurt = "%d_relax" % stage, "%d_attack" % stage, "%d_hurt" % stage
        sequences.append({"name": relax, "duration": 2.0, "next": relax, **({"autoPlay": True} if stage == 1 else {})})
        sequences.append({"name": attack, "duration": 0.8, "next": relax})
        sequences.append({"name": hurt, "duration": 0.5, "next": relax})
    names = [seq["name"] for seq in sequences]
    half = size / 2.0
    children = []
    for stage in (1, 2, 3):
        for hurt_face in (False, True):
            picture = "element/%s%s%s.png" % (name, suffix[stage], "_hurt" if hurt_face else "")
            animations = {}
            for seq in names:
                seq_stage, state = int(seq[0]), seq[2:]
                shown = seq_stage == stage and (state == "hurt") == hurt_face
                animations[seq] = {"visible": [key(0, shown)]}
                if not shown:
                    continue
                if state == "relax":
                    animations[seq]["scale"] = [key(0, 1.0), key(1.0, [1.04, 0.96], "inOut"), key(2.0, 1.0)]
                elif state == "attack":
                    animations[seq]["scale"] = [key(0, 1.0), key(0.3, 1.2, "out"), key(0.8, 1.0, "backOut")]
                    animations[seq]["rotation"] = [key(0, 0), key(0.3, -6), key(0.55, 6), key(0.8, 0)]
                else:
                    animations[seq]["color"] = [key(0, [255, 140, 140]), key(0.5, [255, 255, 255])]
                    animations[seq]["rotation"] = [key(0, 0), key(0.1, -8), key(0.2, 8), key(0.35, -4), key(0.5, 0)]
            children.append({"class": "Sprite", "image": picture, "position": [half, half],
                             "visible": stage == 1 and not hurt_face, "animations": animations})
    children.append({"class": "ParticleSystem", "file": "particle/bosshurt.json", "member": "m_pHurtEffect",
                     "position": [half, half], "active": False, "visible": False})
    write("newccb/element/%s.ccbi" % name, {
        "layout": 1,
        "sequences": sequences,
        "root": {"class": "Element", "base": "Node", "size": [size, size], "anchor": [0.5, 0.5],
                 "children": children},
    })


def weapon():
    write("newccb/particle/BossWeapon.ccbi", {
        "layout": 1,
        "sequences": [{"name": "BossAttackStage1", "duration": 0.5}, {"name": "BossAttackStage2", "duration": 0.4}],
        "root": {"class": "BossWeaponEffect", "base": "Node", "size": [64, 64], "anchor": [0.5, 0.5], "children": [
            {"class": "Sprite", "image": "particle/bossweapon.png", "position": [32, 32], "animations": {
                "BossAttackStage1": {"rotation": [key(0, 0), key(0.5, 360)]},
                "BossAttackStage2": {"scale": [key(0, 1.0), key(0.4, 2.0)], "opacity": [key(0, 255), key(0.4, 0)]},
            }},
        ]},
    })
    write("newccb/particle/BossWeaponStage2.ccbi", {
        "layout": 1,
        "sequences": [{"name": "splash", "duration": 1.5, "autoPlay": True}],
        "root": {"class": "Node", "size": [128, 128], "anchor": [0.5, 0.5], "children": [
            {"class": "Sprite", "image": "particle/bossweaponstage2.png", "position": [64, 64], "animations": {
                "splash": {"scale": [key(0, 0.4), key(0.5, 1.1, "out"), key(1.5, 1.0)],
                           "opacity": [key(0, 255), key(1.0, 255), key(1.5, 0)]},
            }},
        ]},
    })
    write("particle/bosshurt.json", {
        "texture": "bosshurt.png", "maxParticles": 30, "duration": 0.3, "emissionRate": 100,
        "life": 0.5, "lifeVariance": 0.2, "angle": 90, "angleVariance": 180, "speed": 220,
        "speedVariance": 60, "startSize": 16, "endSize": 4, "startColor": [1, 1, 0.8, 1],
        "endColor": [1, 0.6, 0.2, 0], "positionType": "relative", "blend": "additive",
    })


if __name__ == "__main__":
    boss("octopus", 256)
    weapon()
