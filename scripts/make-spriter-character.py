#!/usr/bin/python3
"""Draws a small skeletal character and writes it as an SCML file with its atlas (PNG + Sparrow XML).

    /usr/bin/python3 scripts/make-spriter-character.py [output folder]

The default output is tests/engine/spriter/fixtures: the skeletal animation tests draw it (the
game's own characters come with the levels). Seen from above and facing up, like the game's people:

  bones    body (the root), armL and armR at the shoulders, legL and legR at the hips
  images   in drawing order: two feet, two arms with their hands, the torso, the head, the cap
           (9 images per frame, 8 frames in the atlas, folder 0 of the SCML file)
  anims    "idle" (looping, 1000 ms: the arms sway), "walk" (looping, 800 ms: feet and arms
           swing; tag "step" at each stride), "aim" (not looping, 300 ms: both arms come
           forward and hold)
  maps     "guard" (a blue jacket and a guard's cap), "bareheaded" (no cap)

Frame names are "hero/<part>" in the atlas and "hero/<part>.png" in the SCML file, so each
image's file name finds its frame. The output is deterministic (no randomness), so re-running
it leaves the committed files unchanged. The pictures are drawn and written by
scripts/pngwrite.py (zlib and struct only), which the game's own characters share
(scripts/make-characters.py).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bodyparts import arm, cap, foot, hand, head, torso  # noqa: E402
from pngwrite import write_atlas  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "tests", "engine", "spriter", "fixtures")


# --- The parts: (file name, image, pivot x, pivot y); pivots as fractions, y from the bottom --

SKIN = 0xE0B088


PARTS = [
    ("foot", foot(), 0.5, 0.5),
    ("hand", hand(SKIN), 0.5, 0.5),
    ("arm", arm(0x8A1E1E), 0.0, 0.5),
    ("torso", torso(0x8A1E1E), 0.5, 0.5),
    ("head", head(SKIN, 0xC68A5E), 0.5, 0.5),
    ("cap", cap(0x3A3A3A, None), 0.5, 0.5),
    ("torsoGuard", torso(0x2F4C8F, 0xF2D04A), 0.5, 0.5),
    ("capGuard", cap(0x1F2F5F, 0x111111), 0.5, 0.5),
]
FILE = {name: i for i, (name, _, _, _) in enumerate(PARTS)}


# --- The skeleton and its poses -----------------------------------------------------------

# bone: (name, parent index or -1)
BONES = [("body", -1), ("armL", 0), ("armR", 0), ("legL", 0), ("legR", 0)]
# image: (name, file, parent bone); the order is the drawing order
OBJECTS = [
    ("footL", "foot", 3), ("footR", "foot", 4),
    ("armL", "arm", 1), ("handL", "hand", 1),
    ("armR", "arm", 2), ("handR", "hand", 2),
    ("torso", "torso", 0), ("head", "head", 0), ("cap", "cap", 0),
]


def pose(arm_l, arm_r, foot_l, foot_r):
    """Bone and image placements (x, y, angle) for arm angles and foot offsets along the stride."""
    bones = {
        "body": (0, 0, 0),
        "armL": (-24, 0, arm_l), "armR": (24, 0, arm_r),
        "legL": (-9, 0, 90), "legR": (9, 0, 90),
    }
    objects = {
        "footL": (foot_l, 0, -90), "footR": (foot_r, 0, -90),  # along the leg bone (forward), upright
        "armL": (0, 0, 0), "handL": (27, 0, 0),
        "armR": (0, 0, 0), "handR": (27, 0, 0),
        "torso": (0, 0, 0), "head": (0, 2, 0), "cap": (0, 1, 0),
    }
    return bones, objects


# animation: (name, length, looping, [(time, pose)], tags at times)
ANIMATIONS = [
    ("idle", 1000, True, [(0, pose(95, 85, 0, 0)), (500, pose(100, 80, 0, 0))], []),
    ("walk", 800, True, [(0, pose(110, 110, 14, -14)), (400, pose(70, 70, -14, 14))], [0, 400]),
    ("aim", 300, False, [(0, pose(95, 85, 0, 0)), (300, pose(72, 108, 4, -4))], []),
]


def fmt(v):
    return f"{v:g}"


def write_scml():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<spriter_data scml_version="1.0" generator="make-spriter-character.py">',
           '    <folder id="0" name="hero">']
    for i, (name, img, px, py) in enumerate(PARTS):
        out.append(f'        <file id="{i}" name="hero/{name}.png" width="{img.width}" height="{img.height}" '
                   f'pivot_x="{fmt(px)}" pivot_y="{fmt(py)}"/>')
    out.append("    </folder>")
    out.append('    <tag_list>\n        <i id="0" name="step"/>\n    </tag_list>')
    out.append('    <entity id="0" name="hero">')
    for name, _ in BONES:
        out.append(f'        <obj_info name="{name}" type="bone" w="20" h="6"/>')
    out.append('        <character_map id="0" name="guard">')
    out.append(f'            <map folder="0" file="{FILE["torso"]}" target_folder="0" target_file="{FILE["torsoGuard"]}"/>')
    out.append(f'            <map folder="0" file="{FILE["cap"]}" target_folder="0" target_file="{FILE["capGuard"]}"/>')
    out.append("        </character_map>")
    out.append('        <character_map id="1" name="bareheaded">')
    out.append(f'            <map folder="0" file="{FILE["cap"]}"/>')
    out.append("        </character_map>")
    for a, (name, length, looping, keys, tags) in enumerate(ANIMATIONS):
        loop = "" if looping else ' looping="false"'
        out.append(f'        <animation id="{a}" name="{name}" length="{length}" interval="100"{loop}>')
        out.append("            <mainline>")
        for k, (time, _) in enumerate(keys):
            out.append(f'                <key id="{k}" time="{time}">')
            for b, (_, parent) in enumerate(BONES):
                par = "" if parent < 0 else f' parent="{parent}"'
                out.append(f'                    <bone_ref id="{b}"{par} timeline="{len(OBJECTS) + b}" key="{k}"/>')
            for o, (_, _, parent) in enumerate(OBJECTS):
                out.append(f'                    <object_ref id="{o}" parent="{parent}" timeline="{o}" key="{k}" '
                           f'z_index="{o}"/>')
            out.append("                </key>")
        out.append("            </mainline>")
        for o, (oname, file, _) in enumerate(OBJECTS):
            out.append(f'            <timeline id="{o}" name="{oname}">')
            for k, (time, (_, objects)) in enumerate(keys):
                x, y, angle = objects[oname]
                out.append(f'                <key id="{k}" time="{time}" spin="0">')
                out.append(f'                    <object folder="0" file="{FILE[file]}" x="{fmt(x)}" y="{fmt(y)}" '
                           f'angle="{fmt(angle)}"/>')
                out.append("                </key>")
            out.append("            </timeline>")
        for b, (bname, _) in enumerate(BONES):
            out.append(f'            <timeline id="{len(OBJECTS) + b}" name="{bname}" object_type="bone">')
            for k, (time, (bones, _)) in enumerate(keys):
                x, y, angle = bones[bname]
                following = keys[k + 1] if k + 1 < len(keys) else keys[0] if looping else None
                spin = 1 if following is None or following[1][0][bname][2] >= angle else -1
                out.append(f'                <key id="{k}" time="{time}" spin="{spin}">')
                out.append(f'                    <bone x="{fmt(x)}" y="{fmt(y)}" angle="{fmt(angle)}"/>')
                out.append("                </key>")
            out.append("            </timeline>")
        if tags:
            out.append("            <meta>\n                <tagline>")
            for k, time in enumerate(tags):
                out.append(f'                    <key id="{k}" time="{time}">\n'
                           f'                        <tag id="0" t="0"/>\n                    </key>')
            out.append("                </tagline>\n            </meta>")
        out.append("        </animation>")
    out.append("    </entity>")
    out.append("</spriter_data>")
    with open(os.path.join(OUT, "hero.scml"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write_atlas(OUT, "hero", [(name, img) for name, img, _, _ in PARTS], "hero")
    write_scml()


if __name__ == "__main__":
    main()
