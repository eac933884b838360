/*
 * Registers the system and its `setAchievement` with the runtime; each reported identifier is
 * appended to `achievements`, so one reported twice is listed twice.
 */
#include "heist/systems/AchievementSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(AchievementSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<AchievementSystem>& b) {
    QUENDREL_METHODS(b, setAchievement);
    b.constructor([](runtime::Args) { return runtime::make<AchievementSystem>(); });
})

void AchievementSystem::setAchievement(const std::string& identifier) { achievements.push_back(identifier); }

}  // namespace vesker::systems
