#!/usr/bin/python3
"""Draws the atlas of the speech bubbles and writes it as PNG + Sparrow XML.

    /usr/bin/python3 scripts/make-speech-sprites.py [output folder]

Atlas "speech" (default output assets/spritesheets), drawn for 80 pixels per game unit, so a
middle piece is 0.1 units wide, the step at which the speaking system places them, and a
bubble (scaled 1.8 by the speaking system) is 0.18 units high, just under the 0.19 between
stacked lines:
  bubbleLeft   the rounded left end (8 x 8)
  bubbleMid    one character's width of the bubble's body (8 x 8)
  bubbleRight  the rounded right end (8 x 8)
  bubbleArrow  the tail that points at the speaker (8 x 8)

The output is deterministic, so re-running it leaves the committed files unchanged. Needs
Pillow (the system Python has it).
"""
import os
import sys

from PIL import Image, ImageDraw

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "assets", "spritesheets")
INK = (17, 17, 17, 255)
PAPER = (250, 248, 238, 255)


def end_piece(left):
    # Drawn twice as wide and cut in half, so the rounding meets the body without a seam.
    whole = Image.new("RGBA", (16, 8), (0, 0, 0, 0))
    ImageDraw.Draw(whole).rounded_rectangle([0, 0, 15, 7], radius=3, fill=PAPER, outline=INK, width=1)
    return whole.crop((0, 0, 8, 8) if left else (8, 0, 16, 8))


def mid_piece():
    img = Image.new("RGBA", (8, 8), PAPER)
    d = ImageDraw.Draw(img)
    d.line([0, 0, 7, 0], fill=INK)
    d.line([0, 7, 7, 7], fill=INK)
    return img


def arrow():
    img = Image.new("RGBA", (8, 8), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(1, 0), (7, 0), (1, 7)], fill=PAPER)
    d.line([(1, 0), (1, 7), (7, 0)], fill=INK)
    return img


def main():
    frames = [("bubbleLeft_idle", end_piece(True)), ("bubbleMid_idle", mid_piece()),
              ("bubbleRight_idle", end_piece(False)), ("bubbleArrow_idle", arrow())]
    width, height, x = 64, 16, 1
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="speech.png" width="%d" height="%d">' % (width, height)]
    for name, img in frames:
        sheet.paste(img, (x, 1))
        lines.append('    <SubTexture name="%s" x="%d" y="1" width="%d" height="%d"/>' % (name, x, img.width, img.height))
        x += img.width + 2
    lines.append("</TextureAtlas>")
    os.makedirs(OUT, exist_ok=True)
    sheet.save(os.path.join(OUT, "speech.png"), optimize=True)
    with open(os.path.join(OUT, "speech.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
