/*
 * Turns the intimidation and suspicion levels of characters into indicator entities and progress
 * rings. update first runs updateNode on the nodes, which creates, animates or removes the
 * indicators, then hands the same node list to the visualization, which draws the rings in one
 * pass through the current camera. Both passes read the levels without changing them, and both ask
 * beingIntimidated first, so intimidation wins over suspicion in indicator and ring alike. init
 * has to run before update, because it fetches the camera system and builds the visualization.
 */
#include "heist/game/NPCStateVisualizationSystem.h"

#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/LineDrawer.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "heist/game/IntimidatorSystem.h"
#include "heist/game/Package.h"

namespace vesker::game {

using ecs::core::Entity;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::SpriteComponent;

// The code below dereferences these members without a null test, so it relies on a node existing
// only while its components do.
QUENDREL_DEFINE_NODE(NPCStateVisualizationNode, transform, fov, eyewitness, intimidated, spriter)

QUENDREL_DEFINE_CLASS(NPCStateVisualizationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<NPCStateVisualizationSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<NPCStateVisualizationSystem>(); });
                      })

namespace {

// Shared by updateNode and render, so that the indicator and the ring cannot disagree about the
// mode.
bool beingIntimidated(IntimidatedComponent& m) { return !m.hasDroppedToZero && m.get_intimidationLevel() > 0; }

// Plays the animation on the tagged child's sprite unless it plays already.
void playOn(Entity* child, const char* animation) {
    // A missing child or one without a sprite is skipped, so callers pass on the result of their
    // lookup untested.
    auto* sprite = child ? child->get<SpriteComponent>() : nullptr;
    if (sprite && sprite->currentAnimationName != animation) sprite->play(animation);
}

// A panicking or aggressive character shows no suspicion ring, unless it is intimidated.
bool hidesSuspicion(Entity* e) {
    // Without an AI component the ring stays visible.
    auto* ai = e->get<tarnwick::engine::ai::AIComponent>();
    return ai && (ai->isFlagSet("panic") || ai->isFlagSet("aggressive")) && !ai->isFlagSet(kIntimidatedFlag);
}

}  // namespace

// --- Drawing ------------------------------------------------------------------------------

NPCStateVisualization::NPCStateVisualization(tarnwick::engine::rendering::RenderingContext& context)
    : lineDrawer(std::make_unique<tarnwick::engine::rendering::LineDrawer>(context)) {}

// Defined here because destroying the unique_ptr needs the complete LineDrawer type, which the
// header only forward-declares.
NPCStateVisualization::~NPCStateVisualization() { destroy(); }

// Clearing the pointer makes a second call do nothing, as when the destructor follows an explicit
// destroy, and makes render return at once.
void NPCStateVisualization::destroy() {
    if (lineDrawer) lineDrawer->destroy();
    lineDrawer = nullptr;
}

void NPCStateVisualization::render(const ecs::core::NodeList& list, CameraComponent& camera) {
    if (!lineDrawer) return;
    // The cast matters: both operands are int, and 4 / 128 would give 0 instead of 0.03125 game
    // units.
    const double width = static_cast<double>(progressBarWidth) / meter;
    const double radius = progressBarRadius / meter;
    const double offset = progressBarOffsetY / meter;
    bool begun = false;
    for (auto* node : ecs::core::NodesOf<NPCStateVisualizationNode>(list)) {
        if (!node->spriter->enabled() || node->spriter->alpha == 0) continue;
        const geom::Vec2& p = node->transform->get_position();
        int color = 0;
        double progress = 0;
        if (beingIntimidated(*node->intimidated)) {
            color = intimidatedProgressBarColor;
            progress = node->intimidated->get_intimidationLevel();
        } else if (node->eyewitness->get_currentLevel() > 0 && !hidesSuspicion(node->entity)) {
            color = suspicionProgressBarColor;
            progress = node->eyewitness->get_currentLevel();
        } else {
            continue;
        }
        // Begun lazily, since whether the frame has a ring is known only once a node has passed
        // the tests above.
        if (!begun) lineDrawer->begin(camera);
        begun = true;
        ring(width, radius, p.x, p.y + offset, color, progress);
    }
    if (begun) lineDrawer->end();
}

// The black track, then the arc of the level from the top.
void NPCStateVisualization::ring(double width, double radius, double x, double y, int color, double progress) {
    // The track is drawn first so that the coloured arc lies over it; at progress 0.25 a quarter
    // of the track is covered.
    lineDrawer->lineStyle(width, 0, 0.5);
    lineDrawer->drawProgress(1.0, radius, x, y, std::numbers::pi / 2);
    lineDrawer->lineStyle(width, color, progressBarAlpha);
    lineDrawer->drawProgress(progress, radius, x, y, std::numbers::pi / 2);
}

