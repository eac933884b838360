/*
 * Draws a countdown ring for each body that is visible and still counting. The system sets
 * needsUpdate while it counts and then calls render, which walks the node list between the line
 * drawer's begin and end and clears the flag.
 */
#include "heist/game/UnconsciousVisualization.h"

#include <numbers>

#include "ecs/core/Entity.h"
#include "heist/game/UnconsciousSystem.h"

namespace vesker::game {

UnconsciousVisualization::UnconsciousVisualization(tarnwick::engine::rendering::RenderingContext& context)
    : lineDrawer(std::make_unique<tarnwick::engine::rendering::LineDrawer>(context)) {}

void UnconsciousVisualization::destroy() {
    if (lineDrawer) lineDrawer->destroy();
    lineDrawer.reset();
}

namespace {

bool shown(tarnwick::engine::rendering::SpriteComponent& s) {
    return s.enabled() && s._visible && !s.culled && s._alpha != 0;
}

}  // namespace

void UnconsciousVisualization::render(const ecs::core::NodeList& nodes,
                                      tarnwick::engine::rendering::CameraComponent& camera) {
    if (!lineDrawer) return;
    lineDrawer->begin(camera);
    // The cast avoids integer division, which would turn 6 / 128 into 0 instead of 0.046875 units.
    const double width = static_cast<double>(progressBarWidth) / meter;
    const double radius = progressBarRadius / meter;
    for (ecs::core::Node* n = nodes.head; n; n = n->next) {
        auto& node = *static_cast<UnconsciousNode*>(n);
        const auto& body = *node.body;
        if (!shown(*node.sprite) || body.unconsciousDuration <= 0) continue;
        const geom::Vec2& at = node.transform->get_position();
        lineDrawer->lineStyle(width, 0, 0.5);
        lineDrawer->drawProgress(1.0, radius, at.x, at.y, std::numbers::pi / 2);
        lineDrawer->lineStyle(width, progressBarColor, progressBarAlpha);
        // Taking the larger value keeps the divisor above zero and the fraction at most 1: a start
        // of 10 with 4 left draws 0.4 of the ring.
        const double full = std::max(body.unconsciousStart, body.unconsciousDuration);
        lineDrawer->drawProgress(body.unconsciousDuration / full, radius, at.x, at.y, std::numbers::pi / 2);
    }
    lineDrawer->end();
    needsUpdate = false;
}

}  // namespace vesker::game
