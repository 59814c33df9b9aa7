#!/usr/bin/env python3
"""Writes the shipped levels that bring in bombs (12), zergs with their doors (15), mini fish
tanks (18), eat-prop monsters (21) and the first boss (30), on the shared tile set. Run by
hand after changing a layout below:
    tools/levels/make_obstacle_levels.py
Their rows in assets-src/tables/paramInfo.csv are kept by hand."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "levels")
G = {".": 0, "R": 7, "#": 13, "m": 15, "u": 16, "i": 17, "p": 21, "z": 22, "D": 23, "t": 24, "E": 25, "C": 26,
     "K": 28}


def layer(rows):
    return ",\n".join(",".join(str(G[c]) for c in row) for row in rows)


def level(n, props, element, meta=None, status=None):
    h, w = len(element), len(element[0])
    meta = meta or ["." * w] * h
    status = status or ["." * w] * h
    p = "\n".join('  <property name="%s" value="%s"/>' % kv for kv in props.items())
    text = f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="{w}" height="{h}" tilewidth="64" tileheight="64" infinite="0">
 <properties>
{p}
 </properties>
 <tileset firstgid="1" source="pieces.tsx"/>
 <layer id="1" name="meta" width="{w}" height="{h}">
  <data encoding="csv">
{layer(meta)}
</data>
 </layer>
 <layer id="2" name="element" width="{w}" height="{h}">
  <data encoding="csv">
{layer(element)}
</data>
 </layer>
 <layer id="3" name="status" width="{w}" height="{h}">
  <data encoding="csv">
{layer(status)}
</data>
 </layer>
</map>
'''
    with open(os.path.join(OUT, "level%d.tmx" % n), "w") as f:
        f.write(text)


FIVE = "element1:20, element2:20, element3:20, element4:20, element5:20"
EMPTY = ["........"] * 9

level(12, {"chance": FIVE, "chancebomb": "bombelement1:20, bombelement2:20, bombelement3:20, bombelement4:20, "
           "bombelement5:20", "bombtime": "8,13"},
      ["........", "..R..R..", "........", "R......R", "........", "...RR...", "........", "........", "........"])
level(15, {"chance": FIVE, "zergpos": "2"},
      ["........", ".z....z.", "........", "........", "..iiii..", "........", "........", "........", "..D..D.."],
      meta=["........", ".p....p.", "........", "........", "........", "........", "........", "........",
            "........"])
level(18, {"chance": FIVE},
      ["........", "........", "........", "........", "t......t", "........", "........", "........", "...tt..."])
level(21, {"chance": FIVE},
      ["E......E", "........", "........", "...C....", "........", "....C...", "........", "........", "........"],
      status=["........", "........", "........", "........", "........", "....u...", "........", "........",
              "........"])
level(30, {"chance": FIVE, "boss": "octopus", "bosshp": "30", "bossfreq": "3,2,1", "bossattacknum": "2,3,4",
           "ultimatefreq": "-1,6,4"}, EMPTY)
