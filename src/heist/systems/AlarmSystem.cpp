#include "heist/systems/AlarmSystem.h"

#include "heist/systems/Package.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(AlarmSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<AlarmSystem>& b) {
    QUENDREL_FIELDS(b, policeCalled, policeSpawned, timeRemaining);
    b.constructor([](runtime::Args) { return runtime::make<AlarmSystem>(); });
})

}  // namespace vesker::systems
