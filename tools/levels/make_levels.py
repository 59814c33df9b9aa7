#!/usr/bin/env python3
"""Builds every shipped level from its readable description.

Each level is one text file, assets-src/levels/level<N>.txt (format in docs/levels.md): the
board as three small character grids (element, meta, status) and the level's figures (moves,
tutorial steps, targets, bomb refill share, star scores, map properties). This tool writes
    assets/levels/level<N>.tmx          a Tiled map on the shared tile set pieces.tsx
    assets-src/tables/paramInfo.csv     the parameter table, one row per described level
so the whole level set is reproducible from the descriptions. Usage:
    tools/levels/make_levels.py              write every level and the table
    tools/levels/make_levels.py --check      exit 1 when a written file differs from what
                                             the descriptions give (nothing is written)
    tools/levels/make_levels.py --import assets/levels/level17.tmx
                                             turn a map edited in Tiled back into its
                                             description (the level's figures are kept)
A description that breaks a rule (unknown symbol, grids of different sizes, a ready-made line
of fixed fish, an unknown target, a boss level without its boss...) is refused with a message
naming the file and line; nothing is written then.
"""
import argparse
import difflib
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC_DIR = os.path.join(ROOT, "assets-src", "levels")
MAP_DIR = os.path.join(ROOT, "assets", "levels")
TABLE = os.path.join(ROOT, "assets-src", "tables", "paramInfo.csv")

# One character per tile of pieces.tsx (tile id = position in this string); "." is no tile.
# The same character means the same tile in every layer.
SYMBOLS = "r12345Rabcde#jmoiIMspzDtEBV|-JHU"
TILE_TYPES = ["random", "element1", "element2", "element3", "element4", "element5", "randombomb",
              "bombelement1", "bombelement2", "bombelement3", "bombelement4", "bombelement5", "blank",
              "jelly", "magicterrain", "bubble", "ice", "ice2", "ice2magicterrain", "shell", "zergpos",
              "zerg", "end", "minifishtank", "eatpropmonster", "compose1", "compose2", "compose3",
              "compose3", "compose4", "compose5", "universal"]
# What each layer may hold (anything else has no effect in the game, so it is refused).
LAYER_SYMBOLS = {
    "element": set("r12345Rabcde#iIMszDtEBV|-JHU"),
    "meta": set("#jmp"),
    "status": set("om"),
}
LAYERS = ("meta", "element", "status")

TARGETS = ["element0", "element1", "element2", "element3", "element4", "element5", "bubble", "shell",
           "zerg", "ice", "ice2"]
BOSS_LEVELS = (30, 50, 70, 90)
# Map properties, written in the order the description gives them.
MAP_PROPERTIES = ("chance", "chancebomb", "bombtime", "zergpos", "boss", "bosshp", "bossfreq",
                  "bossattacknum", "ultimatefreq")
MAX_COLUMNS = 8
MAX_ROWS = 10

TABLE_HEAD = ("Zelvo Story level parameters (first line is always skipped by the reader)\n"
              "#PARAMINFO,,,,,,,,,,,,,,,,,,\n"
              "level,move,guide," + ",".join(TARGETS) + ",chancebomb,star1,star2,star3,star4\n")


class DescriptionError(Exception):
    pass


class Level:
    def __init__(self, number):
        self.number = number
        self.moves = None
        self.guide = 0
        self.targets = {}
        self.bombshare = "0"
        self.stars = None
        self.properties = []  # (name, value) in file order
        self.grids = {}
        self.notes = []  # leading comment lines, kept by --import


def fail(path, line, text):
    raise DescriptionError("%s:%s: %s" % (os.path.relpath(path, ROOT), line, text))


