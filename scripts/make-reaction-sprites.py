#!/usr/bin/python3
"""Draws the atlas of the NPC reaction indicators and writes it as PNG + Sparrow XML.

    /usr/bin/python3 scripts/make-reaction-sprites.py [output folder]

Atlas "reactions" (default output assets/spritesheets), frames 32 x 32 unless said, named
sprite_animation[_frame]:
  eye          the witness indicator's eye: "rising" (two frames, opening, red) while the
               suspicion grows, "normal" (open, amber) while it holds or falls
  hands        the hands-up indicator: "idle" (raised), "active" (two frames, shaking) while
               the intimidation sinks below the threshold
  witnessIcon  the small icon of a witness that has seen a crime (16 x 16)
  intimidator  the crosshair over an armed crew member
  blackout     a black square, scaled over the screen by the scene exit's fader
  alertArrow   the off-screen alerts' arrow, pointing down: white with an ink rim, so an
               alert's tint gives it its colour
  siren        the off-screen alert's icon of arriving police: a light, red and blue

The output is deterministic, so re-running it leaves the committed files unchanged. Needs
Pillow (the system Python has it).
"""
import os
import sys

from PIL import Image, ImageDraw

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "assets", "spritesheets")
INK = (17, 17, 17, 255)


def rgba(hex_rgb, a=255):
    return ((hex_rgb >> 16) & 255, (hex_rgb >> 8) & 255, hex_rgb & 255, a)


def canvas(size=32):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def eye(opening, iris):
    img, d = canvas()
    h = 4 + 6 * opening
    d.ellipse([3, 16 - h, 28, 16 + h], fill=rgba(0xF4F1E6), outline=INK, width=2)
    r = 2 + 3 * opening
    d.ellipse([16 - r, 16 - r, 16 + r, 16 + r], fill=rgba(iris), outline=INK)
    return img


def hands(shake):
    img, d = canvas()
    for cx in (9 + shake, 23 + shake):
        d.rounded_rectangle([cx - 5, 6, cx + 5, 24], radius=4, fill=rgba(0xE0B088), outline=INK)
        for k in range(3):
            d.line([cx - 3 + 3 * k, 6, cx - 3 + 3 * k, 11], fill=INK)
    return img


def witness_icon():
    img, d = canvas(16)
    d.ellipse([1, 1, 14, 14], fill=rgba(0xE44824), outline=INK)
    d.rectangle([7, 4, 8, 9], fill=rgba(0xFFFFFF))
    d.rectangle([7, 11, 8, 12], fill=rgba(0xFFFFFF))
    return img


def crosshair():
    img, d = canvas()
    d.ellipse([5, 5, 26, 26], outline=rgba(0x6AADF8), width=3)
    for a, b in (((16, 1), (16, 10)), ((16, 21), (16, 30)), ((1, 16), (10, 16)), ((21, 16), (30, 16))):
        d.line([a, b], fill=rgba(0x6AADF8), width=3)
    return img


def blackout():
    return Image.new("RGBA", (32, 32), (0, 0, 0, 255))


def alert_arrow():
    img, d = canvas()
    d.polygon([(3, 6), (28, 6), (16, 28)], fill=rgba(0xFFFFFF), outline=INK, width=2)
    return img


def siren():
    img, d = canvas()
    d.pieslice([5, 5, 26, 26], 180, 270, fill=rgba(0xE44824))
    d.pieslice([5, 5, 26, 26], 270, 360, fill=rgba(0x3A78E8))
    d.arc([5, 5, 26, 26], 180, 360, fill=INK, width=2)
    d.line([(15, 6), (15, 15)], fill=INK, width=1)
    d.rectangle([3, 16, 28, 22], fill=rgba(0x303030), outline=INK)
    for a, b in (((2, 2), (5, 5)), ((29, 2), (26, 5)), ((15, 0), (15, 2))):
        d.line([a, b], fill=rgba(0xF2D04A), width=2)
    return img


def main():
    frames = [("eye_rising_0001", eye(0.3, 0xE44824)), ("eye_rising_0002", eye(0.7, 0xE44824)),
              ("eye_normal", eye(1.0, 0xF2A33A)), ("hands_idle", hands(0)), ("hands_active_0001", hands(-2)),
              ("hands_active_0002", hands(2)), ("witnessIcon_idle", witness_icon()),
              ("intimidator_idle", crosshair()), ("blackout_idle", blackout()),
              ("alertArrow_idle", alert_arrow()), ("siren_idle", siren())]
    width, x, y, shelf = 128, 1, 1, 0
    places = []
    for _, img in frames:
        if x + img.width + 1 > width:
            x, y, shelf = 1, y + shelf + 2, 0
        places.append((x, y))
        x += img.width + 2
        shelf = max(shelf, img.height)
    height = 1
    while height < y + shelf + 1:
        height *= 2
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="reactions.png" width="%d" height="%d">' % (width, height)]
    for (name, img), (px, py) in zip(frames, places):
        sheet.paste(img, (px, py))
        lines.append('    <SubTexture name="%s" x="%d" y="%d" width="%d" height="%d"/>' %
                     (name, px, py, img.width, img.height))
    lines.append("</TextureAtlas>")
    os.makedirs(OUT, exist_ok=True)
    sheet.save(os.path.join(OUT, "reactions.png"), optimize=True)
    with open(os.path.join(OUT, "reactions.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
