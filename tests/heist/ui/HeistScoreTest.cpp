// The accounting of a passed heist: the rating's rules in their order, the cleaning fee that
// kills and accidents cost, the loot kept, and the level's target as the info file gives it.
#include <gtest/gtest.h>

#include <cmath>

#include "heist/ui/HeistScore.h"
#include "runtime/Objects.h"

namespace vesker::ui::score {
namespace {

using runtime::Value;

// One row of the table: a heist's bodies, loot and target go in, and the rating, fee and kept loot
// must come out.
struct ScoreCase {
    const char* name;
    int killed, accidental, loot, target;
    const char* rating;
    // The fee is cut, not rounded: two kills cost 1 - 0.666 * 0.666 = 0.556, shown as 55.
    int feePercent;  // as the results show it: truncated
    // The kept loot is rounded instead: 1000 after two accidents is 562.5 and gives 563.
    int kept;
};

TEST(HeistScore, RatingFeeAndKeptLootFollowTheBodiesAndTheLoot) {
    // The rows also fix the order of the rules. A kill outranks the $10 minimum, so one killed
    // with nothing is still completed, and that minimum outranks the target, so 0 against a target
    // of 0 is no perfect heist.
    const ScoreCase cases[] = {
        {"a clean heist at the target", 0, 0, 1500, 1500, "\"PERFECT HEIST!\"", 0, 1500},
        {"a clean heist past the target", 0, 0, 2000, 1500, "\"PERFECT HEIST!\"", 0, 2000},
        {"short of the target", 0, 0, 1000, 1500, "\"HEIST COMPLETED\"", 0, 1000},
        {"$10, short of the target", 0, 0, 10, 1500, "\"HEIST COMPLETED\"", 0, 10},
        {"under $10", 0, 0, 9, 1500, "JUST HANGING", 0, 9},
        {"nothing taken from a level without target", 0, 0, 0, 0, "JUST HANGING", 0, 0},
        {"$10 with no target", 0, 0, 10, 0, "\"PERFECT HEIST!\"", 0, 10},
        {"one killed at the target", 1, 0, 1500, 1500, "\"HEIST COMPLETED\"", 33, 999},
        {"one killed with nothing", 1, 0, 0, 1500, "\"HEIST COMPLETED\"", 33, 0},
        {"two killed", 2, 0, 1000, 1000, "\"2 DEAD IN A SLAUGHTER\"", 55, 444},
        {"five killed", 5, 0, 1000, 1000, "\"5 DEAD IN A SLAUGHTER\"", 86, 131},
        {"one accident", 0, 1, 1000, 1000, "\"PERFECT HEIST!\"", 25, 750},
        {"two accidents", 0, 2, 1000, 1000, "\"PERFECT HEIST!\"", 43, 563},
        {"a kill and an accident", 1, 1, 1000, 500, "\"HEIST COMPLETED\"", 50, 500},
        {"half a dollar kept rounds up", 0, 1, 2, 0, "JUST HANGING", 25, 2},
    };
    for (const ScoreCase& c : cases) {
        const double fee = cleaningFee(c.killed, c.accidental);
        // The rating sees the loot as taken, before the fee, and no accidents: 1000 against a
        // target of 1000 stays perfect although only 750 is kept.
        EXPECT_EQ(ratingText(c.killed, c.loot, c.target), c.rating) << c.name;
        EXPECT_EQ(static_cast<int>(fee * 100), c.feePercent) << c.name;
        EXPECT_GE(fee, 0.0) << c.name;
        EXPECT_LT(fee, 1.0) << c.name;
        EXPECT_EQ(finalLoot(c.loot, fee), c.kept) << c.name;
    }
}

// Each body multiplies what is left by 0.666 or 0.75, and the fee is the rest up to 1. The factor
// is not two thirds: 1500 after one kill keeps 999, not 1000.
TEST(HeistScore, TheFeeKeepsAThirdLessPerKillAndAQuarterLessPerAccident) {
    EXPECT_DOUBLE_EQ(cleaningFee(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(cleaningFee(1, 0), 1 - 0.666);
    EXPECT_DOUBLE_EQ(cleaningFee(3, 0), 1 - 0.666 * 0.666 * 0.666);
    EXPECT_DOUBLE_EQ(cleaningFee(2, 2), 1 - 0.666 * 0.666 * 0.75 * 0.75);
}

TEST(HeistScore, TheTargetIsTheInfoFilesNumberOrItsDigits) {
    // An absent target counts as 0, which leaves the $10 minimum as the only bar to a perfect
    // rating.
    const std::pair<const char*, std::pair<Value, int>> cases[] = {
        {"absent", {Value(), 0}},
        {"a number", {Value(11000), 11000}},
        {"a fraction, truncated", {Value(1500.9), 1500}},
        {"digits as text", {Value("1500"), 1500}},
    };
    for (const auto& [name, c] : cases) EXPECT_EQ(lootTarget(c.first), c.second) << name;
}

}  // namespace
}  // namespace vesker::ui::score
