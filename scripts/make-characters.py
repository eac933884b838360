#!/usr/bin/python3
"""Writes the game's skeletal characters and effects: two SCML files with their atlases.

    /usr/bin/python3 scripts/make-characters.py [output folder]

The default output is assets/spritesheets:
  goonA_003.scml, goonA_003.png, goonA_003.xml   the people (sheet "spriterCharacters")
  spriterFX.scml, spriterFX.png, spriterFX.xml   the effects (sheet "spriterFX")

People are seen from above and face up. Every entity ("goon", "guard", "civilian", "police")
has the same images and animations; each starts in its own base look. Images, in drawing
order: two feet, the left arm and hand, the right arm and hand, the torso, a carried body
(empty until a "_carried" map fills it), the head and the cap.

Character maps, in every entity (any character can be carried, disguised or armed):
  <look>            the look's jacket, sleeves, skin and cap over the base images
  <look>_carried    a body of that look across the carrier's shoulders
  item maps         a weapon or tool in the right hand ("armed", "pistol", ...)
  disguise maps     another kind's clothes ("guardUniform", ...)

Animations: movement ("idle", "walk", "run" and each with "Aim"), weapon handling ("aim",
the attacks), "handsUp", and the special actions. Movement, weapon handling and "handsUp"
also exist as "<prefix>_<name>" for every item prefix, and every name as "<name>_<suffix>"
for every look's animation suffix.

Besides its own tables the script reads the names the hand-written content asks for, so the
files hold them all: every look of assets/goons/visuals.json (with its "animationSuffix"),
and from assets/definitions and assets/ai every "spriterEntityName", "defaultCharMaps",
"equipCharacterMaps", "disguiseCharMaps", "animationPrefix", "aimAnimation",
"attackAnimations", special-action "anims", movement "mode" and the keys of "modes". After that content changes,
run the script again. The output is deterministic: no randomness, colours of unknown looks
come from a checksum of their name.
"""
import glob
import json
import math
import os
import re
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bodyparts import arm, cap, carried, foot, hair, hand, head, torso  # noqa: E402
from pngwrite import Canvas, rgba, write_atlas  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "spritesheets")
FOLDER = "goon"  # frame names are "goon/<image>" in the atlas and "goon/<image>.png" in the SCML

# --- The looks: name -> (jacket, sleeves, skin, cap colour or None, cap brim or None) ----------
SKINS = [0xE0B088, 0xC68A5E, 0x8D5A3B, 0xF1C9A5, 0x6B4330]
HAIRS = [0x2A1A10, 0x5A3A1A, 0xC8A050, 0x111111, 0x8A2A10]
CREW_LOOKS = {
    # the two story characters
    "zezi": (0x6A2E8A, 0x4E1F68, SKINS[0], 0x222222, None),
    "duzidoz": (0x2E6A3A, 0x1F4E29, SKINS[1], None, None),
    # the crew the hiring screen offers
    "bruiser": (0x8A1E1E, 0x6A1414, SKINS[2], 0x3A3A3A, None),
    "slick": (0x202020, 0x303030, SKINS[3], None, None),
    "hoodie": (0x5A6B7A, 0x5A6B7A, SKINS[0], 0x5A6B7A, None),
    "biker": (0x3B2A1E, 0x2A1E15, SKINS[4], 0x111111, None),
    "suit": (0x2B3A5A, 0x1F2A42, SKINS[1], None, None),
    "punk": (0x1E8A6A, 0x146A52, SKINS[3], 0xD03A8A, None),
    "leather": (0x4A2A1A, 0x3A2014, SKINS[0], None, None),
    "tracksuit": (0xC8462E, 0xFFFFFF, SKINS[2], None, None),
    "beret": (0x7A7A3A, 0x5E5E2C, SKINS[3], 0xA02020, None),
    "bandana": (0x2E4C8A, 0x2E4C8A, SKINS[4], 0xC03030, None),
    "blazer": (0xB08A3A, 0x8A6A2A, SKINS[1], None, None),
    "bob": (0x8A3A6A, 0x6A2A52, SKINS[0], 0xE0C040, None),
}
OTHER_LOOKS = {
    "guard": (0x2F4C8F, 0x2F4C8F, SKINS[0], 0x1F2F5F, 0x111111),
    "guardB": (0x3A5A3A, 0x3A5A3A, SKINS[2], 0x243A24, 0x111111),
    "civilian": (0xD8C8A0, 0xD8C8A0, SKINS[3], None, None),
    "civilianB": (0x9AB0C8, 0x9AB0C8, SKINS[1], None, None),
    "civilianC": (0xC89AB0, 0xC89AB0, SKINS[4], 0x705030, None),
    "clerk": (0xF0F0F0, 0xF0F0F0, SKINS[0], None, None),
    "police": (0x1A2440, 0x1A2440, SKINS[1], 0x101828, 0xF2D04A),
    "policeB": (0x1A2440, 0x1A2440, SKINS[4], 0x101828, 0xF2D04A),
}
ENTITIES = {"goon": "bruiser", "guard": "guard", "civilian": "civilian", "police": "police"}
# Maps that put another kind's clothes on (the disguise items): map name -> look.
DISGUISES = {"guardUniform": "guard", "policeUniform": "police", "civilianClothes": "civilian"}
# Maps that put a thing in the right hand: map name -> (colour, length in pixels).
ITEMS = {"armed": (0x222222, 16), "pistol": (0x222222, 14), "shotgun": (0x4A3020, 26), "rifle": (0x303830, 28),
         "smg": (0x2A2A2A, 20), "taser": (0xE0C020, 12), "melee": (0x6A4A2A, 24), "crowbar": (0xB02020, 24),
         "bat": (0x8A6A3A, 26), "drill": (0xE07A20, 14), "torch": (0xC0C0C0, 12), "bag": (0x4A4A2A, 10)}

