#!/usr/bin/env python3
"""Fails when code in src/ or app/ draws random numbers outside the one seedable source.

Every random pick of the game comes from runtime::random() (src/runtime/Random.h), so a
test can fix the seed and get the same world twice. This names every use of another
source: the C library's generators, std::random_device, the standard engines and the
<random> header. The few uses that must differ between processes and never reach the
game's state are listed in ALLOWED with their reason.

Usage: scripts/check-random.py [repository root]
"""
import os
import re
import sys

FORBIDDEN = re.compile(
    r"#\s*include\s*<random>"
    r"|\b(?:s?rand|rand_r|[dlm]rand48|[sl]cong48|arc4random\w*|random_shuffle)\s*\("
    r"|\brandom_device\b"
    r"|\b(?:mt19937(?:_64)?|minstd_rand0?|default_random_engine|ranlux\w+|knuth_b|mersenne_twister_engine"
    r"|linear_congruential_engine|subtract_with_carry_engine)\b"
    r"|(?<!runtime::)(?<![\w.>])random\s*\(\s*\)"
)

# file (relative to the root): why it may use another source.
ALLOWED = {
    "src/runtime/Random.h": "declares the one seedable source",
    "src/runtime/Random.cpp": "the one seedable source itself",
    "src/platform/Files.cpp": "the temporary-file token must differ between processes of one id",
    "src/engine/CrashDumper.cpp": "a crash report's session id must differ between runs",
    "src/heist/ui/Analytics.cpp": "the analytics visitor id must differ between installs and never reaches the game's state",
}
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def strip_comment(line):
    return line.split("//", 1)[0]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for tree in ("src", "app"):
        for dirpath, _, files in os.walk(os.path.join(root, tree)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel in ALLOWED:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = FORBIDDEN.search(strip_comment(line))
                        if m:
                            problems.append(f"{rel}:{number}: '{m.group(0).strip()}' draws outside runtime::random()")
    for p in problems:
        print(p)
    if problems:
        print("Draw from runtime::random() (src/runtime/Random.h), or list the file in ALLOWED with its reason.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
