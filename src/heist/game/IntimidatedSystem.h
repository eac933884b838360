// The wearing off of a surrender (package vesker.game), priority 6, before the intimidator
// system (7) raises the levels again: each intimidated character's level falls by its
// willpower per second; while above 0 the character keeps its hands up; when it reaches 0 the
// surrender is undone once (the commandable components removed, whether the surrender or the
// definition gave them, the queued orders dropped, the flag "intimidated" cleared). Paused
// frames (time 0) change nothing.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/fwd.h"
#include "heist/game/IntimidationComponents.h"

namespace vesker::game {

struct IntimidatedNode : ecs::core::Node {
    IntimidatedComponent* intimidated = nullptr;
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class IntimidatedSystem final : public ecs::tools::ListIteratingSystemOf<IntimidatedNode, IntimidatedSystem> {
    QUENDREL_CLASS(IntimidatedSystem)
public:
    using Entity = ecs::core::Entity;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 6; }
    void updateNode(IntimidatedNode* node, double time) override;
    virtual void stopIntimidate(Entity* entity, tarnwick::engine::ai::AIComponent* ai);
    // Out of every holder's list, the surrender undone, the level 0.
    void nodeRemoved(IntimidatedNode* node) override;

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
};

}  // namespace vesker::game
