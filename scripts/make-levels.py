#!/usr/bin/env python3
"""Writes every level folder of the game under assets/maps/ and the tile sheet they share under
assets/tilesheets/: each heist from its floor plan (scripts/levels/), the hideout, the jail, the
Van Heist and the score from the small table of places below.

    python3 scripts/make-levels.py [output root]

The output root defaults to the repository's assets/ folder; a scratch folder receives the same
files (the content check re-runs the script there and compares byte for byte).

Each level folder F holds:
  F.json         the map in the Tiled JSON layout the loader reads: floor and wall tile layers
                 (64-pixel tiles, one tile per game unit) and an object layer; a heist's come
                 from its plan (the legend is in scripts/levels/plan.py), the other places' are
                 laid out as a building beside a street; the objects name the game's entity
                 definitions (assets/definitions)
  info.json      the level info: "name" (the registered scene name), "music", "objectives",
                 "intel", "loot" and "mapEntity" (the level's polaroid on the city map)
  polaroid.png   the level's photo on the city map, drawn from the map
  objectives.png the picture of the level's objective overlay: the map on a paper card
The test level (assets/maps/testlevel) is written too: its map, its tile strip and its overlay.

UNLOCKS below is the campaign's path in the maps: which items each heist holds for the jobs
after it (docs/campaign.md); each plan names the object that holds them.

Pure Python (zlib and struct write the PNGs): the output is deterministic.
"""
import json
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # the content check runs the script from the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levels import fortress, large, middle, sites, small  # noqa: E402
from levels.plan import (ASPHALT, BRICK, CARPET, CHECKER, CONCRETE_WALL, CREW_SPAWNS, PLAN_TILES, SEE_THROUGH, SOLID,  # noqa: E402
                         TILE_COUNT, TILE_TYPES, WOOD, Layout, build, map_object)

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

# The atlas frames of the tile strip, in tile-id order: five of the tile atlas, the two street
# tiles drawn here, then the floor plans' own tiles of the second tile atlas (plan.PLAN_TILES).
ATLAS_TILES = ["floor_wood", "floor_tile", "floor_carpet", "wall_brick", "wall_concrete"]


def atlas_frames(sheet):
    atlas = read_png(os.path.join(ROOT, "assets", "spritesheets", sheet + ".png"))
    frames = {}
    for line in open(os.path.join(ROOT, "assets", "spritesheets", sheet + ".xml"), encoding="utf-8"):
        if "<SubTexture" in line:
            attrs = dict(part.split("=") for part in line.replace("/>", "").split()[1:])
            frames[attrs['name'].strip('"')] = [int(attrs[k].strip('"')) for k in ("x", "y")]
    return atlas, frames


def atlas_strip(sheet="tiles", names=ATLAS_TILES):
    """The atlas's tiles side by side, one tile each, in the order of the names."""
    atlas, frames = atlas_frames(sheet)
    strip = Picture(TILE * len(names), TILE)
    for i, name in enumerate(names):
        strip.paste(atlas.crop(*frames[name], TILE, TILE), i * TILE, 0)
    return strip


def street_tile(base, mark):
    tile = Picture(TILE, TILE, base)
    for k in range(0, TILE, 8):  # a fixed speckle, so the street is not flat
        tile.put((k * 37) % TILE, (k * 11 + 5) % TILE, mark)
        tile.put((k * 13 + 3) % TILE, (k * 29) % TILE, mark)
    return tile


def level_strip(atlas):
    strip = Picture(TILE * TILE_COUNT, TILE)
    strip.paste(atlas, 0, 0)
    strip.paste(street_tile((58, 58, 64, 255), (80, 80, 88, 255)), 5 * TILE, 0)
    pavement = street_tile((150, 146, 138, 255), (120, 116, 110, 255))
    pavement.rect(0, 0, TILE, 2, (110, 106, 100, 255))
    strip.paste(pavement, 6 * TILE, 0)
    strip.paste(atlas_strip("tiles2", PLAN_TILES), 7 * TILE, 0)
    return strip


