/*
 * Runs the carrying and equipping of items: fills inventories when carriers join, shows equipped
 * items in the world and on the sprite, drops a dead carrier's goods, totals the loot and answers
 * the planner. Each plan step has two halves: an action wraps the params in a node, and a handler
 * does the work, answering true when finished and false to be called again. The inventory
 * component keeps the slots, and equip and unequip keep entities, joints and images in line with
 * them. init must run first, since it fetches the systems the handlers use.
 */
#include "heist/mechanics/InventorySystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/core/GarbageComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/physics/kit/Kit.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/Package.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::InventoryComponent;
using components::ItemComponent;
using components::LootableComponent;
using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::spriter::SpriterComponent;

QUENDREL_DEFINE_NODE(InventoryNode, inventory)
QUENDREL_DEFINE_NODE(ItemNode, item)

QUENDREL_DEFINE_CLASS(InventorySystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<InventorySystem>& b) {
                          QUENDREL_FIELDS(b, totalLoot);
                          QUENDREL_METHODS(b, dropAllItems);
                          b.constructor([](runtime::Args) { return runtime::make<InventorySystem>(); });
                      })

namespace {
// Null in gives null out, so callers can pass the result of a failed entity cast straight on.
ItemComponent* itemOf(Entity* e) { return e ? e->get<ItemComponent>() : nullptr; }
}  // namespace

// --- Life in the engine ---------------------------------------------------------------------

void InventorySystem::init() {
    ListIteratingSystemOf::init();
    itemNodes = engine->getNodeList(ItemNode::nodeClass());
    // Items that joined the engine before this system raise no signal for it, so they are visited
    // by hand; later ones come through nodeAdded.
    for (ecs::core::Node* n = itemNodes->head; n; n = n->next) itemNodeAdded(n);
    itemNodes->nodeAdded.add<&InventorySystem::itemNodeAdded>(this);
    aiSystem = &requireSystem<ai::AISystem>();
    physicsSystem = &requireSystem<tarnwick::engine::physics::PhysicsSystem>();
    using S = InventorySystem;
    // Each step is followed by the handler of the node its action builds. The step names come from
    // the params structs, except for removing all equipped items, which has no struct and passes
    // its constant.
    planner.bind(*aiSystem, *this)
        .step(&S::equipInventoryItemAction)
        .node(&S::handleEquipInventoryItemNode)
        .step(&S::removeEquippedInventoryItemAction)
        .node(&S::handleRemoveEquippedInventoryItemNode)
        .step(kRemoveAllEquippedInventoryItems, &S::removeAllEquippedInventoryItemsAction)
        .node(&S::handleRemoveAllEquippedInventoryItemsAction)
        .step(&S::dropInventoryItemAction)
        .node(&S::handleDropInventoryItemNode)
        .step(&S::packItemAction)
        .node(&S::handlePackItemNode)
        .step(&S::disguiseAction)
        .node(&S::handleDisguiseNode)
        .step(&S::deployInventoryItemAction)
        .node(&S::handleDeployInventoryItemNode)
        .trigger(events::kOtherEquipped, &S::otherEquippedTriggerHandler)
        .trigger(events::kOtherUnequipped, &S::otherUnequippedTriggerHandler)
        .triggerCondition("otherHasEquipped", &S::otherHasEquippedTriggerConditionHandler)
        .condition("targetHasEquipped", &S::targetHasEquippedCondition);
}

// The planner link is released first, so that the handlers are unhooked before the pointers they
// use are cleared. The list is tested because it is null until init has run.
void InventorySystem::removeFromEngine(ecs::core::Engine& e) {
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    if (itemNodes) itemNodes->nodeAdded.remove<&InventorySystem::itemNodeAdded>(this);
    itemNodes.reset();
    aiSystem = nullptr;
    physicsSystem = nullptr;
}

void InventorySystem::itemNodeAdded(ecs::core::Node* node) { addToTotalLoot(static_cast<ItemNode*>(node)->item); }

