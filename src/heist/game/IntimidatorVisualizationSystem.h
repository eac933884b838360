// The intimidator's indicator (package vesker.game), priority 14, paused frames too: while a
// crew member with an IntimidatorComponent has one of its item types equipped it carries one
// indicator entity, a child made from `intimidatorIndicatorDefinition`; it goes when the
// item is unequipped, whether or not anybody is being intimidated.
#pragma once

#include "heist/game/Indicators.h"
#include "heist/game/IntimidatorSystem.h"

namespace vesker::game {

class IntimidatorVisualizationSystem final
    : public ecs::tools::ListIteratingSystemOf<IntimidatorNode, IntimidatorVisualizationSystem> {
    QUENDREL_CLASS(IntimidatorVisualizationSystem)
public:
    bool needsGame() const override { return true; }
    int getSystemPriority() override { return 14; }
    void updateNode(IntimidatorNode* node, double time) override;

private:
    Indicators indicators;
};

}  // namespace vesker::game
