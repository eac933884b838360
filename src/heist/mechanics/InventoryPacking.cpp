// Packing and disguises: two timed steps that spend their time as a special action spliced in
// front of them and do their work when the planner hands them back.
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::ItemComponent;
using ecs::core::Entity;
using runtime::Value;

InventorySystem::StepAnswer InventorySystem::packItemAction(const PackStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(runtime::make<PackItemAINode>(p.target.get())), false);
}

InventorySystem::StepAnswer InventorySystem::disguiseAction(const DisguiseStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(
        runtime::Ref<ai::AINode>(runtime::make<DisguiseAINode>(p.targetDisguise.get(), p.disguiser.get())), false);
}

// The special action goes into the plan ahead of the node that asks for it, so the node comes up
// again afterwards. Callers stop for this handling when the answer is true; when it is false they
// carry on and do their work without a wait.
bool InventorySystem::waitFor(const char* action, double duration, std::optional<geom::Vec2> at, AIComponentNode& entry) {
    return spliceSpecialAction(engine, SpecialActionStep{action, duration, at}, entry, 0, "InventorySystem");
}

// Works in phases over several handlings: come within reach, turn to the packable, wait once, then
// swap the entities. Each false keeps the node in the plan, and the earlier checks run again every
// time, so a packable that was moved during the wait is approached again before it is packed.
bool InventorySystem::handlePackItemNode(PackItemAINode& node, AIComponentNode& entry, double dt) {
    Entity* packer = entry.entity;
    runtime::Ref<Entity> packable = node.packedEntity;
    auto* packing = packable ? packable->get<components::PackableComponent>() : nullptr;
    if (!packing || packing->replaceWith.isNull()) return true;
    // Built at every handling; only the one of the completing handling enters the world.
    runtime::Ref<Entity> packed = createFromDefinition(game, packing->replaceWith, true,
                                                       "InventorySystem: packable " + nameOf(packable.get()), "replaceWith");
    if (!packed) return true;
    auto* from = packable->get<ItemComponent>();
    // The amount goes over to the packed item, so a pile of 300 is still 300 after packing,
    // whatever the definition says.
    if (auto* to = packed->get<ItemComponent>(); to && from) to->amount = from->amount;
    const auto target = worldPosition(packable.get());
    if (auto* steering = packer->get<tarnwick::engine::steering::SteeringComponent>(); steering && target) {
        auto* command = packer->get<control::UserCommandComponent>();
        const auto own = worldPosition(packer);
        // Only a packer with a UserCommandComponent has a reach to keep to; one without it just
        // turns, from wherever it stands. At exactly the reach the packer stops seeking.
        if (command && own && geom::Vec2::distance(*own, *target) > command->reach) {
            steering->seek(*target);
            return false;
        }
        // A true answer keeps the step waiting, so the pack action is not queued until the turn is
        // done.
        if (steering->face(*target, 0.1, true, dt)) return false;
    }
    if (packing->duration > 0 && !node.durationStarted) {
        // Set before the splice, so the handling after the wait does not queue a second one. When
        // nothing could be spliced, the packing goes on in this same handling.
        node.durationStarted = true;
        if (waitFor("pack", packing->duration, target, entry)) return false;
    }
    // The same objective component moves over, already marked completed when the packed entity
    // enters the engine. The Ref keeps it alive between the remove and the add.
    if (runtime::Ref<components::ObjectiveComponent> objective{packable->get<components::ObjectiveComponent>()}) {
        packable->remove<components::ObjectiveComponent>();
        objective->wasCompleted = true;
        packed->add(objective);
    }
    auto& placed = ensureTransform(*packed);
    if (auto* own = packer->get<tarnwick::engine::core::TransformComponent>()) {
        const double r = own->get_rotation();
        placed.set_rotation(r);
        // Half a unit ahead of the packer: rotation 0 adds (0, 0.5) and rotation pi / 2 adds (0.5,
        // 0). Without a packer transform the packed entity stays where its definition puts it.
        placed.set_position(own->get_position() + geom::Vec2{0.5 * std::sin(r), 0.5 * std::cos(r)});
    }
    engine->removeEntity(packable.get());
    engine->addEntity(packed.get());
    return true;
}

// One step serves both ways: inDisguise decides whether the disguise goes on or comes off. The
// wait is placed at the entity whose plan holds the node, while the images change on the
// disguiser, which may be another entity.
bool InventorySystem::handleDisguiseNode(DisguiseAINode& node, AIComponentNode& entry, double) {
    Entity* item = node.targetDisguise.get();
    auto* disguise = item ? item->get<components::DisguiseComponent>() : nullptr;
    if (!disguise) return true;
    if (disguise->duration > 0 && !node.durationStarted) {
        node.durationStarted = true;
        if (waitFor("disguise", disguise->duration, worldPosition(entry.entity), entry)) return false;
    }
    auto* spriter = node.disguiser ? node.disguiser->get<tarnwick::engine::spriter::SpriterComponent>() : nullptr;
    // A missing sprite costs only the images; the disguise's state below changes all the same.
    if (!spriter)
        runtime::trace::write("WARNING: InventorySystem: disguiser " + nameOf(node.disguiser.get()) +
                              " has no SpriterComponent; disguise " + nameOf(item) + " changes no images");
    const std::vector<std::string> maps = disguise->disguiseCharMaps.value_or(std::vector<std::string>{});
    const bool puttingOn = !disguise->inDisguise;
    if (spriter) {
        for (const auto& map : maps) puttingOn ? (void)spriter->applyCharacterMap(map, false, true) : (void)spriter->removeCharacterMap(map);
        spriter->resetToDefaultCharMaps(false);
    }
    disguise->inDisguise = puttingOn;
    // A worn disguise cannot be looted. Taking it off makes it lootable, whatever the flag was
    // before it was put on.
    if (auto* it = item->get<ItemComponent>()) it->lootable = !puttingOn;
    return true;
}

}  // namespace vesker::systems
