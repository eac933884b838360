/*
 * Registers the save call and the two money fields by name with the runtime; the call counter is
 * left out of the registration.
 */
#include "heist/systems/SaveSystem.h"

#include "heist/systems/Package.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(SaveSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<SaveSystem>& b) {
    QUENDREL_METHODS(b, writeSaveDataToFile);
    QUENDREL_FIELDS(b, currentLevelLoot, totalLoot);
    b.constructor([](runtime::Args) { return runtime::make<SaveSystem>(); });
})

}  // namespace vesker::systems
