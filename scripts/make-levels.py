#!/usr/bin/env python3
"""Writes every level folder of the game under assets/maps/ from one table of levels, and the
tile sheet they share under assets/tilesheets/.

    python3 scripts/make-levels.py [output root]

The output root defaults to the repository's assets/ folder; a scratch folder receives the same
files (the content check re-runs the script there and compares byte for byte).

Each level folder F holds:
  F.json         the map in the Tiled JSON layout the loader reads: floor and wall tile layers
                 (64-pixel tiles, one tile per game unit) and an object layer (crew spawn points,
                 the getaway car, doors, lights, loot, guards with their patrol points and post,
                 civilians, cameras, the alarm button and its fuse box, the police's way in and
                 the civilians' ways out, the level's own buttons), laid out as a building beside
                 a street; the objects name the game's entity definitions (assets/definitions)
  info.json      the level info: "name" (the registered scene name), "music", "objectives",
                 "intel", "loot" and "mapEntity" (the level's polaroid on the city map)
  polaroid.png   the level's photo on the city map, drawn from the map
  objectives.png the picture of the level's objective overlay: the map on a paper card
The test level (assets/maps/testlevel) is written too: its map, its tile strip and its overlay.

Pure Python (zlib and struct write the PNGs): the output is deterministic.
"""
import json
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
TILE = 64

# --- Pictures ------------------------------------------------------------------------------


