"""Small RGBA pictures drawn in memory and written as PNG with zlib and struct only.

The content generators use it in place of an imaging library: a `Canvas` holds rows of RGBA
tuples, draws filled ellipses and rounded rectangles with an outline, and `write_png` stores
any canvas (or an atlas of canvases) with the same bytes on every run.
"""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
INK = (17, 17, 17, 255)


def rgba(hex_rgb, alpha=255):
    return ((hex_rgb >> 16) & 255, (hex_rgb >> 8) & 255, hex_rgb & 255, alpha)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [[CLEAR] * width for _ in range(height)]

    def _fill(self, box, inside, fill, outline):
        """Colours the pixels of the box [x0, y0, x1, y1] (inclusive) for which
        inside(px, py) gives 0 (outside), 1 (the rim) or 2 (the body)."""
        x0, y0, x1, y1 = box
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                where = inside(x + 0.5, y + 0.5)
                if where == 2:
                    row[x] = fill
                elif where == 1:
                    row[x] = outline or fill

    def ellipse(self, box, fill, outline=INK):
        x0, y0, x1, y1 = box
        cx, cy = (x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2
        rx, ry = (x1 - x0 + 1) / 2, (y1 - y0 + 1) / 2

        def inside(px, py):
            d = ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2
            if d > 1:
                return 0
            # the rim: within about one pixel of the edge
            inner = ((px - cx) / max(rx - 1.2, 0.5)) ** 2 + ((py - cy) / max(ry - 1.2, 0.5)) ** 2
            return 1 if inner > 1 else 2
        self._fill(box, inside, fill, outline)

    def rounded_rectangle(self, box, radius, fill, outline=INK):
        x0, y0, x1, y1 = box
        left, top, right, bottom = x0, y0, x1 + 1, y1 + 1

        def distance_out(px, py):
            # how far the point lies inside the rounded shape (negative: outside)
            qx = min(px - left, right - px)
            qy = min(py - top, bottom - py)
            if qx < radius and qy < radius:
                return radius - ((radius - qx) ** 2 + (radius - qy) ** 2) ** 0.5
            return min(qx, qy)

        def inside(px, py):
            d = distance_out(px, py)
            return 0 if d < 0 else 1 if d < 1.2 else 2
        self._fill(box, inside, fill, outline)

    def rectangle(self, box, fill, outline=INK):
        self.rounded_rectangle(box, 0, fill, outline)

    def paste(self, other, x, y):
        for j, row in enumerate(other.rows):
            self.rows[y + j][x:x + other.width] = row


def write_png(path, canvas):
    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in canvas.rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def write_atlas(folder, stem, parts, prefix):
    """Packs (name, canvas) pairs into "<stem>.png" with the Sparrow atlas "<stem>.xml", in
    shelves of at most 512 pixels; the frames are named "<prefix>/<name>"."""
    pad, limit = 2, 512
    placed, x, y, shelf = [], pad, pad, 0
    for name, img in parts:
        if x + img.width + pad > limit:
            x, y, shelf = pad, y + shelf + pad, 0
        placed.append((name, img, x, y))
        x += img.width + pad
        shelf = max(shelf, img.height)
    width = max(px + img.width for _, img, px, _ in placed) + pad
    atlas = Canvas(width, y + shelf + pad)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f'<TextureAtlas imagePath="{stem}.png">']
    for name, img, px, py in placed:
        atlas.paste(img, px, py)
        lines.append(f'  <SubTexture name="{prefix}/{name}" x="{px}" y="{py}" width="{img.width}" '
                     f'height="{img.height}"/>')
    lines.append("</TextureAtlas>")
    write_png(f"{folder}/{stem}.png", atlas)
    with open(f"{folder}/{stem}.xml", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