# --- Animations: name -> (length ms, looping, pose at the start, pose half way or at the end) --
# A pose: (left arm angle, right arm angle, left foot offset, right foot offset); angles in
# degrees from the character's right (90 is forward), offsets in pixels along the walk.
REST = (95, 85, 0, 0)
AIM = (72, 108, 4, -4)
MOVES = {"walk": (800, (110, 110, 14, -14), (70, 70, -14, 14)), "run": (500, (125, 125, 20, -20), (55, 55, -20, 20))}
WEAPON = {
    "idle": (1000, True, REST, (100, 80, 0, 0)),
    "aim": (300, False, REST, AIM),
    "handsUp": (400, True, (170, 10, 0, 0), (165, 15, 0, 0)),
    "shoot": (200, False, AIM, (76, 104, 2, -2)),
    "punch": (300, False, REST, (95, 60, 0, 6)),
    "hit": (300, False, REST, (80, 40, 0, 4)),
    "swing": (400, False, (120, 140, 0, 0), (60, 30, 0, 4)),
    "melee": (400, False, (120, 140, 0, 0), (60, 30, 0, 4)),
    "reload": (600, False, AIM, (95, 100, 0, 0)),
    "dead": (100, False, (150, 30, 0, 0), (150, 30, 0, 0)),
}
ACTIONS = ["steal", "pack", "loot", "search", "pickLock", "fiddleWithLock", "unlock", "lock", "disguise", "call",
           "drill", "use", "pickUp", "drop", "deploy", "hack", "lookAround", "lookAroundWhilePatrolling", "talk",
           "intimidate", "carry", "getInVehicle"]
PREFIXES = ["pistol", "shotgun", "rifle", "melee", "carry"]


ACTION = (1000, True, (80, 100, 0, 0), (70, 110, 0, 0))  # both hands busy in front


# --- What the hand-written content names -------------------------------------------------------

def strings_in(text, key):
    """The string values of `key: "x"` and the strings of `key: ["x", "y"]` in a script text."""
    found = re.findall(key + r'\s*:\s*"([^"]+)"', text)
    for items in re.findall(key + r'\s*:\s*\[([^\]]*)\]', text):
        found += re.findall(r'"([^"]+)"', items)
    return found


def mode_names(text):
    """The keys of every `modes: {walk: {...}, sneak: {...}}` object (the movement modes)."""
    found = []
    for start in re.finditer(r'\bmodes\s*:\s*\{', text):
        depth, i = 1, start.end()
        while depth and i < len(text):
            if depth == 1:
                key = re.match(r'\s*,?\s*"?(\w+)"?\s*:', text[i:])
                if key:
                    found.append(key.group(1))
                    i += key.end()
                    continue
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
    return found


