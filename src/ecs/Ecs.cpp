#include "ecs/Ecs.h"

namespace ecs {

void registerEcsClasses() {
    tarnwick::engine::registerComponentClasses();
    core::registerEntityClass();
    core::registerEngineClass();
    (void)core::System::staticClass();
    (void)tools::ListIteratingSystem::staticClass();
}

}  // namespace ecs
