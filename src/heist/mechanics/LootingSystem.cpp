/*
 * Turns "loot", "pickup" and "moveStuff" steps into plan nodes and carries them out, and lets some
 * characters take items by touching them. Looting does not move anything itself: its node walks
 * the character to the container, splices a "steal" action, a move step and any spawn or
 * replacement into the current plan, and the move step later transfers the items. Planned pickups,
 * touch pickups and moved loot all go through addItem, which decides what entity the receiver's
 * inventory holds. A loot or pickup node remembers the steps it generated, so that giving up can
 * take them out of the plan again. The handlers rely on init having fetched the physics and AI
 * systems.
 */
#include "heist/mechanics/LootingSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/CoreSteps.h"
#include "engine/ai/PlannerKit.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/Package.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/HealthComponent.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
namespace content = runtime::content;
using components::InventoryComponent;
using components::ItemComponent;
using components::LootableComponent;
using ecs::core::Entity;
using runtime::Value;

QUENDREL_DEFINE_NODE(LootableNode, lootable, transform)
QUENDREL_DEFINE_NODE(LooterNode, transform, ai, inventory, collider)

QUENDREL_DEFINE_CLASS(LootAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<LootAINode>& b) {
    QUENDREL_FIELDS(b, actionsGenerated, actions, target);
})
QUENDREL_DEFINE_CLASS(PickupAINode, &LootAINode::staticClass(), [](runtime::ClassBuilder<PickupAINode>&) {})
QUENDREL_DEFINE_CLASS(MoveStuffAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<MoveStuffAINode>& b) { QUENDREL_FIELDS(b, from, to); })
QUENDREL_DEFINE_CLASS(LootingSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<LootingSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<LootingSystem>(); });
                      })

// --- The plan-step nodes --------------------------------------------------------------------

LootAINode::LootAINode(Entity* t) : AINode(nullptr, worldPosition(t)), actions(runtime::newArray()), target(t) {}

// Written back with the resolved entity alone, so a step that was asked for by name comes back as
// one with a target.
Value LootAINode::toStep() { return ai::toStep(LootStep{target, std::nullopt}); }
// Here too the name and type are left empty, since the search for them ended when the node was
// made.
Value PickupAINode::toStep() { return ai::toStep(PickupStep{target, std::nullopt, std::nullopt}); }
Value MoveStuffAINode::toStep() { return ai::toStep(MoveStuffStep{from, to}); }

// Does nothing after disposeAndRemoveFromPlan, which sets the list to null.
void LootAINode::rememberGeneratedAction(ai::AINode* node) {
    if (actions) actions->push(Value(runtime::Ref<ai::AINode>(node)));
}

// Withdraws the steps this node generated, compared by identity, so equal steps from elsewhere in
// the plan stay. The node itself stays in the plan; callers set killme or erase it. It also clears
// the target, so callers that still need the entity must hold their own reference.
void LootAINode::disposeAndRemoveFromPlan(ai::Plan* plan) {
    if (actionsGenerated && actions && plan)
        for (const Value& generated : actions->items)
            std::erase_if(plan->steps, [&](const runtime::Ref<ai::AINode>& step) { return step.get() == generated.heap(); });
    actionsGenerated = false;
    if (actions) actions->items.clear();
    actions = nullptr;
    target = nullptr;
}

// --- Life in the engine ---------------------------------------------------------------------

void LootingSystem::init() {
    ListIteratingSystemOf::init();
    looterNodes = engine->getNodeList(LooterNode::nodeClass());
    physicsSystem = &requireSystem<tarnwick::engine::physics::PhysicsSystem>();
    aiSystem = &requireSystem<ai::AISystem>();
    using S = LootingSystem;
    // Connects the step names to the methods that build the nodes, and the node classes to the
    // methods that run them; the two triggers are the ones this system fires.
    planner.bind(*aiSystem, *this)
        .step(&S::lootAction)
        .node<LootAINode>(&S::handleLootAINode)
        .step(&S::pickupAction)
        .node<PickupAINode>(&S::handlePickupAINode)
        .step(&S::moveStuffAction)
        .node(&S::handleMoveStuffAINode)
        .trigger(events::kLoot)
        .trigger(events::kInventoryFull);
}

void LootingSystem::removeFromEngine(ecs::core::Engine& e) {
    // The planner lets go first, while the system pointers that the bound handlers use are still
    // set.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    physicsSystem = nullptr;
    aiSystem = nullptr;
    looterNodes.reset();
}

