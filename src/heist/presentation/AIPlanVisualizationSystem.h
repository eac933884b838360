// The drawn plans (priority 16, after the scene renderer): every AI character that carries an
// AIPlanVisualizationComponent shows the route of its plan (the running one, or the one kept
// for the component's `state`) as a polyline from the character through its steps'
// positions, each stretch in the style of the step it ends at: the `styles` entry under the
// step's full class name, else `defaultStyle`. Steps without a position and re-check steps
// are skipped. Each drawn plan is one begin/end of the line drawer through the current
// camera; without a current camera nothing is drawn that frame.
#pragma once

#include <memory>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/core/fwd.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/fwd.h"
#include "geom/Vec2.h"
#include "runtime/Value.h"
#include "runtime/fwd.h"

namespace vesker::systems {

struct AIPlanVisualizationNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// Turns one plan into lines; a plain object owned by the system.
class PathVisualization {
public:
    // The step classes never drawn: the re-check step the command system appends.
    static const std::vector<const runtime::Class*>& ignoredNodeTypes();

    explicit PathVisualization(tarnwick::engine::rendering::RenderingContext& context);
    virtual ~PathVisualization();

    // A style record (`thickness`, `color`, `opacity`; a missing field reads 0) per drawn
    // stretch; a style that is no record falls back to the component's own default style.
    // `lineStyle` is called only when a stretch's style is another object than the last one.
    // A plan with nothing to draw leaves the drawer untouched.
    virtual void drawCurrentPlan(const geom::Vec2& start, const tarnwick::engine::ai::Plan* plan,
                                 const runtime::Value& defaultStyle, const runtime::StringMap* styles,
                                 tarnwick::engine::rendering::CameraComponent& camera);
    virtual void destroy();  // the line drawer goes

    std::unique_ptr<tarnwick::engine::rendering::LineDrawer> lineDrawer;

private:
    runtime::Value styleOf(const runtime::Object& step, const runtime::Value& defaultStyle,
                           const runtime::StringMap* styles) const;
    runtime::Value fallbackStyle_;
};

class AIPlanVisualizationSystem final
    : public ecs::tools::ListIteratingSystemOf<AIPlanVisualizationNode, AIPlanVisualizationSystem> {
    QUENDREL_CLASS(AIPlanVisualizationSystem)
public:
    bool needsGame() const override { return true; }
    AIPlanVisualizationSystem();
    ~AIPlanVisualizationSystem() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    void updateNode(AIPlanVisualizationNode* node, double time) override;

    std::unique_ptr<PathVisualization> canvas;  // null without a rendering context
    tarnwick::engine::rendering::CameraSystem* cs = nullptr;
};

}  // namespace vesker::systems
