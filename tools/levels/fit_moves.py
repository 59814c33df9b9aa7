#!/usr/bin/env python3
"""Finds for every level the fewest moves at which the automatic player wins it at a wanted
rate, and can write those moves into the level descriptions.

    tools/levels/fit_moves.py 1-100 [--target CURVE|RATE] [--plays 100] [--seed 1] [--jobs 8]
                              [--build build] [--min 10] [--max 60] [--write]

The automatic player always starts with 100 moves and counts a play as won when it
finished within the level's own moves, so with the same seed the plays are the same
whatever the table says: only the counting changes. The tool therefore bisects every
level's moves at once, each round one `zelvo autoplay` run over all the levels with a
scratch parameter table (searched first through --assets) that gives each level its
current guess. Targets: a number (0.6) for every level, or "curve" (the default): the
waves of docs/levels.md, high after a hard level, falling to a hard one at the end of
each ten, slowly harder over the set; tutorial levels and breathers stay easy.
A level whose best rate (at --max moves) stays below its target gets --max moves and is
named at the end: lower its targets or take obstacles away.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC_DIR = os.path.join(ROOT, "assets-src", "levels")
TABLE = os.path.join(ROOT, "assets-src", "tables", "paramInfo.csv")

TUTORIALS = {1, 2, 8, 17, 20, 26, 32, 38, 42, 51, 53, 55, 61, 71, 83}
BOSSES = {30, 50, 70, 90}


def levels_of(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def breather(level):
    """A breather is a level whose description calls itself one."""
    path = os.path.join(SRC_DIR, "level%d.txt" % level)
    return os.path.exists(path) and "breather" in open(path, encoding="utf-8").readline()


def curve(level):
    if level in TUTORIALS:
        return 0.85
    if breather(level):
        return 0.9
    step = (level - 1) % 10  # 0 just after a hard level, 9 the hard one
    high, low = 0.9 - 0.001 * level, 0.5 - 0.002 * level
    rate = high - (high - low) * step / 9
    return max(rate, 0.55) if level in BOSSES else rate


def autoplay_with_table(build, levels, edit, plays, seed, jobs, scratch):
    """Plays the levels with a scratch parameter table in which `edit(level, fields)` has
    changed each level's row, and returns the report's entries by level."""
    lines = open(TABLE, encoding="utf-8").read().split("\n")
    out = []
    for i, line in enumerate(lines):
        fields = line.split(",")
        if i >= 3 and fields[0].isdigit():
            edit(int(fields[0]), fields)
        out.append(",".join(fields))
    plain = os.path.join(scratch, "paramInfo.csv")
    with open(plain, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    os.makedirs(os.path.join(scratch, "assets", "decode"), exist_ok=True)
    subprocess.run([os.path.join(build, "tools", "zelvo_encrypt_table"), plain,
                    os.path.join(scratch, "assets", "decode", "paramInfo.ab")], check=True)
    report = os.path.join(scratch, "report.json")
    subprocess.run([os.path.join(build, "desktop", "zelvo"), "autoplay", ",".join(map(str, levels)),
                    "--plays", str(plays), "--seed", str(seed), "--jobs", str(jobs),
                    "--assets", os.path.join(scratch, "assets"), "--json", report],
                   stdout=subprocess.DEVNULL, check=False)
    with open(report, encoding="utf-8") as f:
        data = json.load(f)
    return {e["level"]: e for e in data["levels"]}


def run(build, levels, moves, plays, seed, jobs, scratch):
    def edit(level, fields):
        if level in moves:
            fields[1] = str(moves[level])
    return autoplay_with_table(build, levels, edit, plays, seed, jobs, scratch)


def write_moves(level, moves):
    path = os.path.join(SRC_DIR, "level%d.txt" % level)
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"(?m)^moves \d+$", "moves %d" % moves, text, count=1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("levels")
    parser.add_argument("--target", default="curve")
    parser.add_argument("--plays", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--min", type=int, default=10)
    parser.add_argument("--max", type=int, default=60)
    parser.add_argument("--write", action="store_true", help="write the moves into the descriptions")
    args = parser.parse_args()
    levels = levels_of(args.levels)
    target = {n: curve(n) if args.target == "curve" else float(args.target) for n in levels}
    low = {n: args.min for n in levels}
    high = {n: args.max for n in levels}
    rates = {}
    with tempfile.TemporaryDirectory() as scratch:
        while any(low[n] < high[n] for n in levels):
            guess = {n: (low[n] + high[n]) // 2 for n in levels}
            result = run(args.build, levels, guess, args.plays, args.seed, args.jobs, scratch)
            for n in levels:
                rate = result[n]["winRate"] if n in result else 0.0
                rates.setdefault(n, {})[guess[n]] = rate
                if low[n] < high[n]:
                    if rate >= target[n]:
                        high[n] = guess[n]
                    else:
                        low[n] = guess[n] + 1
            print("round: %d levels still open" % sum(low[n] < high[n] for n in levels), file=sys.stderr)
        final = run(args.build, levels, low, args.plays, args.seed, args.jobs, scratch)
    short = []
    for n in levels:
        rate = final[n]["winRate"] if n in final else 0.0
        mark = ""
        if rate < target[n]:
            mark = "  below target"
            short.append(n)
        print("level %3d: moves %2d, win rate %5.1f%% (target %4.1f%%)%s" % (n, low[n], 100 * rate, 100 * target[n], mark))
        if args.write:
            write_moves(n, low[n])
    if short:
        print("below target even at %d moves: %s" % (args.max, ", ".join(map(str, short))), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