def tile_colours(strip):
    """The mean colour of every tile, by tile id, its pixels weighted by their opacity, for the
    pictures drawn from a map."""
    colours = {0: (24, 24, 28, 255)}
    for i in range(strip.w // TILE):
        sums = [0, 0, 0, 0]
        for y in range(TILE):
            for x in range(i * TILE, (i + 1) * TILE):
                r, g, b, a = strip.get(x, y)
                sums = [sums[0] + r * a, sums[1] + g * a, sums[2] + b * a, sums[3] + a]
        colours[i + 1] = tuple(s // max(1, sums[3]) for s in sums[:3]) + (255,)
    return colours


# --- The campaign ----------------------------------------------------------------------------

# What each heist holds for the jobs after it, by level folder: the definitions of the items that
# unlock a level, a store item or a target when a crew member gets away holding them
# (assets/definitions/MemoEntityDefinitions.hx). Each plan names the object that holds them.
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
    "suspicious_alley": [],
    "art_gallery": ["memoCasino"],
    "police_station": ["fileBigBank"],
    "casino": ["memoPalace"],
    "big_bank": ["memoFortAccess"],
    "white_house": ["documentKnoxVault"],
    "fort_access": ["fortKey"],
    "fort_knox": [],
}

# --- The places that are not heists ----------------------------------------------------------

ROOMS = "rooms"    # rooms to enter and leave
HIDEOUT_SPAWNS = 6  # the hideout's crew spawn points

# folder, registered scene name, kind, width, height; the kinds "hideout", "jail" and "score"
# have their own furniture. Their objects are what the scenes and their tests look up.
PLACES = [
    ("hideout", "Hideout", "hideout", 24, 16),
    ("jail", "Jail", "jail", 22, 16),
    ("tutorial_car", "Van Heist", ROOMS, 24, 16),
    ("score", "Score", "score", 20, 14),
]
# Every heist's floor plan, by size.
PLANS = small.PLANS + middle.PLANS + sites.PLANS + large.PLANS + fortress.PLANS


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
        lay.walls[y * w + mid] = CONCRETE_WALL
    front = (x0 + mid) // 2
    inner = (y0 + y1) // 2
    lay.gap(front, y1 - 1)
    lay.gap(mid, inner)
    lay.add("frontDoor", "levelDoor", front + 0.5, y1 - 0.5)
    lay.add("backDoor", "levelDoorVertical", mid + 0.5, inner + 0.5)
    # The crew's spawn points, in index order: the hideout stands the whole crew (the hired
    # ones too), a level as many as the van seats.
    for i in range(HIDEOUT_SPAWNS if kind == "hideout" else CREW_SPAWNS):
        lay.add("crewSpawn%d" % i, "goonSpawn", 2.5 + i, street + 2.5, GoonSpawnComponent="{goonIndex: %d}" % i)
    # The jail's drive goes on to the second tutorial, the Van Heist (its results' Continue).
    car = {"CarComponent": '{loadLevel: "Van Heist"}'} if kind == "jail" else {}
    lay.add("getawayCar", "hideoutVan" if kind == "hideout" else "getawayVan", w - 5, street + 2, **car)
    lay.add("frontLight", "lightRoom", (x0 + mid) / 2, (y0 + y1) / 2)
    lay.add("backLight", "lightRoom", (mid + x1) / 2, (y0 + y1) / 2)
    lay.add("streetLight", "lightRoom", w / 2, street + 2)
    return lay, (x0, y0, x1, y1, mid, inner)


def furnish(level, lay, rooms):
    _, _, kind, w, h = level[:5]
    x0, y0, x1, y1, mid, inner = rooms
    back = ((mid + x1) / 2, (y0 + y1) / 2)
    if kind == "hideout":
        # The store and hiring buttons are screen elements: the map brings them in at their
        # place on the screen, not at a point of the floor.
        lay.add("hideoutStore", "hideoutStore", back[0] - 1, back[1], TransformComponent="{x: 500, y: 40}")
        lay.add("hideoutHire", "hideoutHire", back[0] + 1, back[1], TransformComponent="{x: 780, y: 40}")
    elif kind == "jail":
        # A button of the screen: its place is in screen pixels, the definition's own, not the map's.
        lay.add("skipTutorial", "skipTutorial", w - 2, 0.5, TransformComponent="{x: 700, y: 40}")
    elif kind == "score":
        lay.add("finalScoreContainer", "finalScoreContainer", w / 2, h / 2)


def seasonal_groups(plan):
    """Kiosk Snag's two dressings: the map loader builds the one whose "levelState" is the
    season's tag."""
    if plan.folder != "tutorial_kiosk":
        return []
    groups = []
    for state, definition in (("default", "lightRoom"), ("halloween", "lightCone")):
        objects = [map_object(100 + len(groups) * 10 + i, "%sDressing%d" % (state, i), definition,
                              7.5 + i * 3, 3) for i in range(2)]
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
    """The Tiled map of a layout: the solid tiles make the level's combined wall, the see-through
    ones (windows, fences, counters) are obstacles that stop the feet and not the sight."""
    barriers = {str(t - 1): {"entityDefinition": "wall"} for t in SOLID}
    barriers.update({str(t - 1): {"entityDefinition": "obstacle"} for t in SEE_THROUGH})
    tileset = {"firstgid": 1, "name": "level_tiles", "image": "level_tiles.png", "imagewidth": TILE * TILE_COUNT,
               "imageheight": TILE, "tilewidth": TILE, "tileheight": TILE, "margin": 0, "spacing": 0,
               "tilecount": TILE_COUNT, "columns": TILE_COUNT,
               "tileproperties": dict(sorted(barriers.items(), key=lambda kv: int(kv[0]))),
               "tiles": {str(t): dict({"type": TILE_TYPES[t]}, **(FULL if str(t) in barriers else {}))
                         for t in range(TILE_COUNT)}}
    return {"version": 1, "tiledversion": "1.1.5", "orientation": "orthogonal", "renderorder": "right-down",
            "width": lay.w, "height": lay.h, "tilewidth": TILE, "tileheight": TILE,
            "nextobjectid": max(200, len(lay.objects) + 1), "tilesets": [tileset],
            "layers": [tile_layer("floor", lay.w, lay.h, lay.floor), tile_layer("walls", lay.w, lay.h, lay.walls),
                       object_group("objects", lay.objects)] + extra_groups}


def place_info(level):
    info = {"name": level[1]}
    if level[2] in ("hideout", "score"):
        info["music"] = "musicMap"
    return info


def plan_info(plan):
    info = {"name": plan.name}
    if plan.music:
        info["music"] = plan.music
    info["objectives"] = [{"name": n, "requireAmount": k} for n, k in plan.objective_names()]
    info["intel"] = plan.intel()
    if plan.loot:
        info["loot"] = plan.loot
    if plan.photo:
        info["mapEntity"] = plan.photo
    return info


# --- Pictures drawn from a map ---------------------------------------------------------------

MARKS = {"getawayVan": (230, 200, 40, 255), "hideoutVan": (230, 200, 40, 255), "levelDoor": (150, 90, 40, 255),
         "levelDoorLocked": (150, 90, 40, 255), "cashPileLoot": (80, 200, 90, 255), "jewels": (80, 200, 90, 255),
         "painting": (80, 200, 90, 255), "goldBars": (240, 200, 60, 255), "knoxHaul": (240, 200, 60, 255),
         "levelSafe": (120, 120, 130, 255), "till": (120, 120, 130, 255), "guard": (60, 90, 220, 255),
         "guardStationary": (60, 90, 220, 255), "levelDoorKeycard": (150, 90, 40, 255),
         "levelDoorVertical": (150, 90, 40, 255), "levelDoorLockedVertical": (150, 90, 40, 255),
         "levelDoorKeycardVertical": (150, 90, 40, 255), "keycardDesk": (120, 120, 130, 255), "securityCamera": (200, 60, 200, 255),
         "alarmFuseBox": (200, 60, 200, 255), "displayCase": (80, 200, 90, 255), "goldStack": (240, 200, 60, 255)}
CREW_MARK = (220, 60, 50, 255)


def map_picture(lay, colours, scale):
    pic = Picture(lay.w * scale, lay.h * scale)
    for y in range(lay.h):
        for x in range(lay.w):
            wall, floor = lay.walls[y * lay.w + x], lay.floor[y * lay.w + x]
            colour = colours[wall or floor]
            if wall in SEE_THROUGH:  # a window, fence or counter over its floor
                colour = tuple((a + b) // 2 for a, b in zip(colours[wall], colours[floor]))
            pic.rect(x * scale, y * scale, (x + 1) * scale, (y + 1) * scale, colour)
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


CARD_MARGIN = 12  # transparent pixels round the objective card


def objectives_picture(lay, colours):
    """The objective overlay's picture: the map on a paper card. The objectives themselves are
    the panel's text lines, which turn green when done; the card draws no boxes of its own,
    which could never be ticked. The objective display sets the picture flush in the window's
    corner: a clear margin round the card keeps it off the window's edges."""
    photo = map_picture(lay, colours, max(2, min(3, 200 // lay.w)))  # at most 200 pixels wide but for the largest
    card = Picture(photo.w + 16, photo.h + 16, (236, 228, 206, 235))
    card.paste(photo, 8, 8)
    panel = Picture(card.w + 2 * CARD_MARGIN, card.h + 2 * CARD_MARGIN)
    panel.paste(card, CARD_MARGIN, CARD_MARGIN)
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

def write_level(folder, lay, info, groups, colours):
    path = os.path.join(OUT, "maps", folder)
    write_json(os.path.join(path, folder + ".json"), level_map(lay, groups))
    write_json(os.path.join(path, "info.json"), info)
    write(os.path.join(path, "polaroid.png"), polaroid(lay, colours).png())
    write(os.path.join(path, "objectives.png"), objectives_picture(lay, colours).png())


def main():
    atlas = atlas_strip()
    strip = level_strip(atlas)
    colours = tile_colours(strip)
    write(os.path.join(OUT, "tilesheets", "level_tiles.png"), strip.png())
    test_folder = os.path.join(OUT, "maps", "testlevel")
    write_json(os.path.join(test_folder, "testlevel.json"), test_level())
    write(os.path.join(test_folder, "tiles.png"), atlas.png())
    write(os.path.join(test_folder, "overlay.png"), test_overlay().png())
    for level in PLACES:
        lay, rooms = building(level)
        furnish(level, lay, rooms)
        write_level(level[0], lay, place_info(level), [], colours)
    for plan in PLANS:
        write_level(plan.folder, build(plan, UNLOCKS[plan.folder]), plan_info(plan), seasonal_groups(plan), colours)


if __name__ == "__main__":
    main()