// --- The system ---------------------------------------------------------------------------

NPCStateVisualizationSystem::NPCStateVisualizationSystem() = default;
NPCStateVisualizationSystem::~NPCStateVisualizationSystem() = default;

// Without a rendering context the visualization stays null: the indicators still work, but no
// rings are drawn.
void NPCStateVisualizationSystem::init() {
    ListIteratingSystemOf::init();
    cameras = &requireSystem<tarnwick::engine::rendering::CameraSystem>();
    if (auto* context = game->get_context())
        visualization = std::make_unique<NPCStateVisualization>(*context);
}

// update tests visualization before it reads cameras, so the two must be cleared together.
void NPCStateVisualizationSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    visualization = nullptr;
    cameras = nullptr;
}

// The base update comes first, so the rings follow the indicator work of the whole list. Without a
// current camera the rings are left out for that frame.
void NPCStateVisualizationSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    if (!visualization || !nodeList) return;
    if (cameras->current) visualization->render(*nodeList, *cameras->current);
}

void NPCStateVisualizationSystem::updateNode(NPCStateVisualizationNode* node, double) {
    if (beingIntimidated(*node->intimidated))
        showIntimidated(*node);
    else
        showSuspicion(*node);
    showSmallIcon(*node);
}

// The first update makes the indicator; later ones play "active" on its hands while the level is
// below the threshold. With a threshold of 1, a level of 0.6 plays it, while a level of 1 leaves
// the current animation alone.
void NPCStateVisualizationSystem::showIntimidated(NPCStateVisualizationNode& node) {
    IntimidatedComponent& m = *node.intimidated;
    if (!m.intimidatedIndicator)
        m.intimidatedIndicator =
            indicators.make(*engine, *game, m.intimidatedIndicatorDefinition, node.entity,
                            "IntimidatedComponent.intimidatedIndicatorDefinition");
    else if (m.intimidationThreshold > m.get_intimidationLevel())
        playOn(indicators.taggedChild(*game, *m.intimidatedIndicator, "intimidatedIndicatorHands",
                                      "IntimidatedComponent.intimidatedIndicatorDefinition"),
               "active");
    Indicators::remove(*engine, node.eyewitness->witnessIndicator);
}

// The case depends on the level and on delta, its latest net change. A positive level without an
// indicator makes one; a level that has just fallen to 0 removes it; a positive level that holds
// or falls sets the eye to "normal". While the level rises, an existing indicator is left as it
// is.
void NPCStateVisualizationSystem::showSuspicion(NPCStateVisualizationNode& node) {
    EyewitnessComponent& w = *node.eyewitness;
    Indicators::remove(*engine, node.intimidated->intimidatedIndicator);
    const double level = w.get_currentLevel();
    if (level > 0 && !w.witnessIndicator) {
        w.witnessIndicator = indicators.make(*engine, *game, w.witnessIndicatorDefinition, node.entity,
                                             "EyewitnessComponent.witnessIndicatorDefinition");
    } else if (level <= 0 && w.delta < 0) {
        Indicators::remove(*engine, w.witnessIndicator);
    } else if (level > 0 && w.delta <= 0) {
        // The indicator can be dereferenced here: with a level above 0, the first branch would
        // have been taken if it were null.
        playOn(indicators.taggedChild(*game, *w.witnessIndicator, "witnessIndicatorEye",
                                      "EyewitnessComponent.witnessIndicatorDefinition"),
               "normal");
    }
}

// Runs in either mode, since having witnessed someone does not depend on the present level.
void NPCStateVisualizationSystem::showSmallIcon(NPCStateVisualizationNode& node) {
    EyewitnessComponent& w = *node.eyewitness;
    if (!w.suspects || w.suspects->items.empty()) return;
    if (!w.smallWitnessIcon)
        w.smallWitnessIcon = indicators.make(*engine, *game, w.smallWitnessIconDefinition, node.entity,
                                             "EyewitnessComponent.smallWitnessIconDefinition");
    auto* tweener = w.smallWitnessIcon ? w.smallWitnessIcon->get<tarnwick::engine::core::TweenerComponent>() : nullptr;
    // Switches the icon's tweener to match the flash flag, and writes only on a difference so that
    // set_enabled is not called every frame.
    if (tweener && tweener->enabled() != w.flashSmallWitnessIcon) tweener->set_enabled(w.flashSmallWitnessIcon);
}

}  // namespace vesker::game
