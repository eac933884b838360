/*
 * Passes achievements and statistics straight to the current store client, which is looked up anew
 * at each call. Reports made through `setAchievement` are also logged in `achievements`; the
 * level-end rules and the unlock counter are built on these same forwarding methods.
 */
#include "heist/progression/AchievementSystem.h"

#include <algorithm>

#include "engine/services/GameServices.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SaveStore.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/Package.h"
#include "heist/store/StoreClient.h"
#include "runtime/Objects.h"

namespace vesker::systems {

using store::StoreClient;

QUENDREL_DEFINE_CLASS(AchievementSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<AchievementSystem>& b) {
    QUENDREL_METHODS(b, setAchievement, clearAchievement, getStat, setStat, indicateAchievementProgress,
                     levelFinished, unlockedItem);
    b.constructor([](runtime::Args) { return runtime::make<AchievementSystem>(); });
})

void AchievementSystem::setAchievement(const std::string& id) {
    // Logged whatever the store does with it, and without a check for repeats: the same id
    // reported twice stands twice in the list.
    achievements.push_back(id);
    StoreClient::current().setAchievement(id);
}

void AchievementSystem::clearAchievement(const std::string& id) { StoreClient::current().clearAchievement(id); }

int AchievementSystem::getStat(const std::string& id) { return StoreClient::current().getStat(id); }

void AchievementSystem::setStat(const std::string& id, int value, const std::string& achievement, bool showProgress,
                                int maxValue) {
    // The value goes out before the progress notice. With the default arguments there is no notice
    // and `achievement` is not read.
    StoreClient::current().setStat(id, value);
    if (showProgress) indicateAchievementProgress(achievement, value, maxValue);
}

void AchievementSystem::indicateAchievementProgress(const std::string& id, int current, int max) {
    StoreClient::current().indicateAchievementProgress(id, current, max);
}

namespace {

struct LevelAchievement {
    const char* level;
    const char* id;
};
// Matched against the level's name letter for letter, so a renamed level needs its entry here
// changed as well.
constexpr LevelAchievement kObjectiveLevels[] = {
        {"Super Fly", "WHITE_SNOW"}, {"Pres. Palace", "OVAL_OFFICE"}, {"Pier", "LOST_DELIVERY"}};
constexpr LevelAchievement kLootLevels[] = {{"Casino", "JACKPOT"}, {"Jewelry Store", "SHINE_MINE"}};

// Without a space `find` gives npos and `substr` returns the whole name, so a one-word name still
// matches.
std::string firstWord(const std::string& name) { return name.substr(0, name.find(' ')); }

}  // namespace

void AchievementSystem::levelFinished(const std::string& levelName, bool allObjectives, bool allLoot) {
    if (allObjectives) {
        for (const LevelAchievement& a : kObjectiveLevels)
            if (levelName == a.level) {
                setAchievement(a.id);
                break;
            }
        // The crew of the mission just played, so it must still be filled when this runs. An empty
        // crew earns neither of the two crew achievements.
        const std::vector<std::string>& crew = GoonManagementSystem::missionGoons;
        if (crew.size() == 1) setAchievement("TRUST_NO_ONE");
        // One member has one first word, so the pair below needs two different members.
        const auto named = [&](const char* first) {
            return std::any_of(crew.begin(), crew.end(), [&](const std::string& n) { return firstWord(n) == first; });
        };
        if (named("Bonnie") && named("Clyde")) setAchievement("BONNIE_CLYDE");
    }
    if (allLoot)
        for (const LevelAchievement& a : kLootLevels)
            if (levelName == a.level) setAchievement(a.id);
    tarnwick::engine::SaveStore* save = game->get_currentSave();
    namespace sf = tarnwick::engine::savefile;
    // These totals come from the save and do not depend on the two flags. The limits are
    // inclusive, and a total that stays at or above one is reported again at each later level end.
    if (sf::read(save, &sf::SaveRecord::accumulatedLoot) >= 1000000) setAchievement("MILLION_DOLLARS");
    if (sf::read(save, &sf::SaveRecord::playTime) >= 28800) setAchievement("DAYJOB");
}

void AchievementSystem::unlockedItem() {
    // A stored 8 becomes 9 and is shown as 9 of 9. The count lives in the store, not here.
    setStat("WEAPON_UNLOCK", getStat("WEAPON_UNLOCK") + 1, "EXERCISING_RIGHTS", true, 9);
}

}  // namespace vesker::systems
