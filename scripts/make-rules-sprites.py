#!/usr/bin/python3
"""Draws the atlases of the gameplay rules and writes them as PNG + Sparrow XML.

    /usr/bin/python3 scripts/make-rules-sprites.py [output folder]

Both atlases are drawn for 128 pixels per game unit (the game's sheet table).

Atlas "bodies" (default output assets/spritesheets), one frame per character look, named
look_dead (the sprite name is the look, the animation "dead"): a figure lying on its back
in a pool of blood, head to the right.
  guard     dark blue uniform and cap
  civilian  green shirt
  crew      black jacket and balaclava
  and one for every other look a level's people start in (their definitions' first
  "defaultCharMaps", the crew's looks aside): a body that can be carried is drawn in its
  person's look, in the jacket and skin colours of the characters' script.

Atlas "fx", frames named sprite_idle:
  blood     a splash left where a hit lands
  bullet    a short tracer, pointing along +x
  blow      the arc of a melee blow, opening along +x
  panel     a dark screen panel with a light rim (cinematic screens and the help screen)

The output is deterministic, so re-running it leaves the committed files unchanged. Needs
Pillow (the system Python has it).
"""
import importlib
import os

from PIL import Image, ImageDraw

# The game's first atlases' packing and writing (and their output folder, the same argument).
SHEETS = importlib.import_module("make-spritesheets")
# The characters' looks and the names the content asks for.
CHARACTERS = importlib.import_module("make-characters")
INK = (17, 17, 17, 255)
BLOOD = 0x8E1B1B
SKIN = 0xE0B088


def rgba(hex_rgb, a=255):
    return ((hex_rgb >> 16) & 255, (hex_rgb >> 8) & 255, hex_rgb & 255, a)


def canvas(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def doubled(img):
    """Drawn at 64 pixels per game unit, stored at the atlases' 128."""
    return img.resize((img.width * 2, img.height * 2), Image.NEAREST)


def body(cloth, head):
    img, d = canvas(56, 40)
    d.ellipse([4, 6, 52, 36], fill=rgba(BLOOD, 200))
    for y in (9, 25):  # the legs, to the left
        d.rounded_rectangle([6, y, 24, y + 6], radius=3, fill=rgba(0x303848), outline=INK)
    for y in (4, 30):  # the arms, spread
        d.rounded_rectangle([26, y, 40, y + 6], radius=3, fill=rgba(cloth), outline=INK)
    d.rounded_rectangle([20, 10, 42, 30], radius=6, fill=rgba(cloth), outline=INK)
    d.ellipse([40, 12, 54, 28], fill=rgba(head), outline=INK)
    return img


def blood():
    img, d = canvas(24, 24)
    d.ellipse([4, 5, 19, 18], fill=rgba(BLOOD, 220))
    for box in ([1, 9, 7, 14], [16, 2, 22, 8], [15, 15, 21, 21], [8, 0, 12, 4]):
        d.ellipse(box, fill=rgba(BLOOD, 220))
    return img


def bullet():
    img, d = canvas(12, 4)
    d.rectangle([0, 1, 7, 2], fill=rgba(0xF2A33A, 160))
    d.rectangle([7, 0, 11, 3], fill=rgba(0xFFF2B0))
    return img


def blow():
    img, d = canvas(24, 24)
    d.arc([0, 0, 23, 23], start=-60, end=60, fill=rgba(0xFFFFFF, 220), width=4)
    return img


def panel():
    img, d = canvas(32, 32)
    d.rectangle([0, 0, 31, 31], fill=rgba(0xE0B86C))
    d.rectangle([2, 2, 29, 29], fill=rgba(0x1B2436))
    return img


def people_bodies():
    """The bodies in the looks of the level's people: every first default map of the content
    that is no crew look, in the order the content names them."""
    names, crew_table, _ = CHARACTERS.content_names()
    looks = CHARACTERS.build_tables()[0]
    crew = set(crew_table) | set(CHARACTERS.CREW_LOOKS)
    frames = []
    for look in CHARACTERS.unique(names["defaultCharMaps"]):
        if look in crew or look in ("guard", "civilian", "crew"):
            continue
        jacket, _, skin = looks[look][:3]
        frames.append(("%s_dead" % look, doubled(body(jacket, skin)), None))
    return frames


def main():
    os.makedirs(SHEETS.OUT, exist_ok=True)
    SHEETS.write_atlas("bodies", [("guard_dead", doubled(body(0x2A3F73, 0x1D2A4D)), None),
                                  ("civilian_dead", doubled(body(0x4E8A3A, SKIN)), None),
                                  ("crew_dead", doubled(body(0x222222, 0x333333)), None)] + people_bodies(), 256)
    SHEETS.write_atlas("fx", [("blood_idle", doubled(blood()), None), ("bullet_idle", doubled(bullet()), None),
                              ("blow_idle", doubled(blow()), None), ("panel_idle", panel(), None)], 128)


if __name__ == "__main__":
    main()
