"""The middle-sized jobs: a shop floor with its back office, store room, corridors and a yard or
alley, six to twelve rooms (legend: plan.py)."""
from .plan import Mark, Plan

# A jewelry store: the marble showroom with its display cases, the clerk's counter and two
# cameras; behind the back door (which the guards' round passes) the staff corridor, the
# workshop with the service door, the office and the vault with the safe and the best case.
# Above the showroom the dark storeroom, the restroom and the security room (fuse box, alarm).
JEWELRY = Plan(
    "jewellery_store", "Jewelry Store", "jewelry", photo="jewelryStorePhoto", loot=8000, size="middle",
    objectives=[("TakeTheJewels", 1, "j"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    marks={"f": Mark("D", "frontDoor"), "b": Mark("D", "backDoor"), "j": Mark("J", holds=["jewels"])},
    grid="""
    ------------------------------------
    -##################X##X#####L######-
    -#::::::#,,,,#F::::XC:X:::::::::::#-
    -#::::::#,*,,#:::::X::X:nnnnnnn:%%#-
    -#::::::#,,,,#:*:::X:6X:::::::::::#-
    -#::::::#,,,,#:::A:X::D:::*7::::::#-
    -#::::::#,,,,#:::::X::X::::G::::::#-
    -###D######D####L##X::X::::::::*::#-
    -#'j''''''j''''''jCX::X:::::::::::#-
    -#'''1G'''*''''''''X*:XXXXXXXXXXXXX-
    -#''*'nnnn''''''*''X::X::::::X::::#-
    -#'''''S''''''N''''X:5X::::*:X:::j#-
    -#'''''''''''''''4'b::X::::::X:*::#-
    -#''''''nnnnn''''''X::X::::::X::::#-
    -#'''''''''''''''''X::D::::::L::::#-
    -#''''N''''''''''''X::X::::::X::::#-
    -#''*''''''*''''*''XP:X::nn::X::$:#-
    -#'''2''''''''3''''X:*X::::::X::::#-
    -#C''''''''''''''''X::X::::::X::::#-
    -##oooo###f###oooo#X##X######X#####-
    ------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrr*rrr>rrrrrrrrrrrrr*rrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    ------------------------------------
    ------------------------------------
    """)

# A hardware store: the sales floor in aisles of shelves, the checkout with its till and the
# key-cutting counter; along the back the office with the safe (locked), the storeroom, the staff
# room and the staff restroom; the loading bay, staff only, opens onto the lumber yard behind a
# locked gate, where the fuse box of the three cameras hangs on the wall.
HARDWARE = Plan(
    "hardware", "Hardware Store", "hardware", photo="hardwareStorePhoto", loot=3000, size="middle",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="safe",
    marks={"m": Mark("J", "cashBox", holds=["cashPileLoot"])},
    grid="""
    --------------------------------------
    -##########################-----------
    -#:$::::#:::::::#:::::#:::#-----------
    -#::*:::#:HHH:::#:m:::#:::#-----------
    -#::::::#:::::M:#::*::#:::#xxxxxxxxxx-
    -#:::::A#:::::::#:::::#:::#F;;;;;;;6x-
    -####L######D######XD###D##;;%%;;;;;x-
    -#C...............CX::::::#;;%%;;;;;x-
    -#.1G....*.......2.X::::::#;;;;;;;;;x-
    -#..H..H..H.NH.....X::*:::#;;;;*;%%;x-
    -#..H..H..H..H.....X::::::#;;;;;;%%;x-
    -#..H*.HN.H*.H..*..X::::::#;;;;;;;;;x-
    -#..H..H..H..H.....D::::::D;;G5;;;;;x-
    -#..H..H..H..H.....X::::::#;;;;;;;;;x-
    -#....n.........*..X::::::#;;;;;;;%%x-
    -#:::*n....*.......X::4:::#;;;;;;;;;x-
    -#:S::n.....nnnnn..X:::*::#;;%;;P;;;x-
    -#::::n.......TN.3.X::::::#;;%;;;;;;x-
    -#::::n............X:::::C#;;;;;;;;;x-
    -##ooo###D###oooo##X#######xxxxLxxxxx-
    --------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrr*rrr>rrrrrrrrrrrrrr*rrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrVrrrrrrrrrrrrrrrrr
    --------------------------------------
    --------------------------------------
    """)

# An arcade: the dim carpeted hall among its cabinets (they hide the crew), the prize counter
# with the till behind it, the restrooms and the party room; behind the hall the staff corridor
# with the locked back door, the dark maintenance room (fuse box), the storeroom and the office
# with the safe, locked.
ARCADE = Plan(
    "arcade", "Arcade", "arcade", photo="arcadePhoto", loot=6000, size="middle",
    objectives=[("EmptyTheTill", 1, "T"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    grid="""
    --------------------------------------
    -#######################X####X#LX####-
    -#::::::_______________CX:F::X::X:::#-
    -#::*S::n_1G____*_______X::::X7:Xn$:#-
    -#::::::n____________2__X::::D::L:::#-
    -#::T:::n_______________L::::X::X:*:#-
    -#::::::n___*_________P_X::::X::X::A#-
    -#nnnnnnn_______________X%%::X::X:::#-
    -#______________________X::::X:*XXXXX-
    -#_________HH__HH__HH___XXXXXX::X:::#-
    -#H_____________________X,,,,XG:X:::#-
    -#H_____N_____N___*_____D,*,,X::D:%:#-
    -#____*_______________N_X,,,,X6:X:%%#-
    -#_________HH__HH__HH___X,,,,X:CX:::#-
    -#H_____________________XXXXXXDXXXXXX-
    -#H______________N______X...........#-
    -#__________*_______*___X..*........#-
    -#______________________D...5....*..#-
    -#H__HH__HH_____________X...........#-
    -#H_______4__________3__X...........#-
    -#C_____________________X...........#-
    -###ooo#####D####oooo###X############-
    --------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrr*rrrrr>rrrrrrrrrrrrr*rrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    --------------------------------------
    --------------------------------------
    """)

# A nightclub: the dance floor between the long bar (its till behind the counter) and the DJ's
# booth, the restrooms and the staff room with its side door; the lobby with the bouncer at his
# post and the cloakroom's takings behind its counter; the VIP lounge, staff and guests only,
# watched by a guard at its door, leads to the storeroom (the back door) and the dark office
# with the safe; the security room holds the fuse box of the four cameras.
SUPER_FLY = Plan(
    "super_fly", "Super Fly", "superFly", photo="superFlyPhoto", loot=9000, size="middle",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="safe",
    marks={"m": Mark("J", "cloakroomTakings", holds=["cashPileLoot"])},
    grid="""
    ----------------------------------------
    -###########################X#L#X######-
    -#:::n.....n::S::..........CX:::X:::::#-
    -#:::n.....n:::::n..........X:::X:nn$:#-
    -#:S:n...*.nnnnnnn......N...X:::X:::::#-
    -#:::n...............*......X:%:X:::::#-
    -#:::n......................X%%:X:::::#-
    -#:T:n....N......N........2.X:::X:::::#-
    -#:::n.1G......*............XXDXXXXLXXX-
    -#:::n......................X:::::::::#-
    -#:::n.......N.......N......X:::::::4:#-
    -#:::n...*................P.D::*::::::#-
    -#:::n............*.........X:3::::G::#-
    -#:::n..................*...X::::::*::#-
    -#....C.....................X::::::::C#-
    -XXXDXXXXXLXXXXXXXXDXXXXXXXXXXXXXXXXXXX-
    -#,,,,,X::::::X,,,,,,,,,,n:::X:F::::::#-
    -#,,,,,X::::::X,,,,P,,,,,n:m:X::::::::#-
    -#,,*,,X:::*::X,,,,,,,,*,n:::L:::*::::#-
    -#,,,,,X::::::X,,,*,,,,,,n:::X::::::A:#-
    -#,,,,,X::::::XC,,,,,,,,,,,,,X::::::::#-
    -######X###L##X####D#########X#########-
    ----------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrr*rrrrrrrrrr>rrrrrrrrrr*rrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrr
    ----------------------------------------
    ----------------------------------------
    """)

# An office floor: the marble lobby (the receptionist, a guard at his post) is all the public
# sees; past it the staff corridor, the open-plan cubicles with their workers, the meeting room
# with the keycard door of the manager's office (his desk holds the document, the safe stands
# beside it), the server room with the petty cash behind a keycard door, the storeroom with the
# fuse box, the mail room with the delivery door, the restrooms and the locked security office,
# whose desk holds the keycard.
OFFICE = Plan(
    "office", "Office", "office", photo="officePhoto", loot=16000, size="middle",
    objectives=[("CrackTheSafe", 1, "$"), ("StealTheLoot", 1, "m")], unlocks_at="managersDesk",
    marks={"f": Mark("D", "frontDoor"), "m": Mark("J", "pettyCash", holds=["cashPileLoot"]), "d": Mark("E", "managersDesk", holds=[])},
    grid="""
    ------------------------------------------
    -###ooo###ooo#####X#######X##ooo###ooo###-
    -#C:::::::::::::::X:::::::X::::::::::::C#-
    -#::::*:::::*:::::X:::::::X:::nnd:::::$:#-
    -#:nn:::nn:::nn:::X:::*:::K:::::::::::::#-
    -#:::::::::::::N::X:::::::X:::::::*:::::#-
    -#:::::N::::::::::X:nnnnn:X:::::::::::::#-
    -#::::::::::N:::::X:nnnnn:X:::::::::::::#-
    -#:nn:::nn:::nn:::X:::::::XXXXXXXXXXXXXXX-
    -#::::::::::::::::X:::::::X::::::X:F::::#-
    -#::::*:::::*:::::X:::::::X::m:::X:::5:%#-
    -#::1G::::::::::2:X:::::::X:HHHH:X::::%%#-
    -#::::::::::::::::X:::::::X::::::X::::::#-
    -XXXXXXXXDXXXXXXDXXXXXDXXXXXXXKXXXXXDXXXX-
    -#C::::*:::::::::::::G::*::::::::::::G::#-
    -#:::::::::::::*3:::::::::::::::*:::::4C#-
    -XXXXXXXDXXXXXXXXXXXDXXXXXXXXXDXXXXXLXXXX-
    -#::::::::::::X''''''''''''X:::::X::::::#-
    -#::::::::::::X''S'''''''''X:::::X::*:::#-
    -#:::::::::*::X'nnnn''*''''X::*::X:::P::#-
    -#::%%::::::::X''''''''''''X:::::X::::::#-
    -#::::::::::::X''''P'''N'''X:::::XA:::E:#-
    -#::::::::::::X'''''''''''CX:::::X::::::#-
    -####L########X#ooo#f#ooo##X#####X#######-
    ------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrr*rrrrrrrrrr>rrrrrrrrrr*rrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    ------------------------------------------
    ------------------------------------------
    """)

PLANS = [JEWELRY, HARDWARE, ARCADE, SUPER_FLY, OFFICE]
