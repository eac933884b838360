/*
 * Groups parts into named circuits and switches each group as a unit. The system creates a circuit
 * when its first part appears, and area switches or planner steps then flip a part's isSwitchOn
 * and ask the circuit to compare its state with its switches. A circuit turns on only while it has
 * a power source and no switch is off. A change of state passes through toggle to togglePart,
 * which applies it to components, sprites and spawned entities.
 */
#include "heist/mechanics/CircuitSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::CircuitComponent;
using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;

QUENDREL_DEFINE_NODE(CircuitNode, circuit)
QUENDREL_DEFINE_CLASS(ToggleCircuitAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<ToggleCircuitAINode>& b) {
    QUENDREL_FIELDS(b, circuitEntity);
    b.constructor([](runtime::Args a) { return runtime::make<ToggleCircuitAINode>(runtime::argAt(a, 0).as<Entity>()); });
})
QUENDREL_DEFINE_CLASS(Circuit, nullptr, [](runtime::ClassBuilder<Circuit>& b) { QUENDREL_FIELDS(b, on, hasPower); })
QUENDREL_DEFINE_CLASS(CircuitSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CircuitSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CircuitSystem>(); });
                      })

ToggleCircuitAINode::ToggleCircuitAINode(Entity* e) : AINode(nullptr, std::nullopt), circuitEntity(e) {}

// Carries the same entity back into a planner step, the counterpart of toggleCircuitAction, which
// makes a node from a step.
Value ToggleCircuitAINode::toStep() { return ai::toStep(ToggleCircuitStep{circuitEntity}); }

// --- A circuit -------------------------------------------------------------------------------

bool Circuit::allSwitchesOn() {
    // A circuit without switches counts as all on, so a power source alone is enough to light it.
    return std::none_of(parts.begin(), parts.end(),
                        [](CircuitNode* p) { return p->circuit->isSwitch && !p->circuit->isSwitchOn; });
}

void Circuit::toggle(bool doSpawn) {
    // The state flips before the loop because togglePart reads it to choose between the on and off
    // settings. The loop walks a copy, so changes to parts caused by enabling or spawning cannot
    // invalidate it.
    on = !on;
    for (CircuitNode* part : std::vector<CircuitNode*>(parts)) togglePart(part, doSpawn);
}

void Circuit::toggleIfNecessary() {
    if (hasPower && on != allSwitchesOn()) toggle(true);
}

// Adds a part and settles the circuit without spawning anything. If a lamp joins an unpowered
// circuit that is off, only the lamp is set to off; when a source follows and there are no
// switches, the whole circuit toggles on. An open switch joining a lit circuit turns it off in the
// same way.
void Circuit::addPart(CircuitNode* node) {
    parts.push_back(node);
    if (node->circuit->isPowerSource) hasPower = true;
    if (hasPower && on != allSwitchesOn())
        toggle(false);
    else
        togglePart(node, false);
}

void Circuit::removePart(CircuitNode* node) {
    // The part is erased first, so the search for another source cannot find the one that is
    // leaving and the toggle below does not touch it.
    std::erase(parts, node);
    const bool sourceLeft = std::any_of(parts.begin(), parts.end(), [](CircuitNode* p) { return p->circuit->isPowerSource; });
    if (!node->circuit->isPowerSource || sourceLeft) return;
    // Losing the last source turns a lit circuit off whatever its switches say, and the remaining
    // parts may spawn their off definitions.
    if (on) toggle(true);
    hasPower = false;
}

void Circuit::toggleIfComponentExists(Entity* entity, const runtime::Class& cls, bool recursive) {
    // The component is set to the circuit's state rather than inverted, so applying it twice gives
    // the same result.
    if (auto* c = entity->get(cls)) static_cast<Component*>(c)->set_enabled(on);
    if (!recursive) return;
    for (const auto& child : std::vector<runtime::Ref<Entity>>(entity->children())) toggleIfComponentExists(child.get(), cls, true);
}

void Circuit::togglePart(CircuitNode* node, bool doSpawn) {
    CircuitComponent& cc = *node->circuit;
    if (cc.toggleComponents)
        for (const std::string& name : *cc.toggleComponents)
            if (const runtime::Class* cls = Component::getRegisteredComponentType(name))
                toggleIfComponentExists(node->entity, *cls, cc.toggleChildren);
    if (auto* sprite = node->entity->get<tarnwick::engine::rendering::SpriteComponent>())
        sprite->play(on ? cc.onSpriteAnimationName : cc.offSpriteAnimationName);
    // Parts joining a circuit stop here; only real changes of state create entities.
    if (!doSpawn) return;
    const Value& definition = on ? cc.onSpawnDefinition : cc.offSpawnDefinition;
    if (!definition.isNull()) spawn(node->entity, definition);
}

void Circuit::spawn(Entity* entity, const Value& definition) {
    auto* from = entity->get<TransformComponent>();
    // The spawned entity needs a place to copy, and engine is null once the system has released
    // the circuit.
    if (!from || !engine) return;
    runtime::Ref<Entity> e = createFromDefinition(game, definition, true, "Circuit: " + nameOf(entity), "spawn definition");
    if (!e) return;
    // Placed before it is added, so the entity enters the engine at the part's position.
    placeAt(*e, *from);
    engine->addEntity(e.get());
}

// --- The system ------------------------------------------------------------------------------

CircuitSystem::CircuitSystem() { setUpdateFrequency(2); }

