// The accounting of a passed heist, as the results screen shows it: the rating, the
// evidence-cleaning fee that bodies cost and the loot the crew keeps. Free functions of the
// heist's figures, so a table of cases can check them without a level.
#pragma once

#include <string>

#include "runtime/Value.h"

namespace vesker::ui::score {

// The rating: the first rule that holds. Two or more killed: "\"<n> DEAD IN A SLAUGHTER\"";
// one killed, or at least $10 but short of the target: "\"HEIST COMPLETED\""; under $10:
// "JUST HANGING" (unquoted); else "\"PERFECT HEIST!\"".
std::string ratingText(int killed, int loot, int target);

// The share of the loot the fee takes, from 0 to below 1: a third less kept per kill (0.666
// kept), a quarter less per accident.
double cleaningFee(int killed, int accidental);

// The loot kept once the fee is paid, rounded half up to whole dollars.
int finalLoot(int loot, double fee);

// The level info's loot target: 0 when absent; a number or a text of digits ("1500") as the
// whole number it gives.
int lootTarget(const runtime::Value& loot);

}  // namespace vesker::ui::score