// Counts an item once, at the amount it has at that moment. An item can come by twice, through its
// carrier and on entering the engine: a carried pile of 500 that is dropped later still adds 500
// in total, because _lootCounted stays set.
void InventorySystem::addToTotalLoot(ItemComponent* item) {
    if (!item || item->_lootCounted || item->type != "loot") return;
    totalLoot += item->amount;
    item->_lootCounted = true;
}

// --- Carriers -------------------------------------------------------------------------------

void InventorySystem::nodeAdded(InventoryNode* node) {
    InventoryComponent& inventory = *node->inventory;
    // The starting list may mix finished entities with definitions, given by name or as objects.
    // An entry that yields no entity, or one without an ItemComponent, is left out.
    if (auto* starting = runtime::content::array(inventory._items)) {
        // A copy is walked here and below, so changes made to the list along the way cannot upset
        // the loop.
        for (const Value& entry : std::vector<Value>(starting->items)) {
            runtime::Ref<Entity> item(entry.as<Entity>());
            if (!item) item = createFromDefinition(game, entry, true, "InventorySystem: " + nameOf(node->entity), "items");
            if (itemOf(item.get())) inventory.items->push(Value(item));
        }
    }
    // Cleared so that a carrier which leaves the engine and joins again does not receive its
    // starting items a second time.
    inventory._items = Value();
    for (const Value& entry : std::vector<Value>(inventory.items->items)) {
        auto* item = entry.as<Entity>();
        addToTotalLoot(itemOf(item));
        if (auto* it = itemOf(item)) ensureEquippedEntity(item, *it);
    }
    const auto equipped = inventory.getEquippedItems();
    // Defaults go on only when no slot is filled. A carrier that arrives with equipment has just
    // those items passed to equip, and its default items stay unequipped.
    if (equipped->length() == 0) {
        for (const Value& entry : std::vector<Value>(inventory.items->items))
            if (auto* it = itemOf(entry.as<Entity>()); it && it->equipByDefault) equip(entry.as<Entity>(), &inventory, node->entity);
    } else {
        for (const Value& entry : equipped->items) equip(entry.as<Entity>(), &inventory, node->entity);
    }
    // Sent last, so listeners find the list and the slots complete.
    inventory.changed.dispatch(&inventory);
}

void InventorySystem::nodeRemoved(InventoryNode* node) {
    auto* health = node->entity->get<rules::HealthComponent>();
    // Leaving the engine alone drops nothing: the carrier must have a health component at 0 or
    // below and an inventory that asks for it.
    if (node->inventory->dropItemsWhenDying && health && health->currentHealth <= 0) dropAllItems(node->entity);
}

void InventorySystem::updateNode(InventoryNode* node, double) {
    InventoryComponent& inventory = *node->inventory;
    // Equipment changes are told to the planner here, not inside equip and unequip. The item is
    // moved out of the field before the trigger, so it is announced once and a change made by a
    // handler is not wiped afterwards. Unequipping goes first, so a swap reads as the old item
    // off, then the new one on.
    if (inventory.unequippedThisFrame) {
        runtime::Ref<Entity> item = std::move(inventory.unequippedThisFrame);
        aiSystem->trigger(events::kOtherUnequipped, std::nullopt, node->entity, Value(item));
    }
    if (inventory.equippedThisFrame) {
        runtime::Ref<Entity> item = std::move(inventory.equippedThisFrame);
        aiSystem->trigger(events::kOtherEquipped, std::nullopt, node->entity, Value(item));
    }
}

