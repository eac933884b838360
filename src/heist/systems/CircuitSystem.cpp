/*
 * Registers CircuitSystem with the runtime as a child of System; its constructor ignores the
 * arguments it is given.
 */
#include "heist/systems/CircuitSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(CircuitSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<CircuitSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<CircuitSystem>(); });
})

}  // namespace vesker::systems
