"""The heists not yet drawn as floor plans: one building template, sized and furnished per
level (SECURITY). Each leaves this file when its plan is written."""
from .plan import ASPHALT, BRICK, CARPET, CHECKER, CONCRETE_WALL, WOOD, Layout

CONCRETE = CONCRETE_WALL
# The short name each level's objectives and intel text start with.
KEYS = {"diner": "diner", "suspicious_alley": "alley", "jewellery_store": "jewelry", "hardware": "hardware",
        "arcade": "arcade", "super_fly": "superFly", "office": "office", "warehouse": "warehouse",
        "horseplay": "horseplay", "pier": "pier", "impound": "impound", "fort_access": "fortAccess",
        "art_gallery": "gallery", "casino": "casino", "big_bank": "bank", "police_station": "station",
        "white_house": "palace", "fort_knox": "knox"}


def named(folder, objective):
    return KEYS[folder] + objective[0].upper() + objective[1:]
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
    ("hardware", "Hardware Store", HEIST, 26, 18, None, [("crackTheSafe", 1), ("stealTheLoot", 1)], 3000, None),
    ("jewellery_store", "Jewelry Store", HEIST, 28, 18, "jewelryStorePhoto",
     [("takeTheJewels", 1), ("crackTheSafe", 1)], 8000, None),
    ("warehouse", "Warehouse", HEIST, 32, 20, "warehousePhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 10000, None),
    ("horseplay", "Horseplay", HEIST, 30, 20, "horseplayPhoto", [("crackTheSafe", 1), ("stealTheLoot", 1)], 12000, None),
    ("art_gallery", "Art Gallery", HEIST, 30, 20, "artGalleryPhoto",
     [("takeThePainting", 1), ("crackTheSafe", 1)], 20000, None),
    ("suspicious_alley", "Suspicious Alley", ROOMS, 26, 16, None, [], 0, None),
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
DOORS = {"open": "levelDoor", "pick": "levelDoorLocked", "keycard": "levelDoorKeycard"}
# The back door stands in the wall that runs up and down: its leaf lies along y.
VERTICAL_DOORS = {"open": "levelDoorVertical", "pick": "levelDoorLockedVertical", "keycard": "levelDoorKeycardVertical"}
# The alarm circuit: the cameras see and the alarm button calls the police while it has power.
CAMERA_CIRCUIT = '{circuit: "alarms", toggleComponents: ["FieldOfViewComponent", "EyewitnessComponent"]}'
ALARM_CIRCUIT = '{circuit: "alarms", toggleComponents: ["HotspotComponent"]}'


def heist_building(level, unlocks):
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
        lay.add("till", "till", mid - 1.5, y1 - 2.5, ObjectiveComponent='{name: "%s"}' % named(folder, "emptyTheTill"))
    lay.add("safe", "levelSafe", x1 - 2.5, back_mid + 1,
            InventoryComponent="{items: [%s]}" % ", ".join('"%s"' % i for i in ["cashPileLoot"] + unlocks),
            ObjectiveComponent='{name: "%s"}' % named(folder, "crackTheSafes" if spec.get("safes", 1) > 1 else "crackTheSafe"))
    lay.add("loot", "cashPileLoot", x1 - 2.5, back_mid - 1)
    if spec.get("safes", 1) > 1:
        lay.add("vaultSafe", "levelSafe", x1 - 2.5, y0 + 2.5, ObjectiveComponent='{name: "%s"}' % named(folder, "crackTheSafes"))
    if spec.get("prize"):
        definition, objective = spec["prize"]
        at = (mid + 2.5, y0 + 2.5) if spec.get("vault") else (x1 - 4.5, back_mid)
        lay.add("prize", "displayCase", *at, InventoryComponent='{items: ["%s"]}' % definition,
                ObjectiveComponent='{name: "%s"}' % named(folder, objective))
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
    cameras = [(x1 - 1.5, back_top + 0.5, 225), (x0 + 1.5, y1 - 2.5, 45), (mid + 1.5, y0 + 1.5, 135),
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




def level_info(level):
    folder, name, kind, _, _, photo, objectives, loot, intel = level
    info = {"name": name}
    if objectives:
        info["objectives"] = [{"name": named(folder, n), "requireAmount": k} for n, k in objectives]
        info["intel"] = KEYS[folder] + "Intel"
    if loot:
        info["loot"] = loot
    if photo:
        info["mapEntity"] = photo
    return info
