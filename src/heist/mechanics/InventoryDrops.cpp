// Dropping, placing and deploying items: the one way items (and the getaway car's passengers)
// go back into the world.
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/core/GarbageComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/physics/kit/Kit.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::InventoryComponent;
using components::ItemComponent;
using ecs::core::Entity;
using runtime::Value;

namespace {
constexpr double kPi = std::numbers::pi;
// The optional is filled in both cases: a step that gives no number falls back to the carrier's
// limit, so a drop by plan step still scatters.
std::optional<double> numberOr(const Value& given, double fallback) { return given.isNumber() ? given.asNumber() : fallback; }
// Theta is in radians and counts from the x axis: polar(2, 0) is (2, 0) and polar(2, pi / 2) is
// about (0, 2).
geom::Vec2 polar(double length, double theta) { return {length * std::cos(theta), length * std::sin(theta)}; }
}  // namespace

// Only wraps the params. The item is looked up by its id when the node is handled, so an item that
// has left the inventory by then is not found and nothing is dropped.
InventorySystem::StepAnswer InventorySystem::dropInventoryItemAction(const DropInventoryItemStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<DropInventoryItemAINode>(
                                               p.itemEntityID, p.dropItemsWithinAngle, p.dropItemsWithinRadius)),
                                           false);
}

// Answers true on every path, so the step ends in one handling whether or not an item was dropped.
// The search covers the items of the entity whose plan holds the node, not the whole engine.
bool InventorySystem::handleDropInventoryItemNode(DropInventoryItemAINode& node, AIComponentNode& entry, double) {
    Entity* holder = entry.entity;
    auto* inventory = holder->get<InventoryComponent>();
    if (!inventory) return true;
    Entity* item = nullptr;
    for (const Value& v : inventory->items->items)
        if (auto* e = v.as<Entity>(); e && e->id == node.itemEntityID) {
            item = e;
            break;
        }
    // Keeps the item alive through the calls below, since the inventory's list may hold the last
    // reference and the component pointer is still read after the drop.
    runtime::Ref<Entity> held(item);
    ItemComponent* it = item ? item->get<ItemComponent>() : nullptr;
    if (!it) return true;
    if (inventory->hasItemEquipped(item)) unequip(item, inventory, holder);
    if (!it->mustBeEquipped)
        dropInventoryItem(item, inventory, holder, numberOr(node.dropItemsWithinAngle, inventory->dropItemsWithinAngle),
                          numberOr(node.dropItemsWithinRadius, inventory->dropItemsWithinRadius));
    else if (!it->selfEquip)
        dropInventoryItem(item, inventory, holder);
    else
        return true;
    equipDefaultItemForSlot(inventory, it->equipSlot, holder);
    return true;
}

// Takes the item out of the inventory, detaches it from its parent and leaves the placing and
// launching to dropAndPlace. The angle is in degrees, and the angle and speed limits are optional:
// without them the offset is 0 and the launch speed 1. A null holder is accepted; the item then
// gets no push.
void InventorySystem::dropInventoryItem(Entity* item, InventoryComponent* inventory, Entity* holder,
                                        std::optional<double> angle, std::optional<double> speed,
                                        std::optional<double> distance, bool absoluteAngle) {
    runtime::Ref<Entity> held(item);
    inventory->removeItem(item);
    auto& transform = ensureTransform(*item);
    item->set_parent(nullptr);
    // A removal mark left on the item would take it out of the engine at the end of the frame,
    // just after it was dropped.
    if (item->has<tarnwick::engine::core::GarbageComponent>()) item->remove<tarnwick::engine::core::GarbageComponent>();
    auto* holderTransform = holder ? holder->get<tarnwick::engine::core::TransformComponent>() : nullptr;
    if (holderTransform && !inventory->dropItemsToOriginalPosition) {
        transform.set_position(holderTransform->get_position());
        transform.set_rotation(holderTransform->get_rotation());
    }
    double offset = 0;
    // A relative angle is the full width of a cone around the holder's facing: 90 gives an offset
    // between -45 and 45 degrees, turned into radians here. An absolute angle is used as given,
    // without chance.
    if (angle) offset = (absoluteAngle ? *angle : randomBetween(-*angle / 2, *angle / 2)) * kPi / 180;
    // A limit of 4 gives a launch between 2 and 4, so a dropped item gets at least half the speed.
    const double launch = speed ? randomBetween(*speed / 2, *speed) : 1.0;
    // An item that is still in the engine, as a self-equipped one is, must not be added a second
    // time.
    dropAndPlace(holder, item, launch, offset, distance.value_or(0), !item->alive, absoluteAngle);
}

