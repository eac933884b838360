#!/usr/bin/python3
"""Draws the bitmap font sheets of the game's text from assets/fonts/DejaVuSans.ttf.

One frame per character, named by its decimal code point, so each character is its own
sprite with one default animation. Frames are white (tinted by the text), untrimmed: a frame
is the glyph's advance wide and the font's line high, with the baseline at the same height
in every frame. The stroked fonts draw a dark outline round the white glyph, which a tint
leaves dark. Writes, under assets/spritesheets/ (Sparrow format), each sheet of FONTS:
  font                   16 px, the engine's own text
  fonts                  16 px, the sheet groups' plain font (the tile-coordinate texts)
  fontGreasyStroke       56 px with a 6 px outline, the HUD's, the menus' and the results' texts:
                         the results give their lines a half or a third of the font's size, and
                         the definitions draw the rest at half (28 px), each text sharp either way
  fontGreasySmallStroke  16 px with a 2 px outline
  fontComic, fontTypewriter, fontHand   22, 18 and 20 px, the story and memo texts

Run with the system's Python, which has Pillow: /usr/bin/python3 scripts/make-fontsheet.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONT = os.path.join(ROOT, "assets", "fonts", "DejaVuSans.ttf")
OUT = os.path.join(ROOT, "assets", "spritesheets")
WIDTH = 512     # sheet width; 1024 for the fonts above 32 px
BIG = 32
GAP = 1
# Sheet name, pixels per em, outline width.
FONTS = [("font", 16, 0), ("fonts", 16, 0), ("fontGreasyStroke", 56, 6), ("fontGreasySmallStroke", 16, 2),
         ("fontComic", 22, 0), ("fontTypewriter", 18, 0), ("fontHand", 20, 0)]

# Printable ASCII (the space is an advance, not a frame), Latin-1's letters and signs, the euro.
CODES = list(range(33, 127)) + [c for c in range(161, 256) if c != 173] + [8364]


def glyphs(size, stroke):
    font = ImageFont.truetype(FONT, size)
    ascent, descent = font.getmetrics()
    height = ascent + descent + 2 * stroke
    frames = []
    for code in CODES:
        ch = chr(code)
        advance = max(1, round(font.getlength(ch))) + 2 * stroke
        img = Image.new("RGBA", (advance, height), (255, 255, 255, 0))
        ImageDraw.Draw(img).text((stroke, stroke), ch, font=font, fill=(255, 255, 255, 255),
                                 stroke_width=stroke, stroke_fill=(24, 20, 16, 255))
        frames.append((str(code), img))
    return frames, height


def write_sheet(name, size, stroke):
    frames, height = glyphs(size, stroke)
    width = 2 * WIDTH if size > BIG else WIDTH

    x = y = 0
    places = []
    for _, img in frames:
        if x + img.width > width:
            x, y = 0, y + height + GAP
        places.append((x, y))
        x += img.width + GAP
    sheet_height = 1
    while sheet_height < y + height:
        sheet_height *= 2

    sheet = Image.new("RGBA", (width, sheet_height), (255, 255, 255, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="%s.png" width="%d" height="%d">' % (name, width, sheet_height)]
    for (code, img), (px, py) in zip(frames, places):
        sheet.paste(img, (px, py))
        lines.append('    <SubTexture name="%s" x="%d" y="%d" width="%d" height="%d"/>'
                     % (code, px, py, img.width, img.height))
    lines.append("</TextureAtlas>")
    os.makedirs(OUT, exist_ok=True)
    sheet.save(os.path.join(OUT, name + ".png"), optimize=True)
    with open(os.path.join(OUT, name + ".xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    for name, size, stroke in FONTS:
        write_sheet(name, size, stroke)


if __name__ == "__main__":
    main()
