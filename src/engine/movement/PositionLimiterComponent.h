// Bounds of an entity's global position; PositionLimiterSystem clamps to them every frame.
#pragma once

#include <optional>
#include <string>

#include "ecs/Component.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::movement {

class PositionLimiterComponent : public Component {
    QUENDREL_CLASS(PositionLimiterComponent)
public:
    double minX = -10000.0;
    double minY = -10000.0;
    double maxX = 10000.0;
    double maxY = 10000.0;
    std::optional<geom::Vec2> target;  // carried for data; never read here

    // "Position Limiter minX,minY to maxX,maxY".
    std::string toString() const override;
};

}  // namespace tarnwick::engine::movement
