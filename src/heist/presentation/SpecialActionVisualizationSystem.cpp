/*
 * Draws a ring-shaped progress meter for each special action that asks for one. The system walks
 * its nodes every frame, and a single node with showProgress set raises needsUpdate; update() then
 * has the visualization redraw all meters in one pass through the current camera, which lowers the
 * flag again. The visualization exists only between init() and removeFromEngine(), and only if the
 * game has a rendering context, so the methods that use it test for null.
 */
#include "heist/presentation/SpecialActionVisualizationSystem.h"

#include <algorithm>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/LineDrawer.h"
#include "engine/services/GameServices.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/presentation/Package.h"

namespace vesker::systems {

using components::SpecialActionComponent;


QUENDREL_DEFINE_CLASS(SpecialActionVisualization, nullptr, [](runtime::ClassBuilder<SpecialActionVisualization>& b) {
    QUENDREL_FIELDS(b, needsUpdate, progressBarColor, progressBarRadius, progressBarOffsetY, progressBarAlpha,
                    progressBarWidth, meter);
})

QUENDREL_DEFINE_CLASS(SpecialActionVisualizationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SpecialActionVisualizationSystem>& b) {
                          QUENDREL_FIELDS(b, visualization);
                          b.constructor([](runtime::Args) { return runtime::make<SpecialActionVisualizationSystem>(); });
                      })

// --- Drawing ------------------------------------------------------------------------------

SpecialActionVisualization::SpecialActionVisualization(tarnwick::engine::rendering::RenderingContext& context)
    : lineDrawer(std::make_unique<tarnwick::engine::rendering::LineDrawer>(context)) {}

SpecialActionVisualization::~SpecialActionVisualization() { destroy(); }

// May be called more than once: the system calls it on removal and the destructor calls it again,
// and the cleared pointer makes the second call do nothing.
void SpecialActionVisualization::destroy() {
    if (lineDrawer) lineDrawer->destroy();
    lineDrawer = nullptr;
}

std::optional<double> SpecialActionVisualization::progressOf(const SpecialActionComponent& action) {
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones, before the division.
    if (!(action.duration > 0)) return std::nullopt;
    const double progress = 1 - action.timeLeft / action.duration;
    // With 2 seconds left of 8 the result is 0.75. More time left than the duration gives 0, a
    // negative timeLeft gives 1, and a NaN fails the comparison and gives 0.
    return progress > 0 ? std::min(progress, 1.0) : 0.0;
}

void SpecialActionVisualization::render(const ecs::core::NodeList& list,
                                        tarnwick::engine::rendering::CameraComponent& camera) {
    // Lowered before the drawer is checked, so a destroyed drawer does not leave the request
    // standing.
    needsUpdate = false;
    if (!lineDrawer) return;
    constexpr double top = std::numbers::pi / 2;
    const double width = static_cast<double>(progressBarWidth) / meter;
    const double radius = progressBarRadius / meter;
    const double dy = progressBarOffsetY / meter;
    lineDrawer->begin(camera);
    for (auto* node : ecs::core::NodesOf<SpecialActionNode>(list)) {
        const SpecialActionComponent& action = *node->specialAction;
        // An action whose sprite is disabled or fully transparent shows no meter, although it
        // still raised needsUpdate.
        if (!action.showProgress || !node->spriter->enabled() || node->spriter->alpha == 0) continue;
        geom::Vec2 at = action.progressPosition ? *action.progressPosition : node->transform->get_position();
        // The vertical offset applies only to the entity's own position; an explicit
        // progressPosition is used exactly as given.
        if (!action.progressPosition) at.y += dy;
        lineDrawer->lineStyle(width, 0x000000, 0.5);
        // A full half-transparent black ring goes down first as the background, and the coloured
        // arc is drawn over it with the same centre, radius and width.
        lineDrawer->drawProgress(1.0, radius, at.x, at.y, top);
        const std::optional<double> progress = progressOf(action);
        // An action without a usable duration keeps just the background ring.
        if (!progress) continue;
        lineDrawer->lineStyle(width, progressBarColor, progressBarAlpha);
        lineDrawer->drawProgress(*progress, radius, at.x, at.y, top);
    }
    lineDrawer->end();
}

// --- The system ---------------------------------------------------------------------------

SpecialActionVisualizationSystem::SpecialActionVisualizationSystem() = default;
SpecialActionVisualizationSystem::~SpecialActionVisualizationSystem() = default;

void SpecialActionVisualizationSystem::init() {
    ListIteratingSystemOf::init();
    // Valid until removeFromEngine(). update() checks visualization first, so it does not reach
    // this pointer once both have been cleared.
    cameras_ = &requireSystem<tarnwick::engine::rendering::CameraSystem>();
    if (auto* context = game->get_context())
        visualization = runtime::make<SpecialActionVisualization>(*context);
}

void SpecialActionVisualizationSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    if (visualization) visualization->destroy();
    visualization = nullptr;
    cameras_ = nullptr;
}

void SpecialActionVisualizationSystem::update(double time) {
    // The base update has to come first, because its pass over the nodes is what raises
    // needsUpdate for this frame.
    ListIteratingSystemOf::update(time);
    if (!visualization || !visualization->needsUpdate || !nodeList) return;
    if (cameras_->current)
        visualization->render(*nodeList, *cameras_->current);
    else
        visualization->needsUpdate = false;  // no camera to draw through this frame
}

void SpecialActionVisualizationSystem::updateNode(SpecialActionNode* node, double) {
    if (node->specialAction->showProgress && visualization) visualization->needsUpdate = true;
}

// Asks for one redraw even if no action shows progress, a case in which updateNode() would not
// raise the flag and render() would not run. Without a visualization it does nothing.
void SpecialActionVisualizationSystem::redrawMeters() {
    if (visualization) visualization->needsUpdate = true;
}

}  // namespace vesker::systems
