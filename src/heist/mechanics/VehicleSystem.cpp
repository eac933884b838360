/*
 * Runs vehicles that characters can board; being aboard means being held in the vehicle's
 * inventory while out of the engine. Boarding comes from the planner, whose node handler moves the
 * character across. Each update serves the queued button requests first, then looks at who is
 * aboard and either powers the vehicle and gives it buttons or shuts it down. A button click just
 * sets a flag on the car and raises a signal; the work follows in an update. init has to come
 * before all this, since it supplies the node lists, the planner binding and the inventory system.
 */
#include "heist/mechanics/VehicleSystem.h"

#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/HudControl.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/Package.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::CarComponent;
using components::InventoryComponent;
using components::ItemComponent;
using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::TeamComponent;

QUENDREL_DEFINE_NODE(VehicleNode, vehicle, inventory)
QUENDREL_DEFINE_NODE(GoonNode, health, charInfo, inventory)

QUENDREL_DEFINE_CLASS(GetInVehicleAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<GetInVehicleAINode>& b) {
    QUENDREL_FIELDS(b, vehicleEntity);
    b.constructor([](runtime::Args a) { return runtime::make<GetInVehicleAINode>(runtime::argAt(a, 0).as<Entity>()); });
})
QUENDREL_DEFINE_CLASS(VehicleSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<VehicleSystem>& b) {
                          QUENDREL_FIELDS(b, dropForce, dropAngle, dropDistance, carFull);
                          b.constructor([](runtime::Args) { return runtime::make<VehicleSystem>(); });
                      })

GetInVehicleAINode::GetInVehicleAINode(Entity* vehicle) : AINode(nullptr, std::nullopt), vehicleEntity(vehicle) {}

Value GetInVehicleAINode::toStep() { return ai::toStep(GetInVehicleStep{vehicleEntity}); }

namespace {
void setTeam(Entity* e, const std::string& name) {
    if (auto* team = e->get<TeamComponent>()) team->name = name;
}
void setSight(Entity* e, bool on) {
    if (auto* fov = e->get<tarnwick::engine::game::FieldOfViewComponent>()) fov->set_enabled(on);
}
// A null entity and one without a team both give an empty string, so a caller that must tell "no
// team" from an empty team name has to test the component too.
std::string teamName(Entity* e) {
    auto* team = e ? e->get<TeamComponent>() : nullptr;
    return team ? team->name : std::string();
}
// The HUD is the first of the engine's systems that implements the shell's HUD control.
tarnwick::engine::HudControl* hudOf(ecs::core::Engine& engine) {
    return engine.getSystem<tarnwick::engine::HudControl>();
}
}  // namespace

// The signals exist from construction until removeFromEngine resets them, which is why each
// dispatch tests its pointer first.
VehicleSystem::VehicleSystem()
    : enteredCar(std::make_unique<ecs::signals::Signal1<Entity*>>()),
      carUnloaded(std::make_unique<ecs::signals::Signal0>()),
      gotAway(std::make_unique<ecs::signals::Signal0>()) {}

// --- Life in the engine ----------------------------------------------------------------------

void VehicleSystem::init() {
    ListIteratingSystemOf::init();
    charNodeList = engine->getNodeList(GoonNode::nodeClass());
    ais = &requireSystem<ai::AISystem>();
    using S = VehicleSystem;
    planner.bind(*ais, *this).step(&S::getInVehicleAction).node(&S::handleGetInVehicleAINode);
    inventorySystem = &requireSystem<InventorySystem>();
}

void VehicleSystem::removeFromEngine(ecs::core::Engine& e) {
    planner.release();
    // Replacing the token expires the weak pointers held by button callbacks made so far, so a
    // late click on one does nothing. Buttons made afterwards watch the new token.
    alive_ = std::make_shared<int>(0);
    ListIteratingSystemOf::removeFromEngine(e);
    inventorySystem = nullptr;
    ais = nullptr;
    charNodeList.reset();
    enteredCar.reset();
    carUnloaded.reset();
    gotAway.reset();
    // The message may already be out of the engine while this reference still holds it, hence the
    // alive test.
    if (carFull && carFull->alive) e.removeEntity(carFull.get());
    carFull = nullptr;
}

