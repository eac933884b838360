#!/usr/bin/env python3
"""Fails when a quoted #include runs against the layer table below.

Each folder of src/ (and app/) lists the folders it may include besides its own, so a new edge
is a one-line change of this table, reviewed with the code that needs it. A test, benchmark or fuzz
folder may include the folders it exercises, what those may include, tests/support and the
test folders it names. A file belongs to the longest folder of the tables its path starts with.
An include is resolved beside the including file, then under src/, tests/ and bench/, then as a
file of a test or benchmark folder (their targets put those folders on the include path); one
found nowhere is a library header and not checked. The table must hold no cycle, every folder
it names must exist, and the layer table and the table of seams in docs/architecture.md must be
these.

Usage: scripts/check-layers.py [--edges | --markdown] [repository root]
  --edges     prints, per folder, the folders its includes reach (a * marks a refused one)
  --markdown  prints the tables as docs/architecture.md shows them
"""
import os
import re
import sys

# Every engine subsystem below the shell, with the libraries under them: what the game's own
# folders may use. A new engine subsystem joins this list.
ENGINE = [
    "geom", "runtime", "platform", "script", "util", "ecs", "engine/services", "engine/core",
    "engine/rendering/gpu", "engine/rendering/sprites", "engine/rendering/cameras", "engine/rendering/layers",
    "engine/rendering/text", "engine/audio", "engine/physics", "engine/movement", "engine/tiled", "engine/control",
    "engine/ai", "engine/steering", "engine/navigation", "engine/spriter/scml", "engine/spriter",
]

