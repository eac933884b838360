/*
 * Clamps the global position of each limited entity once per update and writes it through the
 * transform, then makes sure the write is flagged as a move.
 */
#include "engine/movement/Package.h"
#include "engine/movement/PositionLimiterSystem.h"

#include <algorithm>

namespace tarnwick::engine::movement {

QUENDREL_DEFINE_NODE(PositionLimiterNode, transform, lim)

void PositionLimiterSystem::updateNode(PositionLimiterNode* node, double) {
    const PositionLimiterComponent& lim = *node->lim;
    const geom::Vec2& p = node->transform->get_position();
    // With a minimum of 10, a maximum of 5 and p.x = 7, the inner min gives 5 and the outer max
    // gives 10.
    const double x = std::max(lim.minX, std::min(p.x, lim.maxX));
    const double y = std::max(lim.minY, std::min(p.y, lim.maxY));
    core::TransformComponent& t = *node->transform;
    // A copy taken before the write, so the comparison below sees the old local position.
    const geom::Vec2 before = t.get_localPosition();
    t.positionFromValues(x, y);
    // The write counts as a move also when nothing moved (the transform itself skips
    // unchanged values without a parent).
    if (t.get_localPosition() == before) t.set_localHasChanged(true);
}

QUENDREL_DEFINE_CLASS(PositionLimiterSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<PositionLimiterSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<PositionLimiterSystem>(); });
                      })

}  // namespace tarnwick::engine::movement
