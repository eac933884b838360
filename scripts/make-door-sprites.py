#!/usr/bin/python3
"""Draws the atlas of doors, keys and lockpicks and writes it as PNG + Sparrow XML.

    /usr/bin/python3 scripts/make-door-sprites.py [output folder]

Drawn for 128 pixels per game unit (the game's sheet table). Atlas "doors", frames named
sprite_idle:
  door        a wooden door leaf, 1 unit long along +x and 0.2 thick, hinge at the left
  doorVertical  a leaf 2 units long along +y (hinge at the bottom), for a two-tile doorway
                in a wall that runs along y
  doorUpright a leaf 1 unit long along +y (hinge at the bottom), for a one-tile doorway in a
              wall that runs along y
  doorLocked  a padlock, the locked-door icon
  key         a gray key
  lockpick    a pair of picks

The output is deterministic, so re-running it leaves the committed files unchanged. Needs
Pillow (the system Python has it).
"""
import importlib
import os

from PIL import Image, ImageDraw

SHEETS = importlib.import_module("make-spritesheets")
INK = (17, 17, 17, 255)


def rgba(hex_rgb, a=255):
    return ((hex_rgb >> 16) & 255, (hex_rgb >> 8) & 255, hex_rgb & 255, a)


def canvas(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def door(length=128):
    img, d = canvas(length, 26)
    d.rectangle([0, 0, length - 1, 25], fill=rgba(0x8A5A2B), outline=INK, width=2)
    for x in range(32, length, 32):
        d.line([x, 4, x, 21], fill=rgba(0x6B4320), width=2)
    d.ellipse([length - 18, 9, length - 10, 17], fill=rgba(0xD9B44A), outline=INK)
    return img


def padlock():
    img, d = canvas(40, 48)
    d.arc([8, 2, 31, 28], start=180, end=360, fill=rgba(0xBFC3C7), width=5)
    d.line([10, 15, 10, 22], fill=rgba(0xBFC3C7), width=5)
    d.line([29, 15, 29, 22], fill=rgba(0xBFC3C7), width=5)
    d.rounded_rectangle([2, 20, 37, 46], radius=5, fill=rgba(0xFFFFFF), outline=INK, width=2)
    d.ellipse([16, 27, 23, 34], fill=INK)
    d.rectangle([18, 33, 21, 40], fill=INK)
    return img


def key():
    img, d = canvas(48, 20)
    d.ellipse([0, 2, 16, 18], fill=rgba(0x9EA3A8), outline=INK, width=2)
    d.ellipse([5, 7, 11, 13], fill=(0, 0, 0, 0))
    d.rectangle([15, 8, 46, 12], fill=rgba(0x9EA3A8), outline=INK)
    for x in (34, 41):
        d.rectangle([x, 12, x + 3, 17], fill=rgba(0x9EA3A8), outline=INK)
    return img


def lockpick():
    img, d = canvas(48, 16)
    for y, hook in ((3, 0), (10, 1)):
        d.rectangle([8, y, 44, y + 2], fill=rgba(0xC8CCD0), outline=INK)
        d.rectangle([44, y - 2 * hook, 46, y + 2], fill=rgba(0xC8CCD0), outline=INK)
        d.rectangle([0, y - 1, 10, y + 3], fill=rgba(0x3A3A3A), outline=INK)
    return img


def main():
    os.makedirs(SHEETS.OUT, exist_ok=True)
    SHEETS.write_atlas("doors", [("door_idle", door(), None), ("doorVertical_idle", door(256).transpose(Image.ROTATE_90), None),
                                 ("doorLocked_idle", padlock(), None),
                                 ("key_idle", key(), None), ("lockpick_idle", lockpick(), None),
                                 ("doorUpright_idle", door().transpose(Image.ROTATE_90), None)], 256)


if __name__ == "__main__":
    main()