// The items are visited by index; one that left the list makes room for the next at the same
// index.
void InventorySystem::dropAllItems(Entity* carrier) {
    auto* inventory = carrier ? carrier->get<InventoryComponent>() : nullptr;
    if (!inventory) return;
    for (int i = 0; i < inventory->items->length();) {
        // The Ref keeps the item alive for the comparison at the end of the pass, when it may
        // already have left the list.
        runtime::Ref<Entity> item(inventory->items->get(i).as<Entity>());
        if (auto* it = itemOf(item.get())) {
            // Must come before the drop below: unequip drops an item that must be equipped by
            // itself, which is why the condition below leaves such items out.
            if (inventory->hasItemEquipped(item.get())) unequip(item.get(), inventory, carrier);
            // A worn disguise is not lootable and would fail the test below, so it is taken out of
            // use first.
            if (it->type == "disguise") {
                it->lootable = true;
                if (auto* disguise = item->get<components::DisguiseComponent>()) disguise->inDisguise = false;
            }
            // Items that are not lootable stay in the list, and so does loot with an amount of 0.
            if (it->lootable && !it->mustBeEquipped && !(it->type == "loot" && it->amount == 0) &&
                inventory->hasItem(item.get()))
                dropInventoryItem(item.get(), inventory, carrier, inventory->dropItemsWithinAngle,
                                  inventory->dropItemsWithinRadius);
        }
        // With A, B and C where only B stays: A drops and i remains 0, B is still at 0 after its
        // pass so i becomes 1, and C is then found at 1.
        if (i < inventory->items->length() && inventory->items->get(i).as<Entity>() == item.get()) ++i;
    }
}

// --- Equipment ------------------------------------------------------------------------------

void InventorySystem::ensureEquippedEntity(Entity* item, ItemComponent& it) {
    // The visible entity is made once and kept on the item, so equipping again reuses it. A
    // definition takes precedence over selfEquip. With neither, the item has no entity to show,
    // and equip only fills the slot and changes the sprite. A definition that names nothing leaves
    // the field null and is tried again next time.
    if (it.equippedEntity) return;
    if (!it.equippedDefinition.isNull())
        it.equippedEntity = createFromDefinition(game, it.equippedDefinition, true,
                                                 "InventorySystem: item " + nameOf(item), "equippedDefinition");
    else if (it.selfEquip)
        it.equippedEntity = runtime::Ref<Entity>(item);
}

// The inventory decides first: if it refuses the item, neither the world nor the sprite is
// touched. An item it accepts must have an ItemComponent, which is read here without a test. A
// carrier without a sprite still gets the entity.
void InventorySystem::equip(Entity* item, InventoryComponent* inventory, Entity* carrier) {
    if (!item || !inventory || !inventory->equip(item)) return;
    ItemComponent& it = *itemOf(item);
    ensureEquippedEntity(item, it);
    if (it.equippedEntity) {
        if (it.selfEquip)
            weld(item, it, carrier);
        else
            attach(it.equippedEntity.get(), carrier);
    }
    auto* spriter = carrier ? carrier->get<SpriterComponent>() : nullptr;
    if (!spriter) return;
    // An item without a prefix leaves the present one in place instead of clearing it.
    if (!it.animationPrefix.empty()) spriter->animationPrefix = it.animationPrefix;
    for (const auto& map : it.equipCharacterMaps) spriter->applyCharacterMap(map, false);
}

// A self-equipped item stays in the world, held a quarter of a unit behind the carrier's
// centre, and cannot be looted while held.
void InventorySystem::weld(Entity* item, ItemComponent& it, Entity* carrier) {
    namespace physics = tarnwick::engine::physics;
    auto* own = carrier ? carrier->get<physics::RigidBodyComponent>() : nullptr;
    auto* held = item->get<physics::RigidBodyComponent>();
    if (own && own->body && held && held->body) {
        // The anchors are in physics units: with a meter of 40 the carrier's lies at (0, -10) on
        // its body and the item's at its own origin.
        auto joint = runtime::make<physics::kit::WeldJoint>(own->body.get(), held->body.get(),
                                                            geom::Vec2{0, -0.25 * physicsSystem->meter}, geom::Vec2{0, 0});
        joint->setSpace(physicsSystem->worldSpace.get());
        // Kept on the item, because unequip has no other way to find the joint and take it out of
        // the space.
        it.selfEquipJoint = Value(joint);
    } else {
        // The item counts as held even without a joint: its lootable component still comes off
        // below, and unequip accepts a missing joint.
        runtime::trace::write("WARNING: InventorySystem: self-equipped item " + nameOf(item) + " of " + nameOf(carrier) +
                              " is not welded: a body is missing");
    }
    auto* lootable = item->get<LootableComponent>();
    // Stored before the removal, so the component survives it and unequip can give the same one
    // back; null records that there was none.
    it.selfEquipLootableComponent = runtime::Ref<LootableComponent>(lootable);
    if (lootable) item->remove<LootableComponent>();
}