def content_names():
    texts = []
    for pattern in ("assets/definitions/*.hx", "assets/ai/*.hx"):
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            with open(path, encoding="utf-8") as f:
                texts.append(f.read())
    text = "\n".join(texts)
    names = {key: strings_in(text, key) for key in
             ("spriterEntityName", "defaultCharMaps", "equipCharacterMaps", "disguiseCharMaps", "animationPrefix",
              "animationSuffix", "aimAnimation", "attackAnimations", "anims", "mode")}
    names["mode"] += mode_names(text)
    looks, suffixes = [], list(names["animationSuffix"])
    visuals = os.path.join(ROOT, "assets", "goons", "visuals.json")
    if os.path.exists(visuals):
        with open(visuals, encoding="utf-8") as f:
            table = json.load(f)
        for record in table.get("visualsMale", []) + table.get("visualsFemale", []):
            looks.append(record["name"])
            if record.get("animationSuffix"):
                suffixes.append(record["animationSuffix"])
    return names, looks, suffixes


def unique(items):
    return list(dict.fromkeys(items))


def colours_of(name):
    """A look for a name this script has no colours for, from a checksum of the name."""
    c = zlib.crc32(name.encode("utf-8"))
    jacket = 0x202020 + ((c & 0x7F) << 16) + (((c >> 7) & 0x7F) << 8) + ((c >> 14) & 0x7F)
    return (jacket, jacket, SKINS[(c >> 21) % len(SKINS)], None, None)


def build_tables():
    names, crew_from_table, suffixes = content_names()
    looks = dict(CREW_LOOKS)
    looks.update(OTHER_LOOKS)
    disguises = dict(DISGUISES)
    items = dict(ITEMS)
    for name in unique(crew_from_table + names["defaultCharMaps"]):
        looks.setdefault(name, colours_of(name))
    for name in names["disguiseCharMaps"]:
        if name not in looks:
            disguises.setdefault(name, "guard")
    for name in names["equipCharacterMaps"]:
        if name not in looks and name not in disguises:
            items.setdefault(name, ITEMS["armed"])
    entities = dict(ENTITIES)
    for name in names["spriterEntityName"]:
        if name not in FX_ENTITIES:
            entities.setdefault(name, "bruiser")
    weapon = dict(WEAPON)
    for name in names["aimAnimation"] + names["attackAnimations"]:
        weapon.setdefault(name, WEAPON["shoot"])
    moves = dict(MOVES)
    for name in names["mode"]:
        moves.setdefault(name, MOVES["walk"])
    actions = unique(ACTIONS + names["anims"])
    prefixes = unique(PREFIXES + names["animationPrefix"])
    return looks, disguises, items, entities, weapon, moves, actions, prefixes, unique(suffixes)


def look_images(name, look):
    """The images of a look: (image, canvas); the hands get two files (see SLOTS)."""
    jacket, sleeves, skin, cap_colour, brim = look
    top = cap(cap_colour, brim) if cap_colour is not None else hair(HAIRS[zlib.crc32(name.encode()) % len(HAIRS)])
    return [(f"torso-{name}", torso(jacket, brim)), (f"arm-{name}", arm(sleeves)), (f"hand-{name}", hand(skin)),
            (f"head-{name}", head(skin)), (f"cap-{name}", top), (f"carried-{name}", carried(jacket, skin))]


# The animations' objects in drawing order: (object, slot). A slot is the file an entity's
# timelines draw there; a look's map points the slot at that look's image.
OBJECTS = [("footL", "foot"), ("footR", "foot"), ("armL", "arm"), ("handL", "handL"), ("armR", "arm"),
           ("handR", "handR"), ("torso", "torso"), ("carry", "carry"), ("head", "head"), ("cap", "cap")]
CLOTHES = ["arm", "torso", "cap"]
SLOTS = CLOTHES + ["handL", "handR", "head"]  # the slots a look fills


