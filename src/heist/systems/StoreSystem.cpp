/*
 * Registers StoreSystem with the runtime under the core System, adding a constructor but no
 * methods or fields.
 */
#include "heist/systems/StoreSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(StoreSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<StoreSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<StoreSystem>(); });
})

}  // namespace vesker::systems
