#!/usr/bin/env python3
"""Fails on a shell pipeline whose reader may stop before its writer is done.

grep -q and grep -m leave at the first match, head after its lines: a writer
still writing then dies of a broken pipe, and under `set -o pipefail` the
whole pipeline fails now and then, on a busy machine more often. Such a test
belongs on a here-string or a file, where nothing is left writing.

    check_pipes.py ROOT    checks every shell script under ROOT
"""
import os
import re
import subprocess
import sys

SKIP = {".git", "dist"}
# A pipe (not ||) into grep with -q/-m/--quiet/--silent/--max-count, or head.
EARLY_READER = re.compile(
    r"(?<![|])\|(?![|])\s*(?:LC_ALL=\S+\s+)?"
    r"(?:head\b|grep\s+(?:-\S+\s+)*?(?:-[A-Za-z]*[qm]|--quiet|--silent|--max-count))")


def candidate_files(root):
    """The files of the project: in a git checkout what git lists (tracked,
    and untracked but not ignored), so that generated trees such as the
    benchmark's deep chains under bench/out are not walked; elsewhere (a
    source archive) every file below root but .git, dist and build*."""
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "-co", "--exclude-standard"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except OSError:
        listed = None
    if listed is not None and listed.returncode == 0:
        for name in sorted(set(listed.stdout.decode("utf-8", "surrogateescape").split("\0"))):
            if name:
                yield os.path.join(root, name)
        return
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = sorted(d for d in subdirectories
                                   if d not in SKIP and not d.startswith("build"))
        for name in sorted(files):
            yield os.path.join(directory, name)


def shell_scripts(root):
    for path in candidate_files(root):
        try:
            with open(path, "rb") as f:
                first = f.readline()
        except OSError:
            continue
        if path.endswith(".sh") or re.match(rb"#!\S*(/|env )(ba)?sh\b", first):
            yield path


def logical_lines(path):
    """The script's lines with continuations joined and comments dropped."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    number, pending = 0, ""
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("#"):
            continue
        line = re.sub(r"\s#\s.*$", "", line)
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        if re.search(r"(?<![|])\|\s*$", line):
            pending += line + " "
            continue
        yield number, pending + line
        pending = ""


def main(argv):
    if len(argv) != 1:
        sys.exit(__doc__)
    root = argv[0]
    found = 0
    checked = 0
    for path in shell_scripts(root):
        checked += 1
        for number, line in logical_lines(path):
            if EARLY_READER.search(line):
                print("%s:%d: a pipe into a reader that may stop early: %s"
                      % (os.path.relpath(path, root), number, line.strip()))
                found += 1
    if not checked:
        sys.exit("no shell script under %s" % root)
    if found:
        print("%d such pipes: feed grep -q/-m or head from a here-string or a file" % found)
        return 1
    print("%d shell scripts, no pipe into a reader that stops early" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
