#!/usr/bin/env python3
"""Writes the level fixtures of the level tests (deterministic; run from anywhere).

fixture/: a 40 x 30 map: a floor, two crew members and a lootable cash bag, a "lookAtThis"
mark on the "halloween" variant, one object on the "default" variant, and the objective layers
"A" and "B", which only a forced load builds. Its info names the level "Fixture".
small/: an 8 x 4 floor without objects (the view starts at the middle of the map).
broken/: a map whose "info.json" is no JSON.
missing/: a map without an "info.json".
endless/: an 8 x 4 floor whose objectives ask to be done 10^10 times, 2^31 - 1 times, 1,000
times (the most a level may ask) and 1,001 times.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TILE = 64


def obj(oid, name, definition, x, y):
    return {"id": oid, "name": name, "type": "", "visible": True, "rotation": 0, "x": x * TILE, "y": y * TILE,
            "width": 0, "height": 0, "properties": {"entityDefinition": definition}}


def group(name, objects, level_state=None):
    layer = {"type": "objectgroup", "name": name, "visible": True, "opacity": 1, "draworder": "topdown",
             "x": 0, "y": 0, "objects": objects}
    if level_state:
        layer["properties"] = {"levelState": level_state}
    return layer


def tilemap(w, h, groups):
    return {"version": 1, "tiledversion": "1.1.5", "orientation": "orthogonal", "renderorder": "right-down",
            "width": w, "height": h, "tilewidth": TILE, "tileheight": TILE, "nextobjectid": 20,
            "tilesets": [{"firstgid": 1, "name": "fixture_tiles", "image": "tiles.png", "imagewidth": 320,
                          "imageheight": 64, "tilewidth": TILE, "tileheight": TILE, "margin": 0, "spacing": 0,
                          "tilecount": 5, "columns": 5}],
            "layers": [{"type": "tilelayer", "name": "floor", "visible": True, "opacity": 1, "x": 0, "y": 0,
                        "width": w, "height": h, "data": [1] * (w * h)}] + groups}


def write(folder, name, value):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "w") as f:
        f.write(json.dumps(value, indent=1) + "\n" if not isinstance(value, str) else value)


write("fixture", "fixture.json", tilemap(40, 30, [
    group("objects", [obj(1, "cashBag", "fixtureCash", 10, 10), obj(2, "crewA", "fixtureGoon", 2, 3),
                      obj(3, "crewB", "fixtureGoon", 6, 5)]),
    group("halloweenObjects", [obj(4, "lookAtThis", "fixtureMark", 30, 20)], "halloween"),
    group("defaultObjects", [obj(5, "defaultThing", "fixtureMark", 20, 20)], "default"),
    group("A", [obj(6, "objectiveA", "fixtureMark", 1, 1)], "objectivesOnly"),
    group("B", [obj(7, "objectiveB", "fixtureMark", 2, 1)], "objectivesOnly"),
]))
write("fixture", "info.json", {"name": "Fixture", "music": "musicMap", "intel": "Crack the safe",
                               "objectives": [{"name": "safe", "requireAmount": 3}, {"name": "files", "requireAmount": 1},
                                              {"name": "keys", "requireAmount": 0}, {"name": "cash"}],
                               "loot": 500})
write("small", "small.json", tilemap(8, 4, []))
write("small", "info.json", {"name": "Small"})
write("broken", "broken.json", tilemap(8, 4, []))
write("broken", "info.json", '{"name": "Broken", ')
write("missing", "missing.json", tilemap(8, 4, []))
write("endless", "endless.json", tilemap(8, 4, []))
write("endless", "info.json", '{"name": "Endless", "objectives": [{"name": "safe", "requireAmount": 1e10}, '
                              '{"name": "keys", "requireAmount": 2147483647}, {"name": "files", "requireAmount": 1000}, '
                              '{"name": "cash", "requireAmount": 1001}]}\n')