class Picture:
    """An RGBA image as rows of bytearrays, with the few drawing calls the levels need."""

    def __init__(self, w, h, colour=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.rows = [bytearray(bytes(colour) * w) for _ in range(h)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][4 * x:4 * x + 4] = bytes(colour)

    def get(self, x, y):
        return tuple(self.rows[y][4 * x:4 * x + 4])

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        x0, x1 = max(0, x0), min(self.w, x1)
        for y in range(max(0, y0), min(self.h, y1)):
            if x1 > x0:
                self.rows[y][4 * x0:4 * x1] = bytes(colour) * (x1 - x0)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def paste(self, other, x, y):
        for row in range(other.h):
            if 0 <= y + row < self.h:
                for col in range(other.w):
                    pixel = other.get(col, row)
                    if pixel[3]:
                        self.put(x + col, y + row, pixel)

    def crop(self, x, y, w, h):
        out = Picture(w, h)
        for row in range(h):
            out.rows[row][:] = self.rows[y + row][4 * x:4 * (x + w)]
        return out

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """An 8-bit RGBA, non-interlaced PNG (what the sheet scripts write) as a Picture."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            w, h, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour_type, interlace) == (8, 6, 0), path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    raw, stride = zlib.decompress(idat), 4 * w
    pic, previous = Picture(w, h), bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pic.rows[y], previous = line, line
    return pic


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_json(path, value):
    write(path, (json.dumps(value, indent=1) + "\n").encode())


# --- The tile strip --------------------------------------------------------------------------

# The atlas frames of the tile strip, in tile-id order; the levels add two street tiles.
ATLAS_TILES = ["floor_wood", "floor_tile", "floor_carpet", "wall_brick", "wall_concrete"]
WOOD, CHECKER, CARPET, BRICK, CONCRETE, ASPHALT, PAVEMENT = range(1, 8)
WALLS = (BRICK, CONCRETE)


def atlas_strip():
    """The atlas's floor and wall tiles side by side, one tile each, in ATLAS_TILES order."""
    atlas = read_png(os.path.join(ROOT, "assets", "spritesheets", "tiles.png"))
    frames = {}
    for line in open(os.path.join(ROOT, "assets", "spritesheets", "tiles.xml"), encoding="utf-8"):
        if "<SubTexture" in line:
            attrs = dict(part.split("=") for part in line.replace("/>", "").split()[1:])
            frames[attrs['name'].strip('"')] = [int(attrs[k].strip('"')) for k in ("x", "y")]
    strip = Picture(TILE * len(ATLAS_TILES), TILE)
    for i, name in enumerate(ATLAS_TILES):
        strip.paste(atlas.crop(*frames[name], TILE, TILE), i * TILE, 0)
    return strip


def street_tile(base, mark):
    tile = Picture(TILE, TILE, base)
    for k in range(0, TILE, 8):  # a fixed speckle, so the street is not flat
        tile.put((k * 37) % TILE, (k * 11 + 5) % TILE, mark)
        tile.put((k * 13 + 3) % TILE, (k * 29) % TILE, mark)
    return tile


def level_strip(atlas):
    strip = Picture(TILE * 7, TILE)
    strip.paste(atlas, 0, 0)
    strip.paste(street_tile((58, 58, 64, 255), (80, 80, 88, 255)), 5 * TILE, 0)
    pavement = street_tile((150, 146, 138, 255), (120, 116, 110, 255))
    pavement.rect(0, 0, TILE, 2, (110, 106, 100, 255))
    strip.paste(pavement, 6 * TILE, 0)
    return strip


def tile_colours(strip):
    """The mean colour of every tile, by tile id, for the pictures drawn from a map."""
    colours = {0: (24, 24, 28, 255)}
    for i in range(strip.w // TILE):
        sums = [0, 0, 0]
        for y in range(TILE):
            for x in range(i * TILE, (i + 1) * TILE):
                r, g, b, _ = strip.get(x, y)
                sums = [sums[0] + r, sums[1] + g, sums[2] + b]
        colours[i + 1] = tuple(s // (TILE * TILE) for s in sums) + (255,)
    return colours


# --- The levels ------------------------------------------------------------------------------

HEIST = "heist"    # a building with loot, guards and a way in
ROOMS = "rooms"    # rooms to enter and leave

# folder, registered scene name, kind, width, height, polaroid definition, objectives, loot,
# intel; the kinds "hideout", "jail", "kiosk", "knox" and "score" have their own furniture, and
# every other heist its building and security in SECURITY below.
LEVELS = [
    ("bar", "Bar", HEIST, 22, 16, "barPhoto", [("emptyTheTill", 1), ("crackTheSafe", 1)], 1500, None),
    ("minimart", "Minimart", HEIST, 26, 18, "minimartPhoto", [("emptyTheTill", 1), ("crackTheSafe", 1)], 2000, None),
    ("hideout", "Hideout", "hideout", 24, 16, None, [], 0, None),
    ("jail", "Jail", "jail", 22, 16, None, [], 0, None),
    ("tutorial_car", "Van Heist", ROOMS, 24, 16, None, [], 0, None),
    ("tutorial_kiosk", "Kiosk Snag", "kiosk", 24, 16, "kioskPhoto",
     [("emptyTheTill", 1), ("crackTheSafe", 1)], 1500, None),
    ("hardware", "Hardware Store", HEIST, 26, 18, "hardwareStorePhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 3000, None),
    ("jewellery_store", "Jewelry Store", HEIST, 28, 18, "jewelryStorePhoto",
     [("takeTheJewels", 1), ("crackTheSafe", 1)], 8000, None),
    ("warehouse", "Warehouse", HEIST, 32, 20, "warehousePhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 10000, None),
    ("horseplay", "Horseplay", HEIST, 30, 20, "horseplayPhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 12000, None),
    ("art_gallery", "Art Gallery", HEIST, 30, 20, "artGalleryPhoto",
     [("takeThePainting", 1), ("crackTheSafe", 1)], 20000, None),
    ("suspicious_alley", "Suspicious Alley", HEIST, 24, 16, "suspiciousAlleyPhoto",
     [("crackTheSafe", 1), ("stealTheLoot", 1)], 5000, None),
    ("big_bank", "Central BB Bank", HEIST, 34, 22, "centralBBBankPhoto",
     [("crackTheSafes", 2), ("takeTheGold", 1)], 50000, None),
    ("impound", "Police Impound", HEIST, 32, 20, "policeImpoundPhoto",
     [("crackTheSafe", 1), ("stealTheLoot", 1)], 15000, None),
    ("super_fly", "Super Fly", HEIST, 28, 18, "superFlyPhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 9000, None),
    ("diner", "Diner", HEIST, 26, 18, "dinerPhoto", [("emptyTheTill", 1), ("crackTheSafe", 1)], 4000, None),
    ("arcade", "Arcade", HEIST, 28, 18, "arcadePhoto", [("emptyTheTill", 1), ("crackTheSafe", 1)], 6000, None),
    ("pier", "Pier", HEIST, 30, 18, "pierPhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 11000, None),
    ("office", "Office", HEIST, 30, 20, "officePhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 16000, None),
    ("police_station", "Police Station", HEIST, 32, 22, "policeStationPhoto",
     [("crackTheSafes", 2), ("stealTheLoot", 1)], 25000, None),
    ("white_house", "Pres. Palace", HEIST, 36, 24, "whiteHousePhoto",
     [("crackTheSafes", 2), ("takeThePainting", 1)], 100000, None),
    ("casino", "Casino", HEIST, 34, 22, "casinoPhoto", [("emptyTheTill", 1), ("crackTheSafes", 2)], 80000, None),
    ("fort_access", "Fort Access", HEIST, 32, 22, "fortAccessPhoto", [("crackTheSafe", 1), ("takeTheGold", 1)], 30000, None),
    ("fort_knox", "Fort Knox", "knox", 18, 14, "fortKnoxPhoto", [("takeTheGold", 1)], 1000000, None),
    ("score", "Score", "score", 20, 14, None, [], 0, None),
]


def map_object(oid, name, definition, x, y, rotation=0, **properties):
    """A point object at the tile point (x, y) made from the named definition."""
    return {"id": oid, "name": name, "type": "", "visible": True, "rotation": rotation, "x": x * TILE,
            "y": y * TILE, "width": 0, "height": 0, "properties": dict({"entityDefinition": definition}, **properties)}


class Layout:
    """One level's tile layers and objects, in tile coordinates (x right, y down as in Tiled)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.floor = [PAVEMENT] * (w * h)
        self.walls = [0] * (w * h)
        self.objects = []

    def fill(self, layer, x0, y0, x1, y1, tile):
        for y in range(y0, y1):
            for x in range(x0, x1):
                layer[y * self.w + x] = tile

    def wall_box(self, x0, y0, x1, y1, tile):
        for x in range(x0, x1):
            self.walls[y0 * self.w + x] = self.walls[(y1 - 1) * self.w + x] = tile
        for y in range(y0, y1):
            self.walls[y * self.w + x0] = self.walls[y * self.w + x1 - 1] = tile

    def gap(self, x, y):
        self.walls[y * self.w + x] = 0

    def add(self, name, definition, x, y, rotation=0, **properties):
        """An object at the tile point (x, y); properties override components by class name."""
        self.objects.append(map_object(len(self.objects) + 1, name, definition, x, y, rotation, **properties))


def building(level):
    """The common shape: a street along the bottom with the car and the crew, a brick building
    above it with a front door, and a back room behind a concrete wall with a second door."""
    _, _, kind, w, h = level[:5]
    lay = Layout(w, h)
    street = h - 4
    lay.fill(lay.floor, 0, street, w, h, ASPHALT)
    x0, y0, x1, y1 = 2, 1, w - 2, street - 1
    lay.fill(lay.floor, x0, y0, x1, y1, WOOD)
    mid = (x0 + x1) // 2
    lay.fill(lay.floor, mid, y0, x1, y1, CARPET if kind != "score" else CHECKER)
    lay.wall_box(x0, y0, x1, y1, BRICK)
    for y in range(y0, y1):
        lay.walls[y * w + mid] = CONCRETE
    front = (x0 + mid) // 2
    inner = (y0 + y1) // 2
    lay.gap(front, y1 - 1)
    lay.gap(mid, inner)
    lay.add("frontDoor", "levelDoor", front + 0.5, y1 - 0.5)
    lay.add("backDoor", VERTICAL_DOORS["pick" if kind == "kiosk" else "open"], mid + 0.5, inner + 0.5)
    for i in range(3):
        lay.add("crewSpawn%d" % i, "goonSpawn", 2.5 + i, street + 2.5, GoonSpawnComponent="{goonIndex: %d}" % i)
    # The jail's drive goes on to the second tutorial, the Van Heist (its results' Continue).
    car = {"CarComponent": '{loadLevel: "Van Heist"}'} if kind == "jail" else {}
    lay.add("getawayCar", "hideoutVan" if kind == "hideout" else "getawayVan", w - 5, street + 2, **car)
    lay.add("frontLight", "lightRoom", (x0 + mid) / 2, (y0 + y1) / 2)
    lay.add("backLight", "lightRoom", (mid + x1) / 2, (y0 + y1) / 2)
    lay.add("streetLight", "lightRoom", w / 2, street + 2)
    return lay, (x0, y0, x1, y1, mid, inner)


# --- The heists -------------------------------------------------------------------------------

# Each heist's building and security, scaled to its place on the city map: the first jobs a shop
# with one guard, the later ones more rooms, guards with overlapping rounds, a guard at a post,
# cameras, a vault behind a lock or a keycard door and two safes.
#   split     where the concrete wall between the shop and the back room stands (0..1 of the width)
#   back      the back door: "open" (the guards' round goes through it) or "pick" (locked; picked)
#   vault     a vault at the top of the back room: None, "pick" or "keycard" (its door)
#   office    a side room at the top of the shop: None, "open" or "pick"; where the vault takes a
#             keycard, the keycard lies in the office's desk (or in a desk of the shop without one)
#   guards    guards walking the round; post: a guard standing at the post by the vault
#   people    the civilians, by definition
#   cameras   security cameras (0 to 4), on the alarm circuit with the alarm button; the fuse box
#             outside the building cuts the circuit
#   till      a till on the shop's counter; safes: one in the back room, a second in the vault
#   prize     the loot in the display case of the vault (or the back room), with the objective
#             emptying the case names
SECURITY = {
    "bar": dict(split=0.55, back="pick", guards=1, people=["shopkeeper", "civilianA"], till=True),
    "minimart": dict(back="pick", guards=1, people=["shopkeeper", "civilianB"], till=True),
    "hardware": dict(split=0.45, back="pick", guards=1, people=["shopkeeper"], cameras=1,
                     prize=("cashPileLoot", "stealTheLoot")),
    "jewellery_store": dict(split=0.5, back="open", vault="pick", guards=2, people=["shopkeeper", "civilianA"],
                            cameras=1, prize=("jewels", "takeTheJewels")),
    "warehouse": dict(split=0.4, back="open", vault="pick", guards=2, post=True, people=["civilianB"], cameras=1,
                      prize=("cashPileLoot", "stealTheLoot")),
    "horseplay": dict(split=0.5, back="open", vault="keycard", office="open", guards=2, post=True,
                      people=["civilianA", "civilianB"], cameras=1, prize=("cashPileLoot", "stealTheLoot")),
    "art_gallery": dict(split=0.45, back="open", vault="keycard", office="pick", guards=2, post=True,
                        people=["civilianA", "civilianB", "civilianA"], cameras=2, prize=("painting", "takeThePainting")),
    "big_bank": dict(split=0.45, back="open", vault="keycard", office="pick", guards=3, post=True,
                     people=["shopkeeper", "civilianA", "civilianB"], cameras=3, safes=2,
                     prize=("goldBars", "takeTheGold")),
    "impound": dict(split=0.55, back="pick", vault="keycard", office="open", guards=2, post=True,
                    people=["civilianB"], cameras=2, prize=("cashPileLoot", "stealTheLoot")),
    "suspicious_alley": dict(split=0.5, back="pick", guards=1, people=["civilianA"],
                             prize=("cashPileLoot", "stealTheLoot")),
    "super_fly": dict(split=0.5, back="open", vault="pick", guards=2, people=["civilianA", "civilianB"], cameras=1,
                      prize=("cashPileLoot", "stealTheLoot")),
    "diner": dict(split=0.6, back="pick", guards=1, post=True, people=["shopkeeper", "civilianA", "civilianB"],
                  cameras=1, till=True),
    "arcade": dict(split=0.55, back="open", vault="pick", guards=2, people=["shopkeeper", "civilianB"], cameras=1,
                   till=True),
    "pier": dict(split=0.45, back="open", vault="pick", guards=2, post=True, people=["civilianA"], cameras=2,
                 prize=("cashPileLoot", "stealTheLoot")),
    "office": dict(split=0.5, back="open", vault="keycard", office="pick", guards=3, people=["civilianA", "civilianB"],
                   cameras=2, prize=("cashPileLoot", "stealTheLoot")),
    "police_station": dict(split=0.5, back="open", vault="keycard", office="pick", guards=3, post=True,
                           people=["civilianB"], cameras=3, safes=2, prize=("cashPileLoot", "stealTheLoot")),
    "white_house": dict(split=0.45, back="open", vault="keycard", office="pick", guards=4, post=True,
                        people=["civilianA", "civilianB"], cameras=4, safes=2, prize=("painting", "takeThePainting")),
    "casino": dict(split=0.55, back="open", vault="keycard", office="pick", guards=3, post=True,
                   people=["shopkeeper", "civilianA", "civilianB", "civilianA"], cameras=3, safes=2, till=True),
    "fort_access": dict(split=0.5, back="open", vault="keycard", office="pick", guards=4, post=True, people=[],
                        cameras=4, prize=("goldBars", "takeTheGold")),
}
# What each heist holds for the jobs after it (docs/campaign.md): map folder -> the item
# definitions (assets/definitions/MemoEntityDefinitions.hx) that lie in the level's safe beside
# its cash, in place of the safe's own blank note. A crew member who gets away holding one
# unlocks what it names.
UNLOCKS = {
    "tutorial_kiosk": ["memoMinimart"],
    "bar": ["memoDiner"],
    "minimart": ["memoJewelryStore", "memoHardwareStore"],
    "diner": ["memoArcade"],
    "hardware": ["memoSuperFly"],
    "jewellery_store": ["memoWarehouse"],
    "arcade": ["memoPier"],
    "super_fly": ["memoOffice"],
    "warehouse": ["memoHorseplay", "memoPoliceImpound"],
    "pier": ["memoSuspiciousAlley"],
    "office": ["documentArtGallery"],
    "horseplay": ["memoPoliceStation"],
    "impound": ["truckKeys"],
    "art_gallery": ["memoCasino"],
    "police_station": ["fileBigBank"],
    "casino": ["memoPalace"],
    "big_bank": ["memoFortAccess"],
    "white_house": ["documentKnoxVault"],
    "fort_access": ["fortKey"],
}
SAFE_ITEMS = ["cashPileLoot"]  # of the levelSafe definition's own items


def safe_contents(folder):
    """The safe's InventoryComponent override: its cash and the level's unlocks; none for a
    level without unlocks (the definition's own items stand)."""
    if folder not in UNLOCKS:
        return {}
    return {"InventoryComponent": "{items: [%s]}" % ", ".join('"%s"' % i for i in SAFE_ITEMS + UNLOCKS[folder])}


DOORS = {"open": "levelDoor", "pick": "levelDoorLocked", "keycard": "levelDoorKeycard"}
# The back door stands in the wall that runs up and down: its leaf lies along y.
VERTICAL_DOORS = {"open": "levelDoorVertical", "pick": "levelDoorLockedVertical", "keycard": "levelDoorKeycardVertical"}
# The alarm circuit: the cameras see and the alarm button calls the police while it has power.
CAMERA_CIRCUIT = '{circuit: "alarms", toggleComponents: ["FieldOfViewComponent", "EyewitnessComponent"]}'
ALARM_CIRCUIT = '{circuit: "alarms", toggleComponents: ["HotspotComponent"]}'


def heist_building(level):
    """A heist's building: the street with the car and the crew; a brick building with the shop
    (its front door on the street), an optional office at the top of the shop, the back room
    behind a concrete wall and an optional vault at the top of the back room; the guards, their
    round and post, the civilians, the cameras, the alarm button and the fuse box; the police's
    way in and the civilians' ways out on the street. Returns the layout."""
    folder, _, _, w, h = level[:5]
    spec = SECURITY[folder]
    lay = Layout(w, h)
    street = h - 4
    lay.fill(lay.floor, 0, street, w, h, ASPHALT)
    x0, y0, x1, y1 = 2, 1, w - 2, street - 1
    mid = x0 + int((x1 - x0) * spec.get("split", 0.5))
    lay.fill(lay.floor, x0, y0, mid, y1, WOOD)
    lay.fill(lay.floor, mid, y0, x1, y1, CARPET)
    lay.wall_box(x0, y0, x1, y1, BRICK)
    for y in range(y0, y1):
        lay.walls[y * w + mid] = CONCRETE
    front = (x0 + mid) // 2
    inner = (y0 + y1) // 2 + 1
    lay.gap(front, y1 - 1)
    lay.gap(mid, inner)
    lay.add("frontDoor", "levelDoor", front + 0.5, y1 - 0.5)
    lay.add("backDoor", VERTICAL_DOORS[spec["back"]], mid + 0.5, inner + 0.5)
    # The office: rows y0 + 1 .. y0 + 3 of the shop, its door near the outer wall.
    shop_top = y0 + 1
    if spec.get("office"):
        wall = y0 + 4
        lay.fill(lay.floor, x0, y0, mid, wall, CHECKER)
        for x in range(x0, mid):
            lay.walls[wall * w + x] = CONCRETE
        lay.gap(x0 + 2, wall)
        lay.add("officeDoor", DOORS[spec["office"]], x0 + 2.5, wall + 0.5)
        shop_top = wall + 1
    # The vault: rows y0 + 1 .. y0 + 3 of the back room, its door in the middle of its wall.
    back_top = y0 + 1
    vault_door = None
    if spec.get("vault"):
        wall = y0 + 4
        lay.fill(lay.floor, mid, y0, x1, wall, CHECKER)
        for x in range(mid, x1):
            lay.walls[wall * w + x] = CONCRETE
        vault_door = ((mid + x1) // 2, wall)
        lay.gap(*vault_door)
        lay.add("vaultDoor", DOORS[spec["vault"]], vault_door[0] + 0.5, wall + 0.5)
        back_top = wall + 1
    for i in range(3):
        lay.add("crewSpawn%d" % i, "goonSpawn", 2.5 + i, street + 2.5, GoonSpawnComponent="{goonIndex: %d}" % i)
    lay.add("getawayCar", "getawayVan", w - 5, street + 2)
    lay.add("frontLight", "lightRoom", (x0 + mid) / 2, (shop_top + y1) / 2)
    lay.add("backLight", "lightRoom", (mid + x1) / 2, (back_top + y1) / 2)
    lay.add("streetLight", "lightRoom", w / 2, street + 2)
    if spec.get("vault"):
        lay.add("vaultLight", "lightRoom", (mid + x1) / 2, y0 + 2.5)

    # What there is to take: the till on the shop's counter, a safe in the back room, a second
    # one and the prize's display case in the vault.
    back_mid = (back_top + y1 - 1) / 2
    if spec.get("till"):
        lay.add("till", "till", mid - 1.5, y1 - 2.5)
    lay.add("safe", "levelSafe", x1 - 2.5, back_mid + 1, **safe_contents(folder),
            **({"ObjectiveComponent": '{name: "crackTheSafes"}'} if spec.get("safes", 1) > 1 else {}))
    lay.add("loot", "cashPileLoot", x1 - 2.5, back_mid - 1)
    if spec.get("safes", 1) > 1:
        lay.add("vaultSafe", "levelSafe", x1 - 2.5, y0 + 2.5, ObjectiveComponent='{name: "crackTheSafes"}')
    if spec.get("prize"):
        definition, objective = spec["prize"]
        at = (mid + 2.5, y0 + 2.5) if spec.get("vault") else (x1 - 4.5, back_mid)
        lay.add("prize", "displayCase", *at, InventoryComponent='{items: ["%s"]}' % definition,
                ObjectiveComponent='{name: "%s"}' % objective)
    if spec.get("vault") == "keycard":
        desk = (mid - 2.5, y0 + 2.5) if spec.get("office") else (x0 + 1.5, shop_top + 1.5)
        lay.add("keycardDesk", "keycardDesk", *desk)

    # The guards' round, in name order: along the shop and, through an open back door, the back
    # room; each guard starts at its own point of it, so their cones sweep the rooms in turn.
    round_points = [(x0 + 1.5, shop_top + 0.5), (x0 + 1.5, y1 - 2.5), (mid - 1.5, y1 - (4.5 if spec.get("till") else 2.5))]
    if spec["back"] == "open":
        round_points += [(mid + 1.5, y1 - 2.5), (x1 - 1.5, y1 - 2.5), (x1 - 1.5, back_top + 0.5), (mid + 1.5, back_top + 0.5)]
    else:
        round_points += [(mid - 1.5, shop_top + 0.5)]
    for i, (px, py) in enumerate(round_points):
        lay.add("patrol%s" % "ABCDEFGH"[i], "patrolPoint", px, py)
    for g in range(spec["guards"]):
        px, py = round_points[(g * len(round_points)) // spec["guards"]]
        lay.add("guard" if g == 0 else "guard%d" % (g + 1), "guard", px + 0.5, py)
    if spec.get("post"):
        # The post stands before the vault door, or beside the back door without a vault; its
        # guard starts a step away and walks to it.
        post = (vault_door[0] + 0.5, vault_door[1] + 2.5) if vault_door else (mid - 1.5, inner + 0.5)
        lay.add("guardPost", "guardPost", *post)
        lay.add("postGuard", "guardStationary", post[0] - 1, post[1] + 1)

    # The people of the shop, walking about in it.
    for i, definition in enumerate(spec["people"]):
        lay.add("civilian%d" % (i + 1), definition, x0 + 3.5 + 2 * (i % 3), shop_top + 2 + (i // 3) * 2)

    # The alarm circuit: the cameras in the rooms' corners, the alarm button the guards run to,
    # and its fuse box on the pavement, where the crew can cut the circuit.
    cameras = [(x1 - 1.5, back_top + 0.5, 225), (x0 + 1.5, y1 - 2.5, 45), (mid + 1.5, y0 + 1.5, 315),
               (mid + 1.5, y1 - 2.5, 45)]
    if not spec.get("vault"):
        cameras[2] = (mid - 1.5, shop_top + 0.5, 225)
    for i, (cx, cy, rotation) in enumerate(cameras[:spec.get("cameras", 0)]):
        lay.add("camera%d" % (i + 1), "securityCamera", cx, cy, rotation=rotation, CircuitComponent=CAMERA_CIRCUIT)
    alarm = {"CircuitComponent": ALARM_CIRCUIT} if spec.get("cameras") else {}
    lay.add("alarmButton", "alarmButton", x0 + 1.5, (shop_top + y1 - 1) / 2, **alarm)
    if spec.get("cameras"):
        lay.add("fuseBox", "alarmFuseBox", x1 - 7.5, street - 0.5)

    # The street: the police arrive from both ends, more of them from the left; the civilians
    # flee to either end.
    lay.add("policeArrivalA", "policeArrivalPoint", 0.5, street + 1.5)
    lay.add("policeArrivalB", "policeArrivalPoint", w - 0.5, street + 1.5)
    lay.add("spawnWhenCopDies", "policeReinforcementPoint", 0.5, street + 2.5)
    lay.add("exitWest", "fleePoint", 0.5, street + 3.5)
    lay.add("exitEast", "fleePoint", w - 0.5, street + 3.5)
    return lay


def has_till(level):
    return level[2] == "kiosk"


def furnish(level, lay, rooms):
    folder, _, kind, w, h = level[:5]
    x0, y0, x1, y1, mid, inner = rooms
    back = ((mid + x1) / 2, (y0 + y1) / 2)
    if kind in (HEIST, "kiosk"):
        lay.add("loot", "cashPileLoot", back[0], back[1] - 1)
        lay.add("safe", "levelSafe", back[0] + 1, back[1] + 1, **safe_contents(folder))
        lay.add("shopkeeper", "shopkeeper", mid - 2, y0 + 2)
        # The guard walks the staff-only back room, behind the locked back door, whose key he
        # carries: he unlocks it when his way leads out (to the alarm button in the front room).
        keys = {"InventoryComponent": '{items: ["servicePistol", "pistolAmmo", "doorKey"]}'} if kind == "kiosk" else {}
        lay.add("guard", "guard", mid + 2.5, y0 + 2, **keys)
        # The guard's round, in name order, around the back room's safe and cash.
        posts = [(mid + 2.5, y0 + 1.5), (mid + 2.5, y1 - 2.5), (x1 - 2.5, y1 - 2.5), (x1 - 2.5, y0 + 1.5)]
        for i, (px, py) in enumerate(posts):
            lay.add("patrol%s" % "ABCD"[i], "patrolPoint", px, py)
    if has_till(level):
        lay.add("till", "till", mid - 1.5, y1 - 2.5)
    if kind == "hideout":
        # The store and hiring buttons are screen elements: the map brings them in at their
        # place on the screen, not at a point of the floor.
        lay.add("hideoutStore", "hideoutStore", back[0] - 1, back[1], TransformComponent="{x: 500, y: 40}")
        lay.add("hideoutHire", "hideoutHire", back[0] + 1, back[1], TransformComponent="{x: 780, y: 40}")
    elif kind == "jail":
        # A button of the screen: its place is in screen pixels, the definition's own, not the map's.
        lay.add("skipTutorial", "skipTutorial", w - 2, 0.5, TransformComponent="{x: 700, y: 40}")
    elif kind == "knox":
        lay.add("knoxHaul", "knoxHaul", w - 7, h - 2)
    elif kind == "score":
        lay.add("finalScoreContainer", "finalScoreContainer", w / 2, h / 2)


def kiosk_security(level, lay, rooms):
    """Kiosk Snag's security: the back room is staff only, the guard calls the police from the
    alarm button by the front room's wall, the police come in from both ends of the street and
    the shopkeeper flees out of the front door."""
    if level[2] != "kiosk":
        return
    x0, y0, x1, y1, mid, inner = rooms
    street = lay.h - 4
    lay.add("staffOnly", "restrictedArea", (mid + 1 + x1 - 1) / 2, (y0 + 1 + y1 - 1) / 2,
            ColliderComponent="{width: %d, height: %d}" % (x1 - mid - 2, y1 - y0 - 2))
    lay.add("alarmButton", "alarmButton", x0 + 1.5, inner + 0.5)
    lay.add("policeArrivalWest", "policeArrivalPoint", 0.5, street + 1.5)
    lay.add("policeArrivalEast", "policeArrivalPoint", lay.w - 0.5, street + 1.5)
    lay.add("policeReinforcement", "policeReinforcementPoint", 0.5, street + 2.5)
    lay.add("shopExit", "fleePoint", (x0 + mid) // 2 + 0.5, street + 1.5)


def seasonal_groups(level, rooms):
    """The kiosk's two dressings: the map loader builds the one whose "levelState" is the
    season's tag."""
    if level[2] != "kiosk":
        return []
    x0, y0 = rooms[:2]
    groups = []
    for state, definition in (("default", "lightRoom"), ("halloween", "lightCone")):
        objects = [map_object(100 + len(groups) * 10 + i, "%sDressing%d" % (state, i), definition,
                              x0 + 1.5 + i * 3, y0 + 1) for i in range(2)]
        groups.append(object_group(state, objects, {"levelState": state}))
    return groups


def object_group(name, objects, properties=None):
    group = {"type": "objectgroup", "name": name, "visible": True, "opacity": 1, "draworder": "topdown",
             "x": 0, "y": 0, "objects": objects}
    if properties:
        group["properties"] = properties
    return group


def tile_layer(name, w, h, data):
    return {"type": "tilelayer", "name": name, "visible": True, "opacity": 1, "x": 0, "y": 0,
            "width": w, "height": h, "data": data}


FULL = {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": TILE, "height": TILE}]}}


def level_map(lay, extra_groups):
    tileset = {"firstgid": 1, "name": "level_tiles", "image": "level_tiles.png", "imagewidth": TILE * 7,
               "imageheight": TILE, "tilewidth": TILE, "tileheight": TILE, "margin": 0, "spacing": 0,
               "tilecount": 7, "columns": 7,
               "tileproperties": {str(t - 1): {"entityDefinition": "wall"} for t in WALLS},
               "tiles": {str(t - 1): FULL for t in WALLS}}
    return {"version": 1, "tiledversion": "1.1.5", "orientation": "orthogonal", "renderorder": "right-down",
            "width": lay.w, "height": lay.h, "tilewidth": TILE, "tileheight": TILE,
            "nextobjectid": 200, "tilesets": [tileset],
            "layers": [tile_layer("floor", lay.w, lay.h, lay.floor), tile_layer("walls", lay.w, lay.h, lay.walls),
                       object_group("objects", lay.objects)] + extra_groups}


def level_info(level):
    _, name, kind, _, _, photo, objectives, loot, intel = level
    info = {"name": name}
    if kind in ("hideout", "score"):
        info["music"] = "musicMap"
    if objectives:
        info["objectives"] = [{"name": n, "requireAmount": k} for n, k in objectives]
    if intel:
        info["intel"] = intel
    if loot:
        info["loot"] = loot
    if photo:
        info["mapEntity"] = photo
    return info


# --- Pictures drawn from a map ---------------------------------------------------------------

MARKS = {"getawayVan": (230, 200, 40, 255), "hideoutVan": (230, 200, 40, 255), "levelDoor": (150, 90, 40, 255),
         "levelDoorLocked": (150, 90, 40, 255), "cashPileLoot": (80, 200, 90, 255), "jewels": (80, 200, 90, 255),
         "painting": (80, 200, 90, 255), "goldBars": (240, 200, 60, 255), "knoxHaul": (240, 200, 60, 255),
         "levelSafe": (120, 120, 130, 255), "till": (120, 120, 130, 255), "guard": (60, 90, 220, 255),
         "guardStationary": (60, 90, 220, 255), "levelDoorKeycard": (150, 90, 40, 255),
         "levelDoorVertical": (150, 90, 40, 255), "levelDoorLockedVertical": (150, 90, 40, 255),
         "levelDoorKeycardVertical": (150, 90, 40, 255), "keycardDesk": (120, 120, 130, 255), "securityCamera": (200, 60, 200, 255),
         "alarmFuseBox": (200, 60, 200, 255), "displayCase": (80, 200, 90, 255)}
CREW_MARK = (220, 60, 50, 255)


def map_picture(lay, colours, scale):
    pic = Picture(lay.w * scale, lay.h * scale)
    for y in range(lay.h):
        for x in range(lay.w):
            tile = lay.walls[y * lay.w + x] or lay.floor[y * lay.w + x]
            pic.rect(x * scale, y * scale, (x + 1) * scale, (y + 1) * scale, colours[tile])
    for o in lay.objects:
        props = o["properties"]
        colour = CREW_MARK if "GoonSpawnComponent" in props else MARKS.get(props.get("entityDefinition"))
        if colour:
            pic.disc(o["x"] * scale / TILE, o["y"] * scale / TILE, max(1.5, scale * 0.6), colour)
    return pic


def polaroid(lay, colours):
    """A white-framed photo of the map, 120 pixels wide, its picture square and centred."""
    side = 100
    photo = map_picture(lay, colours, -(-side // max(lay.w, lay.h)))  # fills the frame; the edges may be cut
    card = Picture(120, 136, (246, 243, 232, 255))
    card.rect(0, 135, 120, 136, (200, 196, 186, 255))
    frame = Picture(side, side, (24, 24, 28, 255))
    frame.paste(photo.crop(max(0, (photo.w - side) // 2), max(0, (photo.h - side) // 2),
                           min(side, photo.w), min(side, photo.h)), max(0, (side - photo.w) // 2),
                max(0, (side - photo.h) // 2))
    card.paste(frame, 10, 10)
    return card


def objectives_picture(lay, colours):
    """The objective overlay's picture: the map on a paper card. The objectives themselves are
    the panel's text lines, which turn green when done; the card draws no boxes of its own,
    which could never be ticked."""
    photo = map_picture(lay, colours, 3)
    panel = Picture(photo.w + 16, photo.h + 16, (236, 228, 206, 235))
    panel.paste(photo, 8, 8)
    return panel


# --- The test level --------------------------------------------------------------------------

TEST_W, TEST_H = 12, 9


def test_level():
    """The small level of the whole-system tests: a floor, walls with a door-shaped gap, a few
    objects (the guard's post and patrol among them) and an image layer."""
    W, H = TEST_W, TEST_H
    floor = [1] * (W * H)
    for y in range(2, 6):
        for x in range(7, 11):
            floor[y * W + x] = 3  # a carpeted room
    walls = [0] * (W * H)
    for x in range(W):
        walls[x] = walls[(H - 1) * W + x] = 4
    for y in range(H):
        walls[y * W] = walls[y * W + W - 1] = 4
    for y in range(1, H - 1):
        if y not in (4, 5):  # the door gap
            walls[y * W + 6] = 5
    tileset = {
        "firstgid": 1, "name": "testlevel_tiles", "image": "tiles.png",
        "imagewidth": TILE * len(ATLAS_TILES), "imageheight": TILE, "tilewidth": TILE, "tileheight": TILE,
        "margin": 0, "spacing": 0, "tilecount": len(ATLAS_TILES), "columns": len(ATLAS_TILES),
        "tileproperties": {"3": {"entityDefinition": "wall"}, "4": {"entityDefinition": "wall"}},
        "tiles": {"3": FULL, "4": FULL},
    }

    def obj(i, **kw):
        o = {"id": i, "name": "", "type": "", "visible": True, "rotation": 0, "x": 0, "y": 0,
             "width": 0, "height": 0, "properties": {}}
        o.update(kw)
        return o

    def spot(i, name, x, y, **properties):
        return obj(i, name=name, x=x * TILE, y=y * TILE,
                   properties=dict({"entityDefinition": "guardSpot"}, **properties))

    objects = [
        # Items on the floor (first in the list, so last in the top-down order): loot that does
        # not come back is left to the save, a key card that comes back is made.
        obj(9, name="cashBag", x=10.5 * TILE, y=7.5 * TILE, properties={"entityDefinition": "cashBag"}),
        obj(10, name="keyCard", x=1.5 * TILE, y=7.5 * TILE, properties={"entityDefinition": "keyCard"}),
        spot(1, "guardPost", 3, 3, category="guard", facing="90", patrolTime="4"),
        obj(2, name="safe", x=9 * TILE, y=3 * TILE, width=TILE // 2, height=TILE // 2,
            properties={"entityDefinition": "loot"}),
        obj(3, name="pillar", x=2 * TILE, y=6 * TILE, width=TILE // 2, height=TILE // 2, ellipse=True),
        obj(4, name="ramp", x=4 * TILE, y=7 * TILE,
            polygon=[{"x": 0, "y": 0}, {"x": TILE, "y": 0}, {"x": 0, "y": -TILE // 2}]),
        obj(5, name="crate", gid=2, x=8 * TILE, y=7 * TILE, width=TILE, height=TILE),
        # The guard's round, in name order: one post on this side of the door, two beyond it.
        spot(6, "patrolA", 1.5, 1.5, group="guardPatrol"),
        spot(7, "patrolB", 9.5, 2.5, group="guardPatrol"),
        spot(8, "patrolC", 9.5, 6.5, group="guardPatrol"),
    ]
    return {
        "version": 1, "tiledversion": "1.1.5", "orientation": "orthogonal", "renderorder": "right-down",
        "width": W, "height": H, "tilewidth": TILE, "tileheight": TILE, "nextobjectid": 11,
        "tilesets": [tileset],
        "layers": [
            tile_layer("floor", W, H, floor),
            tile_layer("walls", W, H, walls),
            object_group("objects", objects),
            {"type": "imagelayer", "name": "testlevel_overlay", "image": "overlay.png", "visible": True,
             "opacity": 1, "x": 0, "y": 0, "properties": {"layer": "1"}},
        ],
    }


def test_overlay():
    overlay = Picture(TEST_W * TILE // 4, TEST_H * TILE // 4)
    overlay.disc(40, 40, 20, (255, 230, 120, 90))
    return overlay


# --- Writing ---------------------------------------------------------------------------------

def main():
    atlas = atlas_strip()
    strip = level_strip(atlas)
    colours = tile_colours(strip)
    write(os.path.join(OUT, "tilesheets", "level_tiles.png"), strip.png())
    test_folder = os.path.join(OUT, "maps", "testlevel")
    write_json(os.path.join(test_folder, "testlevel.json"), test_level())
    write(os.path.join(test_folder, "tiles.png"), atlas.png())
    write(os.path.join(test_folder, "overlay.png"), test_overlay().png())
    for level in LEVELS:
        folder = level[0]
        if folder in SECURITY:
            lay, rooms = heist_building(level), None
        else:
            lay, rooms = building(level)
            furnish(level, lay, rooms)
            kiosk_security(level, lay, rooms)
        path = os.path.join(OUT, "maps", folder)
        write_json(os.path.join(path, folder + ".json"), level_map(lay, seasonal_groups(level, rooms)))
        write_json(os.path.join(path, "info.json"), level_info(level))
        write(os.path.join(path, "polaroid.png"), polaroid(lay, colours).png())
        write(os.path.join(path, "objectives.png"), objectives_picture(lay, colours).png())


if __name__ == "__main__":
    main()
