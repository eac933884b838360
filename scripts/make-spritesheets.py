#!/usr/bin/python3
"""Draws the game's first atlases and writes them as PNG + Sparrow XML under assets/spritesheets.

    /usr/bin/python3 scripts/make-spritesheets.py [output folder]

Atlases (frame names follow sprite_animation_frame, see Tilesheet):
  characters  guard and crew member seen from above: idle, walk in 4 frames; frames are trimmed
              to their opaque pixels, so the XML carries frameX/frameY/frameWidth/frameHeight
  tiles       64 x 64 floor and wall tiles, untrimmed, edges extruded into the gaps so that
              filtering never samples a neighbour; sprites floor and wall, one animation per tile
  lights      a round light and a cone light, drawn additively by the lighting pass
  ui          the action sprites: each action's menu icon, queued-order marker and pointer
              tooltip icon, and the item actions' icons; 32 x 32, a shape per kind (diamond:
              waypoint, disc: marker, framed square: tooltip, square: item) in a colour of the
              name's own
              and the help screen "helpScreen": the controls on a panel, 640 x 320, drawn with
              the game's font (assets/fonts/DejaVuSans.ttf); the heist's markers and labelled
              buttons: the selection ring, the last-known-position mark, the pause sign, the
              pause button's "pause" and "resume" frames, the car's unload and getaway buttons
              and the getaway button's dimmed place while it waits for the whole crew
  tiles_height  the tiles' height map: walls white, floors black, in the tiles' layout
  tiles2      the floor plans' other tiles (LEVEL_TILES: the staff-only floor, concrete, grass,
              marble, deck, water, stairs; window, fence, container, crates, shelf, counter, car, earth),
              untrimmed and extruded as the tiles are, and the "staff only" sign (its frame name
              has no "_", which would make the rest an animation's name)
  ui_storeImages  the store's and the hiring screen's panels and selection frames, and a small
              picture of each item the store sells
  the other sheets of the groups intro, splash and mission (SHEETS below): frames of a plain
              shape each (panel, disc, ring, bar, splat) in a colour of the name's own, so every
              sheet a scene loads exists ("fxUI", the speech bubbles' pieces, is drawn by
              make-speech-sprites.py); a sheet whose group names a separate height map gets
              one in the same layout (the shapes in gray)

The output is deterministic (no randomness), so re-running it leaves the committed files
unchanged. Needs Pillow (the system Python has it).
"""
import math
import os
import sys
import zlib

from PIL import Image, ImageDraw, ImageFont

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "assets", "spritesheets")

CHAR = 64  # untrimmed character frame edge, pixels
TILE = 64  # tile edge, pixels
LIGHT = 128


def rgba(hex_rgb, a=255):
    return ((hex_rgb >> 16) & 255, (hex_rgb >> 8) & 255, hex_rgb & 255, a)


# --- Characters ---------------------------------------------------------------------------

def character(palette, walk_phase):
    """One top-down frame facing up (+y on screen is up). walk_phase None: standing."""
    img = Image.new("RGBA", (CHAR, CHAR), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy = CHAR // 2, CHAR // 2 + 2
    swing = 0 if walk_phase is None else [10, 0, -10, 0][walk_phase]
    # Feet: one ahead, one behind, alternating.
    for side, offset in ((-1, swing), (1, -swing)):
        fx = cx + side * 7
        fy = cy - offset
        d.ellipse([fx - 4, fy - 6, fx + 4, fy + 6], fill=rgba(palette["shoes"]), outline=rgba(0x111111))
    # Arms swing against the feet.
    for side, offset in ((-1, -swing), (1, swing)):
        ax = cx + side * 15
        ay = cy - offset // 2
        d.ellipse([ax - 4, ay - 5, ax + 4, ay + 5], fill=rgba(palette["skin"]), outline=rgba(0x111111))
    # Shoulders and body.
    d.ellipse([cx - 15, cy - 8, cx + 15, cy + 8], fill=rgba(palette["body"]), outline=rgba(0x111111))
    if "badge" in palette:
        d.rectangle([cx - 9, cy - 3, cx - 5, cy + 1], fill=rgba(palette["badge"]))
    # Head with hat or hair; the face points up.
    d.ellipse([cx - 7, cy - 9, cx + 7, cy + 5], fill=rgba(palette["skin"]), outline=rgba(0x111111))
    d.pieslice([cx - 7, cy - 9, cx + 7, cy + 5], 0, 180, fill=rgba(palette["hat"]))
    if palette.get("brim"):
        d.rectangle([cx - 6, cy - 11, cx + 6, cy - 8], fill=rgba(palette["hat"]), outline=rgba(0x111111))
    return img


GUARD = {"body": 0x2F4C8F, "shoes": 0x222222, "skin": 0xE0B088, "hat": 0x1F2F5F, "badge": 0xF2D04A, "brim": True}
CREW = {"body": 0x3A3A3A, "shoes": 0x5A3A22, "skin": 0xC68A5E, "hat": 0x8A1E1E}


# --- Tiles --------------------------------------------------------------------------------

def floor_wood():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x8B5A2B))
    d = ImageDraw.Draw(img)
    for i, y in enumerate(range(0, TILE, 16)):
        d.rectangle([0, y, TILE - 1, y + 15], fill=rgba([0x8B5A2B, 0x7E5126, 0x94632F, 0x85562A][i % 4]))
        d.line([0, y, TILE - 1, y], fill=rgba(0x5C3A1A))
        seam = (i * 23) % TILE
        d.line([seam, y, seam, y + 15], fill=rgba(0x5C3A1A))
    return img


