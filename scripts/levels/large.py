"""The large jobs: fifteen rooms or more, halls, guard rooms, camera rooms and vaults behind
keycard doors, the floors of a place side by side where it has more than one (legend: plan.py)."""
from .plan import Mark, Plan

# The Art Gallery: the lobby with the ticket desk (a guard at his post), the cloakroom, the gift
# shop with its till, the cafe and the restrooms along the street; behind them four galleries in
# a row and two more above, their paintings on the walls, a camera in each, the sculpture court
# dark at night; the staff side behind locked doors: the security office (the fuse box, the alarm,
# the desk with the keycard), the restoration workshop, the curator's office with the safe, and
# beside the workshop the vault with the two best paintings behind its keycard door; the loading dock with
# its back door opens onto the last gallery.
GALLERY = Plan(
    "art_gallery", "Art Gallery", "gallery", photo="artGalleryPhoto", loot=20000, size="large",
    objectives=[("TakeThePainting", 1, "p"), ("CrackTheSafe", 1, "$")], unlocks_at="safe",
    marks={"p": Mark("J", holds=["painting"])},
    grid="""
    ------------------------------------------------------------
    -##########################################################-
    -#'C''''''''''#C''p''''''p'''#:F::::#:::::::#:p::p:#::::::#-
    -#''''''''''''#''''''''''''''#::nnn:#:::::::#::::::#::$n::#-
    -#''''''*'''''#''''''''''''''#::::::#::nn:::#::::::#::::::#-
    -#'''X''''''''#''''''''''''''#::::E:#:::::::#::P:::#::::::#-
    -#''''''''''''D''''''*'''''''#::::::D:::*:::K::::::#::::::#-
    -#''''''''''''#''''''''''''''#::*:::#:::::::#::::::#::*:::#-
    -#''''''''X'''#''''''''''''''#::::::#:::::::#::::::#::::::#-
    -#'''X''''''''#'''''''''''*''#:::P::#:::%%::#::::::#::::::#-
    -#''''''''''''#''''''''''''''#:A::::#:::::::#::::::#::::::#-
    -#''''''''''''#''''''''''''''#::::::#:::::::#:::::C#::::::#-
    -#######D#############D##########L####################L####-
    -#''p'''''p'''#'''p''''''p'''#'p''''''''p'''#'''p''''''p''#-
    -#'1G'''''''''#''''''''''''''#''''''''''''4'#'''''''''''''#-
    -#''''''''''''#''''''''''''''#''''''''''''G'#'''''''''''''#-
    -#'''''N''''''#''''*'''''''''#''''*'''''''''#''''*''''''''#-
    -#'''*''''''''D''''''''''''''D''''''''''''''D'''''''''''''#-
    -#''''''''''''#'''''''N''''''#''''''''''''''#'''''N'''''''#-
    -#''''''''*'''#''''''''''''''#'''''''N''''''#'''''''''''''#-
    -#''''''''''''#''''''''''*'''#''''''''''*'''#'''''''''*'''#-
    -#'2''''''''''#'''''''''''G3'#''''''''''''''#''''''''''G5'#-
    -#C'''''''''''#'''''''''''''C#'''''''''''''C#''''''''''''C#-
    -#########D##############D#######D################D########-
    -#,,,,,#......#::::::#'''''''''''''''#........#:::::::::::#-
    -#,,,,,#......#::::::#'''''''S'''''''#....S...#:::::::::::#-
    -#,n,,,#.n....#::nn::#'''nnnnnnnnn'''#...T....#:::::::::::#-
    -#,,,,,#......#::::::#'''''''''''''''#..nnnn..#::%%:::::::#-
    -#,,,,,D..*...#::::::D'''*'''''''''''D........L:::::*:::::L-
    -#,,*,,#......#::::::#'''''''P'''*'''#........#:::::::::::#-
    -#,,,,,#...n..#::*:::#'''''N'''''''''#...*....#::::::::&&:#-
    -#,,,,,#......#::::::#'''''''''N'''''#........#:::::::::::#-
    -#,,,,,#......#::::::#''''''''''''''C#........#:::::::::::#-
    -########ooo############ooo##D##ooo#####ooo################-
    ------------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrrrrr*rrrrrrrrrrrrr>rrrrrrrrrrrrrr*rrrrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    ------------------------------------------------------------
    ------------------------------------------------------------
    """)