void VehicleSystem::nodeAdded(VehicleNode* node) {
    CarComponent& car = *node->vehicle;
    if (!car.poweredEntities) car.poweredEntities = runtime::newArray();
    // Children tagged "powered" are gathered once, here. The list is how they are found again
    // after empty has taken them out of the engine.
    for (const auto& child : node->entity->children())
        if (child->tag && *child->tag == "powered") {
            car.poweredEntities->push(Value(child));
            runtime::trace::write("added " + nameOf(child.get()) + " to poweredEntities");
        }
}

// Dropping the list makes a later nodeAdded start a new one, so the same children are not
// collected twice.
void VehicleSystem::nodeRemoved(VehicleNode* node) { node->vehicle->poweredEntities = nullptr; }

// --- Per frame -------------------------------------------------------------------------------

void VehicleSystem::update(double time) {
    // The queued requests run in here, before the occupancy test below, which therefore sees the
    // inventory as they left it.
    ListIteratingSystemOf::update(time);
    const bool outside = crewOutside();
    for (ecs::core::Node* n = nodeList ? nodeList->head : nullptr; n; n = n->next) {
        auto& node = *static_cast<VehicleNode*>(n);
        // No items at all shuts the vehicle down, and one item of the goon team is enough to power
        // it. With items but none of that team, neither call is made and the vehicle keeps its
        // state.
        if (node.inventory->items->length() == 0) {
            empty(node);
            continue;
        }
        // The component test matters when goonTeamName is empty: an item without a team would
        // otherwise match it.
        for (const Value& entry : node.inventory->items->items)
            if (auto* e = entry.as<Entity>(); e && e->get<TeamComponent>() && teamName(e) == node.vehicle->goonTeamName) {
                occupied(node, outside);
                break;
            }
    }
}

// Loot counts only with a member of crewTeam aboard. For example, a member carrying 3 loot beside
// a loose loot item of amount 5 gives 8; the loose 5 without a member adds nothing.
VehicleSystem::SecuredLoot VehicleSystem::securedLoot(const VehicleNode& car, std::string_view crewTeam) {
    SecuredLoot secured;
    std::vector<Entity*> items;
    if (car.inventory->items)
        for (const Value& v : car.inventory->items->items)
            if (auto* e = v.as<Entity>()) items.push_back(e);
    for (Entity* item : items) {
        auto* team = item->get<TeamComponent>();
        if (!team || team->name != crewTeam) continue;
        secured.crewAboard = true;
        if (auto* carried = item->get<InventoryComponent>()) secured.loot += carried->getTotalAmountOfType("loot");
    }
    if (!secured.crewAboard) return secured;
    // Loose loot needs its own pass because it may come before the crew member in the inventory,
    // when crewAboard is not yet known.
    for (Entity* item : items)
        if (auto* c = item->get<ItemComponent>(); c && c->type == "loot") secured.loot += c->amount;
    return secured;
}

// An entity without a team is not crew.
bool VehicleSystem::crewOutside() const {
    // Boarding removes a character from the engine, so whoever is still in this list is outside.
    // An empty or absent list gives false.
    for (ecs::core::Node* n = charNodeList ? charNodeList->head : nullptr; n; n = n->next)
        if (teamName(n->entity) == "goons" && n->entity->get<TeamComponent>()) return true;
    return false;
}

