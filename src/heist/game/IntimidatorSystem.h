// Intimidation (package vesker.game), priority 7, after the intimidated system (6) let the
// levels decay: a crew member with an IntimidatorComponent and one of its item types
// equipped holds every character it sees with its own eyes within its range and cone that can
// be intimidated and is unarmed. The first hold makes the character surrender (level 1, the
// components that make it commandable, the planner flag "intimidated"); later holds raise the
// level by the holder's power per second. Paused frames (time 0) change nothing.
//
// Letting go of a character (the intimidator disarmed, the character out of sight, range or
// cone, or armed) always takes both sides of the pairing apart, whatever the state of the
// character's IntimidatedComponent, so a stale holder never counts towards its willpower.
// Letting go does not end a surrender: the intimidated system lets it decay.
//
// Shouts ("intimidates", "intimidatesFirst", "intimidatesAgain") go to the intimidator and
// set its shout delay to 1.5 s; "gotTarget" points a newly held character's AI at it.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/game/IntimidationComponents.h"

namespace vesker::game {

namespace events {
inline constexpr const char* kIntimidatesFirst = "intimidatesFirst";
inline constexpr const char* kIntimidates = "intimidates";
inline constexpr const char* kIntimidatesAgain = "intimidatesAgain";
inline constexpr const char* kGotTarget = "gotTarget";
}  // namespace events

// The planner flag of a surrendered character.
inline constexpr const char* kIntimidatedFlag = "intimidated";

struct IntimidatorNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::game::FieldOfViewComponent* fov = nullptr;
    components::InventoryComponent* inventory = nullptr;
    IntimidatorComponent* intimidator = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class IntimidatorSystem final : public ecs::tools::ListIteratingSystemOf<IntimidatorNode, IntimidatorSystem> {
    QUENDREL_CLASS(IntimidatorSystem)
public:
    using Entity = ecs::core::Entity;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 7; }
    void updateNode(IntimidatorNode* node, double time) override;
    // Surrender: the missing commandable components from the parameter records, then the flag.
    virtual void intimidate(Entity* entity, IntimidatedComponent* intimidated);
    void nodeRemoved(IntimidatorNode* node) override;

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    double angleTo = 0;  // the last one measured, radians
    bool currentlyIntimidates = false;
    bool firstIntimidationDone = false;

private:
    // Whether the character is within reach of the intimidator; lets go of it when not.
    bool inReach(IntimidatorNode& node, Entity* character, IntimidatedComponent& intimidated);
    void hold(IntimidatorNode& node, Entity* character, IntimidatedComponent& intimidated, double time,
              bool& firstNow);
    void shout(IntimidatorComponent& intimidator, Entity* entity, const char* event);
    void releaseAll(IntimidatorComponent& intimidator, Entity* entity);

    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace vesker::game
