/*
 * Registers EndScoreSystem with the runtime as a child of System; the constructor hands back a
 * fresh instance each call.
 */
#include "heist/systems/EndScoreSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(EndScoreSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<EndScoreSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<EndScoreSystem>(); });
})

}  // namespace vesker::systems