void InventorySystem::attach(Entity* equipped, Entity* carrier) {
    // unequip marks this entity for removal while the item keeps its reference. When it is
    // equipped again in the same frame, the mark must go or the entity would vanish at the frame's
    // end.
    if (equipped->has<tarnwick::engine::core::GarbageComponent>()) equipped->remove<tarnwick::engine::core::GarbageComponent>();
    equipped->set_parent(carrier);
    ensureTransform(*equipped);
    // An entity whose removal was lifted in time is still in the engine and must not be added
    // twice.
    if (!equipped->alive) engine->addEntity(equipped);
}

// Undoes equip: slot, animation prefix, entity in the world, then the character maps. The slot is
// emptied by its name and not by the item, so callers must make sure first that this item is the
// one in it. What goes into the slot next is left to the caller.
void InventorySystem::unequip(Entity* item, InventoryComponent* inventory, Entity* carrier) {
    ItemComponent* it = itemOf(item);
    if (!it || !inventory) return;
    inventory->removeEquippedItem(it->equipSlot);
    auto* spriter = carrier ? carrier->get<SpriterComponent>() : nullptr;
    // Cleared only while it is still this item's prefix, so one set since by another item
    // survives.
    if (spriter && spriter->animationPrefix == it->animationPrefix) spriter->animationPrefix.clear();
    if (Entity* equipped = it->equippedEntity.get()) {
        if (it->selfEquip) {
            if (auto* joint = it->selfEquipJoint.as<tarnwick::engine::physics::kit::Constraint>()) joint->setSpace(nullptr);
            it->selfEquipJoint = Value();
            // Only an item that was lootable when it was welded becomes lootable again.
            if (it->selfEquipLootableComponent) item->add(it->selfEquipLootableComponent);
            it->selfEquipLootableComponent = nullptr;
        } else {
            equipped->set_parent(nullptr);
            markForRemoval(equipped);
        }
    }
    // An item that must be equipped cannot be carried outside its slot, so it goes back into the
    // world. This comes after the joint and the lootable component are settled, so it lands free
    // and complete.
    if (it->mustBeEquipped) dropInventoryItem(item, inventory, carrier);
    if (spriter)
        for (const auto& map : it->equipCharacterMaps) spriter->removeCharacterMap(map);
}

void InventorySystem::equipDefaultItemForSlot(InventoryComponent* inventory, std::optional<components::EquipmentSlot> slot,
                                              Entity* carrier) {
    // Without a default item for the slot, the slot stays empty.
    if (Entity* item = inventory ? inventory->getDefaultItemForSlot(slot) : nullptr) equip(item, inventory, carrier);
}

// --- Equipment steps ------------------------------------------------------------------------

InventorySystem::StepAnswer InventorySystem::equipInventoryItemAction(const EquipInventoryItemStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(
        runtime::Ref<ai::AINode>(runtime::make<EquipInventoryItemAINode>(p.type, p.name, p.itemEntity.get())), false);
}