# The Casino: the carpeted gaming floor among its slot rows and tables (the dealers, the gamblers,
# four cameras), the lobby, the restrooms, the bar and the restaurant along the street, the
# cashier's cage behind its counter (the till, a guard at his post, a locked door from the
# lobby); the VIP room and the high rollers' suite, guests only; behind the floor the staff
# corridor (its side door and the kitchen's back door lead out) to the kitchen, the lockers, the
# surveillance room with the fuse box, the security office (the alarm, the desk with the keycard),
# the manager's office, the count room with its safe and the vault with the second safe behind a
# keycard door.
CASINO = Plan(
    "casino", "Casino", "casino", photo="casinoPhoto", loot=80000, size="large",
    objectives=[("EmptyTheTill", 1, "T"), ("CrackTheSafes", 2, "$")], unlocks_at="vaultSafe",
    marks={"y": Mark("$", "vaultSafe"), "g": Mark("J", holds=["goldBars"])},
    grid="""
    ------------------------------------------------------------------
    -####L###########################################################-
    -#:::::::::#:::::::#F:::::::#:::::::#:::::::#::::::::#::::::::::#-
    -#:nnnnnnn:#:HH::::#::nnnnn:#:::::::#:nn::::#:nn::$::#::g:::y:::#-
    -#:::::::::#:::::::#::::::::#::::E::#::::N::#::::::::#::::::::::#-
    -#::::*::::#::::*::#::::::::#:::::::#:::::::#::::::::#::::*:::::#-
    -#::N::::::#:::::::#::::*:::#:A:::*:#:::::*:#::::*:P:#::::::::M:#-
    -#:::::::::#:::::::#::::::::#:::::::#:::::::#::::::::#:::::::::C#-
    -#####D########D########L#######D#######L#######L#########K######-
    -#C:::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::#-
    -L::::::::5:::*:::::::::::::::*:::::::::G:::::*:::::::::::::::6:#-
    -#:::::::::::::::::::::::::::::::::::::::::::::::::::::::::P:::C#-
    -#########D###########################D###########D##############-
    -#C_________________________________________C#:::::::::::::::::C#-
    -#_1G__*_____*____S___*_________S___*_____G2_#::*:::::::::::::::#-
    -#_______________nnn____nnn____nnn____nnn____#::::::::S:::::::::#-
    -#__HHHHHHHHH____nnn____nnn____nnn____nnn____D::::nnnnnnnnn:::::#-
    -#___________________________*_______________#::::::::::::::::::#-
    -#____________________N__________________N___#:::::N::::::::*:::#-
    -#_____*N______*_____________N_______________#:P::::::::::::::::#-
    -#__________________________________*________#::::::::::::::::::#-
    -#_______________________S___________________##########D#########-
    -#__HHHHHHHHH____nnn____nnn____nnn____nnn_*__#::::::::::::::::::#-
    -#_______________nnn____nnn____nnn____nnn____#::::N:::::::::::::#-
    -#____________N______________________________D::::::::::::::*:::#-
    -#_4G__*______________*____N________N_____G3_#::::::nn::::::::::#-
    -#C_________________________________________C#::::::::::::::::::#-
    -####D#######D####nnnnnnn#####D####D########D####################-
    -#,,,,,,,#,,,,,,,#:::::::#''''''''''''''#............#..........#-
    -#,,,,,,,#,,,,,,,#:::::::#''''''''''''''#....S.T.....#..........#-
    -#,,,,,,,#,,,,,,,#:::T:::#''''*''P''''''#.nnnnnnnnn..#.nn..nn...#-
    -#,,,*,,,#,,,*,,,#:::::::L''''''''''''''#............#.......N..#-
    -#,,,,,,,#,,,,,,,#::::*::#''''''''''''''#............D....*.....#-
    -#,,,,,,,#,,,,,,,#:::P:::#''''''''''''''#...*..N.....#..........#-
    -#,,,,,,,#,,,,,,,#:::::::#''N'''''''*'''#.........*..#.nn..nn...#-
    -#,,,,,,,#,,,,,,,#:::::::#''''''''''''''#............#...N......#-
    -#,,,,,,,#,,,,,,,#C::::::#'''''''''''''C#............#..........#-
    -###########################oo##D##oo#######oo##oo#######oo##oo##-
    ------------------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrrrrrrrr*rrrrrrrrrrrrr>rrrrrrrrrrrrr*rrrrrrrrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    ------------------------------------------------------------------
    ------------------------------------------------------------------
    """)

