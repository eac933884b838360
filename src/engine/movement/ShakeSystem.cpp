/*
 * Moves a shaking entity to a random offset from its stored origin each update until its time is
 * up. Offsets start from that origin and not from the current position, so they never add up to a
 * drift, and the last update writes the origin itself.
 */
#include "engine/movement/ShakeSystem.h"

#include <algorithm>

#include "engine/movement/Package.h"
#include "engine/services/GameServices.h"
#include "runtime/Random.h"

namespace tarnwick::engine::movement {

QUENDREL_DEFINE_NODE(ShakeNode, transform, shake)

void ShakeSystem::updateNode(ShakeNode* node, double time) {
    ShakeComponent& shake = *node->shake;
    core::TransformComponent& transform = *node->transform;
    // Also keeps the division below from meeting a zero duration, since an elapsed time of 0
    // already reaches it.
    if (!shake._enabled || shake.elapsed >= shake.duration) return;
    if (!shake.originalPosition) shake.originalPosition = transform.get_localPosition();
    // With a duration of 2, an elapsed 1.5 gives t = 0 and full strength; 1.75 gives t = 0.5 and
    // half strength.
    const double t = std::clamp(shake.elapsed / shake.duration * 4.0 - 3.0, 0.0, 1.0);
    const double fade = 1.0 - t;
    const double rx = 2 * runtime::random() - 1;
    const double ry = 2 * runtime::random() - 1;
    const geom::Vec2& s = transform.get_scale();
    // Dividing by the scale turns the magnitude into local units: 10 at a scale of 2 moves up to
    // 5. A zero scale gives no offset instead of a division by zero.
    const double ox = s.x != 0 ? shake.magnitude / s.x * fade * rx : 0.0;
    const double oy = s.y != 0 ? shake.magnitude / s.y * fade * ry : 0.0;
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    shake.elapsed += shake.useUnadjustedFrameTime ? (game ? game->getUnadjustedFrameTime() : 0.0) : time;
    const geom::Vec2 origin = *shake.originalPosition;
    // Tests the time after this update's step, so the update that reaches the duration restores
    // the origin.
    if (shake.elapsed < shake.duration) {
        transform.localPositionFromValues(origin.x + ox, origin.y + oy);
    } else {
        transform.localPositionFromValues(origin.x, origin.y);
        // Cleared so that a later restart captures the place where the entity stands then.
        shake.originalPosition.reset();
    }
}

QUENDREL_DEFINE_CLASS(ShakeSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<ShakeSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<ShakeSystem>(); });
                      })

}  // namespace tarnwick::engine::movement
