#!/usr/bin/python3
"""Draws the speech bubbles' pieces into the atlas "fxUI" and writes it as PNG + Sparrow XML.

    /usr/bin/python3 scripts/make-speech-sprites.py [output folder]

"fxUI" (default output assets/spritesheets/fxUI.png and fxUI.xml) is a sheet of the mission
group, which every level loads, drawn in the world at 128 pixels per game unit. The pieces are
16 x 16 pixels and their sprites are drawn at scale 0.8, so a middle piece is 0.1 units wide,
the step at which the speaking system places them, and a bubble (scaled 1.8 by the speaking
system) is 0.18 units high, just under the 0.19 between stacked lines:
  bubbleLeft   the rounded left end
  bubbleMid    one character's width of the bubble's body
  bubbleRight  the rounded right end
  bubbleArrow  the tail that points at the speaker

The output is deterministic, so re-running it leaves the committed files unchanged. Needs
Pillow (the system Python has it).
"""
import os
import sys

from PIL import Image, ImageDraw

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "assets", "spritesheets")
SIZE = 16
INK = (17, 17, 17, 255)
PAPER = (250, 248, 238, 255)


def end_piece(left):
    # Drawn twice as wide and cut in half, so the rounding meets the body without a seam.
    whole = Image.new("RGBA", (2 * SIZE, SIZE), (0, 0, 0, 0))
    ImageDraw.Draw(whole).rounded_rectangle([0, 0, 2 * SIZE - 1, SIZE - 1], radius=6, fill=PAPER, outline=INK,
                                            width=2)
    return whole.crop((0, 0, SIZE, SIZE) if left else (SIZE, 0, 2 * SIZE, SIZE))


def mid_piece():
    img = Image.new("RGBA", (SIZE, SIZE), PAPER)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, SIZE - 1, 1], fill=INK)
    d.rectangle([0, SIZE - 2, SIZE - 1, SIZE - 1], fill=INK)
    return img


def arrow():
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(2, 0), (14, 0), (2, 15)], fill=PAPER)
    d.line([(2, 0), (2, 15), (14, 0)], fill=INK, width=2)
    return img


def main():
    frames = [("bubbleLeft_idle", end_piece(True)), ("bubbleMid_idle", mid_piece()),
              ("bubbleRight_idle", end_piece(False)), ("bubbleArrow_idle", arrow())]
    width, height, x = 128, 32, 1
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="fxUI.png" width="%d" height="%d">' % (width, height)]
    for name, img in frames:
        # Each frame's edge pixels are repeated into the gap around it, so that filtering at
        # the frame's border never reaches a neighbour or the empty sheet: the pieces meet
        # without seams.
        padded = Image.new("RGBA", (img.width + 2, img.height + 2), (0, 0, 0, 0))
        padded.paste(img.resize((img.width + 2, img.height + 2), Image.NEAREST), (0, 0))
        padded.paste(img, (1, 1))
        sheet.paste(padded, (x - 1, 0))
        lines.append('    <SubTexture name="%s" x="%d" y="1" width="%d" height="%d"/>' % (name, x, img.width, img.height))
        x += img.width + 4
    lines.append("</TextureAtlas>")
    os.makedirs(OUT, exist_ok=True)
    sheet.save(os.path.join(OUT, "fxUI.png"), optimize=True)
    with open(os.path.join(OUT, "fxUI.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
