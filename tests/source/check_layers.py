#!/usr/bin/env python3
"""Checks the house rules that the folder layout of src/ stands for.

The folders are layers, in the order of the calls: app, walk, scan, check,
http, report, platform. A file may include headers of its own folder and of
the folders below it, never of one above; and only src/platform, where the
platforms differ, may hold preprocessor conditionals. Prints each breach and
exits 1 when there is one.

    check_layers.py SRC_DIR
"""
import os
import re
import sys

LAYERS = ["app", "walk", "scan", "check", "http", "report", "platform"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]+"')
CONDITIONAL = re.compile(r"^\s*#\s*if")


def breaches(src):
    found = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in LAYERS:
            found.append("%s: a folder that is no layer" % folder)
            continue
        for name in sorted(os.listdir(path)):
            where = "%s/%s" % (folder, name)
            with open(os.path.join(path, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and m.group(1) not in LAYERS:
                        found.append("%s:%d: includes from %s, no layer" % (where, number, m.group(1)))
                    elif m and LAYERS.index(m.group(1)) < LAYERS.index(folder):
                        found.append("%s:%d: includes from %s, a layer above" % (where, number, m.group(1)))
                    if folder != "platform" and CONDITIONAL.match(line):
                        found.append("%s:%d: a conditional above the platform" % (where, number))
    return found


def main():
    found = breaches(sys.argv[1])
    for line in found:
        print(line)
    if not found:
        print("every include runs downward; conditionals only in platform/")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
