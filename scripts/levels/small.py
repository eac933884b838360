"""The small jobs: one building of three to six rooms beside the street (legend: plan.py)."""
from .plan import Mark, Plan

# The first heist: the shop, its storeroom and the staff-only back room behind a locked door,
# where the guard walks round the safe and carries the door's key.
KIOSK = Plan(
    "tutorial_kiosk", "Kiosk Snag", "kiosk", photo="kioskPhoto", loot=1500, size="small",
    objectives=[("EmptyTheTill", 1, "T"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    marks={"f": Mark("D", "frontDoor"), "b": Mark("L", "backDoor"), "l": Mark("*", "frontLight"),
           "k": Mark("*", "backLight"), "s": Mark("*", "streetLight"), "e": Mark(">", "shopExit")},
    grid="""
    ------------------------
    --##########X#########--
    --#:::X..S..X:1::::4:#--
    --#:::X.....X:G::::::#--
    --#:::X.....X:::M::::#--
    --##D##.....X::::k:::#--
    --#A...l....b::::::::#--
    --#.........X:::::$::#--
    --#.......T.X:2::::3:#--
    --#.........X::::::::#--
    --#####f####X#########--
    ------------------------
    rrrrrrrrrrrrrrrrrrrrrrrr
    !r*rrrrerrrrsrrrrrrrrrr!
    !r@@@@rrrrrrrrrrrrrVrrrr
    rrrrrrrrrrrrrrrrrrrrrrrr
    """)

# A bar: the bar room with its tables, two restrooms, the staff strip behind the counter (the
# bartender and the till), the storeroom with the back door to the yard, and the dark office with
# the safe behind a locked door.
BAR = Plan(
    "bar", "Bar", "bar", photo="barPhoto", loot=1500, size="small",
    objectives=[("EmptyTheTill", 1, "T"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    grid="""
    ----------------------------
    -#############D############-
    -#,,,,#,,,#:::::::X:::::::#-
    -#,*,,#,,,#:1:::2:L:::$:::#-
    -#,,,,#,,,#%G:*::%X:::::::#-
    -#,,,,#,,,#:::::::X:::::::#-
    -###D###D#######D##########-
    -#.............n:::::::::A#-
    -#.....*.......n:3:::S::4:#-
    -#.............n::::T:::::#-
    -#..n..........nnnnnnnnn::#-
    -#......N.........*.......#-
    -#..n...........N.........#-
    -#........................#-
    -###o##D##o################-
    ----------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrr>rrrrrr*rrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrVrrrrr
    ----------------------------
    """)

# A minimart: the shop floor in aisles of shelves (they hide the crew from the camera and the
# guard), the checkout by the door, and behind the shop the dark stockroom with the fuse box and
# the back door, the office with the safe and the staff room.
MINIMART = Plan(
    "minimart", "Minimart", "minimart", photo="minimartPhoto", loot=2000, size="small",
    objectives=[("EmptyTheTill", 1, "T"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    grid="""
    ------------------------------
    -####D#######################-
    -#:F::::::::::::#:::::#:::::#-
    -#::5::HHHHHH:::L::$::#::*::#-
    -#::::::::4:G:::#::*:A#:::::#-
    -#%%::::::::::::#:::::#:::::#-
    -#########D##############D###-
    -#........3................C#-
    -#...H..H..H..H..H.2......1.#-
    -#...H..H..H..H..H....*.....#-
    -#...H..HN.H..H..H..........#-
    -#...H.*H..H..H..H...N......#-
    -#..........................#-
    -#................nTn..nnn..#-
    -#.................S........#-
    -###oooo####D####oooo########-
    ------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrr>rrrrrrr*rrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrVrrrrr
    ------------------------------
    ------------------------------
    """)

# A diner: booths along the windows, the counter with the staff strip and the till behind it, the
# kitchen (the cook, the fuse box of the counter's camera, the alarm button), the dark freezer,
# two restrooms and the dark office with the safe behind a locked door.
DINER = Plan(
    "diner", "Diner", "diner", photo="dinerPhoto", loot=4000, size="small",
    objectives=[("EmptyTheTill", 1, "T"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    grid="""
    ------------------------------
    -#######################X####-
    -#:::::#,,,#,,,#F:::::::X:::#-
    -#$::::#,*,#,,,#:1:*::A:D:::#-
    -#:::::#,,,#,,,#:::S::2:X:::#-
    -#:::::#,,,#,,,#::G:::::X:::#-
    -###L####D###D######D###X####-
    -#.............n:::::3::::4:#-
    -#..n...n...n..n::T:::::*:::#-
    -#.........N...nnnnnnnnnn...#-
    -#...*N.....*...............#-
    -#..n...n...n.......*.....*.#-
    -#.........................C#-
    -##ooo##ooo###D###ooo##ooo###-
    ------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrr*rrrrr>rrrrrrr*rrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrVrrrr
    ------------------------------
    ------------------------------
    """)

# The side job: a dark alley off the street, its crates and bins for cover, and the bookmaker's
# back entrance, locked, into the staff-only hall and the counting room with the safe and the
# day's takings; the card room at the front is open to gamblers, watched by a guard at his post.
ALLEY = Plan(
    "suspicious_alley", "Suspicious Alley", "alley", photo="suspiciousAlleyPhoto", loot=4000, size="small",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")],
    marks={"m": Mark("J", "takings", holds=["cashPileLoot"])},
    grid="""
    ############xxxx#####X######
    #;;;;;;;;;;#;;;;#::::X:::::#
    #;;;;;;;;;;#;;&&#:1::X::*$:#
    #;;;;;;;;;;#;;;;#::::L::3::#
    #;;;;;;;;;;#;;;;L::::X:mn::#
    #;;;;;;;;;;#;;;;#::::X::::A#
    #;;;;;;;;;;#%;;;#:*::XXXXXXX
    #;;;;;;;;;;#%;;;#::G:X_____#
    #;;;;;;;;;;#;;;;#::::X___N_#
    #;;;;;;;;;;#;*;;#::::X_P___#
    #;;;;;;;;;;#;;;%#::::D__*__#
    #;;;;;;;;;;#;;;;#:2::X_____#
    #;;;;;;;;;;#;;;;#::::XN____#
    ###o###o####;;;;#####X##D###
    !rrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrrr*rrrrrrrrrr>rrr
    rr@@@@rrVrrrrrrrrrrrrrrrrrrr
    ----------------------------
    """)

PLANS = [KIOSK, BAR, MINIMART, DINER, ALLEY]