def placements(pose):
    """Each object's (x, y, angle) in the character's pixels for a pose; the arms turn at the
    shoulders and the hands sit at their ends."""
    arm_l, arm_r, foot_l, foot_r = pose
    out = {"footL": (-9, foot_l, 0), "footR": (9, foot_r, 0), "torso": (0, 0, 0), "carry": (0, -2, 0),
           "head": (0, 2, 0), "cap": (0, 1, 0)}
    for side, x, angle in (("L", -24, arm_l), ("R", 24, arm_r)):
        out["arm" + side] = (x, 0, angle)
        rad = math.radians(angle)
        out["hand" + side] = (x + 27 * math.cos(rad), 27 * math.sin(rad), angle - 90)
    return out


# --- The SCML text ------------------------------------------------------------------------------

def fmt(v):
    return f"{round(v, 2):g}"


class Scml:
    def __init__(self):
        self.lines = ['<?xml version="1.0" encoding="UTF-8"?>',
                      '<spriter_data scml_version="1.0" generator="make-characters.py">']
        self.files = {}

    def folder(self, name, files):
        """files: (file key, frame name, canvas, pivot x, pivot y); several keys may share a frame."""
        self.lines.append(f'    <folder id="0" name="{name}">')
        for i, (key, frame, img, px, py) in enumerate(files):
            self.lines.append(f'        <file id="{i}" name="{name}/{frame}.png" width="{img.width}" '
                              f'height="{img.height}" pivot_x="{fmt(px)}" pivot_y="{fmt(py)}"/>')
            self.files[key] = i
        self.lines.append("    </folder>")

    def character_map(self, index, name, swaps):
        """swaps: (file, file put in its place)."""
        self.lines.append(f'        <character_map id="{index}" name="{name}">')
        for source, target in swaps:
            self.lines.append(f'            <map folder="0" file="{self.files[source]}" target_folder="0" '
                              f'target_file="{self.files[target]}"/>')
        self.lines.append("        </character_map>")

    def animation(self, index, name, length, looping, keys):
        """keys: [(time, {object: (file, x, y, angle, scale, alpha)})], the objects in drawing order."""
        loop = "" if looping else ' looping="false"'
        out = self.lines
        out.append(f'        <animation id="{index}" name="{name}" length="{length}" interval="100"{loop}>')
        out.append("            <mainline>")
        objects = list(keys[0][1])
        for k, (time, _) in enumerate(keys):
            out.append(f'                <key id="{k}" time="{time}">')
            for o in range(len(objects)):
                out.append(f'                    <object_ref id="{o}" timeline="{o}" key="{k}" z_index="{o}"/>')
            out.append("                </key>")
        out.append("            </mainline>")
        for o, obj in enumerate(objects):
            out.append(f'            <timeline id="{o}" name="{obj}">')
            for k, (time, placed) in enumerate(keys):
                file, x, y, angle, scale, alpha = placed[obj]
                extra = "" if scale == 1 and alpha == 1 else \
                    f' scale_x="{fmt(scale)}" scale_y="{fmt(scale)}" a="{fmt(alpha)}"'
                # turning toward the next key's angle (the first again when looping): the
                # default spin (1) turns anticlockwise, -1 clockwise
                following = keys[k + 1] if k + 1 < len(keys) else keys[0] if looping else None
                spin = ' spin="-1"' if following and following[1][obj][3] < angle else ""
                out.append(f'                <key id="{k}" time="{time}"{spin}><object folder="0" '
                           f'file="{self.files[file]}" x="{fmt(x)}" y="{fmt(y)}" angle="{fmt(angle % 360)}"'
                           f'{extra}/></key>')
            out.append("            </timeline>")
        out.append("        </animation>")

    def write(self, path):
        self.lines.append("</spriter_data>")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(self.lines) + "\n")


def animations(weapon, moves, actions, prefixes, suffixes):
    """Every animation: (name, length, looping, start pose, second pose)."""
    base = []
    for move, (length, a, b) in moves.items():
        base.append((move, length, True, a, b))
        base.append((move + "Aim", length, True, AIM[:2] + a[2:], AIM[:2] + b[2:]))
    base += [(name, *spec) for name, spec in weapon.items()]
    prefixed = [(f"{p}_{name}", *rest) for p in prefixes for name, *rest in base]
    everything = base + prefixed + [(name, *ACTION) for name in actions]
    return everything + [(f"{name}_{s}", *rest) for s in suffixes for name, *rest in everything]


