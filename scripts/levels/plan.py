"""The floor plans: each heist drawn once as a grid of characters, one a cell, and what the level
generator (scripts/make-levels.py) makes of it: the floor and wall tile layers, the objects of
the Tiled map, the staff-only areas with their signs, the lamps.

The legend is the same for every plan (LEGEND below). A plan may give some cells a letter of its
own (a "mark": any lower-case letter the legend leaves free), naming the object there or setting
its details; the plan's `marks` say what each stands for.

    floors      .  wood        ,  tile        _  carpet      '  marble      ;  concrete
                v  grass       =  deck        w  water       ^  stairs      -  pavement
                r  road        :  staff only (hatched; a crew member seen standing on it is
                                  suspicious)
    walls       #  brick       X  concrete    &  container   %  crates      H  shelves
                Q  a parked car  0  earth round a floor below the street (a basement drawn
                                    beside the ground floor, its stairs the only way)
    see-through o  window      x  fence       n  counter, desk or table (sight passes, feet do not)
    doors       D  door        L  locked door (picked, or opened with the guards' key)
                K  keycard door (the keycard lies in a desk, E)
    the crew    @  crew member's spawn point (four, one a seat of the van, numbered in
                   reading order)
                V  the getaway van
    security    G  guard on the round    P  guard at a post    1 .. 9  the round's points, in order
                C  camera (it looks away from the walls beside it)    A  alarm button
                F  fuse box of the cameras and alarm (the crew stands below it to cut it)
    to take     $  safe    T  till    J  display case    E  desk with the keycard    M  cash
    people      N  civilian    S  shopkeeper    >  the civilians' way out
    the street  !  where the police arrive (and their reinforcements)
    lights      *  a lamp; a room without one is dark, and a crew member in the dark is not seen

An object stands on the floor of the cells around it (a door on its public side). A door's
leaf follows its wall: a door between two walls left and right swings in a wall that runs
across, one between walls above and below in a wall that runs up and down.

Every connected patch of staff-only floor becomes restricted areas (rectangles that cover it
exactly), and every door between staff-only and public floor gets the "staff only" sign on its
public side. Coordinates: tiles of 64 pixels, one game unit each, x right and y down as in Tiled.
"""
import math
import textwrap

TILE = 64

# The tile ids of the levels' strip (assets/tilesheets/level_tiles.png): the first five come from
# the tile atlas, two street tiles, then the floor plans' own tiles (atlas "tiles2", in order).
WOOD, CHECKER, CARPET, BRICK, CONCRETE_WALL, ASPHALT, PAVEMENT = range(1, 8)
PLAN_TILES = ["floor_staff", "floor_concrete", "floor_grass", "floor_marble", "floor_deck", "floor_water",
              "floor_stairs", "wall_glass", "wall_fence", "wall_container", "wall_crates", "wall_shelf",
              "wall_counter", "wall_car", "wall_earth"]
(STAFF, CONCRETE, GRASS, MARBLE, DECK, WATER, STAIRS, GLASS, FENCE, CONTAINER, CRATES, SHELF,
 COUNTER, CAR, EARTH) = range(8, 8 + len(PLAN_TILES))
TILE_COUNT = 7 + len(PLAN_TILES)
# What each tile is, by id, as the map's tile set names it (Tiled's tile "type"), for the designer
# in the editor and for the content checks; the game reads only the barriers' definitions.
TILE_TYPES = ["wood", "tile", "carpet", "brick", "concrete", "road", "pavement", "staffOnly", "concreteFloor",
              "grass", "marble", "deck", "water", "stairs", "window", "fence", "container", "crates", "shelf",
              "counter", "car", "earth"]
# Tiles that block feet and sight (the game's combined wall), and those that block only feet.
SOLID = (BRICK, CONCRETE_WALL, CONTAINER, CRATES, SHELF, CAR, EARTH)
SEE_THROUGH = (GLASS, FENCE, COUNTER)
OPAQUE = (BRICK, CONCRETE_WALL, CONTAINER, CRATES, SHELF, EARTH)  # drawn over no floor of their own
# Ground outside the buildings: no room is made of it.
OUTDOORS = (ASPHALT, PAVEMENT, GRASS, WATER, DECK)

FLOORS = {".": WOOD, ",": CHECKER, "_": CARPET, "'": MARBLE, ";": CONCRETE, "v": GRASS, "=": DECK, "w": WATER,
          "^": STAIRS, "-": PAVEMENT, "r": ASPHALT, ":": STAFF}
