"""The large jobs: fifteen rooms or more, halls, guard rooms, camera rooms and vaults behind
keycard doors, the floors of a place side by side where it has more than one (legend: plan.py)."""
from .plan import Mark, Plan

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
           "v": Mark("$", "vaultSafe")},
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
    -#::::T:::::::::T::::S::X'''''''''''#000X:::::X::q:q::::::::v:X0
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
    rr@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrr
    ----------------------------------------------------------------
    ----------------------------------------------------------------
    """)

PLANS = [BANK]