def character_files(looks, items):
    """The folder: the shared images, then each look's, then each item in the hand."""
    files = [("foot", "foot", foot(), 0.5, 0.5), ("carry", "carry", Canvas(2, 2), 0.5, 0.5)]
    for name, look in looks.items():
        for image, img in look_images(name, look):
            kind = image.split("-")[0]
            keys = ["handL-" + name, "handR-" + name] if kind == "hand" else [image]
            files += [(key, image, img, 0 if kind == "arm" else 0.5, 0.5) for key in keys]
    for name, item in items.items():
        files.append((f"item-{name}", f"item-{name}", hand(looks["bruiser"][2], item), 0.5, 5 / (10 + item[1])))
    return files


def write_characters(tables):
    looks, disguises, items, entities, weapon, moves, actions, prefixes, suffixes = tables
    files = character_files(looks, items)
    scml = Scml()
    scml.folder(FOLDER, files)
    anims = animations(weapon, moves, actions, prefixes, suffixes)
    for e, (entity, base) in enumerate(entities.items()):
        scml.lines.append(f'    <entity id="{e}" name="{entity}">')

        def dress(look, slots=SLOTS):
            return [(f"{slot}-{base}", f"{slot}-{look}") for slot in slots]
        maps = [(name, dress(name)) for name in looks]
        maps += [(f"{name}_carried", [("carry", f"carried-{name}")]) for name in looks]
        maps += [(name, dress(look, CLOTHES)) for name, look in disguises.items()]
        maps += [(name, [(f"handR-{base}", f"item-{name}")]) for name in items]
        for m, (name, swaps) in enumerate(maps):
            scml.character_map(m, name, swaps)
        drawn = {obj: slot if slot in ("foot", "carry") else f"{slot}-{base}" for obj, slot in OBJECTS}
        for a, (name, length, looping, start, second) in enumerate(anims):
            keys = [(time, {obj: (drawn[obj], *placed, 1, 1) for obj, placed in placements(pose).items()})
                    for time, pose in ((0, start), (length // 2 if looping else length, second))]
            for _, placed in keys:  # the drawing order of OBJECTS
                ordered = {obj: placed[obj] for obj, _ in OBJECTS}
                placed.clear()
                placed.update(ordered)
            scml.animation(a, name, length, looping, keys)
        scml.lines.append("    </entity>")
    scml.write(os.path.join(OUT, "goonA_003.scml"))
    write_atlas(OUT, "goonA_003", unique_frames(files), FOLDER)


def unique_frames(files):
    return list({frame: img for _, frame, img, _, _ in files}.items())


# --- Effects --------------------------------------------------------------------------------
# entity -> (images: (name, colour, width, height), length ms); its one animation "play"
# grows the images out from the centre and fades them.
FX_ENTITIES = {
    "muzzleFlash": ([("flash", 0xFFE070, 24, 12)], 100),
    "hitSpark": ([("spark", 0xFFFFFF, 10, 10)], 150),
    "blood": ([("blood", 0x9A1010, 20, 16)], 400),
    "smoke": ([("smoke", 0x9A9A9A, 30, 30)], 800),
    "explosion": ([("fire", 0xF07A20, 48, 48), ("core", 0xFFE070, 24, 24)], 600),
}


def write_effects():
    files = []
    for entity, (parts, _) in FX_ENTITIES.items():
        for name, colour, w, h in parts:
            img = Canvas(w, h)
            img.ellipse([0, 0, w - 1, h - 1], rgba(colour), rgba(colour, 160))
            files.append((f"{entity}-{name}", f"{entity}-{name}", img, 0.5, 0.5))
    scml = Scml()
    scml.folder("fx", files)
    for e, (entity, (parts, length)) in enumerate(FX_ENTITIES.items()):
        scml.lines.append(f'    <entity id="{e}" name="{entity}">')
        keys = [(time, {name: (f"{entity}-{name}", 0, 0, 0, scale, alpha) for name, _, _, _ in parts})
                for time, scale, alpha in ((0, 0.4, 1), (length, 1.2, 0))]
        scml.animation(0, "play", length, False, keys)
        scml.lines.append("    </entity>")
    scml.write(os.path.join(OUT, "spriterFX.scml"))
    write_atlas(OUT, "spriterFX", unique_frames(files), "fx")


def main():
    os.makedirs(OUT, exist_ok=True)
    write_characters(build_tables())
    write_effects()


if __name__ == "__main__":
    main()