WALLS = {"#": BRICK, "X": CONCRETE_WALL, "&": CONTAINER, "%": CRATES, "H": SHELF, "Q": CAR, "0": EARTH,
         "o": GLASS, "x": FENCE, "n": COUNTER}
OBJECTS = "DLK@VGP123456789CAF$TJEMNS>!*"
BLOCKING = "$TJEF"  # objects with a body that stops the feet, which must not stand in a doorway
DOOR_KINDS = {"D": "open", "L": "locked", "K": "keycard"}
DOORS = {"open": "levelDoor", "locked": "levelDoorLocked", "keycard": "levelDoorKeycard"}
VERTICAL_DOORS = {"open": "levelDoorVertical", "locked": "levelDoorLockedVertical",
                  "keycard": "levelDoorKeycardVertical"}
# The alarm circuit: the cameras see and the alarm button calls the police while it has power.
CAMERA_CIRCUIT = '{circuit: "alarms", toggleComponents: ["FieldOfViewComponent", "EyewitnessComponent"]}'
ALARM_CIRCUIT = '{circuit: "alarms", toggleComponents: ["HotspotComponent"]}'
# The watchers of a plan see a crew member only where a lamp lights him (or within a step).
WATCHER_SIGHT = "{brightnessAffectsVision: true, requiredBrightness: 0.1}"
GUARD_ITEMS = ["servicePistol", "pistolAmmo"]
CREW_SPAWNS = 4  # a heist's crew spawn points: one for each seat of the van
ROUND = "ABCDEFGHI"  # the round's points by number: patrolA, patrolB, ... (their order is by name)


class PlanError(Exception):
    pass


def map_object(oid, name, definition, x, y, rotation=0, **properties):
    """A point object at the tile point (x, y) made from the named definition."""
    return {"id": oid, "name": name, "type": "", "visible": True, "rotation": rotation, "x": x * TILE,
            "y": y * TILE, "width": 0, "height": 0, "properties": dict({"entityDefinition": definition}, **properties)}


def items(names):
    return "{items: [%s]}" % ", ".join('"%s"' % n for n in names)


class Layout:
    """One level's tile layers and objects, in tile coordinates (x right, y down as in Tiled)."""

    def __init__(self, w, h, floor=PAVEMENT):
        self.w, self.h = w, h
        self.floor = [floor] * (w * h)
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


class Mark:
    """A plan's own letter: the legend's character `kind` with a name and details of its own.
    `holds` lists the definitions a safe, desk, case or guard carries (a guard keeps his gun);
    `facing` turns a camera (degrees, 0 east, 90 north); `props` override components."""

    def __init__(self, kind, name=None, holds=None, facing=None, definition=None, **props):
        assert kind in OBJECTS or kind in FLOORS or kind in WALLS, kind
        self.kind, self.name, self.holds, self.facing, self.definition, self.props = (kind, name, holds, facing,
                                                                                     definition, props)


class Plan:
    """One heist: its grid and what the level's info says of it.
      folder, name  the map folder and the registered scene name
      key           the short name its objectives and intel text start with ("kiosk")
      photo, loot   the city map's polaroid definition and the loot figure of the results
      objectives    (what, how many, the legend character or mark of the objects that hold it):
                    the objective's name is key + what ("kioskEmptyTheTill")
      unlocks_at    the name of the object that holds the level's unlock items (UNLOCKS)
      marks         the plan's own letters (Mark)
      size          "small", "middle", "site", "large" or "fortress": how many rooms it spans"""

    def __init__(self, folder, name, key, grid, photo, loot, objectives, size, unlocks_at=None, marks=None,
                 music=None):
        self.folder, self.name, self.key, self.photo, self.loot = folder, name, key, photo, loot
        self.objectives, self.size, self.unlocks_at, self.music = objectives, size, unlocks_at, music
        self.marks = marks or {}
        for c in self.marks:
            if c in FLOORS or c in WALLS or c in OBJECTS:
                raise PlanError("%s: the mark %r is a character of the legend" % (folder, c))
        self.rows = [line for line in textwrap.dedent(grid).split("\n") if line.strip()]
        self.h = len(self.rows)
        self.w = len(self.rows[0]) if self.rows else 0
        for y, row in enumerate(self.rows):
            if len(row) != self.w:
                raise PlanError("%s: row %d is %d cells wide, not %d" % (folder, y, len(row), self.w))

    def objective_names(self):
        return [(self.key + what, amount) for what, amount, _ in self.objectives]

    def intel(self):
        return self.key + "Intel"


