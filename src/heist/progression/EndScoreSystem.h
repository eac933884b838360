// The score scene's roll-up (package vesker.systems, priority 5): the five result lines of
// the entity "finalScoreContainer" (children tagged "heistsScore", "knoxScore", "playtime",
// "discover" and "greens") are hidden, then shown one after the other; each waits
// `preRollDuration` seconds once shown and counts up from zero to its value in
// `stateDuration` seconds, ending exactly on it. A running cut-scene holds the roll-up. On the
// way it reports "NOT_A_CROOK" when the Fort Knox haul rounds to exactly 4 millions.
#pragma once

#include <string>

#include "ecs/core/System.h"
#include "runtime/Objects.h"

namespace vesker::systems {

class EndScoreSystem : public ecs::core::System {
    QUENDREL_CLASS(EndScoreSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    static constexpr int HeistState = 1, KnoxState = 2, PlayTimeState = 3, DiscoveryState = 4, GreensState = 5;

    int getSystemPriority() override { return 5; }
    void init() override;
    void update(double dt) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    virtual bool initEntities();

    // Seconds as "h:mm:ss" (hours not padded).
    static std::string timeText(double seconds);

    runtime::Ref<Entity> finalScoreContainer, heistScore, knoxScore, playTime, discovery, greens;
    int currentState = 0;
    double stateDuration = 2.0;
    double preRollDuration = 2.5;
    double stateLeft = 0;
    double heistTarget = 0;
    double knoxTarget = 0;
    double playTimeTarget = 0;
    int discoveryTarget = 0;
    double currentNumber = 0;
    bool entitiesInit = false;

private:
    void startNextState();
    void showCount(double f);
};

}  // namespace vesker::systems