# The Central BB Bank, its ground floor on the left and its basement on the right, joined by the
# stairs through the earth. Upstairs: the marble hall with its pillars and cameras (the tellers
# and their tills behind the counter, the lounge), the staff corridor, and along the two back
# corridors the manager's office (locked: his safe, and the desk with the keycard), the loan
# offices (one with a side door; the fuse box hangs outside it, on the wall along the side
# street), the electrical room, the conference room, the
# archive, the mail room, the cash room, the security room with the alarm, the guard room, the
# stairwell. Downstairs: the guards' corridor and post room, the server room, the antechamber
# and the vault behind two keycard doors (the gold in three cases and stacks to pack, the vault
# safe), the safe-deposit room behind a locked door and the counting room.
BANK = Plan(
    "big_bank", "Central BB Bank", "bank", photo="centralBBBankPhoto", loot=50000, size="large",
    objectives=[("CrackTheSafes", 2, "$"), ("TakeTheGold", 1, "g")], unlocks_at="vaultSafe",
    marks={"l": Mark("*", "frontLight"), "h": Mark("C", "hallCamera", facing=90),
           "g": Mark("J", holds=["goldBars"]), "q": Mark("M", definition="goldStack"),
           "y": Mark("$", "vaultSafe")},
    grid="""
    -------------------------------------000000000000000000000000000
    -####################################000000000000000000000000000
    -#:::::#::#::::::::::::::#::#:::::::#000XXXXXXXXXXXXXXXXXXXXXXX0
    -#:$:E:#::#:::::::*::::::#::#:Annnn:#000X:C:::X::::::::X::::::X0
    -#:::::L::D::::::::::::::#::L:::::::#000X:::::X:P::::::X::HHHHX0
    -#:::::#*:#::nnnnnnnnnn::#:*#::::*::#000X:::::D:::*::::X::HHHHX0
    -#::*::#::#::::::::::::::#::#:::::::#000X:::::X::::::::X::::::X0
    -#:::::#::#::::::::::::::#::#:::::::#000X:::::X::::::::X::::*:X0
    -#######::################::#########000X:::::X::::::::X::::::X0
    -#:::::#::#::::::#:::::::#::#:::::::#000X:::::XXXXXXXXXXXXDXXXX0
    -#:n:*:#::#:%%:::#:::nn::#::#:::::P:#000X::*::X:::::::::::::::X0
    -#:::::D::D::::::#:::::::D::D:::::::#000X:::::X:::::::::::::::X0
    -L::N::#::#::::*:#:::N:::#::#::::*::#000X:::::X:::::::::::::::X0
    -#:::::#::#::::::#:::::::#::#:::::::#000X:::::K:::::*:::::::::X0
    F#######::################::#########000X:::::X:::::::::::::::X0
    -#:::::#*:#::::::::::::::#:*#::^^^^^#000X:::::X:::::::::::P:::X0
    -#:::::#::#:::::::::M::::#::#:*^^^^^#000X:::::X::::::::::::::CX0
    -#:::::D::D:::M::::::::::D::D::^^4^^D^^^D::5G:XXXXXXXXKXXXXXXXX0
    -#::*::#::#::::::*:::::::#::#::^^^^^#^^^X:::::X:::::::::::::::X0
    -#:::::#::#::::::::::::::#::#::^^^^^#000X:::::X:::::::::::::::X0
    -#######::################::#########000X:::::X:::g:::g:::g:::X0
    -#C::*::::::::*::::::::::::::::3::::#000X:::::X:::::::::::::::X0
    -#::::::::::::::::::::::::::::*::::C#000X:::::X:::::::::::::::X0
    -XXXXXXXXXXXDXXXXXXXXXXXXXXXXXDXXXXXX000X:::::X:::::::*:::::::X0
    -#:::::::::::::::*:S::::X'''''''''''#000X:::::X:::::::::::::::X0
    -#::::T:::::::::T::::S::X'''''''''''#000X:::::X::q:q::::::::y:X0
    -#nnnnnnnnnnnnnnnnnnnnn:X'''''''''''#000X::*::X:::::::::::::::X0
    -#C'''''''''''''''''''''''''''''''''#000X:::::X:C:::::::::::::X0
    -#''*'''''''''''''''*''''''''''*''''#000X:::::XXXXXXXXXXXXXXXXX0
    -#''''''''''''''''''''''''''''''''''#000X:::::X::::::::X::::::X0
    -#''''''X''''''N''''''''''''X'''''''#000X:::::X:::*::::X::::::X0
    -#''''''''''''''''''''''''''''''''''#000X:::::X::M:::::X:::M::X0
    -#''''N''''''''''''''''''''N''''''''#000X:G:::L::::::::D::::::X0
    -#''''''''''l'''''''''''''''''''''''#000X::6::X::::M:::X::*:::X0
    -#''''''X'''''''''''''''''''X'''''''#000X:::::X::::::::X::::::X0
    -#''''''''''''''''''''N'''''''''''''#000X:::C:X::::::::X::::::X0
    -#''*'''''''''''''''''''*''''''*''''#000XXXXXXXXXXXXXXXXXXXXXXX0
    -#''1G''''''''''''''P'''''''''''G2''#000000000000000000000000000
    -#''''''''''h''''''''''''''''''''''C#000000000000000000000000000
    -###oooo##########D#########oooo#####000000000000000000000000000
    ----------------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrr>rrrrrrr*rrrrrrr>rrrrrrrrrrrrr*rrrrrrrrrrrrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    ----------------------------------------------------------------
    ----------------------------------------------------------------
    """)

