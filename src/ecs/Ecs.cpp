#include "ecs/Ecs.h"

namespace ecs {

void registerEcsClasses() {
    tarnwick::engine::registerComponentClasses();
    core::registerEntityClass();
    // The component base learns here how a value holding an entity becomes one.
    tarnwick::engine::Component::entityFromValue = [](const runtime::Value& v) { return v.as<core::Entity>(); };
    core::registerEngineClass();
    (void)core::System::staticClass();
    (void)tools::ListIteratingSystem::staticClass();
}

}  // namespace ecs
