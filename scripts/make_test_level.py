#!/usr/bin/python3
"""Writes the small test level under assets/maps/testlevel/: a Tiled JSON map (testlevel.json)
with a floor, walls with a door-shaped gap, a few objects (the guard's post and patrol among
them) and an image layer, and its tileset and overlay images, cut from the generated tile
atlas (assets/spritesheets/tiles.png).

Run from the repository root: /usr/bin/python3 scripts/make_test_level.py
"""
import json
import os
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "maps", "testlevel")
TILE = 64
W, H = 12, 9
FRAMES = ["floor_wood", "floor_tile", "floor_carpet", "wall_brick", "wall_concrete"]


def tileset_image():
    atlas = Image.open(os.path.join(ROOT, "assets", "spritesheets", "tiles.png")).convert("RGBA")
    frames = {e.get("name"): e for e in ET.parse(os.path.join(ROOT, "assets", "spritesheets", "tiles.xml")).getroot()}
    strip = Image.new("RGBA", (TILE * len(FRAMES), TILE))
    for i, name in enumerate(FRAMES):
        f = frames[name]
        x, y, w, h = (int(f.get(k)) for k in ("x", "y", "width", "height"))
        strip.paste(atlas.crop((x, y, x + w, y + h)).resize((TILE, TILE)), (i * TILE, 0))
    strip.save(os.path.join(OUT, "tiles.png"))


def overlay_image():
    im = Image.new("RGBA", (W * TILE // 4, H * TILE // 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse((20, 20, 60, 60), fill=(255, 230, 120, 90))
    im.save(os.path.join(OUT, "overlay.png"))


def level():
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
    full = {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": TILE, "height": TILE}]}}
    tileset = {
        "firstgid": 1, "name": "testlevel_tiles", "image": "tiles.png",
        "imagewidth": TILE * len(FRAMES), "imageheight": TILE, "tilewidth": TILE, "tileheight": TILE,
        "margin": 0, "spacing": 0, "tilecount": len(FRAMES), "columns": len(FRAMES),
        "tileproperties": {"3": {"entityDefinition": "wall"}, "4": {"entityDefinition": "wall"}},
        "tiles": {"3": full, "4": full},
    }

    def obj(i, **kw):
        o = {"id": i, "name": "", "type": "", "visible": True, "rotation": 0, "x": 0, "y": 0,
             "width": 0, "height": 0, "properties": {}}
        o.update(kw)
        return o

    objects = [
        # Items on the floor (first in the list, so last in the top-down order): loot that does
        # not come back is left to the save, a key card that comes back is made.
        obj(9, name="cashBag", x=10.5 * TILE, y=7.5 * TILE, properties={"entityDefinition": "cashBag"}),
        obj(10, name="keyCard", x=1.5 * TILE, y=7.5 * TILE, properties={"entityDefinition": "keyCard"}),
        obj(1, name="guardPost", x=3 * TILE, y=3 * TILE, properties={"entityDefinition": "guardSpot",
            "category": "guard", "facing": "90", "patrolTime": "4"}),
        obj(2, name="safe", x=9 * TILE, y=3 * TILE, width=TILE // 2, height=TILE // 2,
            properties={"entityDefinition": "loot"}),
        obj(3, name="pillar", x=2 * TILE, y=6 * TILE, width=TILE // 2, height=TILE // 2, ellipse=True),
        obj(4, name="ramp", x=4 * TILE, y=7 * TILE,
            polygon=[{"x": 0, "y": 0}, {"x": TILE, "y": 0}, {"x": 0, "y": -TILE // 2}]),
        obj(5, name="crate", gid=2, x=8 * TILE, y=7 * TILE, width=TILE, height=TILE),
        # The guard's round, in name order: one post on this side of the door, two beyond it.
        obj(6, name="patrolA", x=1.5 * TILE, y=1.5 * TILE, properties={"entityDefinition": "guardSpot",
            "group": "guardPatrol"}),
        obj(7, name="patrolB", x=9.5 * TILE, y=2.5 * TILE, properties={"entityDefinition": "guardSpot",
            "group": "guardPatrol"}),
        obj(8, name="patrolC", x=9.5 * TILE, y=6.5 * TILE, properties={"entityDefinition": "guardSpot",
            "group": "guardPatrol"}),
    ]
    layer = lambda name, data, **kw: dict({"type": "tilelayer", "name": name, "visible": True, "opacity": 1,
                                           "x": 0, "y": 0, "width": W, "height": H, "data": data}, **kw)
    return {
        "version": 1, "tiledversion": "1.1.5", "orientation": "orthogonal", "renderorder": "right-down",
        "width": W, "height": H, "tilewidth": TILE, "tileheight": TILE, "nextobjectid": 11,
        "tilesets": [tileset],
        "layers": [
            layer("floor", floor),
            layer("walls", walls),
            {"type": "objectgroup", "name": "objects", "visible": True, "opacity": 1, "draworder": "topdown",
             "x": 0, "y": 0, "objects": objects},
            {"type": "imagelayer", "name": "testlevel_overlay", "image": "overlay.png", "visible": True,
             "opacity": 1, "x": 0, "y": 0, "properties": {"layer": "1"}},
        ],
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    tileset_image()
    overlay_image()
    with open(os.path.join(OUT, "testlevel.json"), "w") as f:
        json.dump(level(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