# The Police Station: the public lobby with the front desk (a guard at his post), the waiting
# room and the restrooms along the street; behind them the booking room and the holding cells
# (their barred doors locked, a guard at his post), and two staff corridors joined by a passage:
# between them the interview rooms, the bullpen, the chief's office (locked: his safe, the desk
# with the keycard), the records and the dispatch room (the fuse box, the alarm); behind the
# second corridor the lockers, the break room, the armory (locked), the evidence room behind a
# keycard door (the evidence safe and the seized cash, a guard at his post) and the garage with
# the patrol cars and its door out to the back street.
STATION = Plan(
    "police_station", "Police Station", "station", photo="policeStationPhoto", loot=25000, size="large",
    objectives=[("CrackTheSafes", 2, "$"), ("StealTheLoot", 1, "m")], unlocks_at="evidenceSafe",
    marks={"e": Mark("$", "evidenceSafe"), "m": Mark("J", "seizedCash", holds=["cashPileLoot"])},
    grid="""
    ----------------------------------------------------------------------
    -#######################################################D############-
    -#:::::::::::#:::::::::#:::::::#:::::::::::#:C::::::::::::::::::::::#-
    -#:HHH::HHH::#:::::::::#:%%::%:#:e::m::M:::#::::::::::::::::::::::::#-
    -#:::::::::::#::::*::::#:::::::#:::::::::::#::QQ:::QQ:::QQ:::QQ:::::#-
    -#:::::::::::#:::::::::#:::::::#:::::::::::#::QQ:::QQ:::QQ:::QQ:::::#-
    -#:::::*:::::#:::::::::#:::::::#:::::::::::#::QQ:::QQ:::QQ:::QQ:::::#-
    -#:::::::::::#::nnnnn::#:::::::#:::::::::::#::QQ:::QQ:::QQ:::QQ:::::#-
    -#:::::::::::#:::::::::#:::::::#::HHHHHHHH:#::::::::::::::::::::::::#-
    -#:::::::::::#:::::::::#:M:::::#:::::::::::#::::::::::::::::::::::::#-
    -#:::::::::::#:::N:::::#:::::::#:::::::::::#::::::*:::::::::::::::::#-
    -#:::::::::::#:::::::::#:::::::#:::::*:::::#::::::::::::::::::::::::#-
    -#:::::::::::#:::::::::#:::*:::#:::::::::::#::::::::::::::::*:::::::#-
    -#:::::::::::#:::::::::#:::::::#:::::::::::#::::::::::::::::::::P:::#-
    -#:::::::::::#:::::::::#:::::::#::::::P::::#::::::::::::::::::::::::#-
    -#:::::::::::#:::::::::#:::::::#::::::::::C#::::::::::::::::::::::::#-
    -######D##########D########L#########K############D##################-
    -#C5G:::*:::::::::::::::::::::::::::::::::::::::::::::::::::::*::G6:#-
    -#::::::::::::::::::::::::*:::::::::::::::4:::::*::::::::::::::::::C#-
    -###########################D############::##########################-
    -#:::::::#:::::::#::::::::::::::::::::::#::#:::::::#:::::::#::::::::#-
    -#:nn::::#:nn::::#::nn:::nn:::nn:::nn:*:#::#:$:nn::#:HH:HH:#:F:nnnn:#-
    -#:::*:::#:::*:::#::::::*:::::::::::::::#*:#:::::::#:::::::#::::::::#-
    -#:::::::#:::::::#::::::::::::::::::::::#::#:::::E:#:::::::#::::::::#-
    -#:::N:::#:::::::#::nn:::nn:::nn*::nn:::#G:#:::*:::#:::*:::#:::*::::#-
    -#:::::::#:::::::#::::::::::::::::::::::#::#:::::::#:::::::#::::::A:#-
    -#:::::::#:::::::#::::::::::::::::::::::#::#:::::::#:::::::#::::::::#-
    -####D#######D###########D########D######::####L#######D#######L#####-
    -#C:::::::::::::::::::::::*:::::::::::::::3:::::::::::::::::::*:::::#-
    -#:1G:::*:::::::::::::::::::::::::::::::::::::::*::::::::::::::::G2C#-
    -#####D#######################D######################################-
    -#::::::::::#:::x:::x:::#::::::::::::::::::::#...........#,,,,,,,,,,#-
    -#::::::::::#:N:x:::x:::#::::::::S*:P::::::::#...........#,,,,,,,,,,#-
    -#:nn:::::::#:::x:::x:N:#::::::::::::::::::::#...........#,,,,,,,,,,#-
    -#::::*:::::#:::x:::x:::#''nnnnnnnnnnnnnnnn''#....N......#,,,N,,,,,,#-
    -#::::::::::#xLxxxLxxxLx#''''''''''''''''''''#...........#,,,,,,,,,,#-
    -#::::::S:::#:::::::::::#'''''''''''''*''''''D...........D,,,,,,,,,,#-
    -#::::::::::#:::::::::::#''''N'*'''''''''''''#.....*.....#,,,,*,,,,,#-
    -#::::::::::D:::::*:::::#'''''''''''''''N''''#.......N...#,,,,,,,,,,#-
    -#::::::::::#:::::P:::::#''''''''''''''''''''#...........#,,,,,,,,,,#-
    -#::::::::::#C::::::::::#C'''''''''''''''''''#...........#,,,,,,,,,,#-
    -#############################oo##D###oo#########oo##oo##############-
    ----------------------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrrrrrrrrrr*rrrrrrrrrrrrr>rrrrrrrrrrrrrrr>rrrrr*rrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    ----------------------------------------------------------------------
    ----------------------------------------------------------------------
    """)