def floor_tile():
    img = Image.new("RGBA", (TILE, TILE), rgba(0xD8D8D0))
    d = ImageDraw.Draw(img)
    for y in range(0, TILE, 32):
        for x in range(0, TILE, 32):
            if (x + y) // 32 % 2:
                d.rectangle([x, y, x + 31, y + 31], fill=rgba(0x3C3C46))
    return img


def floor_carpet():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x7A1F2B))
    d = ImageDraw.Draw(img)
    for k in range(0, TILE, 8):
        d.line([k, 0, 0, k], fill=rgba(0x8C2A36))
        d.line([TILE - 1, k, k, TILE - 1], fill=rgba(0x8C2A36))
    d.rectangle([2, 2, TILE - 3, TILE - 3], outline=rgba(0xC9A227))
    return img


def wall_brick():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x6E6E6E))
    d = ImageDraw.Draw(img)
    for row, y in enumerate(range(0, TILE, 16)):
        shift = 0 if row % 2 == 0 else 16
        for x in range(-shift, TILE, 32):
            d.rectangle([x + 1, y + 1, x + 30, y + 14], fill=rgba(0xA0452E))
    return img


def wall_concrete():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x9A9A96))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, TILE - 1, TILE - 1], outline=rgba(0x5E5E5A), width=3)
    for x, y in ((12, 20), (40, 9), (30, 44), (52, 50), (8, 54)):
        d.point((x, y), fill=rgba(0x70706C))
        d.point((x + 1, y), fill=rgba(0x70706C))
    return img


# The levels' second tile set (sheet "tiles2"): the floors and barriers the floor plans need
# beside the first five, and the "staff only" sign that stands at the doors of restricted rooms.
# Floors are opaque; the see-through barriers (window, fence, counter) let the floor under them
# show, since the maps lay them over a floor tile.
def floor_staff():
    """Staff-only ground: a dark slate floor hatched with amber stripes, the same in every level,
    so the player tells at a glance where the crew may not be seen standing."""
    img = Image.new("RGBA", (TILE, TILE), rgba(0x464B58))
    d = ImageDraw.Draw(img)
    for k in range(-TILE, TILE, 16):  # diagonals, continuous from tile to tile
        d.line([k, TILE - 1, k + TILE - 1, 0], fill=rgba(0xC89B2C), width=3)
    d.rectangle([0, 0, TILE - 1, TILE - 1], outline=rgba(0x3A3E49))
    return img


def floor_concrete():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x73716B))
    d = ImageDraw.Draw(img)
    d.line([0, 0, TILE - 1, 0], fill=rgba(0x5F5D58), width=2)
    d.line([0, 0, 0, TILE - 1], fill=rgba(0x5F5D58), width=2)
    for x, y in ((10, 14), (44, 22), (24, 46), (54, 52), (34, 8), (6, 36)):
        d.point((x, y), fill=rgba(0x85837C))
        d.point((x + 1, y + 1), fill=rgba(0x66645F))
    return img


def floor_grass():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x4B7434))
    d = ImageDraw.Draw(img)
    for k in range(24):
        x, y = (k * 29) % TILE, (k * 41 + 7) % TILE
        d.line([x, y, x + 1, y - 4], fill=rgba(0x5E8C42 if k % 2 else 0x3F6329))
    return img


def floor_marble():
    img = Image.new("RGBA", (TILE, TILE), rgba(0xD9D3C5))
    d = ImageDraw.Draw(img)
    d.line([4, 60, 28, 34, 40, 38, 60, 6], fill=rgba(0xB9B2A3), width=2)
    d.line([0, 22, 14, 18], fill=rgba(0xC4BDAE))
    d.rectangle([0, 0, TILE - 1, TILE - 1], outline=rgba(0xA8A192))
    return img


def floor_deck():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x8A7A5E))
    d = ImageDraw.Draw(img)
    for i, x in enumerate(range(0, TILE, 16)):
        d.rectangle([x, 0, x + 14, TILE - 1], fill=rgba([0x8A7A5E, 0x7E6F55, 0x938366, 0x857559][i % 4]))
        d.line([x + 15, 0, x + 15, TILE - 1], fill=rgba(0x3E3526))
        d.point((x + 7, (i * 19 + 9) % TILE), fill=rgba(0x4A4030))
    return img


def floor_water():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x24507A))
    d = ImageDraw.Draw(img)
    for row, y in enumerate(range(8, TILE, 16)):
        x0 = 8 if row % 2 else 28
        d.arc([x0, y - 4, x0 + 16, y + 4], 200, 340, fill=rgba(0x4C7DA8), width=2)
    return img


def floor_stairs():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x8C8A84))
    d = ImageDraw.Draw(img)
    for y in range(0, TILE, 12):
        d.rectangle([0, y, TILE - 1, y + 3], fill=rgba(0x5C5A55))
    return img


def wall_glass():
    """A window in a wall: the frame solid, the pane pale and half clear."""
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, TILE - 1, TILE - 1], fill=rgba(0x9FD4F0, 120), outline=rgba(0x4A5560), width=6)
    d.line([14, 50, 30, 14], fill=rgba(0xE8F6FF, 200), width=3)
    return img


