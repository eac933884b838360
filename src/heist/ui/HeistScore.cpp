/*
 * Turns kills, accidents and loot into a rating text, a fee share and a payout, through functions
 * that share no state.
 */
#include "heist/ui/HeistScore.h"

#include "runtime/Reflect.h"
#include "util/MathUtils.h"

namespace vesker::ui::score {

std::string ratingText(int killed, int loot, int target) {
    auto quoted = [](const std::string& t) { return "\"" + t + "\""; };
    if (killed >= 2) return quoted(std::to_string(killed) + " DEAD IN A SLAUGHTER");
    // One kill with a loot of 5 stops here, ahead of the hanging rule.
    if ((loot >= 10 && loot < target) || killed >= 1) return quoted("HEIST COMPLETED");
    if (loot < 10) return "JUST HANGING";
    return quoted("PERFECT HEIST!");
}

double cleaningFee(int killed, int accidental) {
    double keep = 1.0;
    // One kill and one accident keep 0.666 * 0.75 = 0.4995, a fee of 0.5005.
    for (int i = 0; i < killed; ++i) keep *= 0.666;
    for (int i = 0; i < accidental; ++i) keep *= 0.75;
    return 1.0 - keep;
}

int finalLoot(int loot, double fee) {
    return static_cast<int>(tarnwick::util::MathUtils::roundHalfUp((1 - fee) * loot));
}

int lootTarget(const runtime::Value& loot) { return loot.isNull() ? 0 : runtime::toInt(loot); }

}  // namespace vesker::ui::score