# The Pres. Palace, its ground floor on the left and its upper floor on the right, the grand
# stairs between them. The garden inside the railings, its gate watched by a guard at his post,
# a side gate locked; downstairs the entrance hall with the reception desk (a guard at his post),
# the ballroom, the press room, the state dining room and the kitchen for the visitors and the
# staff; past the hall the staff corridor, the grand hall with its three paintings, the guard
# room with the alarm, the staff quarters, the library, and the security centre (the fuse box,
# the desk with the keycard, a guard at his post) behind a locked door; upstairs the landing,
# the long corridor, the bathrooms, the guest room and the dressing room, the study, the
# situation room, the bedroom, the president's office with the first safe (locked) and the vault
# behind a keycard door, a guard at his post before it: the best painting, the vault safe and
# gold to pack.
PALACE = Plan(
    "white_house", "Pres. Palace", "palace", photo="whiteHousePhoto", loot=100000, size="large",
    objectives=[("CrackTheSafes", 2, "$"), ("TakeThePainting", 1, "p")], unlocks_at="vaultSafe",
    marks={"p": Mark("J", holds=["painting"]), "y": Mark("$", "vaultSafe"), "q": Mark("M", definition="goldStack")},
    grid="""
    -----------------------------------------------000000000000000000000000000000000
    -##############################################000000000000000000000000000000000
    -#::::::::::::#:::::::::::::::::#::::::::::::C#00000###########################0
    -#::::::::::::#C::p:::::p:::::p:#::F::::::::::#00000#:::::#C:#C::$::::::::::::#0
    -#::H::H::H:::#:::::::::::::::::#:n:n:::::::::#00000#:::::#::#::::nnnn::::::::#0
    -#::::::::::::#:::::::::::::::::#:::::::::*:::#00000#:::::D::#::::::::::::::::#0
    -#:::::*::::::#:::::::::::::::::#:::::::::::::#00000#::*::#7:#::::::::::::::::#0
    -#:::N::::::::#:::::::::::::::::#:::::::::::::#00000#:::::#G:L::::*:::::::::::#0
    -#::::::::::::#::::*:::::::*::::#:::::*:::P:::#00000#:::::#*:#::::::::::*:::::#0
    -#::::::::::::#:::::::::::::::::#:::::::::::::#00000#######::#::::::::::::::::#0
    -#::::::::::::#:::::::::::::::::#:::::::::::::#00000#:::::#::#::::::::::::::::#0
    -#######L######:::::::::::::::::#:::::::::::E:#00000#:::::#::##################0
    -#''''''''''''#:::::::::::::::::#:::::::::::::#00000#:::::#::#::::::::::::::::#0
    -#''''''''''''#:::::::::::::::::######L########00000#::n::#::#::::::::::::::::#0
    -#''''''''''''#::::::::*::::::::#::::#::::::::#00000#::*::D::D::nnnnnnnnnnn:::#0
    -#'''nnnnnnn''#:::::::::::::::::#::::#::::::::#00000#::n::#::#::::*:::::::*:::#0
    -#'''''*''''''#:::::::::::::::::#::::#::::::::#00000#:::::#:*#::::::::::::::::#0
    -#''''''''''''#:::::::::::::::::#::::#::::::::#00000#:::::#::#::::::::::::::::#0
    -#''''''''''''#::::::::::::::::C#::::D:::*::::#00000#:::::#::##################0
    -#'''nnnnnnn''##########D########::::#::5G::::#00000#######::#::::::::::::::::#0
    -#''''''''*'''#:::::::::::::::::#::::#::::::::D^^^^^D'''''#::#::::::::::::::::#0
    -#''''''''''''D::::*::::4G::*:::D::::#::::::::#^^^^^#C''''#::#::::::::::::::::#0
    -#''''''''''''#:::::::::::::::::#::::#::::::::#00000#'''''#::D::HHHHHHHHHHH:::#0
    -#######D##########D########D###########D######00000#''*''D::#:::::*::::::::::#0
    -#____________#C:::::::#::::::::#:::::::::::::#00000#''6''#::#::::::::::::::::#0
    -#____________#::::::::#::::::::#:::::::::::::#00000#'''''#*:#::::::::::::::::#0
    -#____________#:::*::::#::::*:::#::*::::::::::#00000#'''''#::##################0
    -#____________#::::::::#:::::N::#::::::::::*::#00000#######::#::::::::p::::::C#0
    -#_____*______#:::::A::#::::::::#:::::::::::::#00000#:::::#::#::::::::::::::::#0
    -#____________#::::::::#:::::::C#:::::::::::::#00000#:::::#::#:::::::::::::y::#0
    -L____N_______##########D###############D######00000#:H:::D:PK::::::::::*:::::#0
    -#________*___#''''''''''''''''C#.............#00000#:::::#::#::::::::::qq::::#0
    -#____________#''''''''S''''''''#.............#00000#:::::#::#::::::::::::::::#0
    -#____________#'''nnnnnn3nnnn'''#..nnnnnnnnn..#00000#######:*#::::::::::::::::#0
    -#_____*______D'''''''''''''''''D.....*....*..#00000#:::::#::##################0
    -#____________#''''*'''''''*''''#...N.........#00000#:::::#::#::::::::::::::::#0
    -#________N___#'''N'''''''P'''''#..nnnnnnnnn..#00000#:::::#G:#::::::::N:::::::#0
    -#____________#''''''''''''N''''#........N....#00000#::*::D:8D::::nn::::::::::#0
    -#_C__________#C''''''''''''''''#............C#00000#:::::#::#::::::*:::::::::#0
    -####oo###########ooo###D###ooo#######oo#######00000#:::::#:C#::::::::::::::::#0
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvvvvx00000###########################0
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvvvvx000000000000000000000000000000000
    vvvvv1Gvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvv2vx000000000000000000000000000000000
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvGvvx000000000000000000000000000000000
    vvvvvvvvvv*vvvvvvvvvvv;;;;;vvvvvvvvv*vvvvvvvvvx000000000000000000000000000000000
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvvvvx000000000000000000000000000000000
    vv;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;vx000000000000000000000000000000000
    vv;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;vx000000000000000000000000000000000
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvvvvx000000000000000000000000000000000
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvvvvx000000000000000000000000000000000
    vvvvvvvvvvvvvvvvvvvvvv;;*;;vvvvvvvvvvvvvvvvvvvx000000000000000000000000000000000
    vvvvvv*vvvvvvvvvvvvvvv;P;;;vvvvvvvvvvvvvvv*vvvx000000000000000000000000000000000
    vvvvvvvvvvvvvvvvvvvvvv;;;;;vvvvvvvvvvvvvvvvvvvx000000000000000000000000000000000
    xxxLxxxxxxxxxxxxxxxxxxxxDxxxxxxxxxxxxxxxxxxxxxx000000000000000000000000000000000
    --------------------------------------------------------------------------------
    !rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!
    rrrrrrrrrrrr*rrrrrrrrrrr>rrrrrrrrrrr*rrrrrrrrrrrrrrrrrrrrrrr*rrrrrrrrrrrrrrrrrrr
    rr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
    --------------------------------------------------------------------------------
    --------------------------------------------------------------------------------
    """)

PLANS = [GALLERY, CASINO, BANK, STATION, PALACE]
