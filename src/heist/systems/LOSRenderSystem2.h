// The line-of-sight renderer, which draws the layer LAYER_LOS itself: the game's layer table
// names this class as that layer's "system".
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

// Registered and named by the layer table only: it draws nothing yet (no render layer, no
// update); the sight rendering completes it.
class LOSRenderSystem2 : public ecs::core::System {
    QUENDREL_CLASS(LOSRenderSystem2)
};

}  // namespace vesker::systems
