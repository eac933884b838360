/*
 * Makes the class known to the runtime as a child of the core System, with a constructor that
 * ignores its arguments.
 */
#include "heist/systems/LOSRenderSystem2.h"

#include "heist/systems/Package.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(LOSRenderSystem2, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<LOSRenderSystem2>& b) {
    b.constructor([](runtime::Args) { return runtime::make<LOSRenderSystem2>(); });
})

}  // namespace vesker::systems
