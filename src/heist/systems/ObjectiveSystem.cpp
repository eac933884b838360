/*
 * Makes ObjectiveSystem constructible through the runtime and exposes intel and levelName by name;
 * the constructor ignores its arguments.
 */
#include "heist/systems/ObjectiveSystem.h"

#include "heist/systems/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(ObjectiveSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<ObjectiveSystem>& b) {
    QUENDREL_FIELDS(b, intel, levelName);
    b.constructor([](runtime::Args) { return runtime::make<ObjectiveSystem>(); });
})

}  // namespace vesker::systems
