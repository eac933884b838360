// The entity can take damage.
#pragma once

#include "ecs/Component.h"

namespace tarnwick::engine::game {

// Its presence only: the health, damage and spawn data come with the gameplay rules.
class HealthComponent : public Component {
    QUENDREL_CLASS(HealthComponent)
public:
    HealthComponent() = default;
};

}  // namespace tarnwick::engine::game
