// The removal marker: an entity carrying it leaves the engine at the garbage collector's turn
// at the end of the frame (GarbageCollectorSystem).
//
//   entity->add(GarbageComponent::reusableInstance());     // mark
//   entity->remove<GarbageComponent>();                    // cancel a pending removal
//
// Every marking adds the one shared instance, so marking creates nothing; the instance sits
// in many entities at once and carries no state. Adding or removing the marker does not end
// an entity's poolability. Entities are marked by code only, never by a definition.
#pragma once

#include "ecs/Component.h"

namespace tarnwick::engine::core {

class GarbageComponent final : public Component {
    QUENDREL_CLASS(GarbageComponent)
public:
    GarbageComponent() = default;
    static GarbageComponent* reusableInstance();
};

}  // namespace tarnwick::engine::core
