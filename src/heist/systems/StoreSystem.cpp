#include "heist/systems/StoreSystem.h"

#include "heist/systems/Package.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(StoreSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<StoreSystem>& b) {
    QUENDREL_METHODS(b, storeClicked);
    b.constructor([](runtime::Args) { return runtime::make<StoreSystem>(); });
})

}  // namespace vesker::systems
