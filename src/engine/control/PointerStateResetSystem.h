// Clears the pointers' one-frame flags (clicks, presses, releases, position changes) at the end
// of every engine update, so each edge is seen in exactly one update. Priority 19. Level flags,
// positions and modifier keys are left alone. Without a pointer system it does nothing.
#pragma once

#include "ecs/core/System.h"
#include "engine/control/fwd.h"

namespace tarnwick::engine::control {

class PointerStateResetSystem : public ecs::core::System {
    QUENDREL_CLASS(PointerStateResetSystem)
public:
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 19; }
    void update(double time) override;

    PointerSystem* pointerSystem = nullptr;
};

}  // namespace tarnwick::engine::control