// Goes over the looters, not the lootable things. Touch pickup is for characters whose inventory
// asks for it or who are under direct control; the rest pick up through plan steps.
void LootingSystem::update(double) {
    if (!looterNodes) return;
    for (ecs::core::Node* n = looterNodes->head; n; n = n->next) {
        auto* node = static_cast<LooterNode*>(n);
        if (node->inventory->autoPickupTouchedItems || node->entity->has<control::DirectControlComponent>())
            autoPickupTouchedItems(node);
    }
}

// --- Approach and face ----------------------------------------------------------------------

bool LootingSystem::approachAndFace(Entity* character, Entity* target, double time) {
    auto* steering = character->get<tarnwick::engine::steering::SteeringComponent>();
    const auto there = worldPosition(target);
    if (!steering || !there) return true;
    auto* collider = target->get<tarnwick::engine::physics::ColliderComponent>();
    auto* command = character->get<control::UserCommandComponent>();
    // Things built into the level as static obstacles skip the distance test, so the character
    // only turns towards them.
    const bool builtIn = collider && collider->collisionGroup == categories::CC_STATIC_OBSTACLE;
    const auto here = worldPosition(character);
    // With a reach of 2, a target 5 away is sought and one at exactly 2 is close enough.
    // Characters without a command component have no reach to compare and only turn.
    if (command && !builtIn && here && geom::Vec2::distance(*here, *there) > command->reach) {
        steering->seek(*there);
        return false;
    }
    return !steering->face(*there, 0.1, true, time);
}

// --- Splicing -------------------------------------------------------------------------------

void LootingSystem::spliceStep(const char* step, const Value& params, Entity* character, ai::Plan* plan, int at,
                               LootAINode* remember) {
    const ai::StepHandler* handler = aiSystem->stepHandler(step);
    const auto result = handler ? (*handler)(params, character, nullptr) : std::nullopt;
    if (!result || !plan) {
        runtime::trace::write(std::string("WARNING: LootingSystem: the step \"") + step + "\" for " + nameOf(character) +
                              " gave nothing to splice");
        return;
    }
    insertNodes(*plan, *result, at, remember ? remember->actions.get() : nullptr);
}

void LootingSystem::spliceSpawn(const Value& definition, std::optional<geom::Vec2> at, Entity* character, ai::Plan* plan,
                                int position, LootAINode* remember) {
    ai::SpawnEntityDefinitionStep spawn;
    // The step takes a list of definitions, so the single one is wrapped in an array.
    spawn.definitions = Value(runtime::newArray({definition}));
    spawn.spawnPosition = at;
    spliceStep(spawn.stepName, Value(content::write(spawn)), character, plan, position, remember);
}

void LootingSystem::spliceEquip(const std::string& itemName, Entity* character, ai::Plan* plan, int at,
                                LootAINode* remember) {
    // Asks the inventory system directly instead of going through the handler table. The item is
    // named, not passed as an entity, because what ends up in the inventory can be a record other
    // than the world item.
    auto& inventories = requireSystem<InventorySystem>();
    if (!plan) {
        runtime::trace::write("WARNING: LootingSystem: no plan to equip " + itemName + " for " + nameOf(character));
        return;
    }
    EquipInventoryItemStep equip;
    equip.name = itemName;
    const auto result = inventories.equipInventoryItemAction(equip, character, nullptr);
    // No answer from the inventory system inserts nothing and, unlike in spliceStep, is not
    // traced.
    if (result) insertNodes(*plan, *result, at, remember ? remember->actions.get() : nullptr);
}

// --- "loot" ---------------------------------------------------------------------------------

LootingSystem::StepAnswer LootingSystem::lootAction(const LootStep& p, Entity*, Entity*) {
    Entity* target = p.target ? p.target.get() : p.name ? engine->getEntityByName(*p.name) : nullptr;
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<LootAINode>(target)), false);
}

namespace {
bool holdsLoot(Entity* target) {
    auto* inventory = target ? target->get<InventoryComponent>() : nullptr;
    return inventory && target->has<LootableComponent>() && inventory->hasSomethingToLoot();
}
}  // namespace

