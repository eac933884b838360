// Possible actions: what the entities under the pointer offer, the character's own actions,
// the filters of reach, obstacles, crew and the records' own tests, the order of preference,
// and the item actions of a character's inventory.
#include <algorithm>
#include <limits>

#include "ecs/core/Engine.h"
#include "engine/ai/AIWaypointNode.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "engine/services/GameServices.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/ItemActions.h"
#include "runtime/Content.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::control {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace te = tarnwick::engine;
namespace content = runtime::content;

namespace {

constexpr double kObstacleRadius = 0.26;

// A null target (or one without a transform) counts as at the pointer.
double distanceSquared(const PossibleAction& a, const geom::Vec2& p) {
    const auto at = a.targetPosition();
    return at ? (*at - p).lsq() : 0;
}

// Two null names count as equal, so of several definitions with a null name one entity offers just
// the first usable one. A name that is neither text nor null matches nothing.
bool sameName(const Value& a, const Value& b) {
    const Value x = content::get(a, "name");
    const Value y = content::get(b, "name");
    return x.isString() && y.isString() ? x.asString() == y.asString() : x.isNull() && y.isNull();
}

// A bad entry of a definition list (null, not a record: a misspelt table name) is skipped and
// traced once a level per entity and list (GameServices::firstReport).
bool usableDefinition(te::GameServices& game, const Value& d, Entity& owner, const char* list) {
    if (d.as<runtime::Record>()) return true;
    const std::string name = owner.name ? *owner.name : "entity " + std::to_string(owner.id);
    game.firstReport("WARNING: UserCommandSystem: " + name + ": an entry of " + list + " is " + runtime::toString(d) +
                     ", not an action record; it is skipped");
    return false;
}

}  // namespace

// Lower numbers come first. Equal priorities answer 0, which leaves their order to the stable sort
// of the caller.
int UserCommandSystem::sortActionsByPriority(const PossibleAction& a, const PossibleAction& b) {
    const double x = a.priority();
    const double y = b.priority();
    return x == y ? 0 : x > y ? 1 : -1;
}

// Walks each listed entity and its descendants depth first, a parent before its children, and
// calls `fn` on those that carry an ActionableComponent. Null entries are skipped.
void UserCommandSystem::forEachActionableEntity(const std::vector<Entity*>& entities,
                                                const std::function<void(Entity&, ActionableComponent&)>& fn) {
    std::function<void(Entity&)> visit = [&](Entity& e) {
        if (auto* actionable = e.get<ActionableComponent>()) fn(e, *actionable);
        // The copy holds references to the children, so `fn` may change the child list without
        // upsetting this loop.
        for (const Ref<Entity>& child : std::vector<Ref<Entity>>(e.children())) visit(*child);
    };
    for (Entity* e : entities)
        if (e) visit(*e);
}

// Consumes `possiblyActionableEntities`: it must be filled beforehand and is empty afterwards, so
// a second call without refilling answers nothing. Run it before the obstacle test, which clears
// the same list.
PossibleActions UserCommandSystem::getAllPossibleActions(const Vec2& at) {
    PossibleActions result;
    if (possiblyActionableEntities.empty()) return result;
    forEachActionableEntity(possiblyActionableEntities, [&](Entity& e, ActionableComponent& actionable) {
        // Each target offers a name once: only this entity's own actions can repeat one.
        const auto first = static_cast<std::ptrdiff_t>(result.size());
        for (const Value& d : actionable.actionDefinitions->items) {
            if (!usableDefinition(*game, d, e, "actionDefinitions")) continue;
            // The search begins at an index because `push_back` may move the elements and spoil a
            // stored iterator. Two targets that both offer "open" therefore keep one action each.
            const bool offered = std::any_of(result.begin() + first, result.end(),
                                             [&](const Ref<PossibleAction>& a) { return sameName(a->definition, d); });
            if (!offered) result.push_back(runtime::make<PossibleAction>(at, &e, d));
        }
    });
    possiblyActionableEntities.clear();
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return sortActionsByPriority(*a, *b) < 0; });
    return result;
}

