// The answer of PhysicsSystem::rayCast: the kit's nearest hit converted to game units.
// `normal` keeps the kit normal's direction with length 1/meter (callers rely on that
// length); `distance` is the kit distance ÷ meter. After `dispose` only `distance` is
// meaningful; `get_inner` and `get_shape` then raise the null-reference failure.
#pragma once

#include <optional>

#include "engine/physics/kit/Kit.h"

namespace tarnwick::engine::physics {

class WrappedRayResult : public runtime::Object {
    QUENDREL_CLASS(WrappedRayResult)
public:
    WrappedRayResult(kit::RayResult result, double meter);

    std::optional<geom::Vec2> normal;
    double distance = 0;
    std::optional<kit::RayResult> result;

    virtual bool get_inner();
    virtual kit::Shape* get_shape();
    virtual void dispose();
};

}  // namespace tarnwick::engine::physics
