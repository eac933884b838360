/*
 * Registers the inventory plan nodes as runtime classes and gives each its constructor and its way
 * back into a step record. The actions of InventorySystem build these nodes from step params, its
 * handlers read them when the planner reaches them, and toStep turns a node into a step again. The
 * equip, remove, drop and deploy nodes set continuousExecution when built; the two timed ones,
 * packing and disguise, leave it as AINode has it.
 */
#include "heist/mechanics/InventoryAINodes.h"

#include "heist/mechanics/Package.h"
#include "runtime/Objects.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using ecs::core::Entity;
using runtime::Value;

QUENDREL_DEFINE_CLASS(EquipInventoryItemAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<EquipInventoryItemAINode>& b) { QUENDREL_FIELDS(b, type, name, itemEntity); })
QUENDREL_DEFINE_CLASS(RemoveEquippedInventoryItemAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<RemoveEquippedInventoryItemAINode>& b) { QUENDREL_FIELDS(b, type, name); })
QUENDREL_DEFINE_CLASS(RemoveAllEquippedInventoryItemsAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<RemoveAllEquippedInventoryItemsAINode>&) {})
QUENDREL_DEFINE_CLASS(DropInventoryItemAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<DropInventoryItemAINode>& b) {
                          // The class lists the id and both limits although toStep writes none of
                          // them.
                          QUENDREL_FIELDS(b, itemEntityID, dropItemsWithinAngle, dropItemsWithinRadius);
                      })
QUENDREL_DEFINE_CLASS(DeployIventoryItemAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<DeployIventoryItemAINode>& b) { QUENDREL_FIELDS(b, name); })
QUENDREL_DEFINE_CLASS(PackItemAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<PackItemAINode>& b) { QUENDREL_FIELDS(b, packedEntity, durationStarted); })
QUENDREL_DEFINE_CLASS(DisguiseAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<DisguiseAINode>& b) {
    // durationStarted belongs to the node but not to the step, so a node rebuilt from its step
    // starts with false and waits its full time again. The same holds for PackItemAINode.
    QUENDREL_FIELDS(b, durationStarted, targetDisguise, disguiser);
})

EquipInventoryItemAINode::EquipInventoryItemAINode(std::string t, std::string n, Entity* item)
    : type(std::move(t)), name(std::move(n)), itemEntity(item) {
    continuousExecution = true;
}
Value EquipInventoryItemAINode::toStep() { return ai::toStep(EquipInventoryItemStep{type, name, itemEntity}); }

RemoveEquippedInventoryItemAINode::RemoveEquippedInventoryItemAINode(std::string t, std::string n)
    : type(std::move(t)), name(std::move(n)) {
    continuousExecution = true;
}
Value RemoveEquippedInventoryItemAINode::toStep() { return ai::toStep(RemoveEquippedInventoryItemStep{type, name}); }

RemoveAllEquippedInventoryItemsAINode::RemoveAllEquippedInventoryItemsAINode() { continuousExecution = true; }
Value RemoveAllEquippedInventoryItemsAINode::toStep() {
    // Built by hand, because this step has no params struct to pass to ai::toStep. The name is the
    // constant under which InventorySystem::init registers the step, so the two must stay the
    // same.
    auto step = runtime::newRecord();
    step->set("name", kRemoveAllEquippedInventoryItems);
    return Value(step);
}

DropInventoryItemAINode::DropInventoryItemAINode(int id, Value angle, Value radius)
    : itemEntityID(id), dropItemsWithinAngle(std::move(angle)), dropItemsWithinRadius(std::move(radius)) {
    continuousExecution = true;
}
Value DropInventoryItemAINode::toStep() {
    // Goes through stepEntry with a ready record, which takes the step's name from the struct
    // without filling in its params.
    return ai::stepEntry(DropInventoryItemStep::stepName, Value(runtime::newRecord()));
}

DeployIventoryItemAINode::DeployIventoryItemAINode(std::string n) : name(std::move(n)) { continuousExecution = true; }
Value DeployIventoryItemAINode::toStep() { return ai::toStep(DeployInventoryItemStep{name}); }

PackItemAINode::PackItemAINode(Entity* packed) : packedEntity(packed) {}
// The step calls this entity `target` and the node calls it packedEntity; packItemAction makes the
// same translation in the other direction.
Value PackItemAINode::toStep() { return ai::toStep(PackStep{packedEntity}); }

DisguiseAINode::DisguiseAINode(Entity* disguise, Entity* wearer) : targetDisguise(disguise), disguiser(wearer) {}
Value DisguiseAINode::toStep() { return ai::toStep(DisguiseStep{targetDisguise, disguiser}); }

}  // namespace vesker::systems
