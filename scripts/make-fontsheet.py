#!/usr/bin/python3
"""Draws the bitmap font sheet of the game's text from assets/fonts/DejaVuSans.ttf.

One frame per character, named by its decimal code point, so each character is its own
sprite with one default animation. Frames are white (tinted by the text), untrimmed: a frame
is the glyph's advance wide and the font's line high, with the baseline at the same height
in every frame. Writes assets/spritesheets/font.png and font.xml (Sparrow format).

Run with the system's Python, which has Pillow: /usr/bin/python3 scripts/make-fontsheet.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONT = os.path.join(ROOT, "assets", "fonts", "DejaVuSans.ttf")
OUT = os.path.join(ROOT, "assets", "spritesheets")
SIZE = 16       # pixels per em
WIDTH = 512     # sheet width
GAP = 1

# Printable ASCII (the space is an advance, not a frame), Latin-1's letters and signs, the euro.
CODES = list(range(33, 127)) + [c for c in range(161, 256) if c != 173] + [8364]


def main():
    font = ImageFont.truetype(FONT, SIZE)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    frames = []
    for code in CODES:
        ch = chr(code)
        advance = max(1, round(font.getlength(ch)))
        img = Image.new("RGBA", (advance, height), (255, 255, 255, 0))
        ImageDraw.Draw(img).text((0, 0), ch, font=font, fill=(255, 255, 255, 255))
        frames.append((str(code), img))

    x = y = 0
    places = []
    for _, img in frames:
        if x + img.width > WIDTH:
            x, y = 0, y + height + GAP
        places.append((x, y))
        x += img.width + GAP
    sheet_height = 1
    while sheet_height < y + height:
        sheet_height *= 2

    sheet = Image.new("RGBA", (WIDTH, sheet_height), (255, 255, 255, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="font.png" width="%d" height="%d">' % (WIDTH, sheet_height)]
    for (name, img), (px, py) in zip(frames, places):
        sheet.paste(img, (px, py))
        lines.append('    <SubTexture name="%s" x="%d" y="%d" width="%d" height="%d"/>'
                     % (name, px, py, img.width, img.height))
    lines.append("</TextureAtlas>")
    os.makedirs(OUT, exist_ok=True)
    sheet.save(os.path.join(OUT, "font.png"), optimize=True)
    with open(os.path.join(OUT, "font.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
