/*
 * Registers VehicleSystem with the runtime as a child of the core System; its constructor takes no
 * notice of arguments.
 */
#include "heist/systems/VehicleSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(VehicleSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<VehicleSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<VehicleSystem>(); });
})

}  // namespace vesker::systems