// Answers nullopt when neither a candidate in reach nor an own action exists, but an empty list
// when some were gathered and the later tests refused them all.
std::optional<PossibleActions> UserCommandSystem::getPossibleActionsForEntity(const Vec2& at, UserCommandNode& node,
                                                                              const PossibleActions& candidates,
                                                                              te::ai::WaypointNodeBase* nearestWaypoint) {
    UserCommandComponent& uc = *node.userCommand;
    // Squared to match `distanceSquared`: with a snap distance of 2 the limit is 4, so a target
    // 1.5 away (2.25) passes and one exactly 2 away does not.
    const double reach = uc.snapDistance * uc.snapDistance;
    PossibleActions list;
    for (const Ref<PossibleAction>& a : candidates)
        if (!a->has(actions::withinReach) || distanceSquared(*a, at) < reach)
            list.push_back(a);
    // Own actions target the nearest waypoint's entity, or null without one. A null target has
    // distance 0 and so goes ahead of farther targets of the same priority.
    Entity* waypoint = nearestWaypoint ? nearestWaypoint->entity : nullptr;
    for (const Value& d : uc.ownActionDefinitions->items)
        if (usableDefinition(*game, d, *node.entity, "ownActionDefinitions"))
            list.push_back(runtime::make<PossibleAction>(at, waypoint, d));
    if (list.empty()) return std::nullopt;
    // By priority, then the nearer target; each key read once.
    sortKeys_.clear();
    // Each key remembers its index into `list`, which must stay unchanged until the loop below has
    // run. Keys (1, 4), (0, 9), (1, 1) give the index order 1, 2, 0.
    for (std::size_t i = 0; i < list.size(); ++i)
        sortKeys_.push_back({list[i]->priority(), distanceSquared(*list[i], at), i});
    std::stable_sort(sortKeys_.begin(), sortKeys_.end(), [](const SortKey& a, const SortKey& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.distance < b.distance;
    });
    PossibleActions sorted;
    sorted.reserve(list.size());
    const Value position = runtime::toValue(at);
    for (const SortKey& k : sortKeys_) {
        const Ref<PossibleAction>& a = list[k.index];
        // The flag is tested first, so the physics query runs just for actions that ask for it.
        if (a->has(actions::checkForObstacles) && staticObstaclesWithin(at, kObstacleRadius)) continue;
        if (a->has(actions::checkForCommanded) && userCommandedCharactersWithin(at, uc.snapDistanceForActionsOnSelf))
            continue;
        // The record's own test comes last and sees just the actions that passed the checks above,
        // in sorted order.
        if (actions::isPossible(a->definition, position, node.entity, a->target.get())) sorted.push_back(a);
    }
    return sorted;
}

// Borrows the member list `possiblyActionableEntities` as a buffer for the query. Clearing it
// first keeps leftovers from counting as obstacles; clearing it afterwards keeps obstacles from
// being taken for actionable entities.
bool UserCommandSystem::staticObstaclesWithin(const Vec2& position, double radius) {
    possiblyActionableEntities.clear();
    physicsSystem->getEntitiesWithinCircle(position, radius, possiblyActionableEntities, true, &staticObstacleFilter);
    const bool found = !possiblyActionableEntities.empty();
    possiblyActionableEntities.clear();
    return found;
}

// Goes through the whole node list, so the character being commanded counts too when it stands
// within the radius. The comparison is strict: a character exactly at the radius is outside.
bool UserCommandSystem::userCommandedCharactersWithin(const Vec2& position, double radius) {
    for (auto* n = nodeList->head; n; n = n->next)
        if ((static_cast<UserCommandNode*>(n)->transform->get_position() - position).length() < radius) return true;
    return false;
}

// Answers nullopt without an inventory, otherwise one list of actions for each item that offers
// something.
std::optional<std::vector<PossibleActions>> UserCommandSystem::generateEquipmentActions(UserCommandNode& node,
                                                                                        const Vec2& position) {
    auto* inventory = node.entity->get<components::InventoryComponent>();
    if (!inventory) return std::nullopt;
    std::vector<PossibleActions> result;
    const Value at = runtime::toValue(position);
    Entity* self = node.entity;
    // Iterates over a copy, so a generator or test that changes the inventory cannot invalidate
    // the loop.
    for (const Value& v : std::vector<Value>(inventory->items->items)) {
        Entity* item = actions::entityOf(v);
        auto* c = item ? item->get<components::ItemComponent>() : nullptr;
        if (!c || !c->showInInventory || c->inventorySpriteName.empty()) continue;
        PossibleActions list;
        // A generator answers null when its action does not apply to the item. The character is
        // both the actor and the target of what remains.
        auto offer = [&](Value (*generate)(Entity*)) {
            const Value d = generate(item);
            if (!d.isNull() && actions::isPossible(d, at, self, self)) list.push_back(runtime::make<PossibleAction>(position, self, d));
        };
        offer(actions::generateEquipItem);
        offer(actions::generateRemoveEquippedItem);
        offer(actions::generateDeployItem);
        // Must stay between the deploy and drop offers: it fills in when equip, remove and deploy
        // all gave nothing. An item that can just be dropped thus lists the do-nothing action
        // first, then the drop.
        if (list.empty()) offer(actions::generateDoNothingItemAction);
        offer(actions::generateDropItem);
        offer(actions::generateDisguiseItem);
        // Items without actions leave no empty list, so positions in the result need not match
        // positions in the inventory.
        if (!list.empty()) result.push_back(std::move(list));
    }
    return result;
}

}  // namespace vesker::control