def wall_fence():
    """A chain-link fence: a mesh over the ground, posts at the corners."""
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(-TILE, TILE, 10):
        d.line([k, 0, k + TILE, TILE], fill=rgba(0xB8BCC0, 210))
        d.line([k, TILE, k + TILE, 0], fill=rgba(0xB8BCC0, 210))
    for x, y in ((0, 0), (TILE - 6, 0), (0, TILE - 6), (TILE - 6, TILE - 6)):
        d.rectangle([x, y, x + 5, y + 5], fill=rgba(0x6A6E72))
    return img


def wall_container():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x8E3B2E))
    d = ImageDraw.Draw(img)
    for x in range(4, TILE, 8):
        d.line([x, 0, x, TILE - 1], fill=rgba(0x6E2B21), width=2)
    d.rectangle([0, 0, TILE - 1, TILE - 1], outline=rgba(0x4E1E17), width=2)
    return img


def wall_car():
    """A small car parked, seen from above: its roof, windscreen and rear window; rows of them
    make a car park's cover."""
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([10, 2, 53, 61], radius=10, fill=rgba(0x3E6A9A), outline=rgba(0x1C2C3E), width=2)
    d.rectangle([15, 12, 48, 20], fill=rgba(0x9FC4E0))
    d.rectangle([15, 46, 48, 52], fill=rgba(0x9FC4E0))
    d.rectangle([16, 24, 47, 42], fill=rgba(0x4C7AAC))
    return img


def wall_earth():
    """Earth and rock round a floor below the street: where a plan shows a basement beside the
    ground floor, nothing but the stairs leads through it."""
    img = Image.new("RGBA", (TILE, TILE), rgba(0x2B2622))
    d = ImageDraw.Draw(img)
    for k in range(9):
        x, y = (k * 23 + 5) % TILE, (k * 37 + 11) % TILE
        d.ellipse([x, y, x + 6, y + 4], fill=rgba(0x3A332D))
    return img


def wall_crates():
    img = Image.new("RGBA", (TILE, TILE), rgba(0x5A4025))
    d = ImageDraw.Draw(img)
    for x, y in ((2, 2), (33, 2), (2, 33), (33, 33)):
        d.rectangle([x, y, x + 28, y + 28], fill=rgba(0xA8793F), outline=rgba(0x5A4025), width=2)
        d.line([x + 2, y + 2, x + 26, y + 26], fill=rgba(0x7A5328), width=2)
    return img


def wall_shelf():
    """Shelves seen from above: a dark frame full of goods, as tall as a man (sight stops)."""
    img = Image.new("RGBA", (TILE, TILE), rgba(0x3A3A40))
    d = ImageDraw.Draw(img)
    goods = [0xC0483C, 0xE0B43C, 0x3C78C0, 0x4CA05A, 0xD0D0C8, 0x9050A8]
    for i, x in enumerate(range(4, TILE - 4, 12)):
        for j, y in enumerate((6, 36)):
            d.rectangle([x, y, x + 9, y + 21], fill=rgba(goods[(i + 2 * j) % len(goods)]))
    return img


def wall_counter():
    """A counter, desk or table top: waist high, so sight passes over it."""
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([4, 4, TILE - 5, TILE - 5], fill=rgba(0xB89868), outline=rgba(0x6A4E2C), width=3)
    d.line([10, 16, TILE - 11, 16], fill=rgba(0xC9AC7E), width=2)
    return img


def sign_staff_only():
    """The sign at every door into a restricted room, on the public side."""
    img = Image.new("RGBA", (168, 60), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, 166, 58], radius=8, fill=rgba(0xB3261E), outline=rgba(0xF4F0E6), width=4)
    d.text((84, 31), "STAFF ONLY", font=font(22), fill=rgba(0xFFFFFF), anchor="mm", stroke_width=1,
           stroke_fill=rgba(0x3A0A06))
    return img


LEVEL_TILES = [("floor_staff", floor_staff), ("floor_concrete", floor_concrete), ("floor_grass", floor_grass),
               ("floor_marble", floor_marble), ("floor_deck", floor_deck), ("floor_water", floor_water),
               ("floor_stairs", floor_stairs), ("wall_glass", wall_glass), ("wall_fence", wall_fence),
               ("wall_container", wall_container), ("wall_crates", wall_crates), ("wall_shelf", wall_shelf),
               ("wall_counter", wall_counter), ("wall_car", wall_car), ("wall_earth", wall_earth)]


# --- Lights -------------------------------------------------------------------------------

def light_round():
    img = Image.new("RGBA", (LIGHT, LIGHT), (0, 0, 0, 0))
    px = img.load()
    c = (LIGHT - 1) / 2
    for y in range(LIGHT):
        for x in range(LIGHT):
            r = math.hypot(x - c, y - c) / c
            a = max(0.0, 1.0 - r) ** 1.5
            px[x, y] = (255, 244, 214, int(round(a * 255)))
    return img


def light_cone():
    img = Image.new("RGBA", (LIGHT, LIGHT), (0, 0, 0, 0))
    px = img.load()
    apex_x, apex_y = (LIGHT - 1) / 2, LIGHT - 1
    for y in range(LIGHT):
        for x in range(LIGHT):
            dx, dy = x - apex_x, apex_y - y
            dist = math.hypot(dx, dy) / (LIGHT - 1)
            angle = abs(math.atan2(dx, dy))
            if dist > 1 or angle > math.radians(30):
                continue
            a = (1 - dist) * (1 - angle / math.radians(30)) ** 0.5
            px[x, y] = (255, 250, 230, int(round(a * 255)))
    return img


