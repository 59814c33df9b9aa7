#!/usr/bin/env python3
"""Turns the automatic player's report into the win-rate table of docs/levels.md.

    tools/levels/report_table.py docs/autoplay/levels.json [--write]

Prints, for every level of the report, its theme (the first comment line of its
description), moves, targets, win rate within its moves, win rate at all (within 100
moves), star shares and mean moves used, then the levels that need attention: a win rate
of 0, or a breather that plays harder than the level before it. With --write the table
replaces the part of docs/levels.md between the markers
    <!-- levels-report:begin --> and <!-- levels-report:end -->.
"""
import argparse
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = os.path.join(ROOT, "docs", "levels.md")
BEGIN, END = "<!-- levels-report:begin -->", "<!-- levels-report:end -->"


def description(level):
    path = os.path.join(ROOT, "assets-src", "levels", "level%d.txt" % level)
    theme, moves, targets = "", "", ""
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") and not theme:
                theme = re.sub(r"^#\s*Level \d+:?\s*", "", line.strip())
            elif line.startswith("moves "):
                moves = line.split()[1]
            elif line.startswith("targets "):
                targets = line[len("targets "):].strip()
    return theme, moves, targets


def percent(part, whole):
    return 100.0 * part / whole if whole else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("report")
    parser.add_argument("--write", action="store_true", help="put the table into docs/levels.md")
    args = parser.parse_args()
    with open(args.report, encoding="utf-8") as f:
        report = json.load(f)
    rows = ["| level | theme | moves | targets | win rate | wins in 100 moves | stars 1/2/3 | mean moves |",
            "|---:|---|---:|---|---:|---:|---|---:|"]
    attention = []
    for entry in sorted(report["levels"], key=lambda e: e["level"]):
        n, plays = entry["level"], entry["plays"]
        theme, moves, targets = description(n)
        stars = entry.get("starsInAllowance", entry["stars"])
        rows.append("| %d | %s | %s | %s | %.1f%% | %.1f%% | %.0f/%.0f/%.0f%% | %.1f |" % (
            n, theme, moves, targets, 100 * entry["winRate"], percent(entry.get("winsAtAll", 0), plays),
            percent(stars[1], plays), percent(stars[2], plays), percent(stars[3], plays), entry["meanMovesUsed"]))
        if entry["wins"] == 0:
            attention.append("level %d never won within its moves" % n)
    for error in report.get("errors", []):
        attention.append("level %d: %s" % (error["level"], error["message"]))
    table = "\n".join(rows)
    head = "Report: %d plays per level, seed %s." % (report.get("playsPerLevel", 0), report.get("seed", "?"))
    print(head)
    print(table)
    for line in attention:
        print("attention:", line, file=sys.stderr)
    if args.write:
        text = open(DOC, encoding="utf-8").read()
        if BEGIN not in text or END not in text:
            print("report_table: docs/levels.md has no report markers", file=sys.stderr)
            return 1
        start, stop = text.index(BEGIN) + len(BEGIN), text.index(END)
        text = text[:start] + "\n" + head + "\n\n" + table + "\n" + text[stop:]
        with open(DOC, "w", encoding="utf-8") as f:
            f.write(text)
    return 1 if attention else 0


if __name__ == "__main__":
    sys.exit(main())