# folder: the folders it may include besides itself, lowest folders first.
LAYERS = {
    "geom": [],
    "runtime": ["geom"],
    "platform": ["runtime"],
    "script": ["runtime"],
    "util": ["geom", "runtime"],
    "ecs": ["runtime"],
    # The shell's services as the systems see them (they forward-declare everything else).
    "engine/services": ["runtime"],
    "engine/core": ["geom", "runtime", "ecs", "engine/services"],
    "engine/rendering/gpu": ["geom", "runtime", "platform", "util", "ecs"],
    "engine/rendering/sprites": ["runtime", "util", "ecs", "engine/core", "engine/rendering/gpu"],
    "engine/rendering/cameras": ["geom", "runtime", "util", "ecs", "engine/services", "engine/core", "engine/rendering/gpu"],
    "engine/rendering/layers": ["geom", "runtime", "platform", "util", "ecs", "engine/services", "engine/core", "engine/rendering/gpu", "engine/rendering/sprites", "engine/rendering/cameras"],
    "engine/rendering/text": ["geom", "runtime", "platform", "util", "ecs", "engine/services", "engine/core", "engine/rendering/gpu", "engine/rendering/sprites", "engine/rendering/cameras"],
    "engine/audio": ["runtime", "platform", "ecs", "engine/services", "engine/core"],
    "engine/physics": ["geom", "runtime", "ecs", "engine/services", "engine/core", "engine/rendering/cameras"],
    "engine/movement": ["geom", "runtime", "ecs", "engine/services", "engine/core", "engine/rendering/cameras"],
    "engine/tiled": ["geom", "runtime", "script", "ecs", "engine/services", "engine/core", "engine/rendering/sprites", "engine/physics"],
    "engine/control": ["geom", "runtime", "platform", "ecs", "engine/services", "engine/core", "engine/rendering/sprites", "engine/rendering/cameras", "engine/rendering/layers", "engine/physics"],
    "engine/ai": ["geom", "runtime", "script", "ecs", "engine/services", "engine/core", "engine/audio"],
    "engine/steering": ["geom", "runtime", "util", "ecs", "engine/core", "engine/physics", "engine/ai"],
    "engine/navigation": ["geom", "runtime", "util", "ecs", "engine/core", "engine/physics", "engine/ai", "engine/steering"],
    # The SCML document, reader and player: no engine in it, so it is tested on its own.
    "engine/spriter/scml": ["runtime"],
    "engine/spriter": ["runtime", "ecs", "engine/services", "engine/core", "engine/rendering/gpu", "engine/rendering/sprites", "engine/spriter/scml"],
    # The shell: Game, the scene base, settings and save files, the definition loader.
    "engine": ["runtime", "platform", "script", "util", "ecs", "engine/services", "engine/core", "engine/rendering/gpu", "engine/rendering/sprites", "engine/rendering/cameras", "engine/rendering/layers", "engine/rendering/text", "engine/audio", "engine/physics", "engine/movement", "engine/tiled", "engine/control", "engine/ai", "engine/steering", "engine/navigation", "engine/spriter"],
    # The game (package vesker) and the engine's share of it. These folders use the engine's
    # subsystems and reach the shell through engine/services (the main class through its
    # GameState); the edges between them are written out. SEAMS lists where the game reaches
    # up and how that is resolved.
    # Sight relays, fog of war and the gameplay rules that need no game component.
    "engine/game": ENGINE,
    "heist/components": ENGINE + ["engine/game"],  # the game's data components
    # The gameplay rules over the data components: health and damage, bodies, health bars,
    # the offered actions' indicators (package tarnwick.engine.game).
    "heist/rules": ENGINE + ["engine/game", "heist/components"],
    "heist/navigation": ENGINE + ["engine/game", "heist/components", "heist/rules"],  # doors
    "heist/tables": ENGINE + ["engine/game", "heist/components", "heist/rules", "heist/navigation"],
    "heist/ai": ENGINE + ["heist/navigation", "heist/tables"],  # the waypoint graph builder
    # Heist mechanics: inventory, special actions, looting, unlock targets, weapons, the getaway
    # vehicle, the alarm, circuits.
    "heist/mechanics": ENGINE + ["engine/game", "heist/components", "heist/rules", "heist/navigation", "heist/tables"],
    "heist/control": ENGINE + ["engine/game", "heist/components", "heist/rules", "heist/navigation", "heist/tables", "heist/mechanics"],  # player commands
    "heist/game": ENGINE + ["engine/game", "heist/components", "heist/rules", "heist/control"],  # NPC reactions
    # The store client (achievements and statistics): inactive, or kept in the storage folder.
    "heist/store": ENGINE,
    # The crew and the heist's progression: crew and hiring, saves, the store, objectives,
    # achievements, the end score.
    "heist/progression": ENGINE + ["heist/store", "engine/game", "heist/components", "heist/rules", "heist/game", "heist/mechanics"],
    # In-heist presentation: sight cones, drawn plans and orders, progress meters, speech, the
    # hover animation, the music director.
    "heist/presentation": ENGINE + ["engine/game", "heist/components", "heist/mechanics", "heist/control", "heist/game"],
    "heist/ui": ENGINE + ["heist/store", "engine/game", "heist/components", "heist/rules", "heist/tables", "heist/mechanics", "heist/control", "heist/game", "heist/progression", "heist/presentation"],
    "heist/scenes": ENGINE + ["engine", "heist/store", "engine/game", "heist/components", "heist/rules", "heist/navigation", "heist/tables", "heist/ai", "heist/mechanics", "heist/control", "heist/game", "heist/progression", "heist/presentation", "heist/ui"],
    # The main class, its crash reporter, the store-client and analytics wrappers.
    "heist": ENGINE + ["engine", "heist/store", "engine/game", "heist/components", "heist/rules", "heist/navigation", "heist/tables", "heist/ai", "heist/mechanics", "heist/control", "heist/game", "heist/progression", "heist/presentation", "heist/ui", "heist/scenes"],
    "app": ["platform", "engine", "heist"],
}