# --- Interface ----------------------------------------------------------------------------

UI = 32
# Every sprite name the action table and the item actions show.
UI_SPRITES = [
    "ui-waypoint-mid",
    "ui-action-shoot", "ui-action-melee", "ui-action-drill", "ui-action-steal", "ui-action-use",
    "ui-action-drop", "ui-action-pickup-nocenter", "ui-action-enter", "ui-action-toilet", "ui-action-call",
    "ui-action-unlock", "ui-action-lockdoor", "ui-action-lockpick", "ui-action-closeDoor",
    "ui-menu-item-action-shoot", "ui-menu-item-action-melee", "ui-menu-item-action-drill",
    "ui-menu-item-action-steal", "ui-menu-item-action-bag", "ui-menu-item-action-drop",
    "ui-menu-item-action-pickup", "ui-menu-item-action-open", "ui-menu-item-action-use",
    "ui-menu-item-action-call-cops", "ui-menu-item-action-unlock", "ui-menu-item-action-lockdoor",
    "ui-menu-item-action-lockpick", "ui-menu-item-action-close", "ui-menu-item-action-move",
    "ui-base-icon-incognito", "ui-base-icon-arrow-down",
]


def ui_icon(name):
    img = Image.new("RGBA", (UI, UI), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colour = rgba(zlib.crc32(name.encode()) & 0xFFFFFF | 0x404040)
    edge = rgba(0x111111)
    if name.startswith("ui-waypoint"):
        d.polygon([(16, 2), (30, 16), (16, 30), (2, 16)], fill=colour, outline=edge)
    elif name.startswith("ui-action"):
        d.ellipse([3, 3, 28, 28], fill=colour, outline=edge, width=2)
    elif name == "ui-base-icon-arrow-down":  # an arrow head pointing down the picture
        d.polygon([(3, 6), (29, 6), (16, 29)], fill=colour, outline=edge)
    elif name.startswith("ui-menu-item"):
        d.rectangle([1, 1, 30, 30], fill=rgba(0xF2EEDC), outline=edge, width=2)
        d.rectangle([7, 7, 24, 24], fill=colour)
    else:
        d.rectangle([4, 4, 27, 27], fill=colour, outline=edge, width=2)
    return img


HELP_LINES = ["Left click: select a crew member.", "Shift + left click: add one to the selection.",
              "Right click: act (move, open, steal, get in the car).", "1 - 9: pick a crew member.",
              "Space: pause.   Esc: the menu.", "Arrow keys: look around."]


def help_screen():
    img = Image.new("RGBA", (640, 320), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 639, 319], fill=rgba(0xE3B96B))
    d.rectangle([10, 10, 629, 309], fill=rgba(0x1B2338))
    face = font(22)
    d.text((320, 36), "Controls", font=face, fill=rgba(0xE3B96B), anchor="mm", stroke_width=2,
           stroke_fill=rgba(0x111111))
    # The controls only: how to go on is the ready prompt's, shown with the panel.
    for i, line in enumerate(HELP_LINES):
        d.text((320, 80 + 40 * i), line, font=face, fill=rgba(0xFFFFFF), anchor="mm",
               stroke_width=2, stroke_fill=rgba(0x111111))
    return img


# --- The store and hiring screens ----------------------------------------------------------

# The panels the two screens stand on, their selection frames, the panel of their refusal
# messages, and one small picture per item the store sells (drawn at STORE_ITEM pixels, in the
# item's own look).
STORE_ITEM = 64
STORE_PANEL = (760, 580)
HIRE_PANEL = (880, 500)
HIRE_CARD = (820, 96)


def store_panel(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=18, fill=rgba(0xE3B96B), outline=rgba(0x111111), width=3)
    d.rounded_rectangle([10, 10, w - 11, h - 11], radius=12, fill=rgba(0x1B2338))
    return img


def selection_frame(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=10, fill=rgba(0xF2D04A, 56), outline=rgba(0xF2D04A), width=4)
    return img


def store_item(name):
    s = STORE_ITEM
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    edge = rgba(0x111111)
    d.rounded_rectangle([0, 0, s - 1, s - 1], radius=8, fill=rgba(0xF2EEDC), outline=edge, width=2)
    metal, dark, wood = rgba(0x9AA3AD), rgba(0x3A3F46), rgba(0x9A6A3A)
    if name == "storeLockpick":  # two picks side by side, handles down
        for x, tip in ((24, 12), (38, 16)):
            d.rectangle([x - 2, tip, x + 2, 46], fill=metal, outline=edge)
            d.rectangle([x - 5, 44, x + 5, 56], fill=dark, outline=edge)
        d.polygon([(22, 12), (28, 12), (28, 18)], fill=metal)
    elif name == "storeAmmo":  # three cartridges
        for x in (18, 32, 46):
            d.rectangle([x - 5, 26, x + 5, 54], fill=rgba(0xC9A227), outline=edge)
            d.pieslice([x - 5, 14, x + 5, 36], 180, 360, fill=rgba(0xB87333), outline=edge)
    elif name == "storeBat":  # a club across the picture
        d.polygon([(12, 54), (18, 58), (54, 16), (46, 8)], fill=wood, outline=edge)
        d.line([(12, 54), (20, 46)], fill=dark, width=5)
    elif name == "storePistol":
        d.rectangle([12, 20, 52, 30], fill=dark, outline=edge)
        d.polygon([(16, 30), (28, 30), (26, 52), (14, 52)], fill=dark, outline=edge)
        d.line([(28, 34), (34, 34)], fill=edge, width=2)
    elif name == "storeDrill":
        d.rectangle([10, 18, 40, 34], fill=rgba(0xE07B1F), outline=edge)
        d.polygon([(40, 22), (56, 26), (40, 30)], fill=metal, outline=edge)
        d.rectangle([18, 34, 28, 54], fill=dark, outline=edge)
    elif name == "storeShotgun":  # long barrel over a wooden stock
        d.rectangle([6, 22, 58, 28], fill=dark, outline=edge)
        d.rectangle([6, 30, 40, 34], fill=dark, outline=edge)
        d.polygon([(40, 26), (58, 26), (58, 44), (48, 44)], fill=wood, outline=edge)
    elif name == "storeDisguise":  # a guard's shirt with its badge
        d.polygon([(14, 18), (26, 12), (38, 12), (50, 18), (56, 30), (48, 32), (46, 54), (18, 54), (16, 32), (8, 30)],
                  fill=rgba(0x2F4C8F), outline=edge)
        d.rectangle([36, 24, 42, 30], fill=rgba(0xF2D04A), outline=edge)
    return img


