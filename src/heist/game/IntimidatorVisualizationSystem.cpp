/*
 * Matches each intimidator's indicator to its equipment, with the intimidatorIndicator field
 * itself recording whether one exists.
 */
#include "heist/game/IntimidatorVisualizationSystem.h"

#include "ecs/core/Engine.h"
#include "heist/game/Package.h"

namespace vesker::game {

QUENDREL_DEFINE_CLASS(IntimidatorVisualizationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<IntimidatorVisualizationSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<IntimidatorVisualizationSystem>(); });
                      })

void IntimidatorVisualizationSystem::updateNode(IntimidatorNode* node, double) {
    IntimidatorComponent& I = *node->intimidator;
    if (!node->inventory->hasItemOfAnyTypeEquipped(runtime::Value(I.equipmentTypes))) {
        // This runs in every frame without a fitting item; remove returns at once when the field
        // is already null.
        Indicators::remove(*engine, I.intimidatorIndicator);
        return;
    }
    // When the definition gives no entity the field stays null, so make is tried again in the next
    // frame.
    if (!I.intimidatorIndicator)
        I.intimidatorIndicator = indicators.make(*engine, *game, I.intimidatorIndicatorDefinition, node->entity,
                                                 "IntimidatorComponent.intimidatorIndicatorDefinition");
}

}  // namespace vesker::game
