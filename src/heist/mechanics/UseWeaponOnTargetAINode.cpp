/*
 * Registers the weapon attack node, with a constructor that ignores its arguments, and turns the
 * node back into a step record that carries nothing but the step's name.
 */
#include "heist/mechanics/UseWeaponOnTargetAINode.h"

#include "heist/mechanics/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(UseWeaponOnTargetAINode, &tarnwick::engine::ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<UseWeaponOnTargetAINode>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<UseWeaponOnTargetAINode>(); });
                      })

runtime::Value UseWeaponOnTargetAINode::toStep() {
    auto step = runtime::newRecord();
    step->set("name", "useWeaponOnTarget");
    return runtime::Value(step);
}

}  // namespace vesker::systems
