"""The final heist: a fortress of its own (legend: plan.py)."""
from .plan import Mark, Plan

# Fort Knox: a concrete wall round the courtyard, its one gate through the gatehouse (the
# checkpoint with a guard at his post, and the desk that holds the vault's keycard for a crew who
# read the Palace's document), a locked door in each side wall, watch towers with a guard each at
# the courtyard's corners, searchlights, trucks and crates; the barracks (the dormitory, the mess,
# the armory) with a passage to the vault building's locked west door, the motor pool; the vault
# building: the antechamber (a guard at his post) before the gold vault's keycard door, the west
# vault with the safe, the control room with the fuse box and the alarm, both with a locked door
# into the gold vault, where the haul waits among gold in cases and stacks to pack.
KNOX = Plan(
    "fort_knox", "Fort Knox", "knox", photo="fortKnoxPhoto", loot=1000000, size="fortress",
    objectives=[("TakeTheGold", 1, "h")],
    marks={"h": Mark("M", "knoxHaul", definition="knoxHaul"), "g": Mark("J", holds=["goldBars"]),
           "q": Mark("M", definition="goldStack"),
           "k": Mark("E", "keycardDesk", UnlockTargetComponent='{name: "knoxVaultCard"}')},
    grid="""
    --------------------------------------------------------------------------
    --XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;###############;;XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX;;################X--
    --X;#:n:n:n:n:n:n:#;;X:::::::::X::::::::::X::::::::CX;;#;;;;;;;;;;;;;;#X--
    --X;#:::::::::::::#;;X:::::::::X:g:::::g::X:F:::::::X;;#;QQ;;QQ;;QQ;;;#X--
    --X;#:::*:::::*:::D::L::$:::%%:X::::h:::::X:::::A:::X;;#;QQ;;QQ;;QQ;;;#X--
    --X;#::::N::::::::#;;X:::::::::L::::::::::L::::*::::X;;#;QQ;;QQ;;QQ;;;#X--
    --X;#:::::::::::::#;;X::::*::::X:qq*::qq::X::nnnnn::X;;#;QQ;;QQ;;QQ;;;#X--
    --X;#:n:n:n:n:n:n:#;;X:::::::::XC::::::::CX:::::::::X;;#;;;;;;;;;;;;;;#X--
    --X;#:::::::::::::#;;XXXXXXLXXXXXXXXKXXXXXXXXXLXXXXXX;;#;;;;;;;;;;;;;;#X--
    --X;###D#######L###;;X:::::::::XC:::::::::X:::::::::X;;D;;;;;;;*;;;;;;#X--
    --X;#::::::#::::::#;;X:::::::::X:::::P::::X:::::::::X;;#;;;;;;;;;;;;;;#X--
    --X;#::::::#:%::%:#;;X:::P:::::X::::::::::X:::::::::X;;#;&&;;;;;;&&;;;#X--
    --X;#::::::#::::::#;;X:::::::::D::::::::::D:::::::::X;;#;&&;;;;;;&&;;;#X--
    --X;#::*:::#:::*::#;;X::::*::::X::::*:::::X::::*::::X;;#;&&;;;;;;&&;;;#X--
    --X;#::::::#::::::#;;X:::::::::X::::::::::X:::::::::X;;#;&&;;;;;;&&;;;#X--
    --X;#%:::::#:::::M#;;X:::::::::X::::::::::X:::::::::X;;#;;;;;;;;;;;;;;#X--
    --X;#::::::#::::::#;;X:::::::::X::::::::::X:::::::::X;;#;;;;;;;;;;;;;C#X--
    --X;#######D#######;;XXXXXXXXXXXXXXXDXXXXXXXXXXXXXXXX;;#######D########X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X#######;;;1G;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;G2;;;;#######X--
    --X#:::::#;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;#:::::#X--
    --X#::P::o;;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;;;;;;;;;;;;;;;;;;;;;o::P::#X--
    --X#:*:::#;*;;;;;;;;;;;;;;;QQQQ;;;;;;;;;;;;;;QQQQ;;;;;;;;;;;;;;;#:*:::#X--
    --X#:::::#;;;;;;;;;;;;;;;;;QQQQ;;;;;;;;;;;;;;QQQQ;;;;;;;;;;;;;;;#:::::#X--
    --X###D###;;;;;;;;;;5;;;;;;;;;;;;;;;G;;;;;;;;;;;;;;;;;;;;;;;;*;;###D###X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;%%%;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;%%%;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;%%%;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;%%%;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --L;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;L--
    --X;;;;;;;;;;;;;;;;;;;;%%%;;;;;;;;;;;;;;;;;;;;;;;;;;G6;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;%%%;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;%%%;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;;;;;;;;;;;;%%%;;;;;;;;;;;;;X--
    --X;;;;;;;;;;G;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;G;;;;;;;;;;;X--
    --X;;;;;;;;;;4;;;;;;;*;;;;;;;;;;;;;;;;;;;;;;;;;;;;;*;;;;;;;3;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;#######L#oo####;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;#C::::::::::::#;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;#::k:::::::P::#;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;*;;;;;;;;;;;;;;;;;#nnnnn::::::::#;;;;;;;;;;;;;;;;;*;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;#:::*::::::*::#;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;#:::::::::::::#;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --X;;;;;;;;;;;;;;;;;;;;;;;;;;#:::::::::::::#;;;;;;;;;;;;;;;;;;;;;;;;;;;X--
    --XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXDXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX--
    --------------------------------------------------------------------------
    r!rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr!r
    rrrrrrrrrrrrrrrrrrrrr*rrrrrrrrrrrrrr>rrrrrrrrrrrrrr*rrrrrrrrrrrrrrrrrrrrrr
    rrr@@@@rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrVrrrrrrrrrrrrrr
    --------------------------------------------------------------------------
    --------------------------------------------------------------------------
    --------------------------------------------------------------------------
    """)

PLANS = [KNOX]