void CircuitSystem::init() {
    ListIteratingSystemOf::init();
    ais = &requireSystem<ai::AISystem>();
    using S = CircuitSystem;
    // The step handler turns a planned toggle into an AI node, and the node handler carries it out
    // when that node runs.
    planner.bind(*ais, *this).step(&S::toggleCircuitAction).node(&S::handleToggleCircuitAINode);
}

void CircuitSystem::removeFromEngine(ecs::core::Engine& e) {
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    // Circuits are counted references and may outlive the map, so their engine, game and part
    // pointers are cleared before it is emptied.
    for (auto& [name, circuit] : circuits) {
        circuit->engine = nullptr;
        circuit->game = nullptr;
        circuit->parts.clear();
    }
    circuits.clear();
    ais = nullptr;
}

Circuit* CircuitSystem::getCircuit(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = circuits.find(name);
    return it == circuits.end() ? nullptr : it->second.get();
}

void CircuitSystem::nodeAdded(CircuitNode* node) {
    const std::string& name = node->circuit->circuit;
    if (name.empty()) return;
    // The first part with a given name creates the circuit; later parts with that name join it.
    auto& circuit = circuits[name];
    if (!circuit) circuit = runtime::make<Circuit>(engine, game);
    circuit->addPart(node);
}

void CircuitSystem::nodeRemoved(CircuitNode* node) {
    if (Circuit* circuit = getCircuit(node->circuit->circuit)) circuit->removePart(node);
}

namespace {
// Same value, numbers by value.
bool sameValue(const Value& a, const Value& b) {
    return a == b || (a.isNumber() && b.isNumber() && a.asNumber() == b.asNumber());
}
// The contact has the condition's component and, when a field is named, that field holds the value.
bool meets(Entity* contact, const Value& condition) {
    const Value component = runtime::getField(condition, "component");
    // An unknown or missing component name gives no class, and the condition then fails.
    const runtime::Class* cls = component.isString() ? Component::getRegisteredComponentType(component.asString()) : nullptr;
    auto* c = cls ? contact->get(*cls) : nullptr;
    if (!c) return false;
    const Value field = runtime::getField(condition, "field");
    if (!field.isString()) return true;
    return sameValue(runtime::getProperty(Value(c), field.asString()), runtime::getField(condition, "value"));
}
}  // namespace

// Tells whether something on the area switch may hold it down. Without conditions a single contact
// is enough; otherwise one contact must meet all of them, and two contacts that each meet half do
// not count. The collider must exist, which updateNode checks before calling.
bool CircuitSystem::occupied(CircuitNode& node) {
    auto* collider = node.entity->get<tarnwick::engine::physics::ColliderComponent>();
    const auto* conditions = node.circuit->areaSwitchTriggerConditions.as<runtime::Array>();
    for (Entity* contact : collider->collidingWithEntities) {
        if (!conditions || conditions->items.empty()) return true;
        if (std::all_of(conditions->items.begin(), conditions->items.end(),
                        [contact](const Value& c) { return meets(contact, c); }))
            return true;
    }
    return false;
}

void CircuitSystem::updateNode(CircuitNode* node, double) {
    if (!node->circuit->isAreaSwitch || !node->entity->get<tarnwick::engine::physics::ColliderComponent>()) return;
    // The result is compared with the stored switch state, so the circuit is touched only when the
    // area fills or empties, not on each update while it stays occupied.
    const bool full = occupied(*node);
    if (full && !node->circuit->isSwitchOn)
        areaCircuitSwitchOn(node);
    else if (!full && node->circuit->isSwitchOn)
        areaCircuitSwitchOff(node);
}

void CircuitSystem::areaCircuitSwitchOn(CircuitNode* node) {
    node->circuit->isSwitchOn = true;
    if (Circuit* circuit = getCircuit(node->circuit->circuit)) circuit->toggleIfNecessary();
    // The objective is marked even if the part belongs to no circuit, and switching off does not
    // take the mark back.
    if (auto* objective = node->entity->get<components::ObjectiveComponent>()) objective->wasCompleted = true;
}

void CircuitSystem::areaCircuitSwitchOff(CircuitNode* node) {
    node->circuit->isSwitchOn = false;
    if (Circuit* circuit = getCircuit(node->circuit->circuit)) circuit->toggleIfNecessary();
}

std::optional<ai::StepResult> CircuitSystem::toggleCircuitAction(const ToggleCircuitStep& params, Entity*, Entity*) {
    ai::StepResult result;
    // Planning only queues the node; the switch does not move until handleToggleCircuitAINode
    // runs.
    result.nodes.push_back(runtime::make<ToggleCircuitAINode>(params.circuitEntity.get()));
    return result;
}

bool CircuitSystem::handleToggleCircuitAINode(ToggleCircuitAINode& node, ai::AIComponentNode&, double) {
    auto* cc = node.circuitEntity ? node.circuitEntity->get<CircuitComponent>() : nullptr;
    if (Circuit* circuit = cc ? getCircuit(cc->circuit) : nullptr) {
        // Flipping one switch may leave the circuit as it was: with two switches off, the first
        // flip changes nothing and the second one lights a powered circuit.
        cc->isSwitchOn = !cc->isSwitchOn;
        circuit->toggleIfNecessary();
    }
    // The node is finished even when the entity, its component or the circuit is gone, so a plan
    // does not wait on it.
    node.killme = true;
    return true;
}

}  // namespace vesker::systems