// Works in two passes once the character has arrived: the first splices the steps and returns
// false, the second, after the "steal" action, only ends the node so that the move step behind it
// can run.
bool LootingSystem::handleLootAINode(LootAINode& node, AIComponentNode& entry, double time) {
    ai::Plan* plan = entry.ai->currentPlan.get();
    runtime::Ref<Entity> target = node.target;
    // Tested on every pass, so a container emptied by someone else during the "steal" action also
    // cancels the move, spawn and replacement that were already spliced.
    if (!holdsLoot(target.get())) {
        node.disposeAndRemoveFromPlan(plan);
        node.killme = true;
        return true;
    }
    if (!approachAndFace(entry.entity, target.get(), time)) return false;
    if (node.actionsGenerated) {
        node.killme = true;
        return true;
    }
    auto& lootable = *target->get<LootableComponent>();
    const auto at = worldPosition(target.get());
    // Each insertion at index 1 lands in front of the earlier ones, so they are made in reverse.
    // With this step at index 0 the plan ends up as steal, loot, moveStuff, remove or replace,
    // spawn. Moving the items has to come before the container is removed or replaced, as it reads
    // the container's inventory.
    if (!lootable.spawnWhenLooted.isNull()) spliceSpawn(lootable.spawnWhenLooted, at, entry.entity, plan, 1, &node);
    // When both are set, removal wins and replaceWith is not looked at.
    if (!lootable.replaceWithNothing.isNull()) {
        auto params = runtime::newRecord();
        params->set("entity", Value(target));
        spliceStep("removeEntity", Value(params), entry.entity, plan, 1, &node);
    } else if (!lootable.replaceWith.isNull()) {
        ai::SpawnEntityDefinitionStep replace;
        replace.definitions = Value(runtime::newArray({lootable.replaceWith}));
        replace.replaceEntity = target;
        spliceStep(replace.stepName, Value(content::write(replace)), entry.entity, plan, 1, &node);
    }
    if (const auto move = moveStuffAction(MoveStuffStep{target, runtime::Ref<Entity>(entry.entity)}, entry.entity, nullptr);
        move && plan)
        insertNodes(*plan, *move, 1, node.actions.get());
    spliceSpecialAction(engine, SpecialActionStep{"steal", lootable.lootingTime, at}, entry, 0, "LootingSystem",
                        node.actions.get());
    node.actionsGenerated = true;
    return false;
}

// --- "moveStuff" ----------------------------------------------------------------------------

LootingSystem::StepAnswer LootingSystem::moveStuffAction(const MoveStuffStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<MoveStuffAINode>(p.from.get(), p.to.get())),
                                           true);
}

// An item the receiver refuses stays with the source; a source that still holds loot keeps
// its inventory and is not marked looted. A source emptied completes its objective (a till
// whose objective is to be emptied).
bool LootingSystem::handleMoveStuffAINode(MoveStuffAINode& node, AIComponentNode&, double) {
    runtime::Ref<Entity> from = node.from, to = node.to;
    if (!from || !to) {
        node.killme = true;
        return true;
    }
    auto* source = from->get<InventoryComponent>();
    auto* receiver = to->get<InventoryComponent>();
    if (!source || !receiver) return true;
    int money = 0;
    std::vector<runtime::Ref<Entity>> moved;
    // Goes over a copy of the list, so changes to the source's list during the loop cannot disturb
    // it. Accepted items are removed only afterwards.
    for (const Value& entry : std::vector<Value>(source->items->items)) {
        runtime::Ref<Entity> item(entry.as<Entity>());
        auto* it = item ? item->get<ItemComponent>() : nullptr;
        // Items not marked lootable stay with the source.
        if (!it || !it->lootable) continue;
        // Read before addItem, which may move the item's component to a record or merge the item
        // into a stack. Only type "loot" counts as money: accepted loot of 50 and 30 plus a key
        // gives 80, and refused loot adds nothing.
        const int amount = it->type == "loot" && it->amount > 0 ? it->amount : 0;
        if (!addItem(receiver, item.get())) continue;
        money += amount;
        moved.push_back(item);
    }
    // Removes the source's own entities, not the records that addItem may have made for the
    // receiver.
    for (const auto& item : moved) source->removeItem(item.get());
    if (!source->hasSomethingToLoot()) {
        if (auto* lootable = from->get<LootableComponent>()) lootable->looted = true;
        if (auto* objective = from->get<components::ObjectiveComponent>()) objective->wasCompleted = true;
        // Without its inventory the source no longer passes holdsLoot, so later loot steps aimed
        // at it end at once.
        from->remove<InventoryComponent>();
    }
    aiSystem->trigger(events::kLoot, std::nullopt, to.get(), Value(from));
    node.killme = true;
    showMoney(to.get(), money);
    return true;
}

