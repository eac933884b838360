"""The open sites: several buildings in a fenced compound, yards with containers, crates or cars
for cover, and more than one way in (legend: plan.py)."""
from .plan import Mark, Plan

# A warehouse compound behind its fence: the gate with the gatehouse and its guard, the office
# building (the manager's safe behind a locked door, the alarm, the fuse box on its outer wall),
# the yard of containers and a truck's load of crates, a camera over the yard, and the warehouse
# hall in aisles of shelves, its caged shipment behind a locked gate watched by a guard at his
# post; a side gate and the warehouse's back door are the other ways in.
WAREHOUSE = Plan(
    "warehouse", "Warehouse", "warehouse", photo="warehousePhoto", loot=10000, size="site",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="safe",
    marks={"m": Mark("M", "shipment"), "c": Mark("C", "yardCamera", facing=225)},
    grid="""
    --------------------------------------------------
    -xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx-
    -x##############;;;############################;x-
    -x#$nn:::#HHHH:#;;;#C:::::::::::::::::::::::::#;x-
    -x#::::::#:::::#;;;#::::*5:::::*:::::xxxxxxxxx#;x-
    -x#::*:::#::*::#;;;#:::H::H::H::H::::x:::*:::x#;x-
    -x#::::::#:::%:#;;;#:::H::H::H::H::::x:M:::m:x#;x-
    -x#:::::A#:::::#;;;#:::H::H::H::H:N::x:::::::x#;x-
    -x####L#####D###;;;#:::H::H::H::H::::x%:::::%xL;x-
    -x#::::::::::::#;;;#:::H::H::H::H::::x:::::::x#;x-
    -x#:N::*::::*::#;;;D:::H::H::H::H::*:xxxxLxxxx#;x-
    -x#:nn:::::::::#;;;#:::H::H::H::H:::::::::::::#;x-
    -x#::::::::::::#;;;#:::H::H::H::H:::::::P:::::#;x-
    -x##oo###D#oo###;;;#:::H::H::H::H:::%%::::::%%#;x-
    -x;;;;;;F;;;;;;;;;;#:::H::H::H::H:::%%:::::G6:#;x-
    -x;;;;;;;;;;;;;;;;;#:::::::::::::G:::::*:%%:::#;x-
    -x;;;;;;;;1G;;;;;;;#:%%:*::::::*:4:::::::%%:::#;x-
    -x;&&&&;;;;;;;;;;;;#::::::::N:::::::::::::::::#;x-
    -x;&&&&;;;;;;;;;;;;#:::::::::::::::::::::::::C#;x-
    -x;;;;;;;;;;;;;;;;;##############D#############;x-
    -x;;;;;;;;*;;;;;;;c;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;;;;;;;;;;;;;;;;;;;;;;;2;;;;%%;3;;;;;;;;;;;;;;x-
    -x;&&;;;;;;;;;;;;;;;&&&&;;;;;;;;;;;&&&&;;;;;;;;;L-
    -x;&&;;;;;;;;;;;;;;;&&&&;;;;;;;;;;;&&&&;;;;;;;*;x-
    -x;&&;;;;;;##D###;;;;;;;;;&&&&;;;;;;;;;;;;;;;;;;x-
    -x;&&;;;;;;#::::#;;;;;;;;;&&&&;;;;;;;;;;;&&&&;;;x-
    -x;;;;;;;;;o::*:o;;;;;;;;;;;;;;;;;*;;;;;;&&&&;;;x-
    -x;;;;;;;;;#:::P#;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;;;;;;;;;######;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -xxxxxxxxDxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx-
    --------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrr>rrrrrrrrrr*rrrrrrrrrrrrrrrrrrr*rrrrrrrrr
    rr@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    --------------------------------------------------
    --------------------------------------------------
    """)

# The racecourse's grounds on the grass inside their fence: the betting hall on the street (the
# bettors, the cameras, the bookie's counter with the day's cash behind it and a guard at his
# post, the restrooms and the bookie's office with the safe), the stables along their aisle with
# the fuse box in a stall, the paddock behind its fence, the owner's dark trailer; the grounds'
# gate with its guard and a back gate in the north fence are the other ways in.
HORSEPLAY = Plan(
    "horseplay", "Horseplay", "horseplay", photo="horseplayPhoto", loot=12000, size="site",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="safe",
    marks={"f": Mark("D", "frontDoor"), "m": Mark("M", "bettingCash")},
    grid="""
    ----------------------------------------------------
    -xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxLxxxxxxxxxx-
    -xvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvx-
    -xvvvvvvvvvv##########vvv########################vx-
    -xvvvvvvvvvv#::::::::#vvv#:::#:::#:::#:::#:::#:C#vx-
    -xvvvvvvvvvv#:%:::n::#v2v#:::#:::#:::%%::#:::#::#vx-
    -xvvvvvvvvvv#::::::::#vvv##D###D###D###D###D###D#vx-
    -xvvvvvvvvvv#::::::::#vvvD....3..........N..*...#vx-
    -xvvv&&vvvvv#::::::*:#vvv#.......*N..........G4.Lvx-
    -xvvv&&vvvvv#::::::::#vvv##D###D###D###D###D###D#vx-
    -xvvvvvvvvvv####L#####vvv#F::#:::#:::#:::#:::#::#vx-
    -xvvvvvvvvvvvvvvvvvvvvvvv#:::#:::#:::#:::#:::#::#vx-
    -xvvvvvvvvvvvvvvvvvvvvv*v########################vx-
    -xvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv5vvvvvvvvvvvvx-
    -xvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv*vvvvvvvvvx-
    -xvvvvvv*vvvvvvvvvvvvvvvvvxxxxxxxxxxxDxxxxxxxxxxxvx-
    -xvvvvvvvvvvvvvvvvvvvvvvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -xvvvvvvvvvvvvvvvvvvvvvvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -xvvvvvvvvvvvvvvvvvvvvv1vvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x####################vGvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x#:$:::::::#,,,#,,,,#vvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x#:::::::::#,*,#,,,,#vvvvDvvvvvvvvvvGvvvvvvvvvvxvx-
    -x#:::*:::::#,,,#,,,,#vvvvxvvvvvvvvvv6vvvvvvvvvvxvx-
    -x#::::::::A#,,,#,,,,#vvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x#####L######D###D###vvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x#::::::*:S:::::*:::#vvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x#::T::m:::::M::::::#vvvvxvvvvvvvvvvvvvvvvvvvvvxvx-
    -x#nnnnnnnnnnnnnnnn..#vvvvxxxxxxxxxxxxxxxxxxxxxxxvx-
    -x#C........PN.......#vvvvvvvvvvvvvvvvvvvvvvvvvvvvx-
    -x#..*.N....*.....*..#vvvPvvvvvvvvvvvvvvvvvv&&vvvvx-
    -x#.............N...C#vvvvvvvvvvvvvvvvvvvvvvvvvvvvx-
    -x##oo####f####oo#####xxLxxxxxxxxxxxxxxxxxxxxxxxxxx-
    ----------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrr>rrrrrrrrr*rrrrrrrrrrrrrrrrrrr*rrrrrrrrrrr
    rr@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    ----------------------------------------------------
    ----------------------------------------------------
    """)

PLANS = [WAREHOUSE, HORSEPLAY]
