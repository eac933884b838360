// Suspicion (package vesker.game), priority 6: what each witness sees becomes a suspicion
// level and planner events. It reads the sight an earlier frame found (the field-of-view
// system runs at 10) and its events are handled by the planner (5) in the next frame.
//
// Every frame, for every witness (EyewitnessComponent, field of view, transform), paused
// frames excepted:
//   - a suspicion increaser seen for the first time raises the witness's floor once;
//   - a suspect (SuspectComponent) counts as suspicious while a special action with
//     suspiciousness runs, while it has suspicious items equipped or while it touches a
//     suspicious hotspot; each suspicious suspect makes the level grow by its rate
//     (special action + equipment + the largest hotspot, × growth rate, × the distance factor,
//     × the disguise multiplier) times the frame time;
//   - with nothing suspicious in view the level fades by `shrinkRate` per second to the floor.
// A suspect without a special action or an inventory contributes nothing from it (a disguise
// factor of 1). Its events go to the AI system every level has, taken once in `init`.
//
// SuspicionIncreaserSystem (priority 6, no work per frame) makes every increaser visible by
// giving it a FieldOfViewMarkerComponent when it has none.
#pragma once

#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "heist/game/SuspicionComponents.h"

namespace vesker::game {

namespace events {
inline constexpr const char* kStartedWitnessing = "startedWitnessingSuspiciousBehavior";
inline constexpr const char* kStoppedWitnessing = "stoppedWitnessingSuspiciousBehavior";
inline constexpr const char* kWitnessed = "witnessedSuspiciousBehavior";
inline constexpr const char* kWitnessingHalfway = "witnessingSuspiciousBehaviorHalfway";
inline constexpr const char* kFoundSuspiciousSubject = "foundSuspiciousSubject";
inline constexpr const char* kTooManySuspiciousObjects = "tooManySuspiciousObjectsSeen";
}  // namespace events

struct EyewitnessNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::game::FieldOfViewComponent* fov = nullptr;
    EyewitnessComponent* eyewitness = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct SuspicionIncreaserNode : ecs::core::Node {
    SuspicionIncreaserComponent* suspInc = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SuspicionSystem final : public ecs::tools::ListIteratingSystemOf<EyewitnessNode, SuspicionSystem> {
    QUENDREL_CLASS(SuspicionSystem)
public:
    using Entity = ecs::core::Entity;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 6; }
    void updateNode(EyewitnessNode* node, double time) override;
    // The factor of the witness's rate for the suspect's distance: close (< 1 unit), 1, far (> 3).
    virtual double getDistanceSuspiciousRate(Entity* witness, Entity* suspect);

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    std::vector<Entity*> suspiciousEntities;  // this update's, in scan order (the first found first)
    double cautiousHalfWayTrigger = 0.4;
    double distance = 0;  // the last one measured

private:
    // True when the entity is an increaser seen for the first time (the floor was raised).
    bool raiseFloor(EyewitnessComponent& w, Entity* witness, Entity* seen);
    bool isSuspicious(EyewitnessComponent& w, Entity* witness, Entity* seen);
    void fade(EyewitnessComponent& w, double previousDelta, double time);
    void grow(EyewitnessComponent& w, Entity* witness, double previousDelta, double time);
    void witnessed(EyewitnessComponent& w, Entity* witness);
    double growthRate(EyewitnessComponent& w, Entity* witness, Entity* suspect);
    void raise(const char* event, Entity* witness, Entity* triggering);

    tarnwick::engine::ai::PlannerLink planner;
};

class SuspicionIncreaserSystem final
    : public ecs::tools::ListIteratingSystemOf<SuspicionIncreaserNode, SuspicionIncreaserSystem> {
    QUENDREL_CLASS(SuspicionIncreaserSystem)
public:
    int getSystemPriority() override { return 6; }
    void nodeAdded(SuspicionIncreaserNode* node) override;
};

}  // namespace vesker::game
