#!/usr/bin/env python3
"""Sets every level's star scores from the automatic player's winning scores, and can write
them into the level descriptions.

    tools/levels/fit_stars.py 1-100 [--plays 100] [--seed 1] [--jobs 8] [--build build] [--write]

Of the plays won within the level's moves, about 97 % reach one star, 55 % two and 20 %
three. A won play's score includes the bonus of the moves it had left, so fit the moves
first (fit_moves.py). The plays are the same whatever the thresholds (same seed), so all
three thresholds of every level are bisected at once on a logarithmic scale, one
`zelvo autoplay` run per round with a scratch parameter table (the fourth score is set out
of reach meanwhile and written as star3 x 1.5 at the end).
"""
import argparse
import math
import os
import re
import sys
import tempfile

from fit_moves import ROOT, SRC_DIR, autoplay_with_table, levels_of

SHARES = (0.97, 0.55, 0.20)
LOW, HIGH = 100.0, 60000.0
ROUNDS = 7


def run(build, levels, stars, plays, seed, jobs, scratch):
    def edit(level, fields):
        if level in stars:
            fields[15:19] = [str(v) for v in stars[level]] + ["999999"]
    return autoplay_with_table(build, levels, edit, plays, seed, jobs, scratch)


def shares_at(entry, values):
    """Share of the in-allowance wins reaching each of the (sorted) thresholds."""
    wins = entry["wins"]
    sia = entry["starsInAllowance"]
    at_least = [sia[1] + sia[2] + sia[3], sia[2] + sia[3], sia[3]]
    ordered = sorted(values)
    share = {}
    for k, v in enumerate(ordered):
        share[v] = at_least[k] / wins if wins else 0.0
    return share


def write_stars(level, values):
    path = os.path.join(SRC_DIR, "level%d.txt" % level)
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"(?m)^stars .*$", "stars %d %d %d" % tuple(values), text, count=1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("levels")
    parser.add_argument("--plays", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()
    levels = levels_of(args.levels)
    lo = {(n, k): math.log(LOW) for n in levels for k in range(3)}
    hi = {(n, k): math.log(HIGH) for n in levels for k in range(3)}
    with tempfile.TemporaryDirectory() as scratch:
        for _ in range(ROUNDS):
            guess = {}
            for n in levels:
                values = [int(math.exp((lo[n, k] + hi[n, k]) / 2)) for k in range(3)]
                # Distinct values, so each keeps its own measurement.
                for k in range(1, 3):
                    if values[k] in values[:k]:
                        values[k] += k
                guess[n] = values
            result = run(args.build, levels, {n: sorted(v) for n, v in guess.items()}, args.plays, args.seed,
                         args.jobs, scratch)
            for n in levels:
                if n not in result or not result[n]["wins"]:
                    continue
                share = shares_at(result[n], guess[n])
                for k in range(3):
                    middle = (lo[n, k] + hi[n, k]) / 2
                    if share[guess[n][k]] >= SHARES[k]:
                        lo[n, k] = middle  # reached often enough: may ask for more
                    else:
                        hi[n, k] = middle
            print("round done", file=sys.stderr)
    for n in levels:
        values = sorted(int(round(math.exp(lo[n, k]) / 10.0)) * 10 for k in range(3))
        for k in range(1, 3):
            values[k] = max(values[k], values[k - 1] + 10)
        print("level %3d: stars %d %d %d" % (n, *values))
        if args.write:
            write_stars(n, values)
    return 0


if __name__ == "__main__":
    sys.exit(main())
