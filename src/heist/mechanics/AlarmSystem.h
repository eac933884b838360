// The police (priority 5): once the planner's global flag "policeCalled" (`kPoliceCalledFlag`)
// is seen, a countdown runs; the siren starts when `sirenLength` seconds remain, the first wave
// arrives at every enabled "policeArrival" hotspot with a group (the definition spawned) that is
// not named "spawnWhenCopDies", and every officer (team "cops") who leaves play is replaced
// `moreCopsTime` seconds later at a random "spawnWhenCopDies" arrival point. The HUD reads
// `policeCalled`, `policeSpawned` and `timeRemaining`.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/core/System.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/fwd.h"
#include "engine/game/TeamComponent.h"
#include "heist/tables/ActionDefinitions.h"

namespace vesker::systems {

// A scene whose police come after a short countdown (the jail tutorial): the alarm tests the
// current scene for this interface.
class ShortPoliceCountdownScene {
protected:
    ~ShortPoliceCountdownScene() = default;
};

struct CopNode : ecs::core::Node {
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    tarnwick::engine::game::TeamComponent* team = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class AlarmSystem final : public ecs::core::System {
    QUENDREL_CLASS(AlarmSystem)
public:
    bool needsGame() const override { return true; }
    AlarmSystem() = default;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 5; }
    // A "cops" officer left play: one more replacement is owed.
    void copNodeRemoved(ecs::core::Node* node);
    void spawnMoreCops();
    void spawnInitialCops();
    runtime::Ref<ecs::core::Entity> createSiren();

    bool policeCalled = false;
    bool policeSpawned = false;
    double sirenLength = 27.0;
    runtime::Ref<ecs::core::Entity> sirenEntity;
    double copArrivalTime = 30.0;
    double moreCopsTime = 5.0;
    int copsWaitingToBeSpawned = 0;
    double timeRemaining = 0.0;
    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    std::shared_ptr<ecs::core::NodeList> cops;

private:
    void spawnAt(ecs::core::Entity* hotspot, const std::string& definition);
};

}  // namespace vesker::systems
