// Picking up items: the "pickup" step, the touch pickup, the searches for something to loot or
// pick up, and the clean-up of finished loot and pickup steps in a plan.
#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::InventoryComponent;
using components::ItemComponent;
using components::LootableComponent;
using ecs::core::Entity;
using runtime::Value;

namespace {

// A target that is null, dead or without a LootableComponent counts as not pickable, so callers
// may pass a step's target as it stands.
bool pickable(Entity* target) {
    auto* lootable = target && target->alive ? target->get<LootableComponent>() : nullptr;
    return lootable && lootable->pickable;
}
bool lootableContainer(Entity* e) {
    auto* inventory = e->get<InventoryComponent>();
    return e->has<LootableComponent>() && inventory && inventory->hasSomethingToLoot();
}
bool pickableThing(Entity* e) {
    auto* lootable = e->get<LootableComponent>();
    return lootable && lootable->pickable;
}

// A picked-up item leaves the world at the end of the frame. When the entity itself went into
// the inventory (not merged into a stack there), the carrier holds it: taken back into its
// pool, it would be handed out again as a new one (another guard's pistol, the next body)
// while it is still carried.
void takeOutOfTheWorld(Entity* item, InventoryComponent* inventory) {
    // The check needs the item to have been offered to the inventory already. If addItem stored a
    // separate record made from inventoryEntityDefinition, hasItem is false for the world entity
    // and its poolable flag is left alone.
    if (inventory && inventory->hasItem(item)) item->poolable = false;
    markForRemoval(item);
}

}  // namespace

// --- "pickup" -------------------------------------------------------------------------------

LootingSystem::StepAnswer LootingSystem::pickupAction(const PickupStep& p, Entity* entity, Entity*) {
    Entity* target = p.target.get();
    if (!target && p.name) target = engine->getEntityByName(*p.name);
    if (!target && !p.name && p.type) {
        const auto here = worldPosition(entity);
        if (!here) {
            runtime::trace::write("WARNING: LootingSystem: \"pickup\" of type " + *p.type + " for " + nameOf(entity) +
                                  " without a position");
            return std::nullopt;
        }
        // Takes the first item of the type within 2.0 units in the order the physics system lists
        // them, which need not be the nearest.
        for (Entity* near : physicsSystem->getEntitiesWithinCircle(*here, 2.0))
            if (auto* it = near->get<ItemComponent>(); it && it->type == *p.type) {
                target = near;
                break;
            }
    }
    if (!target) return std::nullopt;
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<PickupAINode>(target)), false);
}

// Runs in passes. The first passes walk up and turn, one pass then splices the extra steps and
// returns false, and a later pass, after any "steal" action, does the pickup itself. The target is
// tested again on every pass, because it can be taken or die while the character walks or steals.
bool LootingSystem::handlePickupAINode(PickupAINode& node, AIComponentNode& entry, double time) {
    ai::Plan* plan = entry.ai->currentPlan.get();
    // This reference keeps the entity alive through the pass, even after disposeAndRemoveFromPlan
    // clears node.target.
    runtime::Ref<Entity> target = node.target;
    auto* item = target ? target->get<ItemComponent>() : nullptr;
    if (!pickable(target.get()) || !item) {
        if (pickable(target.get())) runtime::trace::write("WARNING: LootingSystem: pickable " + nameOf(target.get()) + " is no item");
        node.disposeAndRemoveFromPlan(plan);
        node.killme = true;
        return true;
    }
    if (!approachAndFace(entry.entity, target.get(), time)) return false;
    auto& lootable = *target->get<LootableComponent>();
    if (!node.actionsGenerated) {
        const auto at = worldPosition(target.get());
        // The splices go in back to front, because each insertion at index 1 pushes the earlier
        // one back. With this step at index 0, a plan [pickup, x] becomes [pickup, equip, x], then
        // [pickup, spawn, equip, x], then [steal, pickup, spawn, equip, x]. Equipping thus comes
        // after the item has reached the inventory.
        if (item->mustBeEquipped) spliceEquip(item->name, entry.entity, plan, 1, &node);
        if (!lootable.spawnWhenLooted.isNull()) spliceSpawn(lootable.spawnWhenLooted, at, entry.entity, plan, 1, &node);
        if (lootable.lootingTime > 0)
            spliceSpecialAction(engine, SpecialActionStep{"steal", lootable.lootingTime, at}, entry, 0, "LootingSystem",
                                node.actions.get());
        // Set even when nothing was spliced, so that the next pass goes on to the pickup instead
        // of generating the steps again.
        node.actionsGenerated = true;
        return false;
    }
    // A refused item also takes the spliced spawn and equip steps out of the plan, since both
    // depend on the pickup having worked.
    if (!addItem(entry.entity->get<InventoryComponent>(), target.get())) {
        node.disposeAndRemoveFromPlan(plan);
        node.killme = true;
        aiSystem->trigger(events::kInventoryFull, ai::EntityRefs{runtime::Ref<Entity>(entry.entity)});
        return true;
    }
    handleHealthGivers(entry.entity, target.get());
    // A self-equipped item can be its own equipped entity (see addItem), so it has to stay in the
    // world to be seen on the carrier.
    if (!item->selfEquip) takeOutOfTheWorld(target.get(), entry.entity->get<InventoryComponent>());
    if (auto* objective = target->get<components::ObjectiveComponent>()) objective->wasCompleted = true;
    node.killme = true;
    return true;
}