def parse(path):
    m = re.fullmatch(r"level(\d+)\.txt", os.path.basename(path))
    if not m:
        fail(path, 0, "a description is named level<N>.txt")
    level = Level(int(m.group(1)))
    grid = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for no, raw in enumerate(lines, 1):
        if raw.startswith("#") and grid is None and not level.grids:
            level.notes.append(raw)
        if grid is not None and raw.startswith("  ") and raw.strip():
            cells = raw.strip().replace(" ", "")
            level.grids[grid].append((no, cells))
            continue
        stripped = raw.strip()
        if not stripped or stripped.startswith("#"):
            continue
        word, _, rest = stripped.partition(" ")
        rest = rest.strip()
        grid = None
        if word in LAYERS and not rest:
            if word in level.grids:
                fail(path, no, "layer %s given twice" % word)
            level.grids[word] = []
            grid = word
        elif word == "moves":
            level.moves = number(path, no, rest)
        elif word == "guide":
            level.guide = number(path, no, rest)
        elif word == "bombshare":
            try:
                share = float(rest)
            except ValueError:
                fail(path, no, "bombshare is a number from 0 to 1")
            if not 0 <= share <= 1:
                fail(path, no, "bombshare is a number from 0 to 1")
            level.bombshare = rest
        elif word == "stars":
            values = [number(path, no, v) for v in rest.split()]
            if len(values) not in (3, 4) or values != sorted(values) or len(set(values[:3])) != 3:
                fail(path, no, "stars takes three rising scores (and an optional fourth, at least the third)")
            if len(values) == 3:
                values.append(values[2] * 3 // 2)
            level.stars = values
        elif word == "targets":
            for item in rest.split(","):
                name, _, count = item.strip().partition(" ")
                if name not in TARGETS:
                    fail(path, no, "unknown target %r (one of %s)" % (name, ", ".join(TARGETS)))
                if name in level.targets:
                    fail(path, no, "target %s given twice" % name)
                level.targets[name] = number(path, no, count.strip(), allow_negative=True)
        elif word in MAP_PROPERTIES:
            if any(name == word for name, _ in level.properties):
                fail(path, no, "property %s given twice" % word)
            level.properties.append((word, rest))
        else:
            fail(path, no, "unknown line %r" % stripped)
    check(path, level)
    return level


def number(path, no, text, allow_negative=False):
    if not re.fullmatch(r"-?\d+" if allow_negative else r"\d+", text):
        fail(path, no, "%r is not a whole number" % text)
    return int(text)


def check(path, level):
    if level.moves is None or level.moves < 1:
        fail(path, 0, "moves missing")
    if level.stars is None:
        fail(path, 0, "stars missing")
    if not level.targets:
        fail(path, 0, "targets missing")
    if "element" not in level.grids:
        fail(path, 0, "element layer missing")
    rows = level.grids["element"]
    height, width = len(rows), len(rows[0][1]) if rows else 0
    if not 3 <= height <= MAX_ROWS or not 3 <= width <= MAX_COLUMNS:
        fail(path, rows[0][0] if rows else 0, "boards are 3 to %d columns and 3 to %d rows" % (MAX_COLUMNS, MAX_ROWS))
    for name in LAYERS:
        grid = level.grids.setdefault(name, [(0, "." * width)] * height)
        if len(grid) != height:
            fail(path, grid[0][0], "layer %s has %d rows, element has %d" % (name, len(grid), height))
        for no, cells in grid:
            if len(cells) != width:
                fail(path, no, "row has %d cells, element has %d" % (len(cells), width))
            for c in cells:
                if c != "." and c not in LAYER_SYMBOLS[name]:
                    fail(path, no, "symbol %r has no meaning in layer %s" % (c, name))
    props = dict(level.properties)
    chance = [item.split(":")[0].strip() for item in props.get("chance", "").split(",") if item.strip()]
    if len(chance) < 2:
        fail(path, 0, "chance must name at least two fish colours")
    boss = level.number in BOSS_LEVELS
    if boss != bool(props.get("boss")):
        fail(path, 0, "levels %s and only they have a boss" % ", ".join(map(str, BOSS_LEVELS)))
    if boss and any(count != -1 for count in level.targets.values()):
        fail(path, 0, "a boss level's targets are all -1")
    if not boss and any(count < 1 for count in level.targets.values()):
        fail(path, 0, "target counts are at least 1")
    board = cells_of(level)
    if "zerg" in level.targets and not any(board[r][c][1] == "z" for r in range(height) for c in range(width)) \
            and not any(board[r][c][0] == "p" for r in range(height) for c in range(width)):
        fail(path, 0, "a zerg target needs zergs or zerg spawn cells")
    # Obstacles never come back once broken: the starting board must hold what a target asks.
    symbol = {"shell": (1, "s"), "ice": (1, "i"), "ice2": (1, "I"), "bubble": (2, "o")}
    for name, count in level.targets.items():
        if name in symbol and not boss:
            layer, s = symbol[name]
            have = sum(cell[layer] == s and cell[0] != "#" for row in board for cell in row)
            if have < count:
                fail(path, 0, "target %s %d, but the board holds only %d" % (name, count, have))
    line = ready_made_line(board)
    if line:
        fail(path, 0, "fixed fish form a line of three at the start, cells %s" % line)


def cells_of(level):
    """Per cell (meta, element, status) characters."""
    grids = [level.grids[name] for name in LAYERS]
    return [list(zip(*(row for _, row in (g[r] for g in grids)))) for r in range(len(grids[1]))]


def colour(cell):
    meta, element, _ = cell
    if meta == "#" or element == "#":
        return None
    if element in "12345":
        return element
    if element in "abcde":
        return str("abcde".index(element) + 1)
    return None


def ready_made_line(board):
    height, width = len(board), len(board[0])
    for r in range(height):
        for c in range(width):
            k = colour(board[r][c])
            if k is None:
                continue
            if c + 2 < width and colour(board[r][c + 1]) == k and colour(board[r][c + 2]) == k:
                return "(%d,%d)-(%d,%d)" % (r, c, r, c + 2)
            if r + 2 < height and colour(board[r + 1][c]) == k and colour(board[r + 2][c]) == k:
                return "(%d,%d)-(%d,%d)" % (r, c, r + 2, c)
    return None


def tmx(level):
    height, width = len(level.grids["element"]), len(level.grids["element"][0][1])
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
           'width="%d" height="%d" tilewidth="64" tileheight="64" infinite="0" nextlayerid="4" '
           'nextobjectid="1">' % (width, height),
           ' <properties>']
    for name, value in level.properties:
        out.append('  <property name="%s" value="%s"/>' % (name, xml_escape(value)))
    out.append(' </properties>')
    out.append(' <tileset firstgid="1" source="pieces.tsx"/>')
    for index, name in enumerate(LAYERS, 1):
        rows = [",".join(str(0 if c == "." else SYMBOLS.index(c) + 1) for c in cells)
                for _, cells in level.grids[name]]
        out.append(' <layer id="%d" name="%s" width="%d" height="%d">' % (index, name, width, height))
        out.append('  <data encoding="csv">')
        out.append(",\n".join(rows))
        out.append('</data>')
        out.append(' </layer>')
    out.append('</map>')
    return "\n".join(out) + "\n"


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def table_row(level):
    fields = [level.number, level.moves, level.guide] + [level.targets.get(t, 0) for t in TARGETS]
    fields += [level.bombshare] + level.stars
    return ",".join(str(f) for f in fields) + "\n"