# --- Building a plan --------------------------------------------------------------------------

NEIGHBOURS = ((0, -1), (0, 1), (-1, 0), (1, 0))


class Builder:
    """Turns a plan into a Layout: build() below, step by step."""

    def __init__(self, plan, unlock_items):
        self.plan, self.unlock_items = plan, unlock_items
        self.w, self.h = plan.w, plan.h
        self.lay = Layout(self.w, self.h, 0)
        self.kinds = {}  # (x, y) -> the legend character an object cell stands for
        self.counts = {}
        self.holders = {}  # object name -> the object, for the unlock items

    def fail(self, x, y, text):
        raise PlanError("%s: cell (%d, %d) %r: %s" % (self.plan.folder, x, y, self.plan.rows[y][x], text))

    def char(self, x, y):
        return self.plan.rows[y][x] if 0 <= x < self.w and 0 <= y < self.h else "#"

    def kind(self, x, y):
        """The legend character the cell stands for (a mark's kind)."""
        c = self.char(x, y)
        mark = self.plan.marks.get(c)
        return mark.kind if mark else c

    def solid(self, x, y):
        return WALLS.get(self.kind(x, y)) in SOLID or self.kind(x, y) == "#"

    def walled(self, x, y):
        """Whether the cell is part of a wall line (solid, a window or a fence)."""
        return self.kind(x, y) in ("#", "X", "o", "x") or WALLS.get(self.kind(x, y)) in SOLID

    def tile_layers(self):
        lay = self.lay
        pending = []
        for y in range(self.h):
            for x in range(self.w):
                k = self.kind(x, y)
                if k in FLOORS:
                    lay.floor[y * self.w + x] = FLOORS[k]
                elif k in WALLS:
                    lay.walls[y * self.w + x] = WALLS[k]
                    if WALLS[k] not in OPAQUE:  # the floor shows through or around it
                        pending.append((x, y))
                elif k in OBJECTS:
                    self.kinds[(x, y)] = k
                    pending.append((x, y))
                else:
                    self.fail(x, y, "not in the legend and not a mark of the plan")
        # Objects and see-through barriers stand on the floor around them, a door on its public side.
        while pending:
            left = []
            for x, y in pending:
                around = [lay.floor[(y + dy) * self.w + x + dx] for dx, dy in NEIGHBOURS
                          if 0 <= x + dx < self.w and 0 <= y + dy < self.h and lay.floor[(y + dy) * self.w + x + dx]]
                if not around:
                    left.append((x, y))
                    continue
                if self.kind(x, y) in DOOR_KINDS and any(t != STAFF for t in around):
                    around = [t for t in around if t != STAFF]
                lay.floor[y * self.w + x] = max(sorted(set(around)), key=around.count)
            if len(left) == len(pending):
                x, y = left[0]
                self.fail(x, y, "no floor around it")
            pending = left

    def name(self, base, x, y, first_plain=True):
        """The next name of the kind: base, base2, base3 ... (base1, base2 ... when not first_plain),
        or the mark's own name."""
        mark = self.plan.marks.get(self.char(x, y))
        if mark and mark.name:
            return mark.name
        n = self.counts[base] = self.counts.get(base, 0) + 1
        return base + ("" if n == 1 and first_plain else str(n))

    def add(self, x, y, name, definition, rotation=0, **props):
        mark = self.plan.marks.get(self.char(x, y))
        if mark:
            definition = mark.definition or definition
            props = dict(props, **mark.props)
        self.lay.add(name, definition, x + 0.5, y + 0.5, rotation, **props)
        return self.lay.objects[-1]

    def held(self, x, y, default):
        mark = self.plan.marks.get(self.char(x, y))
        return mark.holds if mark and mark.holds is not None else default

    def open_around(self, x, y):
        """The directions (dx, dy) of the eight cells around that are not walls (a doorway in a wall
        counts as the wall)."""
        return [(dx, dy) for dy in (-1, 0, 1) for dx in (-1, 0, 1) if (dx or dy) and not self.solid(x + dx, y + dy)
                and self.kind(x + dx, y + dy) not in ("o", "x") and self.kind(x + dx, y + dy) not in DOOR_KINDS]

    # The objects, cell by cell in reading order.
    def door(self, x, y, kind):
        across = self.walled(x - 1, y) and self.walled(x + 1, y)
        upright = self.walled(x, y - 1) and self.walled(x, y + 1)
        if across == upright:
            self.fail(x, y, "a door needs wall on two opposite sides (and floor on the other two)")
        for dx, dy in (((0, -1), (0, 1)) if across else ((-1, 0), (1, 0))):
            if self.kind(x + dx, y + dy) in BLOCKING:
                self.fail(x + dx, y + dy, "stands in the way of the door beside it")
        self.add(x, y, self.name("door", x, y, False), (DOORS if across else VERTICAL_DOORS)[kind])

    def camera(self, x, y):
        mark = self.plan.marks.get(self.char(x, y))
        if mark and mark.facing is not None:
            facing = mark.facing
        else:
            sx = sum(dx for dx, _ in self.open_around(x, y))
            sy = sum(dy for _, dy in self.open_around(x, y))
            if not (sx or sy):
                self.fail(x, y, "a camera with walls on no side: give it a facing")
            facing = int(round(math.degrees(math.atan2(-sy, sx)) / 45.0)) * 45
        # A map object's rotation is a bearing: 0 up the map, clockwise.
        rotation = (90 - facing) % 360
        self.add(x, y, self.name("camera", x, y, False), "securityCamera", rotation, CircuitComponent=CAMERA_CIRCUIT,
                 FieldOfViewComponent=WATCHER_SIGHT)

    def guard(self, x, y, post):
        keys = []
        if self.has("L"):
            keys.append("doorKey")
        carried = self.held(x, y, []) + (self.unlock_items if self.plan.unlocks_at == self.name_at(x, y) else [])
        props = {"FieldOfViewComponent": WATCHER_SIGHT}
        inventory = GUARD_ITEMS + keys + carried
        if inventory != GUARD_ITEMS:
            props["InventoryComponent"] = items(inventory)
        if post:
            self.add(x, y, "guardPost", "guardPost")
            self.add(x, y, self.name("postGuard", x, y), "guardStationary", **props)
        else:
            self.add(x, y, self.name("guard", x, y), "guard", **props)

    def name_at(self, x, y):
        mark = self.plan.marks.get(self.char(x, y))
        return mark.name if mark else None

    def has(self, kind):
        return any(self.kind(x, y) == kind for y in range(self.h) for x in range(self.w))

    def container(self, x, y, base, definition, default_items, objective):
        name = self.name(base, x, y)
        carried = self.held(x, y, default_items)
        if self.plan.unlocks_at == name:
            carried = carried + self.unlock_items
        props = {}
        if carried is not None:
            props["InventoryComponent"] = items(carried)
        if objective:
            props["ObjectiveComponent"] = '{name: "%s"}' % objective
        self.add(x, y, name, definition, **props)

    def objective_at(self, x, y):
        for (what, _, where), (name, _) in zip(self.plan.objectives, self.plan.objective_names()):
            if where in (self.char(x, y), self.kind(x, y)):
                return name
        return None

    def objects(self):
        spawns = 0
        cameras = self.has("C")
        civilians = 0
        for y in range(self.h):
            for x in range(self.w):
                k = self.kinds.get((x, y))
                if k is None:
                    continue
                objective = self.objective_at(x, y)
                if k in DOOR_KINDS:
                    self.door(x, y, DOOR_KINDS[k])
                elif k == "@":
                    self.add(x, y, "crewSpawn%d" % spawns, "goonSpawn", GoonSpawnComponent="{goonIndex: %d}" % spawns)
                    spawns += 1
                elif k == "V":
                    self.add(x, y, self.name("getawayCar", x, y), "getawayVan")
                elif k in "GP":
                    self.guard(x, y, k == "P")
                elif k in "123456789":
                    self.add(x, y, "patrol" + ROUND[int(k) - 1], "patrolPoint")
                elif k == "C":
                    self.camera(x, y)
                elif k == "A":
                    self.add(x, y, "alarmButton", "alarmButton", **({"CircuitComponent": ALARM_CIRCUIT} if cameras else {}))
                elif k == "F":
                    if self.solid(x, y + 1) or self.kind(x, y + 1) in ("o", "x", "n"):
                        self.fail(x, y, "the crew cuts the fuse box from the cell below it, which is a wall")
                    self.add(x, y, "fuseBox", "alarmFuseBox")
                elif k == "$":
                    self.container(x, y, "safe", "levelSafe", ["cashPileLoot"], objective)
                elif k == "T":
                    self.container(x, y, "till", "till", None, objective)
                elif k == "J":
                    self.container(x, y, "prize", "displayCase", None, objective)
                elif k == "E":
                    self.container(x, y, "keycardDesk", "keycardDesk", None, objective)
                elif k == "M":
                    self.container(x, y, "loot", "cashPileLoot", None, objective)
                elif k == "N":
                    civilians += 1
                    self.add(x, y, self.name("civilian", x, y, False), "civilian" + "AB"[(civilians - 1) % 2])
                elif k == "S":
                    self.add(x, y, self.name("shopkeeper", x, y), "shopkeeper")
                elif k == ">":
                    self.add(x, y, self.name("exit", x, y, False), "fleePoint")
                elif k == "!":
                    self.add(x, y, self.name("policeArrival", x, y, False), "policeArrivalPoint")
                    # The police code sends replacements to the arrival points of this name.
                    self.lay.add("spawnWhenCopDies", "policeReinforcementPoint", x + 0.5, y + 0.5)
                elif k == "*":
                    self.add(x, y, self.name("light", x, y, False), "lightRoom")
        if spawns != CREW_SPAWNS:
            raise PlanError("%s: %d crew spawn points, not %d" % (self.plan.folder, spawns, CREW_SPAWNS))

    def restricted_areas(self):
        """Covers the staff-only floor with rectangles, row by row: each takes the widest run of
        cells left and grows down while the rows below hold the same run."""
        lay, taken = self.lay, set()
        for y in range(self.h):
            for x in range(self.w):
                if (x, y) in taken or not self.staff(x, y):
                    continue
                x1 = x
                while x1 + 1 < self.w and self.staff(x1 + 1, y) and (x1 + 1, y) not in taken:
                    x1 += 1
                y1 = y
                while y1 + 1 < self.h and all(self.staff(i, y1 + 1) and (i, y1 + 1) not in taken for i in range(x, x1 + 1)):
                    y1 += 1
                for j in range(y, y1 + 1):
                    for i in range(x, x1 + 1):
                        taken.add((i, j))
                w, h = x1 - x + 1, y1 - y + 1
                n = self.counts["staffOnly"] = self.counts.get("staffOnly", 0) + 1
                lay.add("staffOnly" + ("" if n == 1 else str(n)), "restrictedArea", x + w / 2, y + h / 2,
                        ColliderComponent="{width: %d, height: %d}" % (w, h))

    def staff(self, x, y):
        """Hatched floor a character can stand on (no wall, car or counter over it)."""
        return self.lay.floor[y * self.w + x] == STAFF and not self.lay.walls[y * self.w + x]

    def signs(self):
        """The sign beside each door between staff-only and public floor: on the wall beside the
        doorway, on the public side's face."""
        for y in range(self.h):
            for x in range(self.w):
                if self.kinds.get((x, y)) not in DOOR_KINDS:
                    continue
                across = self.walled(x - 1, y) and self.walled(x + 1, y)
                sides = ((0, -1), (0, 1)) if across else ((-1, 0), (1, 0))
                floors = [self.lay.floor[(y + dy) * self.w + x + dx] for dx, dy in sides]
                if (floors[0] == STAFF) == (floors[1] == STAFF):
                    continue
                dx, dy = sides[0] if floors[0] != STAFF else sides[1]
                # Beside the doorway along the wall (the side where the wall goes on), half a cell
                # into the public side.
                along = (1, 0) if across else (0, 1)
                if not self.walled(x + along[0], y + along[1]):
                    along = (-along[0], -along[1])
                at = (x + 0.5 + along[0] * 1.1 + dx * 0.62, y + 0.5 + along[1] * 1.1 + dy * 0.62)
                n = self.counts["staffOnlySign"] = self.counts.get("staffOnlySign", 0) + 1
                self.lay.add("staffOnlySign%d" % n, "staffOnlySign", at[0], at[1])


def build(plan, unlock_items):
    """The plan's Layout: tile layers, then the objects in reading order, the restricted areas and
    the signs. Raises PlanError naming the plan and the cell of a mistake."""
    b = Builder(plan, unlock_items)
    b.tile_layers()
    b.objects()
    b.restricted_areas()
    b.signs()
    names = {o["name"] for o in b.lay.objects}
    if plan.unlocks_at and plan.unlocks_at not in names:
        raise PlanError("%s: no object named %r holds the unlock items" % (plan.folder, plan.unlocks_at))
    for (what, amount, where), (name, _) in zip(plan.objectives, plan.objective_names()):
        found = sum(1 for o in b.lay.objects if o["properties"].get("ObjectiveComponent") == '{name: "%s"}' % name)
        if found < amount:
            raise PlanError("%s: objective %s needs %d objects, the plan has %d" % (plan.folder, name, amount, found))
    return b.lay