// --- Touch pickup ---------------------------------------------------------------------------

void LootingSystem::autoPickupTouchedItems(LooterNode* node) {
    // Walks a copy, because a pickup may change the collider's own list while the loop runs.
    const std::vector<Entity*> touched = node->collider->collidingWithEntities;
    for (Entity* e : touched) autoPickupEntity(e, node);
}

// Returns true when the entity was a pickable item, not when the inventory accepted it. Unlike the
// planned pickup, it needs no approach, turn or "steal" action, and the spawn appears at the
// character's position instead of the item's.
bool LootingSystem::autoPickupEntity(Entity* entity, LooterNode* node) {
    auto* lootable = entity ? entity->get<LootableComponent>() : nullptr;
    auto* item = entity ? entity->get<ItemComponent>() : nullptr;
    if (!lootable || !lootable->pickable || !item) return false;
    // Holds the entity while addItem and the removal from the world may let go of it.
    runtime::Ref<Entity> held(entity);
    const bool healed = handleHealthGivers(node->entity, entity);
    const bool added = addItem(node->inventory, entity);
    ai::Plan* plan = node->ai->currentPlan.get();
    if (added) {
        takeOutOfTheWorld(entity, node->inventory);
        if (item->mustBeEquipped) spliceEquip(item->name, node->entity, plan, 0, nullptr);
    }
    // Healing alone is enough for the spawn. Since the spawn is a plan step, a character without a
    // plan gets none.
    if ((added || healed) && !lootable->spawnWhenLooted.isNull() && plan)
        spliceSpawn(lootable->spawnWhenLooted, worldPosition(node->entity), node->entity, plan, 0, nullptr);
    return true;
}

// --- Searches -------------------------------------------------------------------------------

Entity* LootingSystem::firstWithin(Entity* character, double radius, bool (*accepts)(Entity*)) {
    const auto here = worldPosition(character);
    if (!here) return nullptr;
    for (Entity* e : physicsSystem->getEntitiesWithinCircle(*here, radius))
        if (accepts(e)) return e;
    return nullptr;
}

// The search radius is the character's reach, so a character without a command component, or with
// a reach of zero or less, finds nothing. The node's target changes only on success.
bool LootingSystem::findSomethingToLoot(LootAINode& node, AIComponentNode& entry) {
    auto* command = entry.entity->get<control::UserCommandComponent>();
    if (!command || command->reach <= 0) return false;
    Entity* found = firstWithin(entry.entity, command->reach, lootableContainer);
    if (found) node.target = runtime::Ref<Entity>(found);
    return found != nullptr;
}

bool LootingSystem::findSomethingToPickup(LootAINode& node, AIComponentNode& entry) {
    auto* command = entry.entity->get<control::UserCommandComponent>();
    if (!command || command->reach <= 0) return false;
    Entity* found = firstWithin(entry.entity, command->reach, pickableThing);
    if (found) node.target = runtime::Ref<Entity>(found);
    return found != nullptr;
}

// --- Plan clean-up --------------------------------------------------------------------------

void LootingSystem::updateLooterNode(LooterNode* node) {
    runtime::Ref<ai::Plan> plan = node->ai->currentPlan;
    if (!plan || plan->empty()) return;
    runtime::Ref<LootAINode> loot;
    runtime::Ref<PickupAINode> pickup;
    // Looks no further than the first four steps, and the last match of each kind among them wins.
    for (int i = 0; i < std::min(4, plan->length()); ++i) {
        ai::AINode* step = plan->steps[static_cast<std::size_t>(i)].get();
        // The pickup test has to come first: PickupAINode derives from LootAINode, so the loot
        // test would match pickup steps as well.
        if (auto* p = dynamic_cast<PickupAINode*>(step))
            pickup = runtime::Ref<PickupAINode>(p);
        else if (auto* l = dynamic_cast<LootAINode*>(step))
            loot = runtime::Ref<LootAINode>(l);
    }
    // disposeAndRemoveFromPlan takes out only the steps this one generated, so the step itself is
    // erased separately. The local references keep the node alive after that erasure.
    auto drop = [&](LootAINode& n) {
        n.disposeAndRemoveFromPlan(plan.get());
        n.killme = true;
        std::erase_if(plan->steps, [&](const runtime::Ref<ai::AINode>& s) { return s.get() == &n; });
    };
    // A loot step without a target is dropped just like one whose container is empty.
    if (loot && !(loot->target && lootableContainer(loot->target.get()))) drop(*loot);
    if (!pickup) return;
    if (!pickable(pickup->target.get())) {
        drop(*pickup);
        return;
    }
    Entity* target = pickup->target.get();
    auto* collider = target->get<tarnwick::engine::physics::ColliderComponent>();
    // Read from the item's collider, so it is the item that must list the character.
    const bool touching = collider && std::ranges::find(collider->collidingWithEntities, node->entity) !=
                                          collider->collidingWithEntities.end();
    // Only items with a looting time of exactly 0 may be taken on touch; others have to go through
    // the "steal" action that handlePickupAINode splices in.
    if (target->get<LootableComponent>()->lootingTime == 0 && touching && autoPickupEntity(target, node)) {
        pickup->killme = true;
        while (!plan->empty() && plan->first() != pickup.get()) plan->removeFirst();
        if (!plan->empty()) plan->removeFirst();
    }
}

}  // namespace vesker::systems
