#include "heist/systems/WeaponSystem.h"

#include <utility>

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(WeaponSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<WeaponSystem>& b) {
    QUENDREL_FIELDS(b, collisionGroup, collisionMask);
    b.constructor([](runtime::Args) { return runtime::make<WeaponSystem>(); });
})

WeaponSystem::WeaponSystem(int collisionGroup, int collisionMask, SkipTest allowSkipping)
    : collisionGroup(collisionGroup), collisionMask(collisionMask), allowSkipping(std::move(allowSkipping)) {}

}  // namespace vesker::systems