// Runs on every update while crew is aboard, so it has to bear repeating: the powered flag and the
// stored button references keep the one-time work from being done again.
void VehicleSystem::occupied(VehicleNode& node, bool crewIsOutside) {
    Entity* car = node.entity;
    CarComponent& c = *node.vehicle;
    setTeam(car, c.goonTeamName);
    if (!c.powered) {
        // The conditional yields a copy of the entries, so the loop does not depend on the list
        // staying unchanged while entities are added. A missing list counts as empty.
        for (const Value& v : c.poweredEntities ? c.poweredEntities->items : std::vector<Value>{}) {
            auto* e = v.as<Entity>();
            // Entities already in the engine are skipped, which also leaves their tween and sound
            // running undisturbed.
            if (!e || e->alive) continue;
            engine->addEntity(e);
            car->addChild(e);
            if (auto* tween = e->get<tarnwick::engine::core::TweenerComponent>()) tween->reset();
            if (auto* audio = e->get<tarnwick::engine::audio::AudioSourceComponent>()) {
                runtime::trace::write("restarting audio source.");
                audio->playMe = true;
            }
        }
        c.powered = true;
    }
    if (!c.unloadButton) c.unloadButton = button(car, c.unloadButtonDefinition, &VehicleSystem::unload);
    // With requiresAllGoons set, the button waits until no crew is left outside; otherwise the
    // first member aboard brings it.
    if (!c.getawayButton && (!c.requiresAllGoons || !crewIsOutside))
        c.getawayButton = button(car, c.getawayButtonDefinition, &VehicleSystem::getaway);
    setSight(car, true);
}

// Undoes occupied and, like it, runs on every update while the state lasts; with the power off and
// the buttons gone, just the team and sight are set again.
void VehicleSystem::empty(VehicleNode& node) {
    Entity* car = node.entity;
    CarComponent& c = *node.vehicle;
    if (c.powered) {
        for (const Value& v : c.poweredEntities ? c.poweredEntities->items : std::vector<Value>{})
            if (auto* e = v.as<Entity>(); e && e->alive) engine->removeEntity(e);
        c.powered = false;
    }
    dropButton(c.unloadButton);
    dropButton(c.getawayButton);
    setTeam(car, c.originalTeam);
    setSight(car, false);
}

// Makes the button a child of the car, because the click methods find the car through the clicked
// entity's parent. Returns null for a null definition or a failed creation, and occupied then
// tries again on the next update.
runtime::Ref<Entity> VehicleSystem::button(Entity* car, const Value& definition, void (VehicleSystem::*click)(Entity*)) {
    if (definition.isNull()) return nullptr;
    runtime::Ref<Entity> b = createFromDefinition(game, definition, false, "VehicleSystem: " + nameOf(car), "button definition");
    if (!b) return nullptr;
    car->addChild(b.get());
    // The callback holds a plain pointer to the system, so it must check the token before using
    // it.
    if (auto* clickable = b->get<tarnwick::engine::control::ClickableComponent>())
        clickable->callback = Value(runtime::newFunction([this, alive = std::weak_ptr<int>(alive_), click](runtime::Args a) {
            if (!alive.expired()) (this->*click)(runtime::argAt(a, 0).as<Entity>());
            return Value();
        }));
    engine->addEntity(b.get());
    return b;
}

// Takes the car's own field by reference and clears it, so the next occupied call sees no button
// and builds a new one.
void VehicleSystem::dropButton(runtime::Ref<Entity>& b) {
    if (!b) return;
    if (auto* clickable = b->get<tarnwick::engine::control::ClickableComponent>()) clickable->callback = Value();
    if (b->alive) engine->removeEntity(b.get());
    b = nullptr;
}

// --- Requests --------------------------------------------------------------------------------

void VehicleSystem::unload(Entity* clicked) {
    auto* car = clicked && clicked->parent() ? clicked->parent()->get<CarComponent>() : nullptr;
    if (!car) return;
    // The crew is still aboard when carUnloaded goes out; updateNode unloads it later, outside the
    // click callback.
    car->unloadQueued = true;
    if (carUnloaded) carUnloaded->dispatch();
}

void VehicleSystem::getaway(Entity* clicked) {
    auto* car = clicked && clicked->parent() ? clicked->parent()->get<CarComponent>() : nullptr;
    if (!car) return;
    car->getawayQueued = true;
    if (gotAway) gotAway->dispatch();
}

void VehicleSystem::updateNode(VehicleNode* node, double) {
    CarComponent& c = *node->vehicle;
    // Each flag is cleared before its work starts, so a request raised during that work is kept
    // for the next update.
    if (c.unloadQueued) {
        c.unloadQueued = false;
        unloadCrew(*node);
    }
    if (c.getawayQueued) {
        c.getawayQueued = false;
        if (auto* hud = hudOf(*engine))
            hud->getawayClicked();
        else
            runtime::trace::write("WARNING: VehicleSystem: no HUD system to call getawayClicked");
    }
}

