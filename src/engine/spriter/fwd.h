// Forward declarations of the classes of engine/spriter, for headers that only name them.
#pragma once

namespace tarnwick::engine::spriter {
class SpriterComponent;
}  // namespace tarnwick::engine::spriter