// Puts the entity `distance` away from the holder and sends it on in the same direction. The
// direction is in radians: an offset from the holder's facing, or with absoluteAngle an angle from
// the x axis.
void InventorySystem::dropAndPlace(Entity* holder, Entity* entity, double speed, double direction, double distance,
                                   bool addToEngine, bool absoluteAngle) {
    auto* holderTransform = holder ? holder->get<tarnwick::engine::core::TransformComponent>() : nullptr;
    auto& transform = ensureTransform(*entity);
    // Comes before the transform test, so an entity dropped by a holder without a transform still
    // enters the world, at its own position.
    if (addToEngine) engine->addEntity(entity);
    if (!holderTransform) {
        runtime::trace::write("WARNING: InventorySystem: " + nameOf(entity) + " dropped by " + nameOf(holder) +
                              ", which has no transform, stays where it is");
        return;
    }
    double theta = direction;
    if (!absoluteAngle) {
        transform.set_rotation(holderTransform->get_rotation());
        // Facing counts from the y axis towards x, while polar counts from the x axis. Facing 0
        // gives pi / 2, which points along y, and facing pi / 2 gives 0, which points along x.
        theta = kPi / 2 - (holderTransform->get_rotation() + direction);
        // Brings the angle into -pi to pi: facing 2 pi gives -3 pi / 2 above and pi / 2 here.
        theta = std::remainder(theta, 2 * kPi);
    }
    transform.set_position(holderTransform->get_position() + polar(distance, theta));
    const geom::Vec2 velocity = polar(speed, theta);
    auto* rigid = entity->get<tarnwick::engine::physics::RigidBodyComponent>();
    if (!rigid) {
        // Without a rigid body nothing would carry the speed on, so the entity jumps by it once:
        // speed 1 moves it one unit.
        transform.set_position(transform.get_position() + velocity);
        return;
    }
    // The mass cancels out, so light and heavy items gain the same velocity; meter scales it from
    // world units to those of the physics space.
    if (rigid->body) rigid->body->applyImpulse(velocity * (rigid->body->mass() * rigid->meter));
}

InventorySystem::StepAnswer InventorySystem::deployInventoryItemAction(const DeployInventoryItemStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<DeployIventoryItemAINode>(p.name)), false);
}

// The deployed entity is built before the item leaves the inventory, so a definition that
// names nothing leaves the item carried.
bool InventorySystem::handleDeployInventoryItemNode(DeployIventoryItemAINode& node, AIComponentNode& entry, double) {
    Entity* holder = entry.entity;
    auto* inventory = holder->get<InventoryComponent>();
    Entity* item = inventory ? inventory->getItemWithName(node.name) : nullptr;
    ItemComponent* it = item ? item->get<ItemComponent>() : nullptr;
    if (!it || it->deployableEntityDefinition.isNull()) return true;
    runtime::Ref<Entity> deployed = createFromDefinition(game, it->deployableEntityDefinition, true,
                                                         "InventorySystem: item " + nameOf(item) + " of " + nameOf(holder),
                                                         "deployableEntityDefinition");
    if (!deployed) return true;
    // The item is used up by deploying: it leaves the list, and the entity built from its
    // definition enters the world in its place.
    inventory->removeItem(item);
    dropAndPlace(holder, deployed.get(), 3.0, 0.0);
    return true;
}

}  // namespace vesker::systems
