/*
 * Registers AlarmSystem with the runtime as a child of System, so it can be made through its
 * registered constructor.
 */
#include "heist/systems/AlarmSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(AlarmSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<AlarmSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<AlarmSystem>(); });
})

}  // namespace vesker::systems