// An item given as an entity takes precedence over the name and type, which search only the
// unequipped items. It is not compared with the carrier's list here; inventory->equip has the last
// word on it.
bool InventorySystem::handleEquipInventoryItemNode(EquipInventoryItemAINode& node, AIComponentNode& entry, double) {
    auto* inventory = entry.entity->get<InventoryComponent>();
    if (!inventory) return true;
    Entity* item = node.itemEntity ? node.itemEntity.get() : inventory->getUnequippedItemWithNameOrOfType(node.name, node.type);
    ItemComponent* it = itemOf(item);
    if (!it) return true;
    // The slot is freed first, so the old item's prefix and maps are gone before the new item sets
    // its own.
    if (Entity* occupant = inventory->getEquippedItem(it->equipSlot)) unequip(occupant, inventory, entry.entity);
    equip(item, inventory, entry.entity);
    return true;
}

InventorySystem::StepAnswer InventorySystem::removeEquippedInventoryItemAction(const RemoveEquippedInventoryItemStep& p,
                                                                               Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(
        runtime::Ref<ai::AINode>(runtime::make<RemoveEquippedInventoryItemAINode>(p.type, p.name)), false);
}

bool InventorySystem::handleRemoveEquippedInventoryItemNode(RemoveEquippedInventoryItemAINode& node, AIComponentNode& entry,
                                                            double) {
    auto* inventory = entry.entity->get<InventoryComponent>();
    Entity* item = inventory ? inventory->getItemWithNameOrOfType(node.name, node.type) : nullptr;
    // A match that is carried but not equipped ends the step with nothing changed.
    if (!item || !inventory->hasItemEquipped(item)) return true;
    // Taken before unequip, where an item that must be equipped is dropped and leaves the
    // inventory.
    const auto slot = itemOf(item)->equipSlot;
    unequip(item, inventory, entry.entity);
    equipDefaultItemForSlot(inventory, slot, entry.entity);
    return true;
}

InventorySystem::StepAnswer InventorySystem::removeAllEquippedInventoryItemsAction(const Value&, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<RemoveAllEquippedInventoryItemsAINode>()),
                                           false);
}

// Clears the slots only: the visible parts stay until each item is unequipped.
bool InventorySystem::handleRemoveAllEquippedInventoryItemsAction(RemoveAllEquippedInventoryItemsAINode&,
                                                                  AIComponentNode& entry, double) {
    if (auto* inventory = entry.entity->get<InventoryComponent>()) inventory->removeAllEquippedItems();
    return true;
}

// --- Conditions and triggers ----------------------------------------------------------------

namespace {
// Serves both triggers below, whose payload is the item that updateNode sent along. A payload that
// is no item entity does not match.
bool isItemOfType(const Value& payload, const ItemTypeParams& p) {
    ItemComponent* it = itemOf(payload.as<Entity>());
    return it && it->type == p.type.value_or("");
}
}  // namespace

bool InventorySystem::otherEquippedTriggerHandler(const ItemTypeParams& p, Entity*, Entity*, const Value& payload) {
    return isItemOfType(payload, p);
}

bool InventorySystem::otherUnequippedTriggerHandler(const ItemTypeParams& p, Entity*, Entity*, const Value& payload) {
    return isItemOfType(payload, p);
}

// Asks what the other entity has equipped at this moment, unlike the two triggers, which fire on
// the change itself.
bool InventorySystem::otherHasEquippedTriggerConditionHandler(const ItemTypeParams& p, Entity*, Entity* other) {
    auto* inventory = other ? other->get<InventoryComponent>() : nullptr;
    return inventory && inventory->hasItemOfTypeEquipped(p.type.value_or(""));
}

// The target is the one in the entity's own AI component. A target that is no longer alive counts
// as having nothing equipped, even if its inventory still lists items.
bool InventorySystem::targetHasEquippedCondition(const ItemTypeParams& p, Entity* entity) {
    auto* ai = entity ? entity->get<ai::AIComponent>() : nullptr;
    Entity* target = ai ? ai->targetEntity.get() : nullptr;
    auto* inventory = target && target->alive ? target->get<InventoryComponent>() : nullptr;
    return inventory && inventory->hasItemOfTypeEquipped(p.type.value_or(""));
}

}  // namespace vesker::systems
