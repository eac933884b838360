/*
 * Ends the one-frame flags of the pointer records once the earlier systems of the update have read
 * them. It looks the pointer system up once, in `init`, and keeps a plain pointer to it until it
 * leaves the engine.
 */
#include "engine/control/PointerStateResetSystem.h"

#include "ecs/core/Engine.h"
#include "engine/control/Package.h"
#include "engine/control/PointerSystem.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

void PointerStateResetSystem::init() {
    System::init();
    pointerSystem = engine->getSystem<PointerSystem>();
}

void PointerStateResetSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    pointerSystem = nullptr;
}

void PointerStateResetSystem::update(double) {
    if (!pointerSystem) return;
    // Covers each record present, so in touch mode the second touch point's edges end here too.
    for (auto& p : pointerSystem->pointers) p->resetEdges();
}

QUENDREL_DEFINE_CLASS(PointerStateResetSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<PointerStateResetSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<PointerStateResetSystem>(); });
                      })

}  // namespace tarnwick::engine::control
