/*
 * Registers the removal marker and holds its one shared instance, which is made on the first
 * request and then handed out each time.
 */
#include "engine/core/GarbageComponent.h"

#include "ecs/core/Entity.h"
#include "engine/core/Package.h"

namespace tarnwick::engine::core {

QUENDREL_DEFINE_CLASS(GarbageComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<GarbageComponent>& b) {
                          b.staticField("reusableInstance",
                                        [] { return runtime::Value(GarbageComponent::reusableInstance()); });
                          b.constructor(componentConstructor<GarbageComponent>());
                      })

GarbageComponent* GarbageComponent::reusableInstance() {
    // The static reference is a holder of its own, so the marker survives being removed from the
    // last entity that carried it.
    static const runtime::Ref<GarbageComponent> instance = Component::create<GarbageComponent>();
    return instance.get();
}

}  // namespace tarnwick::engine::core
