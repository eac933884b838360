#!/usr/bin/env python3
"""Fails when a quoted #include in src/ (or app/) runs against the layer table below.

A folder may include its own files and the folders on its line, nothing else. A file belongs
to the longest folder of the table its path starts with; an include is resolved beside the
including file first, then under src/.

Usage: scripts/check-layers.py [repository root]
"""
import os
import re
import sys

# folder: the folders it may include (besides itself).
BASE = ["runtime", "geom"]
SIDE = ["platform", "script", "util", "ecs"]
TABLE = {
    "geom": [],
    "runtime": ["geom"],
    "platform": BASE,
    "script": BASE,
    "util": BASE,
    "ecs": BASE,
    "engine/services": BASE,
}
# Each of these may include everything listed before it, and the folders above.
ORDERED = [
    "engine/core",
    "engine/rendering",
    "engine/audio",
    "engine/physics",
    "engine/movement",
    "engine/tiled",
    "engine/control",
    "engine/ai",
    "engine/steering",
    "engine/navigation",
    "engine/spriter/scml",
    "engine/spriter",
    "engine",
    "heist",
    "app",
]
for i, folder in enumerate(ORDERED):
    TABLE[folder] = BASE + SIDE + ["engine/services"] + ORDERED[:i]
# The SCML document, reader and player: no engine in it, so it stands on its own (the
# folders after it may include it).
TABLE["engine/spriter/scml"] = BASE

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def folder_of(path):
    """The table folder holding `path` (relative to src/), or None."""
    best = None
    for folder in TABLE:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(root, "src")
    problems = []
    trees = [(src, ""), (os.path.join(root, "app"), "app/")]
    for tree, prefix in trees:
        for dirpath, _, files in os.walk(tree):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = prefix + os.path.relpath(path, tree).replace(os.sep, "/")
                own = folder_of(rel)
                if own is None:
                    problems.append(f"{rel}: its folder is not in the layer table of scripts/check-layers.py")
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        beside = os.path.normpath(os.path.join(dirpath, target))
                        if os.path.exists(beside) and os.path.commonpath([beside, src]) == src:
                            target_rel = os.path.relpath(beside, src).replace(os.sep, "/")
                        elif os.path.exists(beside):
                            target_rel = rel.rsplit("/", 1)[0] + "/" + target  # beside a file outside src/
                        else:
                            target_rel = target
                        other = folder_of(target_rel)
                        if other is None or other == own or other in TABLE[own]:
                            continue  # not ours (a library header), or allowed
                        problems.append(f"{rel}:{number}: {own} may not include {target} ({other})")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer table", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