namespace {
// The entry's class, given as a class or a (short or full) class name, is the pixel text's.
bool isPixelTextEntry(const Value& entry) {
    const Value c = content::get(entry, "c");
    auto* cls = c.as<runtime::ClassValue>();
    const std::string name = cls ? cls->cls.name() : content::text(c);
    // Keeps what follows the last dot: in "ui.PixelTextComponent" the dot is at 2 and the name
    // starts at 3. A name without a dot is compared whole.
    const auto dot = name.rfind('.');
    return name.substr(dot == std::string::npos ? 0 : dot + 1) == "PixelTextComponent";
}
}  // namespace

// The receiver's floating text says "$" and the money moved. Each notification writes its own
// text into the definition before it spawns; nothing else uses that definition.
void LootingSystem::showMoney(Entity* to, int money) {
    auto* command = to->get<control::UserCommandComponent>();
    // Characters without a notification definition simply show nothing; only a definition that
    // cannot be resolved is traced.
    if (!command || command->textNotificationDefinition.isNull()) return;
    const Value definition = definitionOf(game, command->textNotificationDefinition);
    if (!definition.isObject()) {
        runtime::trace::write("WARNING: LootingSystem: textNotificationDefinition of " + nameOf(to) +
                              " names no entity definition");
        return;
    }
    const Value components = content::get(definition, "components");
    for (int i = 0; i < content::length(components); ++i) {
        const Value entry = content::at(components, i);
        // The text must be in the definition before Entity::create reads it below. Entries without
        // a data record are passed over.
        if (auto* d = content::get(entry, "d").as<runtime::Record>(); d && isPixelTextEntry(entry))
            d->set("text", Value("$" + std::to_string(money)));
    }
    runtime::Ref<Entity> text = Entity::create(definition);
    // If the receiver has no position, the text stays wherever its definition puts it.
    if (const auto at = worldPosition(to)) ensureTransform(*text).set_position(*at);
    engine->addEntity(text.get());
}

// --- Inventory records and health givers ----------------------------------------------------

bool LootingSystem::addItem(InventoryComponent* inventory, Entity* entity) {
    auto* worldItem = entity ? entity->get<ItemComponent>() : nullptr;
    if (!worldItem || !inventory) return false;
    runtime::Ref<Entity> carried(entity);
    // All three must hold: a positive amount, an item of that type already carried, and a
    // stackable item. The first stackable item of a type therefore takes the longer path and forms
    // the start of the stack.
    const bool stacks = worldItem->amount > 0 && inventory->hasItemOfType(worldItem->type) && worldItem->stackable;
    if (!stacks) {
        const std::string who = "LootingSystem: item " + nameOf(entity);
        if (!worldItem->inventoryEntityDefinition.isNull()) {
            runtime::Ref<Entity> record =
                createFromDefinition(game, worldItem->inventoryEntityDefinition, false, who, "inventoryEntityDefinition");
            // A record that cannot be built refuses the item before its components are touched.
            if (!record) return false;
            // A record with its own ItemComponent keeps it and takes over only the values of this
            // particular item.
            if (auto* recordItem = record->get<ItemComponent>()) {
                recordItem->amount = worldItem->amount;
                recordItem->equippedEntity = worldItem->equippedEntity;
                // The record stands for an item that was already in the world, so it is marked as
                // counted.
                recordItem->_lootCounted = true;
            } else {
                // The reference has to be taken before the removal, which could otherwise drop the
                // last one. The component then lives on in the record, so worldItem stays valid
                // for the lines below.
                runtime::Ref<ItemComponent> moved(worldItem);
                entity->remove<ItemComponent>();
                record->add(moved);
            }
            carried = record;
        }
        // An equipped definition takes precedence over selfEquip. Without one, a self-equipped
        // item uses the carried entity, record or original, as its visible form.
        if (!worldItem->equippedDefinition.isNull())
            worldItem->equippedEntity = createFromDefinition(game, worldItem->equippedDefinition, true, who, "equippedDefinition");
        else if (worldItem->selfEquip)
            worldItem->equippedEntity = carried;
    }
    return inventory->addItem(carried.get());
}

// True means that the character had health and the item could give some. The amount is added
// through the setter, not written to the field, and the giver stays on the item.
bool LootingSystem::handleHealthGivers(Entity* character, Entity* item) {
    auto* health = character ? character->get<rules::HealthComponent>() : nullptr;
    auto* giver = item ? item->get<rules::HealthGiverComponent>() : nullptr;
    if (!health || !giver) return false;
    health->set_currentHealth(health->currentHealth + giver->amount);
    return true;
}

}  // namespace vesker::systems