# Where the game reaches a folder above it, and the seam that keeps the include pointing down:
# (folder, folder above, what it needs, how).
SEAMS = [
    ("engine/game, heist/mechanics, heist/progression, heist/ui, heist/scenes", "heist",
     "the main class's demo flag and playlist, unlocks, completed objectives, seasonal switch and cinematics table",
     "`GameState` (engine/services), which the main class implements, found through `GameServices::get_gameState`"),
    ("heist/mechanics, heist/game", "heist/ui",
     "the HUD's `hideLayers`, `showLayers` and `getawayClicked`",
     "the HUD-control interface, found through `GameServices`; the vehicle system's getaway finds it among the "
     "engine's systems through the shell's header-only `engine/HudControl.h`, which `HEADERS_BELOW` allows"),
    ("heist/rules", "heist/mechanics",
     "the damage rules drop a knocked-out character's items (`InventorySystem.dropAllItems`)",
     "an item-dropping interface declared in engine/game (`RulesSeams.h`), implemented by the inventory system, found among the engine's systems"),
    ("engine/game, heist/control", "heist/presentation",
     "the cinematic player's pause and music (`PauseSystem`, `MusicDirectorSystem.playTargetMusic`); the command system's pause signals",
     "pause and music interfaces declared in engine/game, implemented by those systems, found among the engine's systems"),
    ("heist/rules", "heist/game, heist/control",
     "the damage rules read a witness's suspicion level; the indicators show the targets of the crew's offered actions",
     "interfaces declared in engine/game (`RulesSeams.h`), implemented by the suspicion and command systems"),
    ("heist/mechanics", "heist/scenes",
     "the alarm's tutorial check (the current scene is `TutorialJailScene`)",
     "a tutorial-level interface declared in heist/mechanics, implemented by that scene, asked of the current scene"),
    ("heist/presentation", "heist/scenes",
     "the music director's seasonal level (the current scene is `SuspiciousAlleyScene`)",
     "`SeasonalMusicLevel`, declared in heist/presentation (`MusicDirectorSystem.h`), implemented by that scene, "
     "asked of `GameServices::get_currentSceneObject`"),
    ("heist/navigation", "heist/control, heist/mechanics",
     "door spawning hands the door's order data to its gate, door costs test for commanded characters, lock steps run timed special actions",
     "interfaces declared in heist/navigation, implemented by the command and special-action systems"),
    ("heist/game", "heist/progression",
     "the scene exits save the crew and the save file",
     "a save interface declared in heist/game, implemented by the save and crew systems"),
    ("heist/mechanics", "heist/progression, heist/presentation",
     "the special actions' `SNITCH` achievement and the redraws of their progress meters",
     "`AchievementReports` and `ProgressMeters`, declared in heist/mechanics (`MechanicsSeams.h`), implemented by the "
     "achievement and progress-meter systems, found among the engine's systems"),
    ("heist/progression", "heist/ui, heist/scenes",
     "the save system listens to the HUD's `goToHideout` and `levelReset`; the save and store systems ask whether the scene is the hideout or a tutorial",
     "`HudSaveSignals` and `ProgressLevel`, declared in heist/progression (`SaveSeams.h`), implemented by the HUD and those scenes"),
    ("engine/rendering/sprites, engine/rendering/text", "engine/physics, engine/control",
     "sprite clipping and the scroll views read a collider's bounds, a rigid body and a clickable's hover callbacks",
     "the component views of `engine/core/ComponentViews.h` (`ColliderView`, `RigidBodyView`, `ClickableView`), "
     "implemented by those components, found on the entity (`Entity::find<I>()`)"),
    ("engine/ai", "heist/components",
     "the step \"spawnSpeak\" hands the line to the speaker's `addNewText`",
     "`ai::Speaker`, declared in engine/ai (`Speaker.h`), implemented by the speaker component, found on the entity"),
    ("engine/navigation", "heist/components",
     "the objective hook of hotspots",
     "`navigation::HotspotObjective`, declared in engine/navigation (`HotspotObjective.h`), implemented by the "
     "objective component"),
    ("heist/ui", "engine",
     "the shell's HUD interface (`hideLayers`, `showLayers`, `getawayClicked`), which the HUD implements",
     "the one header `engine/HudControl.h`, header-only, which `HEADERS_BELOW` of this script allows"),
]

