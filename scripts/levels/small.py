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
    !r@@@rrrrrrrrrrrrrrVrrrr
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
    rr@@@rrrrrrrrrrrrrrrrrVrrrrr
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
    rr@@@rrrrrrrrrrrrrrrrrrrVrrrrr
    ------------------------------
    ------------------------------
    """)

PLANS = [KIOSK, BAR, MINIMART]