// Collects the characters before dropping any, because dropping changes the inventory being read.
// The references keep each member alive while it changes hands; other items stay in the car.
void VehicleSystem::unloadCrew(VehicleNode& node) {
    std::vector<runtime::Ref<Entity>> crew;
    for (const Value& entry : node.inventory->items->items) {
        auto* e = entry.as<Entity>();
        auto* it = e ? e->get<ItemComponent>() : nullptr;
        if (it && it->type == "character")
            crew.emplace_back(e);
        else
            runtime::trace::write("not a character: " + (it ? it->name : std::string("?")) + ", will not unload.");
    }
    auto* carTransform = node.entity->get<TransformComponent>();
    for (const auto& member : crew) {
        // Reset for each member, so one without a transform does not inherit the previous member's
        // values.
        dropAngle = 0;
        dropDistance = 0;
        auto* t = member->get<TransformComponent>();
        if (carTransform && t) {
            const geom::Vec2 d = t->get_position() - carTransform->get_position();
            // Angle in degrees from car to member: an offset of (3, 4) gives about 53.13 and a
            // distance of 5. A zero offset gives 0 for both.
            dropAngle = d.x == 0 && d.y == 0 ? 0 : std::atan2(d.y, d.x) * 180 / std::numbers::pi;
            dropDistance = std::hypot(d.x, d.y);
        }
        inventorySystem->dropInventoryItem(member.get(), node.inventory, node.entity, dropAngle, dropForce, dropDistance,
                                           true);
    }
}

// --- Getting in ------------------------------------------------------------------------------

std::optional<ai::StepResult> VehicleSystem::getInVehicleAction(const GetInVehicleStep& params, Entity*, Entity*) {
    // Nothing is checked while planning; a missing vehicle or a full one is dealt with when the
    // node runs.
    ai::StepResult result;
    result.nodes.push_back(runtime::make<GetInVehicleAINode>(params.vehicleEntity.get()));
    return result;
}

void VehicleSystem::showCarFull() {
    // The message is created once and reused: later calls put it back into the engine if it has
    // left, centre it again and reset its tween.
    if (!carFull) carFull = createFromDefinition(game, Value("UICarFull"), false, "VehicleSystem", "message");
    if (!carFull) return;
    if (!carFull->alive) engine->addEntity(carFull.get());
    auto* screen = requireSystem<tarnwick::engine::rendering::CameraSystem>().screen.get();
    if (screen)
        ensureTransform(*carFull).set_position(
            {0.5 * screen->get_virtualWidth(), 0.5 * screen->get_virtualHeight()});
    if (auto* tween = carFull->get<tarnwick::engine::core::TweenerComponent>()) tween->reset();
}

bool VehicleSystem::handleGetInVehicleAINode(GetInVehicleAINode& node, AIComponentNode& entry, double) {
    Entity* car = node.vehicleEntity.get();
    auto* inventory = car ? car->get<InventoryComponent>() : nullptr;
    if (!inventory) return true;
    // A full car leaves the character in the level, with its selection and plan untouched here.
    if (inventory->get_isFull()) {
        showCarFull();
        return true;
    }
    // Holds the character through the gap between leaving the engine and entering the inventory.
    runtime::Ref<Entity> member(entry.entity);
    auto* selectable = member->get<tarnwick::engine::control::SelectableComponent>();
    if (selectable && selectable->selected) {
        if (auto* selection = engine->getSystem<tarnwick::engine::control::ClickAndSelectSystem>())
            selection->deselect(member.get());
        else
            runtime::trace::write("WARNING: VehicleSystem: no selection system to deselect " + nameOf(member.get()));
    }
    // Sent before the removal, so listeners still find the character in the engine and not yet in
    // the inventory.
    if (enteredCar) enteredCar->dispatch(member.get());
    if (auto* objective = car->get<components::ObjectiveComponent>()) objective->wasCompleted = true;
    entry.ai->currentNode = nullptr;
    engine->removeEntity(member.get());
    inventory->addItem(member.get());
    node.killme = true;
    return false;
}

}  // namespace vesker::systems