# Single headers that a folder below their own may include, as SEAMS says why: header (as the
# tables name paths) to the folders. Such a header stands alone: it needs no library of its
# folder, so the link order keeps the layers.
HEADERS_BELOW = {
    "engine/HudControl.h": ["heist/mechanics", "heist/ui"],
}

# Test and benchmark folder: the folders it exercises (and the test folders it uses).
TESTS = {
    "tests/support": ["ecs", "engine/services", "engine/audio"],
    # The test level on the live shell (the shell's fixtures), with the game's HUD, reactions,
    # doors and sight; its HUD fixture reads pictures back.
    "tests/support/testlevel": ["heist", "tests/app", "tests/engine/rendering"],
    "tests/geom": ["geom"],
    "tests/runtime": ["runtime"],
    "tests/platform": ["platform"],
    "tests/script": ["script", "engine"],
    "tests/util": ["util", "engine/core"],
    "tests/ecs": ["ecs"],
    "tests/engine/core": ["engine/core", "engine"],
    "tests/engine/rendering": ["engine/rendering/layers", "engine/rendering/text"],
    "tests/engine/physics": ["engine/physics", "engine/movement"],
    "tests/engine/tiled": ["engine/tiled", "engine/rendering/layers", "tests/engine/rendering"],
    # The clickable's class name is checked against the one the scroll views look for.
    "tests/engine/control": ["engine/control", "engine/rendering/text", "tests/platform", "tests/engine/rendering"],
    "tests/engine/audio": ["engine/audio"],
    "tests/engine/ai": ["engine/ai"],
    "tests/engine/steering": ["engine/steering", "tests/engine/physics"],
    "tests/engine/navigation": ["engine/navigation", "heist/ai", "heist/scenes"],
    # The doors, on the navigation tests' headless level and on the running test level.
    "tests/heist/navigation": ["heist/navigation", "heist/mechanics", "tests/engine/navigation", "tests/engine/rendering", "tests/support/testlevel"],
    "tests/engine/spriter/scml": ["engine/spriter/scml"],
    "tests/engine/spriter": ["engine/spriter", "engine", "tests/engine/rendering"],
    "tests/app": ["heist", "tests/platform", "tests/engine/rendering", "tests/support/testlevel"],
    # The content checks start the game itself over its own content, with the shell's fixtures.
    "tests/content": ["heist", "tests/app", "tests/platform", "tests/engine/rendering"],
    "tests/registry": ["heist"],
    "tests/heist/tables": ["heist/tables", "heist"],
    "tests/heist/components": ["heist/components", "tests/engine/rendering"],
    # Player commands and direct control, on the navigation tests' walking level and the test level.
    "tests/heist/control": ["heist/control", "heist/mechanics", "heist", "tests/engine/navigation", "tests/engine/rendering", "tests/support/testlevel"],
    # The rules' fixture (RulesFixture.h) runs the damage rules beside the cinematics and spawners.
    "tests/engine/game": ["engine/game", "heist/rules", "tests/engine/rendering", "tests/support/testlevel"],
    "tests/heist/rules": ["heist/rules", "heist", "tests/engine/rendering", "tests/engine/game", "tests/support/testlevel"],
    "tests/heist/game": ["heist/game", "heist/mechanics", "heist/progression", "heist/ui", "engine", "tests/engine/rendering", "tests/engine/game", "tests/support/testlevel"],
    "tests/heist/mechanics": ["heist/mechanics", "heist/progression", "heist/scenes", "engine", "tests/engine/rendering", "tests/engine/game", "tests/support/testlevel"],
    "tests/heist/progression": ["heist/progression", "heist/scenes", "engine", "tests/engine/rendering", "tests/platform", "tests/engine/game", "tests/app", "tests/heist/mechanics"],
    "tests/heist/presentation": ["heist/presentation", "heist/tables", "engine", "tests/engine/rendering", "tests/platform", "tests/heist/game", "tests/engine/game", "tests/heist/mechanics"],
    "tests/heist/ui": ["heist/ui", "engine", "tests/engine/rendering", "tests/support/testlevel"],
    # The whole heists and the screen tour: the game itself over its own content.
    "tests/heist": ["heist", "tests/app", "tests/platform", "tests/engine/rendering"],
    # The game's content as the game reads it; the scene check runs scenes in the app fixture.
    # What the benchmarks share: the game's shell over a scratch folder, the heap counter.
    "bench/support": ["engine"],
    "bench/util": ["util", "engine/core"],
    "bench/runtime": ["runtime", "ecs"],
    "bench/script": ["script", "engine"],
    "bench/ecs": ["ecs", "engine/core", "bench/support"],
    "bench/rendering": ["engine/rendering/layers", "engine/rendering/text", "tests/engine/rendering"],
    "bench/audio": ["engine/audio"],
    "bench/physics": ["engine/physics"],
    "bench/tiled": ["engine/tiled"],
    "bench/ai": ["engine/ai"],
    "bench/rules": ["engine/game", "heist/rules"],
    "bench/presentation": ["heist/presentation", "engine", "bench/rendering", "bench/support"],
    "bench/steering": ["engine/steering"],
    "bench/navigation": ["engine/navigation", "heist/ai"],
    "bench/doors": ["heist/navigation"],
    "bench/tables": ["heist/tables", "heist"],
    "bench/spriter": ["engine/spriter", "engine/rendering/gpu"],
    "bench/scene": ["engine", "heist/ai", "heist/mechanics", "heist/progression", "heist", "tests/app", "tests/support/testlevel", "bench/support"],
    "fuzz": ["heist/ai", "heist/navigation", "heist/progression", "engine", "engine/tiled", "engine/rendering/text"],
    "bench/components": ["heist/components"],
    "bench/perception": ["engine/game", "bench/rendering", "tests/engine/rendering"],
    "bench/commands": ["heist/control", "heist", "bench/support"],
    "bench/reactions": ["heist/game"],
    "bench/heist": ["heist/mechanics", "heist/progression"],
    "bench/weapons": ["heist/mechanics", "heist/progression"],
    "bench/saves": ["heist/progression", "engine"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")
DOCS = "docs/architecture.md"
DOCS_START = "<!-- layer table: scripts/check-layers.py --markdown -->"
DOCS_END = "<!-- end of layer table -->"
SEAMS_START = "<!-- seams: scripts/check-layers.py --markdown -->"
SEAMS_END = "<!-- end of seams -->"


def allowed_for(folder):
    """The folders `folder` may include, besides itself."""
    if folder in LAYERS:
        return set(LAYERS[folder])
    allowed = {"tests/support"}
    for area in TESTS[folder]:
        allowed.add(area)
        allowed.update(LAYERS.get(area, []))
    return allowed


def folder_of(path):
    """The table folder holding `path` (relative to src/ for sources), or None."""
    best = None
    for folder in list(LAYERS) + list(TESTS):
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def table_path(root, path):
    """`path` as the tables name it: relative to src/ under src/, else to the root."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    return rel[len("src/"):] if rel.startswith("src/") else rel


def resolve(root, dirpath, target):
    """The file a quoted include names, or None for a library header."""
    bases = [dirpath] + [os.path.join(root, top) for top in ("src", "tests", "bench")]
    bases += [os.path.join(root, folder) for folder in TESTS]
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate):
            return candidate
    return None


def includes(root):
    """(file, line number, include text, its folder, the included file's folder, the included
    file as the tables name it) of every quoted include, the file relative to the root."""
    for top in ("src", "app", "tests", "bench", "fuzz"):
        for dirpath, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                own = folder_of(table_path(root, path))
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        target = m and resolve(root, dirpath, m.group(1))
                        if target:
                            header = table_path(root, target)
                            yield rel, number, m.group(1), own, folder_of(header), header


def table_problems(root):
    """Names the table uses that it does not define, folders missing on disk, and cycles."""
    problems = []
    for folder, edges in list(LAYERS.items()) + list(TESTS.items()):
        for other in edges:
            if other not in LAYERS and other not in TESTS:
                problems.append(f"scripts/check-layers.py: {folder} lists {other}, which is no folder of the table")
        on_disk = os.path.join(root, folder if folder in TESTS or folder == "app" else os.path.join("src", folder))
        if not os.path.isdir(on_disk):
            problems.append(f"scripts/check-layers.py: the folder {folder} of the table does not exist")
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for other in LAYERS.get(folder, []):
            if state.get(other) == "open":
                cycle = path[path.index(other):] + [other]
                problems.append("scripts/check-layers.py: the layer table has a cycle: " + " -> ".join(cycle))
            elif other in LAYERS and other not in state:
                visit(other, path + [other])
        state[folder] = "done"

    for folder in LAYERS:
        if folder not in state:
            visit(folder, [folder])
    return problems


def markdown():
    """The tables as docs/architecture.md shows them."""
    order = {folder: i for i, folder in enumerate(list(LAYERS) + list(TESTS))}

    def cell(folders):
        return ", ".join(f"`{n}`" for n in sorted(set(folders), key=order.get)) or "nothing"

    def layer_cell(edges):
        if not set(ENGINE) <= set(edges):
            return cell(edges)
        rest = [e for e in edges if e not in ENGINE]
        return "the engine" + (", " + cell(rest) if rest else "")

    lines = [DOCS_START, "| folder | may include |", "| --- | --- |"]
    lines += [f"| `{folder}` | {layer_cell(edges)} |" for folder, edges in LAYERS.items()]
    lines += ["", "The engine: " + cell(ENGINE) + ".", "",
              "| test or benchmark folder | exercises (it may include these, what they may include, `tests/support`) |",
              "| --- | --- |"]
    lines += [f"| `{folder}` | {cell(areas)} |" for folder, areas in TESTS.items()]
    return "\n".join(lines + [DOCS_END])


def seams_markdown():
    """The seams as docs/architecture.md shows them."""
    lines = [SEAMS_START, "| from | up to | for | resolved by |", "| --- | --- | --- | --- |"]
    lines += [f"| {low} | {high} | {what} | {how} |" for low, high, what, how in SEAMS]
    return "\n".join(lines + [SEAMS_END])


def docs_problem(root):
    with open(os.path.join(root, DOCS), encoding="utf-8") as f:
        text = f.read()
    problems = []
    for name, first, last, want in (("layer table", DOCS_START, DOCS_END, markdown()),
                                    ("table of seams", SEAMS_START, SEAMS_END, seams_markdown())):
        start, end = text.find(first), text.find(last)
        if start < 0 or end < 0 or text[start:end + len(last)] != want:
            problems.append(f"{DOCS}: its {name} is not the one of scripts/check-layers.py; "
                            "put in the output of scripts/check-layers.py --markdown")
    return problems


def main():
    args = sys.argv[1:]
    mode = args.pop(0) if args and args[0].startswith("--") else None
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    if mode == "--markdown":
        print(markdown() + "\n\n" + seams_markdown())
        return 0
    problems = [] if mode == "--edges" else table_problems(root) + docs_problem(root)
    used = {}
    for rel, number, target, own, other, header in includes(root):
        if own is None:
            problems.append(f"{rel}: its folder is not in the layer table of scripts/check-layers.py")
        elif other is not None and other != own:
            refused = other not in allowed_for(own) and own not in HEADERS_BELOW.get(header, [])
            edges = used.setdefault(own, {})
            edges[other] = edges.get(other, False) or refused
            if refused and mode is None:
                problems.append(f"{rel}:{number}: {own} may not include {target} ({other} is not on its line "
                                "of the layer table in scripts/check-layers.py)")
    if mode == "--edges":
        for own in sorted(used):
            print(own + ": " + ", ".join(o + ("*" if r else "") for o, r in sorted(used[own].items())))
        return 0
    for p in sorted(set(problems), key=problems.index):
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} problem(s) with the layer table", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
