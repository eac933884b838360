// Places the off-screen alerts (package vesker.ui), priority 14: after the camera system has
// moved the current camera, before rendering. The clamping rectangle runs from 5 % of the
// view at the left, top and bottom to 10 % at the right; its corners are converted to world
// space once a frame, and only while markers exist. A marker whose target lies inside the
// rectangle (bounds included) is hidden with its click area; outside, it stands at the
// rectangle's point nearest to the target (each coordinate clamped on its own) and faces it.
// Hiding and showing happen on the transition only, so a hidden marker costs one test a frame.
//
// A target entity that leaves the engine turns into a fixed point at its last place: a
// removed poolable entity may come back as another one, which the marker must not follow.
#pragma once

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/rendering/cameras/fwd.h"
#include <memory>

#include "engine/ai/PlannerKit.h"
#include "heist/ui/OffscreenAlerts.h"
#include "heist/ui/PlacedEntities.h"

namespace vesker::ui {

class OffscreenAlertSystem final : public ecs::tools::ListIteratingSystemOf<OffscreenAlertNode, OffscreenAlertSystem> {
    QUENDREL_CLASS(OffscreenAlertSystem)
public:
    bool needsGame() const override { return true; }
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 14; }
    void updateNode(OffscreenAlertNode* node, double time) override;
    void nodeAdded(OffscreenAlertNode* node) override;
    void nodeRemoved(OffscreenAlertNode* node) override;

    // The step handler of "offscreenAlert": the node for the target (params `target`, else
    // the other entity, else the acting one) and the two definitions (objects or names).
    virtual std::optional<tarnwick::engine::ai::StepResult> offscreenAlertAction(const runtime::Value& params,
                                                                              ecs::core::Entity* entity,
                                                                              ecs::core::Entity* other);
    // Spawns the marker on the target when the step has a base definition and a target with a
    // transform; finished in every case.
    virtual bool handleOffscreenAlertAINode(OffscreenAlertAINode& step, tarnwick::engine::ai::AIComponentNode& ai,
                                            double time);
    // Pans the camera rig once to where the clicked marker's target is now.
    virtual void alertClicked(ecs::core::Entity* alert);

    tarnwick::engine::rendering::CameraSystem* cameraSystem = nullptr;
    tarnwick::engine::rendering::CameraComponent* camera = nullptr;
    geom::Vec2 viewportTL, viewportBR;  // world corners of the rectangle, this frame
    geom::Vec2 tl{0.05, 0.05}, br{0.9, 0.95};  // viewport corners of the rectangle

private:
    static void setShown(OffscreenAlertNode& node, bool shown);
    void buildParts(OffscreenAlertNode& node, ecs::core::Entity* parent);
    void targetLeft(ecs::core::Entity* entity);
    runtime::Value definitionOf(const runtime::Value& given) const;

    tarnwick::engine::ai::PlannerLink planner;
    PlacedEntities spawned;  // the AI step's alert entities
    runtime::Value clickDefinition;  // the click area every marker gets, made once
    runtime::Value alertBase;        // what the AI step's alert entities are made of, made once
    std::shared_ptr<int> life_ = std::make_shared<int>(0);  // the click callbacks hold it weakly
};

}  // namespace vesker::ui
