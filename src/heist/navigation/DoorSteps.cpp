/*
 * Registers the door step nodes with the runtime, so that scripts can make the four concrete ones
 * from an entrance entity, and turns a node back into the step it came from.
 */
#include "heist/navigation/DoorSteps.h"

#include "heist/navigation/Package.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"

namespace vesker::navigation {

namespace ai = tarnwick::engine::ai;
using ecs::core::Entity;

namespace {
// The script's first argument becomes the node's entity. EntranceStepAINode and LockStepAINode get
// no such constructor, since their C++ constructors are protected.
template <class N>
auto stepConstructor() {
    return [](runtime::Args a) { return runtime::make<N>(runtime::argAt(a, 0).as<Entity>()); };
}
}  // namespace

QUENDREL_DEFINE_CLASS(EntranceStepAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<EntranceStepAINode>&) {})
QUENDREL_DEFINE_CLASS(CloseAINode, &EntranceStepAINode::staticClass(), [](runtime::ClassBuilder<CloseAINode>& b) {
    b.constructor(stepConstructor<CloseAINode>());
})
QUENDREL_DEFINE_CLASS(LockStepAINode, &EntranceStepAINode::staticClass(),
                      [](runtime::ClassBuilder<LockStepAINode>& b) { QUENDREL_FIELDS(b, specialActionGenerated); })
QUENDREL_DEFINE_CLASS(UnlockAINode, &LockStepAINode::staticClass(), [](runtime::ClassBuilder<UnlockAINode>& b) {
    b.constructor(stepConstructor<UnlockAINode>());
})
QUENDREL_DEFINE_CLASS(LockAINode, &LockStepAINode::staticClass(), [](runtime::ClassBuilder<LockAINode>& b) {
    b.constructor(stepConstructor<LockAINode>());
})
QUENDREL_DEFINE_CLASS(PickLockAINode, &LockStepAINode::staticClass(), [](runtime::ClassBuilder<PickLockAINode>& b) {
    b.constructor(stepConstructor<PickLockAINode>());
})

EntranceStepAINode::EntranceStepAINode(Entity* entrance, const char* stepName)
    : AINode(entrance), stepName_(stepName) {}

// The step name given by the concrete class picks the entry's key, and the entity is wrapped in
// the same EntranceStep the planner reads, so the result can be read back as an order.
runtime::Value EntranceStepAINode::toStep() {
    return ai::stepEntry(stepName_, runtime::Value(runtime::content::write(EntranceStep{runtime::Ref<Entity>(entity)})));
}

}  // namespace vesker::navigation
