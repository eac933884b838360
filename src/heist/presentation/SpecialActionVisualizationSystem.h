// The progress meters of timed special actions (priority 16, after the scene renderer): while
// a character's running action shows progress, a dark full ring with a light arc over it that
// grows from the top, clockwise, as the action nears its end; at `progressPosition` when the
// action gives one, else at the character lifted by `progressBarOffsetY`. A hidden character
// (skeleton disabled or fully transparent) shows none. The meters are drawn in one begin/end
// of the line drawer, only in frames whose `visualization.needsUpdate` is set: by a node
// showing progress, or by the special-action system when an action starts or ends. Without a current camera
// nothing is drawn. The progress is 1 − timeLeft / duration clamped into 0..1; a duration
// of 0 or less draws the dark ring alone.
#pragma once

#include <memory>
#include <optional>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/core/fwd.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/fwd.h"
#include "engine/spriter/fwd.h"
#include "heist/components/fwd.h"
#include "heist/mechanics/MechanicsSeams.h"
#include "heist/mechanics/SpecialActionSystem.h"  // SpecialActionNode

namespace vesker::systems {

// Draws the meters. Sizes are pixels, turned into game units by `meter`.
class SpecialActionVisualization : public runtime::Object {
    QUENDREL_CLASS(SpecialActionVisualization)
public:
    explicit SpecialActionVisualization(tarnwick::engine::rendering::RenderingContext& context);
    ~SpecialActionVisualization() override;

    virtual void destroy();  // the line drawer goes
    // Every meter of the nodes that show progress; clears `needsUpdate`.
    virtual void render(const ecs::core::NodeList& nodes, tarnwick::engine::rendering::CameraComponent& camera);
    // 1 − timeLeft / duration within 0..1 (a NaN reads 0); none when duration is 0 or less.
    static std::optional<double> progressOf(const components::SpecialActionComponent& action);

    bool needsUpdate = false;
    int progressBarColor = 0xFFFFFF;
    double progressBarRadius = 27.0;
    double progressBarOffsetY = 0.0;
    double progressBarAlpha = 0.9;
    int progressBarWidth = 4;
    int meter = 128;
    std::unique_ptr<tarnwick::engine::rendering::LineDrawer> lineDrawer;  // null after destroy
};

class SpecialActionVisualizationSystem final
    : public ecs::tools::ListIteratingSystemOf<SpecialActionNode, SpecialActionVisualizationSystem>,
      public ProgressMeters {
    QUENDREL_CLASS(SpecialActionVisualizationSystem)
public:
    bool needsGame() const override { return true; }
    SpecialActionVisualizationSystem();
    ~SpecialActionVisualizationSystem() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    void updateNode(SpecialActionNode* node, double time) override;
    // The next frame draws the meters again (when there is a visualization).
    void redrawMeters() override;

    runtime::Ref<SpecialActionVisualization> visualization;  // null without a rendering context

private:
    tarnwick::engine::rendering::CameraSystem* cameras_ = nullptr;
};

}  // namespace vesker::systems