def load_all():
    levels = {}
    for path in sorted(glob.glob(os.path.join(SRC_DIR, "level*.txt"))):
        level = parse(path)
        levels[level.number] = level
    return levels


def outputs(levels):
    files = {os.path.join(MAP_DIR, "level%d.tmx" % n): tmx(levels[n]) for n in sorted(levels)}
    files[TABLE] = TABLE_HEAD + "".join(table_row(levels[n]) for n in sorted(levels))
    return files


def import_map(path):
    """Writes the description of a map edited in Tiled; the level's figures (moves, targets,
    stars...) come from its current description, or else from the parameter table."""
    m = re.search(r"level(\d+)\.tmx$", path)
    if not m:
        raise DescriptionError("%s: maps are named level<N>.tmx" % path)
    n = int(m.group(1))
    root = ET.parse(path).getroot()
    width, height = int(root.get("width")), int(root.get("height"))
    tileset = root.find("tileset")
    firstgid = int(tileset.get("firstgid"))
    if os.path.basename(tileset.get("source", "")) != "pieces.tsx":
        raise DescriptionError("%s: the map must use the shared tile set pieces.tsx" % path)
    grids = {}
    for layer in root.findall("layer"):
        data = layer.find("data")
        if data.get("encoding") != "csv":
            raise DescriptionError("%s: save the map with the CSV tile layer format" % path)
        gids = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
        rows = []
        for r in range(height):
            row = ""
            for g in gids[r * width:(r + 1) * width]:
                tile = (g & 0x1FFFFFFF) - firstgid
                row += "." if g == 0 else SYMBOLS[tile]
            rows.append(row)
        grids[layer.get("name")] = rows
    props = [(p.get("name"), p.get("value")) for p in root.iter("property")
             if p.get("name") in MAP_PROPERTIES]
    desc = os.path.join(SRC_DIR, "level%d.txt" % n)
    head = []
    if os.path.exists(desc):
        with open(desc, encoding="utf-8") as f:
            for raw in f.read().split("\n"):
                word = raw.strip().split(" ", 1)[0]
                if raw.startswith("#") or word in ("moves", "guide", "targets", "bombshare", "stars"):
                    head.append(raw)
                elif word in LAYERS:
                    break
    else:
        head = head_from_table(n)
    text = "\n".join(head) + "\n"
    for name, value in props:
        text += "%s %s\n" % (name, value)
    for name in LAYERS:
        rows = grids.get(name, ["." * width] * height)
        if name != "element" and all(set(row) == {"."} for row in rows):
            continue
        text += "\n%s\n" % name + "".join("  %s\n" % row for row in rows)
    with open(desc, "w", encoding="utf-8") as f:
        f.write(text)
    parse(desc)
    print("wrote", os.path.relpath(desc, ROOT))


