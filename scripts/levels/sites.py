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
    marks={"m": Mark("J", "shipment", holds=["cashPileLoot"]), "c": Mark("C", "yardCamera", facing=225)},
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
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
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
    marks={"f": Mark("D", "frontDoor"), "m": Mark("J", "bettingCash", holds=["cashPileLoot"])},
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
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    ----------------------------------------------------
    ----------------------------------------------------
    """)

# The pier: the quay behind its fence and gate (a guard at his post), the harbour office (the
# lobby, the harbour master's room and the radio room with the fuse box and the alarm), stacks of
# containers between the office and the shed (the smuggled cash in its locked back room), and two
# piers over the water, railed and joined at their heads, with the smugglers' boat moored between
# them: its cabin, reached by the gangway from the west pier and locked, holds the safe, and its
# deck a guard at his post; a second gate at the east end is the other way in.
PIER = Plan(
    "pier", "Pier", "pier", photo="pierPhoto", loot=11000, size="site",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="safe",
    marks={"m": Mark("J", "smuggledCash", holds=["cashPileLoot"])},
    grid="""
    wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwxxxxxxxxxxxxxxxxxxwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx================xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx==5=====*====4==xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx=============G==xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====xxxxxxxx====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====xwwwwwwx====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====xwwwwwwx====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====x######x====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx==*=x#*:$:#x====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx=====L::::#x=*==xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====x#::::#x====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====x#::::#x====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====x##D###x====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====xx====xx====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====xx=P==xx====xwwwwwwwwwwwwwwwwwwwww
    wwwwwwwwwwwwwwwwwx====xxxxxxxx====xwwwwwwwwwwwwwwwwwwwww
    xxxxxxxxxxxxxxxxxx==G=xxxxxxxx====xxxxxxxxxxxxxxxxxxxxxx
    ;;;;;;;;;;;;;;;;;;;;6;;;;;;;;;;3;;;;;;;;;;;;;;;;;;;;;;;;
    ;##oo######oo###C;;;;;;;;;;;;;;;;;;;;C###D###X########;;
    ;#nM:::::#::::F#;;&&&&;&&&&;&&&&;;;;;;#::::::X::::::*#;;
    ;#::::*::#::*::#;;&&&&;&&&&;&&&&;;;;*;#:%%:N:X:&&m:::#;;
    ;#:::::::#:::A:L;;;;;;;;;;;;;;;;;;;;;;#:%%:::X:&&::::D;;
    ;#:::::::#nn:::#;;;;;;;;;;;;;;;;;&&&&;#::::::L:::::::#;;
    ;####L######D###;;&&&&;;;;;;;;;;;&&&&;#:::*::X::::%%:#;;
    ;#.............D;;&&&&;;;;;;&&&&;;;;;;#::::::X::::%%:#;;
    ;#..*......N...#;;;1G;;;*;;;&&&&;;;;;2#::::::X:::::::#;;
    ;###############;P;;;;;;;;;;;;;;;;;;;;#######X########;;
    xxxxxxxxxxxxxxxxDxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxLx
    --------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrrrrrr>rrrrr*rrrrrrrrrrrrrrrrrrrrr*rrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    --------------------------------------------------------
    --------------------------------------------------------
    --------------------------------------------------------
    """)

# The police impound: the lot behind its fence, rows of towed cars for cover, the gatehouse at the
# vehicle gate with a guard at his post, the office (the chief's safe behind a locked door, the
# records with the fuse box, the front office with the alarm, the locker room) and the garage's
# two bays with the evidence cage; the lot attendant on the round carries the truck's keys; a
# back gate in the north fence is the other way in.
IMPOUND = Plan(
    "impound", "Police Impound", "impound", photo="policeImpoundPhoto", loot=15000, size="site",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="lotAttendant",
    marks={"m": Mark("J", "evidenceCash", holds=["cashPileLoot"]), "k": Mark("G", "lotAttendant")},
    grid="""
    ------------------------------------------------------
    -xxxxxxxxxxxxxxxxxxxxxxxxxLxxxxxxxxxxxxxxxxxxxxxxxxxx-
    -x################;;;;;;;;;;;#############X#########x-
    -x#$n::::#HHH:::F#;;;;;;;;;;;#C:::::::::::X::::::::#x-
    -x#::::::#::*::::#;;;;;;;;;;;#:::QQ:QQ::::X:xxxxxxx#x-
    -x#::::::#:::::::#;;;;;;;;;;;#:::QQ:QQ::::X:x::*::x#x-
    -x#::::*:#::::::%#;;;;;;;;;;;#::::::::::::X:x:m:::x#x-
    -x###L#####D######;;;;;;;;;;;#:::N*:::::::X:x::::Mx#x-
    -x#::::::::::#H::#;;;;;;;;;;;D::::::::%%::X:x:::::x#x-
    -x#::::::::A:#H*:#;;;;;;;;;;;#::::::::::::X:xxxLxxx#x-
    -x#:::*::::::D:::#;;;;;;;;;;;#:QQ:::::::::X::::::::#x-
    -x#nn::::::::#::%#;;;;;;;;;;;#:QQ:::::::::D:::P::::#x-
    -x##oo##D#oo######;;;;;;;;;;;#:::::::::*::X::*:::::#x-
    -x;;;;;;;;;;C;;;;;;;;;;;;;;;;#::::::::::::X:::::::C#x-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;;;######D######X#########x-
    -x;;;;;;;;;;;;;;;;;;1G;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;;;;;;;;;;;;;;;2;;x-
    -x;;;;;;;;;;;;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;;;x-
    -x;;;;;;;;;;;;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;;;x-
    -x;;;;;;;;;;;5;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;;;;;;;;;;;;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;;;x-
    -x;;;;;;;;;;;;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;;;x-
    -x;;;;;;;;;;*;;;;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;;;;x-
    -x;###D###;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;#:::::#;;;;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;;;x-
    -x;#:::::#;;;;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;QQQQQ;;;;x-
    -x;#:*:::o;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -x;#:::P:#;;;;;;;;;;*;;;;;;;;;;;;;;;;;;;;;;;;;;;;k;;x-
    -x;#:::::#;;;4G;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;3;;x-
    -x;#######;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;x-
    -xxxxxxxxxxDxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx-
    ------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrr>rrrrrrrrrrrr*rrrrrrrrrrrrrrrrr*rrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    ------------------------------------------------------
    ------------------------------------------------------
    """)

# Fort Access, the depot outside the fort: a concrete wall round the parade ground, the main gate
# with its checkpoint booth, a fenced stretch on the west with a locked gate, a maintenance door
# in the east wall; the barracks (two dormitories, the mess, the washroom), the command building
# (the lobby with a guard at his post and the alarm, the radio room with the fuse box, the guard
# room whose desk holds the keycard, the command room with the safe behind a keycard door), the
# gold store's bunker (its keycard door from the yard, or the locked door of the antechamber; the
# gold in two cases and a stack to pack), and the motor pool, where a second van waits for a crew
# who brought its keys from the impound.
FORT_ACCESS = Plan(
    "fort_access", "Fort Access", "fortAccess", photo="fortAccessPhoto", loot=30000, size="site",
    objectives=[("CrackTheSafe", 1, "$"), ("TakeTheGold", 1, "g")], unlocks_at="safe",
    marks={"g": Mark("J", holds=["goldBars"]), "q": Mark("M", definition="goldStack"),
           "t": Mark("V", "fortAccessTruck", UnlockTargetComponent='{name: "fortAccessTruck"}')},
    grid="""
    ------------------------------------------------------------
    -XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX-
    -X;;;;;;;;;;;;;;;;;;;;C;;;;;;;;;;;;C;;;;;;;;;;;;;;;;;;;;;;X-
    -X;##################;;;;;;;;;;;;;;;##oo#############oo##;X-
    -X;#n:n:n:n#n:n:n:n:#;;;;;;;;;;;;;;;#::::::#:F:HHH#:::n$#;X-
    -X;#:::::::#::::::::#;;;;;;;;;;;;;;;#::::::#::::::#:*:::#;X-
    -X;#:::*:::#::::*:::#;;;;;;;;;;;;;;;#:*::::L::::::#:::::#;X-
    -X;#:::::::#::::::::#;;;;;;;;;;;;;;;#::::::#:*::::#:::::#;X-
    -X;####D#####D#######;;;;;;;;;;;;;;;#::::::#::::::#:::::#;X-
    -X;#:::::::::::#::::#;;;;;;;;;;;;;;;###D#############K###;X-
    -x;#:nnnnnnnn::D::::#;;;;;;;*;;;;;;;#:::P:::::#:::::::::#;X-
    -x;#::::*::::::#:*::#;;;;;;;;;;;;;;;#:::::::::#:::::::::#;X-
    -x;#::::N::::::#::::#;;;;;;;;;;;;;;;#::*:A::::D::::*::::#;X-
    -x;######D########D##;;;;;;;;;;;;;;;#:::::::::#::::::::E#;X-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;;;%%;;;;;####D################;X-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;;;%%;;;;;;;;;;;;;;;;;;;;;;;;;;;X-
    -x;;;;;;;;*;;;;;;;;;;;1G;;;;;;;;;G2;;;;;;;;;;;;;;;;;;;;;;;X-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;X-
    -x;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X-
    -x;XXXXXXXXXXXXXXXXXX;;;;;;;;;;;;;;;XXXXXXXXXXXXXXXXXXXXX;X-
    -L;X::::::::X::::::CX;;;%%;;;;;;;;;;X;;;;;;;;;;;;;;;;;;;X;L-
    -x;X:g::g:::X:::::::XP;;%%;;;;;;;;;;X;;&&;;;&&;;;&&;;;;;X;X-
    -x;X::::::::X::::%%:D;;;;;;;*;;;;;;;X;;&&;;;&&;;;&&;;;;;X;X-
    -x;X::::*:::X:::::::X;;;;;;;;;;;;;;;X;;&&;;;&&;;;&&;*;;;X;X-
    -x;X:qq:::::X:::::::X;;;;;;;;;;;;;;;X;;&&;;;&&;;;&&;;;;;X;X-
    -x;X::::::::L:::::::X;5G;;;;;;;;4;;;X;;;;;;;;;;;;;;;;;;;X;X-
    -x;X::::::::X:::*:::X;;;;;;;;;;;;;;;D;;;;;;;;;;;;;;;;;;;X;X-
    -x;X::::::::X:::::::X;;;;;;;;;;;;;;;X;;;;;;;;;;;;;;;;;;;X;X-
    -x;X::::::::X:::::::X;*;;;;;;;;;;*;;X;;;;;*;;;;;;;;;;t;;X;X-
    -x;X:::*::::X:::::::X;;;;;;;;;;;;;;;X;;;;;;;;;;;;;;;;;;;X;X-
    -x;X::::::::X:%:::::X;;;;;;;;;;;;;;;X;;;;;;;;;;;;;;;;;;;X;X-
    -X;XC:::::::X:::::::X;;;##D##;;;;;;;X;;;;;;;;;;;;;;;;;;CX;X-
    -X;XXXXXXXXKXXXXXXXXX;;;#:::#;;;;;;;XXXXXXXXXXDXXXXXXXXXX;X-
    -X;;;;;;;;;;;;;;;;;;;;;;#P::o;;;;;G;;;;;;;;;;;;;;;;;;;;;;;X-
    -X;;;;;;;;;;;;;;;;;;;;;;#:*:#;;;;;3;;;;;;;;;;;;;;;;;;;;;;;X-
    -X;;;;;;;;;;;;;;;;;;;;;;#####;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X-
    -X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X-
    -XXXXXXXXXXXXXXXXXXXXXXXXXXXXXDXXXXXXXXXXXXXXXXXXXXXXXXXXXX-
    ------------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrrrrrrrrrr*rrrrrrrrr>rrrrrrrrrrrrr*rrrrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    ------------------------------------------------------------
    ------------------------------------------------------------
    """)

PLANS = [WAREHOUSE, HORSEPLAY, PIER, IMPOUND, FORT_ACCESS]