STORE_ITEMS = ["storeLockpick", "storeAmmo", "storeBat", "storePistol", "storeDrill", "storeShotgun", "storeDisguise"]
STORE_IMAGES = ([(n, STORE_ITEM, STORE_ITEM, "storeItem") for n in STORE_ITEMS] +
                [("storeBackground",) + STORE_PANEL + ("storePanel",), ("hireBackground",) + HIRE_PANEL + ("storePanel",),
                 ("storeSelected", STORE_ITEM + 16, STORE_ITEM + 16, "frame"),
                 ("hireSelected",) + HIRE_CARD + ("frame",), ("messagePanel", 380, 56, "storePanel")])


# The heist's markers and buttons that carry their own picture or word, larger than the icons:
# the selected crew member's ring, the last-known-position mark of a person lost from sight,
# the tactical pause's sign, the pause button's two states and the getaway car's two buttons.
def font(size):
    return ImageFont.truetype(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "fonts",
                                           "DejaVuSans.ttf"), size)


def selection_ring():
    img = Image.new("RGBA", (112, 112), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([3, 3, 108, 108], outline=rgba(0x111111, 200), width=9)
    d.ellipse([5, 5, 106, 106], outline=rgba(0x66FF66), width=5)
    return img


def last_seen_mark():
    """A dashed circle with an arrow head at its top: the way the person faced (up the picture)."""
    img = Image.new("RGBA", (72, 72), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(12):
        a0 = k * 30
        d.arc([4, 4, 67, 67], a0, a0 + 18, fill=rgba(0xE8E8E8, 220), width=4)
    d.polygon([(36, 10), (50, 30), (22, 30)], fill=rgba(0xE8E8E8, 230), outline=rgba(0x111111, 200))
    d.ellipse([31, 37, 41, 47], fill=rgba(0xE8E8E8, 230), outline=rgba(0x111111, 200))
    return img


def labelled_panel(w, h, text, size, border):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, w - 2, h - 2], radius=h // 4, fill=rgba(0x1B2338, 235), outline=rgba(border), width=3)
    d.text((w // 2, h // 2), text, font=font(size), fill=rgba(0xFFFFFF), anchor="mm", stroke_width=2,
           stroke_fill=rgba(0x111111))
    return img


def waiting_panel(w, h, title, note):
    """A button's place while it cannot be used yet: the button's plate, dimmed, its title grey
    and under it, small, what it waits for."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, w - 2, h - 2], radius=h // 4, fill=rgba(0x1B2338, 200), outline=rgba(0x8A8A8A), width=3)
    d.text((w // 2, h // 2 - 9), title, font=font(18), fill=rgba(0xA8A8A8), anchor="mm", stroke_width=2,
           stroke_fill=rgba(0x111111))
    d.text((w // 2, h // 2 + 11), note, font=font(13), fill=rgba(0xFFFFFF), anchor="mm", stroke_width=2,
           stroke_fill=rgba(0x111111))
    return img


def pause_button(resume):
    img = Image.new("RGBA", (56, 56), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, 54, 54], radius=12, fill=rgba(0x1B2338, 235), outline=rgba(0xE3B96B), width=3)
    if resume:  # running again: a play triangle
        d.polygon([(20, 14), (20, 42), (43, 28)], fill=rgba(0xFFFFFF), outline=rgba(0x111111))
    else:  # two bars
        d.rectangle([16, 14, 24, 42], fill=rgba(0xFFFFFF), outline=rgba(0x111111))
        d.rectangle([32, 14, 40, 42], fill=rgba(0xFFFFFF), outline=rgba(0x111111))
    return img


def heist_markers():
    return [("ui-selection-ring", selection_ring(), None), ("ui-last-seen", last_seen_mark(), None),
            ("ui-pause-indicator", labelled_panel(180, 52, "PAUSED", 22, 0xE3B96B), None),
            ("pauseButton_pause_0001", pause_button(False), None),
            ("pauseButton_resume_0001", pause_button(True), None),
            ("ui-car-unload", labelled_panel(136, 48, "Unload", 22, 0x7CE07C), None),
            ("ui-car-getaway", labelled_panel(136, 48, "Get away", 22, 0xE3B96B), None),
            ("ui-car-getaway-waits", waiting_panel(136, 48, "Get away", "when all are in"), None)]


# --- The groups' other sheets ---------------------------------------------------------------

# Sheet: (frames: name, width, height, shape), whether it has a separate "_height" map. The
# characters' sheets (goonA_003, spriterFX) come with their skeletal animations.
def frames(prefix, count, w, h, shape):
    return [("%s_%04d" % (prefix, k + 1), w, h, shape) for k in range(count)]


SHEETS = {
    "ui_polaroidsIntro": ([("polaroidIntro%d" % k, 240, 280, "panel") for k in range(1, 5)], False),
    "howtoplay": ([("howtoplay", 480, 320, "panel"), ("howToPlay", 480, 320, "panel")], False),
    "ui_title": ([("logo", 400, 160, "panel"), ("titleButton", 200, 48, "bar"), ("titleButtonHover", 200, 48, "bar"),
                  ("saveSlot", 320, 64, "bar"), ("deleteSave", 32, 32, "disc"), ("titleScreen", 1280, 800, "title"),
                  ("twLogo", 256, 128, "logo")], False),
    "ui_screen-dimm": ([("screenDimm", 8, 8, "dimmer")], False),
    "ui_map": ([("mapBlocks", 768, 768, "city"), ("mapRiver", 768, 768, "cityRiver"), ("backToHideout", 160, 48, "bar"), ("objectiveBG", 200, 120, "panel"),
                ("mapPin", 24, 24, "disc"), ("objectiveNote", 260, 124, "note")], False),
    "uiSlowMo": ([("slowMo", 256, 32, "bar")], False),
    "ui_title_illu": ([("titleIllustration", 480, 320, "panel")], False),
    "ui_tutorial": ([("tutorialArrow", 64, 64, "disc"), ("tutorialPanel", 256, 128, "panel")], False),
    "ui_memo": ([("memo", 320, 400, "paper"), ("memoIcon", 32, 32, "panel")], False),
    "ui_storeImages": (STORE_IMAGES, False),
    # The crew's mug shots: one per look of the crew tables, and the blank one.
    "testFaces": ([("face%d" % k, 64, 64, "disc") for k in range(1, 9)] +
                  [(n, 64, 64, "disc") for n in ("mugshot", "goonMaleA", "goonMaleB", "goonMaleC",
                                                 "goonFemaleA", "goonFemaleB", "zezi", "duzidoz")], False),
    "cars": ([("car", 192, 96, "panel"), ("van", 224, 112, "panel"), ("policeCar", 192, 96, "panel")], True),
    "knox": ([("goldBar", 64, 32, "bar"), ("goldPile", 128, 96, "splat"), ("vaultDoor", 192, 32, "bar")], False),
    "fxSmoke": (frames("smoke_puff", 6, 64, 64, "disc"), False),
    "fxVHS": ([("vhsNoise", 128, 64, "panel")], False),
    "tilesWater": (frames("water_wave", 4, 64, 64, "panel"), False),
    "foliage": ([("bush", 96, 96, "disc"), ("tree", 160, 160, "disc"), ("plant", 64, 64, "disc")], False),
    "projectiles": ([("bullet", 16, 6, "bar"), ("shell", 8, 4, "bar"), ("grenade", 16, 16, "disc")], False),
    "fxExplosionBig": (frames("explosion_big", 6, 128, 128, "ring"), False),
    "inventory": ([("inventorySlot", 48, 48, "panel"), ("bag", 48, 48, "disc"), ("cash", 48, 32, "bar")], True),
    "fxBlood": (frames("blood_splat", 4, 64, 64, "splat"), True),
    "fxBlood2": (frames("blood_pool", 4, 96, 96, "splat"), True),
    "fxPaper": (frames("paper_fly", 4, 24, 24, "panel"), False),
    "fxWindowA": (frames("window_break", 4, 128, 32, "bar"), False),
    "fxGlassFlat": (frames("glass_shard", 4, 32, 32, "splat"), False),
    "fxElectric": (frames("electric_spark", 4, 64, 64, "ring"), False),
    "fxWood": (frames("wood_splinter", 4, 32, 32, "splat"), False),
    "circuit": ([("fuseBox", 48, 64, "panel"), ("wire", 64, 8, "bar"), ("circuitNode", 24, 24, "disc")], False),
    "cube": ([("cube", 128, 128, "panel")], False),
}


def city(w, h, river=False):
    """A tile of the city map, three blocks of houses by three between streets; the map lays
    the tiles edge to edge, so each street runs half on one tile and half on the next and the
    dashes down its middle fall on the tiles' edges. The river tile has the river in place of
    its middle row and the park beside it."""
    img = Image.new("RGBA", (w, h), rgba(0x2A2D33))
    d = ImageDraw.Draw(img)
    street, block = 40, 216
    blocks = [0x6B5E52, 0x5E6B73, 0x75695A, 0x596157, 0x6E6470]
    for by, y in enumerate(range(street // 2, h, block + street)):
        for bx, x in enumerate(range(street // 2, w, block + street)):
            colour = blocks[(bx * 7 + by * 3 + (2 if river else 0)) % len(blocks)]
            if river and (bx, by) == (2, 2):
                colour = 0x3F7A45  # the park
            d.rectangle([x, y, x + block - 1, y + block - 1], fill=rgba(colour), outline=rgba(0x1C1E22), width=4)
            if colour != 0x3F7A45:  # roofs in each block
                for k in range(4):
                    rx = x + 16 + (k % 2) * 100
                    ry = y + 16 + (k // 2) * 100
                    d.rectangle([rx, ry, rx + 84, ry + 84], fill=rgba(colour + 0x101010), outline=rgba(0x1C1E22), width=2)
    if river:
        d.rectangle([0, h // 3 + 8, w, 2 * h // 3 - 8], fill=rgba(0x2F5F8F))
    for x in range(0, w, 64):  # dashes down the middle of each street (the outer ones on the edges)
        for y in range(0, h + 1, block + street):
            d.line([x, y, x + 32, y], fill=rgba(0xB8B070), width=3)
    return img


def title_screen(w, h):
    """The title menu's backdrop: the game's name over a city at night, its skyline along the
    bottom with lit windows, and a darker band across the middle where the menu's entries stand
    (from 40 to 190 pixels below the centre), so that their white text reads on it."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    d = ImageDraw.Draw(img)
    top, bottom = (0x0A, 0x0F, 0x24), (0x24, 0x30, 0x52)
    for y in range(h):  # the sky, darker upwards
        t = y / (h - 1)
        d.line([0, y, w, y], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    seed = 12345

    def rand(n):  # a fixed sequence, so that the picture is the same every run
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        return seed % n

    for _ in range(90):  # stars in the upper half
        x, y = rand(w), rand(h // 2)
        d.point([(x, y)], fill=rgba(0xC8D0E8, 120 + rand(120)))
    d.ellipse([w - 250, 70, w - 170, 150], fill=rgba(0xE8E4D0))  # the moon
    d.ellipse([w - 232, 64, w - 158, 138], fill=tuple(round(a + (b - a) * 0.09) for a, b in zip(top, bottom)) + (255,))
    for row, (base, colour, lit) in enumerate(((560, 0x151A2B, 0x8A7A4A), (640, 0x0E111C, 0xE3B96B))):
        x = -rand(40)
        while x < w:  # one row of houses: the far row dim, the near row lit brighter
            bw, bh = 60 + rand(90), 60 + rand(140 if row else 180)
            y0 = base - bh + row * 60
            d.rectangle([x, y0, x + bw, h], fill=rgba(colour))
            if rand(4) == 0:  # a roof box
                d.rectangle([x + bw // 4, y0 - 14, x + bw // 4 + 18, y0], fill=rgba(colour))
            for wy in range(y0 + 12, h - 10, 22):
                for wx in range(x + 8, x + bw - 12, 18):
                    if rand(5) == 0:
                        d.rectangle([wx, wy, wx + 7, wy + 10], fill=rgba(lit, 150 + rand(100)))
            x += bw + 4 + rand(12)
    band = Image.new("RGBA", (w, h), (0, 0, 0, 0))  # behind the menu's entries
    ImageDraw.Draw(band).rounded_rectangle([w // 2 - 230, h // 2 + 8, w // 2 + 230, h // 2 + 222], radius=24,
                                           fill=(8, 10, 20, 170), outline=rgba(0xE3B96B, 200), width=3)
    img = Image.alpha_composite(img, band)
    d = ImageDraw.Draw(img)
    d.text((w // 2, 190), "THE QUENDREL", font=font(112), fill=rgba(0xE3B96B), anchor="mm", stroke_width=6,
           stroke_fill=rgba(0x111111))
    d.text((w // 2, 290), "Plan the job. Slip past the guards. Get away with it.", font=font(28),
           fill=rgba(0xFFFFFF), anchor="mm", stroke_width=3, stroke_fill=rgba(0x111111))
    return img


def maker_logo(w, h):
    """The maker's logo the game opens with: the name on a dark plate with a gold rim."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=18, fill=rgba(0x141A2C), outline=rgba(0xE3B96B), width=4)
    d.text((w // 2, h // 2 - 10), "TARNWICK", font=font(36), fill=rgba(0xE3B96B), anchor="mm")
    d.text((w // 2, h // 2 + 28), "presents", font=font(18), fill=rgba(0xD8D8D8), anchor="mm")
    return img


def shape_frame(name, w, h, shape, gray=False):
    if shape == "logo":
        return maker_logo(w, h)
    if shape == "title":
        return title_screen(w, h)
    if shape == "city":
        return city(w, h)
    if shape == "cityRiver":
        return city(w, h, river=True)
    if shape == "storePanel":
        return store_panel(w, h)
    if shape == "frame":
        return selection_frame(w, h)
    if shape == "storeItem":
        return store_item(name)
    colour = rgba(zlib.crc32(name.encode()) & 0xFFFFFF | 0x303030)
    if gray:
        colour = (200, 200, 200, 255)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    edge = rgba(0x111111)
    if shape == "dimmer":  # plain black: the definitions scale it over the screen and set its alpha
        d.rectangle([0, 0, w - 1, h - 1], fill=(0, 0, 0, 255))
    elif shape == "note":  # a dark card with a light rim, for light text
        d.rectangle([0, 0, w - 1, h - 1], fill=rgba(0x23283A), outline=rgba(0xE3B96B), width=4)
    elif shape == "paper":  # a ruled note
        d.rectangle([0, 0, w - 1, h - 1], fill=rgba(0xF2EAD3), outline=rgba(0x8A7F66), width=3)
        for y in range(48, h - 48, 28):
            d.line([24, y, w - 24, y], fill=rgba(0x9FB4CC), width=2)
    elif shape == "panel":
        d.rectangle([0, 0, w - 1, h - 1], fill=colour, outline=edge, width=max(1, min(w, h) // 16))
    elif shape == "bar":
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius=min(w, h) // 3, fill=colour, outline=edge)
    elif shape == "disc":
        d.ellipse([0, 0, w - 1, h - 1], fill=colour, outline=edge)
    elif shape == "ring":
        d.ellipse([0, 0, w - 1, h - 1], outline=colour, width=max(2, min(w, h) // 8))
    else:  # splat: a blob of a few discs
        for k in range(5):
            r = min(w, h) // 4
            cx = w // 2 + ((k * 37) % (w // 2)) - w // 4
            cy = h // 2 + ((k * 53) % (h // 2)) - h // 4
            d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=colour)
    return img


# Sheets whose frames are drawn edge to edge (the city map's tiles): each frame's border is
# repeated outwards, so no seam shows between two tiles.
EDGE_TO_EDGE = {"ui_map"}


def write_shape_sheets():
    for sheet, (table, separate_height) in SHEETS.items():
        widest = max(w for _, w, _, _ in table)
        width = 256
        while width < widest + 4:
            width *= 2
        write_atlas(sheet, [(n, shape_frame(n, w, h, s), None) for n, w, h, s in table], width,
                    extrude=sheet in EDGE_TO_EDGE)
        if separate_height:
            write_atlas(sheet + "_height", [(n, shape_frame(n, w, h, s, True), None) for n, w, h, s in table], width,
                        xml=False)


# --- Packing and writing -------------------------------------------------------------------

def trim(img):
    """The opaque part of img and its Sparrow frame (frameX, frameY, width, height)."""
    box = img.getbbox()
    if box is None or box == (0, 0, img.width, img.height):
        return img, None
    return img.crop(box), (-box[0], -box[1], img.width, img.height)


def pack(frames, width, gap):
    """Shelf packing in document order, `gap` pixels apart; returns positions and the height."""
    x = y = shelf = gap // 2
    shelf = 0
    places = []
    for _, img, _ in frames:
        if x + img.width + gap // 2 > width:
            x, y, shelf = gap // 2, y + shelf + gap, 0
        places.append((x, y))
        x += img.width + gap
        shelf = max(shelf, img.height)
    height = 1
    while height < y + shelf:
        height *= 2
    return places, height


def extruded(img):
    """img with its border pixels repeated one pixel outwards, so filtering at the frame's
    edge samples the frame, not its neighbour."""
    out = Image.new("RGBA", (img.width + 2, img.height + 2))
    out.paste(img.resize((img.width + 2, img.height + 2), Image.NEAREST))
    out.paste(img, (1, 1))
    return out


def write_atlas(name, frames, width, extrude=False, xml=True):
    """Writes name.png and, unless told otherwise (a height map shares its sheet's atlas), name.xml."""
    places, height = pack(frames, width, 3 if extrude else 1)
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="%s.png" width="%d" height="%d">' % (name, width, height)]
    for (frame_name, img, frame), (x, y) in zip(frames, places):
        if extrude:
            sheet.paste(extruded(img), (x - 1, y - 1))
        else:
            sheet.paste(img, (x, y))
        attrs = 'name="%s" x="%d" y="%d" width="%d" height="%d"' % (frame_name, x, y, img.width, img.height)
        if frame is not None:
            attrs += ' frameX="%d" frameY="%d" frameWidth="%d" frameHeight="%d"' % frame
        lines.append("    <SubTexture %s/>" % attrs)
    lines.append("</TextureAtlas>")
    sheet.save(os.path.join(OUT, name + ".png"), optimize=True)
    if not xml:
        return
    with open(os.path.join(OUT, name + ".xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    chars = []
    for who, palette in (("guard", GUARD), ("crew", CREW)):
        img, frame = trim(character(palette, None))
        chars.append(("%s_idle" % who, img, frame))
        for k in range(4):
            img, frame = trim(character(palette, k))
            chars.append(("%s_walk_%04d" % (who, k + 1), img, frame))
    write_atlas("characters", chars, 256)

    tiles = [(n, f(), None) for n, f in (("floor_wood", floor_wood), ("floor_tile", floor_tile),
                                           ("floor_carpet", floor_carpet), ("wall_brick", wall_brick),
                                           ("wall_concrete", wall_concrete))]
    write_atlas("tiles", tiles, 256, extrude=True)
    heights = [(n, Image.new("RGBA", img.size, (255, 255, 255, 255) if n.startswith("wall") else (0, 0, 0, 255)), None)
               for n, img, _ in tiles]
    write_atlas("tiles_height", heights, 256, extrude=True, xml=False)
    write_atlas("tiles2", [(n, f(), None) for n, f in LEVEL_TILES] + [("staffOnlySign", sign_staff_only(), None)],
                256, extrude=True)

    lights = []
    for n, f in (("light_round", light_round), ("light_cone", light_cone)):
        img, frame = trim(f())
        lights.append((n, img, frame))
    write_atlas("lights", lights, 256)

    write_atlas("ui", [(n, ui_icon(n), None) for n in UI_SPRITES] + [("helpScreen", help_screen(), None)] +
                heist_markers(), 640)
    write_shape_sheets()


if __name__ == "__main__":
    main()
