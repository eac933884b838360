#include "heist/systems/GoonManagementSystem.h"

#include "heist/systems/Package.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(GoonManagementSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<GoonManagementSystem>& b) {
                          QUENDREL_METHODS(b, saveAllGoons);
                          b.constructor([](runtime::Args) { return runtime::make<GoonManagementSystem>(); });
                      })

}  // namespace vesker::systems