def head_from_table(n):
    with open(TABLE, encoding="utf-8") as f:
        for line in f.read().split("\n")[3:]:
            fields = line.split(",")
            if fields[0] == str(n):
                targets = ", ".join("%s %s" % (t, fields[3 + i]) for i, t in enumerate(TARGETS)
                                    if fields[3 + i] != "0")
                return ["# Level %d" % n, "moves %s" % fields[1], "guide %s" % fields[2], "targets " + targets,
                        "bombshare %s" % fields[14], "stars %s" % " ".join(fields[15:19])]
    return ["# Level %d" % n, "moves 20", "targets element0 30", "stars 1000 2000 3000"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="report stale files, write nothing")
    parser.add_argument("--import", dest="imports", nargs="+", metavar="TMX", help="maps to turn back into descriptions")
    args = parser.parse_args()
    try:
        if args.imports:
            for path in args.imports:
                import_map(path)
            return 0
        files = outputs(load_all())
    except DescriptionError as e:
        print("make_levels: %s" % e, file=sys.stderr)
        return 1
    stale = []
    for path, text in files.items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == text:
            continue
        stale.append(path)
        if args.check:
            diff = difflib.unified_diff((old or "").splitlines(), text.splitlines(), path, "from descriptions",
                                        lineterm="", n=1)
            print("\n".join(list(diff)[:20]), file=sys.stderr)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if args.check:
        if stale:
            print("make_levels: %d file(s) differ from the descriptions; run tools/levels/make_levels.py"
                  % len(stale), file=sys.stderr)
            return 1
        print("make_levels: %d levels and the parameter table are up to date" % (len(files) - 1))
        return 0
    print("make_levels: %d levels, %d file(s) written" % (len(files) - 1, len(stale)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
