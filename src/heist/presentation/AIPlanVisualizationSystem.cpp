/*
 * Draws an entity's AI plan as a line through the positions of its steps. On each visit updateNode
 * picks the plan and passes it with the start point, styles and current camera to the
 * PathVisualization that the system owns. That object walks the steps and feeds a line drawer,
 * which it keeps until it is destroyed. The canvas and the camera system pointer are set in init
 * and dropped in removeFromEngine, so drawing happens only between the two.
 */
#include "heist/presentation/AIPlanVisualizationSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/LineDrawer.h"
#include "engine/services/GameServices.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/presentation/Package.h"
#include "runtime/Content.h"

namespace vesker::systems {

using components::AIPlanVisualizationComponent;
using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::Plan;

QUENDREL_DEFINE_NODE(AIPlanVisualizationNode, transform, ai)

QUENDREL_DEFINE_CLASS(AIPlanVisualizationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<AIPlanVisualizationSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<AIPlanVisualizationSystem>(); });
                      })

namespace {
// A field that holds something other than a number also reads 0, so asNumber is reached only for a
// real number.
double numberIn(const runtime::Value& style, const char* key) {
    const runtime::Value v = runtime::content::get(style, key);
    return v.isNumber() ? v.asNumber() : 0;
}
}  // namespace

// --- Drawing one plan ---------------------------------------------------------------------

const std::vector<const runtime::Class*>& PathVisualization::ignoredNodeTypes() {
    // Built once, on the first call. The entries are compared by class pointer, so a class derived
    // from a listed one would still be drawn.
    static const std::vector<const runtime::Class*> types = {&tarnwick::engine::ai::CheckStateAINode::staticClass()};
    return types;
}

PathVisualization::PathVisualization(tarnwick::engine::rendering::RenderingContext& context)
    : lineDrawer(std::make_unique<tarnwick::engine::rendering::LineDrawer>(context)),
      fallbackStyle_(AIPlanVisualizationComponent::newDefaultStyle()) {}

// Defined here because the unique_ptr needs the complete LineDrawer type to delete it. An earlier
// destroy call does no harm, as the pointer is null by then.
PathVisualization::~PathVisualization() { destroy(); }

void PathVisualization::destroy() {
    // The drawer's own destroy has to run before the object is deleted. The null pointer left
    // behind makes later drawCurrentPlan calls return at once.
    if (lineDrawer) lineDrawer->destroy();
    lineDrawer = nullptr;
}

runtime::Value PathVisualization::styleOf(const runtime::Object& step, const runtime::Value& defaultStyle,
                                          const runtime::StringMap* styles) const {
    // A named entry wins even when it is no record: the stretch then takes fallbackStyle_, not
    // defaultStyle.
    const runtime::Value* named = styles ? styles->map.find(step.getClass()->name()) : nullptr;
    const runtime::Value& style = named ? *named : defaultStyle;
    return style.isObject() ? style : fallbackStyle_;
}

void PathVisualization::drawCurrentPlan(const geom::Vec2& start, const Plan* plan, const runtime::Value& defaultStyle,
                                        const runtime::StringMap* styles,
                                        tarnwick::engine::rendering::CameraComponent& camera) {
    if (!plan || plan->empty() || !lineDrawer) return;
    const auto& ignored = ignoredNodeTypes();
    const std::size_t length = plan->steps.size();
    bool begun = false;
    runtime::Value previous;
    // Both bounds matter if the plan changes during the walk: the live size keeps the index in
    // range when steps vanish, and the saved length leaves out steps that are appended.
    for (std::size_t i = 0; i < length && i < plan->steps.size(); ++i) {
        AINode* step = plan->steps[i].get();
        if (!step) continue;
        const std::optional<geom::Vec2> at = step->getPosition();
        if (!at || std::find(ignored.begin(), ignored.end(), step->getClass()) != ignored.end()) continue;
        // The drawer is opened at the first drawable step. For the steps no position, A, re-check,
        // B the calls are begin, moveTo start, lineTo A, lineTo B: a skipped step leaves no gap in
        // the line.
        if (!begun) {
            lineDrawer->begin(camera);
            lineDrawer->moveTo(start.x, start.y);
            begun = true;
        }
        runtime::Value style = styleOf(*step, defaultStyle, styles);
        // The empty starting value differs from any record, so a first style that is a record is
        // set before the first lineTo.
        if (style != previous)
            lineDrawer->lineStyle(numberIn(style, "thickness"), static_cast<int>(numberIn(style, "color")),
                                  numberIn(style, "opacity"));
        previous = std::move(style);
        lineDrawer->lineTo(at->x, at->y);
    }
    if (!begun) return;
    lineDrawer->endLine();
    lineDrawer->end();
}

// --- The system ---------------------------------------------------------------------------

AIPlanVisualizationSystem::AIPlanVisualizationSystem() = default;
AIPlanVisualizationSystem::~AIPlanVisualizationSystem() = default;

void AIPlanVisualizationSystem::init() {
    ListIteratingSystemOf::init();
    cs = &requireSystem<tarnwick::engine::rendering::CameraSystem>();
    if (auto* context = game->get_context()) canvas = std::make_unique<PathVisualization>(*context);
}

// Dropping the canvas runs its destructor, which also releases the line drawer, so no separate
// destroy call is needed.
void AIPlanVisualizationSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    canvas = nullptr;
    cs = nullptr;
}

void AIPlanVisualizationSystem::updateNode(AIPlanVisualizationNode* node, double) {
    auto* shown = node->entity->get<AIPlanVisualizationComponent>();
    // The canvas is tested before cs is dereferenced: removeFromEngine clears both, and the null
    // canvas ends the test first.
    if (!shown || !canvas || !cs->current) return;
    tarnwick::engine::ai::AIComponent& ai = *node->ai;
    // A null plan from either source is turned away by drawCurrentPlan.
    const Plan* plan = shown->state.empty() ? ai.currentPlan.get() : ai.getStatePlan(shown->state);
    canvas->drawCurrentPlan(node->transform->get_position(), plan, shown->defaultStyle, shown->_styles.get(),
                            *cs->current);
}

}  // namespace vesker::systems
