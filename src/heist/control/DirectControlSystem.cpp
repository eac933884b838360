/*
 * Lets players drive characters directly from the keyboard or a gamepad. A node that joins gets an
 * input behaviour and a filter in its steering, a player number and a controller definition. Each
 * update first frames the camera on the nodes, then turns each player's keys or pad into movement
 * flags on that behaviour, and starts firing or an item change itself. The player number picks the
 * device: the lowest numbers use the keyboard, the following ones the gamepads, and higher ones
 * are ignored.
 */
#include "heist/control/DirectControlSystem.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/AISystem.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/control/GamepadSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/RulesSeams.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/services/GameServices.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/mechanics/DirectControlFiring.h"
#include "heist/control/DirectInputBehavior.h"
#include "heist/control/DirectInputSlideKillingFilter.h"
#include "heist/control/Package.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/ItemActions.h"
#include "platform/KeyPoll.h"
#include "platform/Stage.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::control {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Value;
namespace te = tarnwick::engine;
namespace content = runtime::content;

namespace {
constexpr double kFramingMargin = 8.0;  // world units around the members
constexpr double kRigFollow = 0.1;      // of the way to the centre, each frame

// The threshold is a dead zone: `readController` ignores values from minus to plus this number,
// both ends included.
Value axisDefinition(int index, Axis axis, double threshold) {
    auto d = runtime::newRecord();
    d->set("index", index);
    d->set("axis", Value(axisEnum().create(static_cast<int>(axis))));
    d->set("inverse", false);
    d->set("threshold", threshold);
    return Value(d);
}

Value controllerDefinition(int fire, int cycle, Value move, Value turn) {
    auto d = runtime::newRecord();
    d->set("fireButton", fire);
    d->set("cycleButton", cycle);
    d->set("moveAxis", std::move(move));
    d->set("turnAxis", std::move(turn));
    return Value(d);
}

// A missing or non-numeric field counts as 0, so an axis without a threshold has no dead zone and
// reacts to the slightest value.
double number(const Value& record, std::string_view key) {
    const Value v = content::get(record, key);
    return v.isNumber() ? v.asNumber() : 0.0;
}

// A button without a number in the definition, or one the pad does not list, reads as not pressed;
// `find` keeps the lookup from adding an entry to the map.
bool pressed(const te::control::Gamepad& pad, const Value& button) {
    if (!button.isNumber()) return false;
    const auto it = pad.buttons.find(runtime::fromValue<int>(button));
    return it != pad.buttons.end() && it->second;
}

// Finds a name for the trace: the definition's variable name first, then the entity's own name,
// and last its id, as in "entity 12".
std::string definitionName(const Entity& e) {
    const Value name =
        e.definition().isObject() ? runtime::getField(e.definition(), "definitionVarName") : Value();
    return name.isNull() ? (e.name ? *e.name : "entity " + std::to_string(e.id)) : runtime::toString(name);
}
}  // namespace

// The order of the names fixes the indices x 0, y 1 and z 2, which `getAxisValue` compares against
// and the C++ `Axis` values must match. The static makes the registration happen once.
const runtime::Enum& axisEnum() {
    static const runtime::Enum& e = []() -> const runtime::Enum& {
        runtime::Enum& axis =
            runtime::Registry::instance().addEnum(std::string(kPackage) + ".Axis", {{"x"}, {"y"}, {"z"}});
        axis.setTextPrefix("Axis.");
        return axis;
    }();
    return e;
}

// Hands out a reference to one shared value, which the static field setter bound below can
// replace. A node takes its definition in `nodeAdded`, so a replacement reaches the nodes that
// join afterwards.
Value& DirectControlSystem::xboxDefinition() {
    static Value d =
        controllerDefinition(5, 4, axisDefinition(0, Axis::x, 0.3), axisDefinition(1, Axis::y, 0.5));
    return d;
}

Value& DirectControlSystem::tovinDefinition() {
    static Value d =
        controllerDefinition(7, 4, axisDefinition(0, Axis::y, 0.3), axisDefinition(1, Axis::z, 0.5));
    return d;
}

QUENDREL_DEFINE_NODE(DirectControlNode, control, transform, steering, inventory, gamepad, ai)

namespace {
void describe(runtime::ClassBuilder<DirectControlSystem>& b) {
    using S = DirectControlSystem;
    QUENDREL_FIELDS(b, playerCount, maxKeyboardPlayerCount, maxGamepadPlayerCount, cameraRig,
                    cameraTransform);
    b.staticField("MOVEMENT_THRESHOLD_X", [] { return Value(S::MOVEMENT_THRESHOLD_X); });
    b.staticField("MOVEMENT_THRESHOLD_Y", [] { return Value(S::MOVEMENT_THRESHOLD_Y); });
    b.staticField(
        "xboxDefinition", [] { return S::xboxDefinition(); },
        [](const Value& v) { S::xboxDefinition() = v; });
    b.staticField(
        "tovinDefinition", [] { return S::tovinDefinition(); },
        [](const Value& v) { S::tovinDefinition() = v; });
    QUENDREL_METHODS(b, lookAtEntities, getAxisValue);
    b.constructor([](runtime::Args) { return runtime::make<S>(); });
}
}  // namespace

QUENDREL_DEFINE_CLASS(DirectControlSystem, &ecs::tools::ListIteratingSystem::staticClass(), describe)

void DirectControlSystem::init() {
    ListIteratingSystemOf::init();
    // Kept for `cycleInventoryItem`, which does nothing when there is no AI system.
    aiSystem_ = engine->getSystem<te::ai::AISystem>();
}

void DirectControlSystem::nodeAdded(DirectControlNode* node) {
    DirectControlComponent& control = *node->control;
    auto behavior = te::steering::makeBehavior<DirectInputBehavior>();
    // The component keeps the behaviour as well as the steering, because `updateNode` fetches it
    // from there to write the input flags.
    control.behavior = behavior;
    node->steering->add(behavior.get());
    // Drops whatever filters the character had, so that the slide filter added below is the only
    // one.
    node->steering->filters.clear();
    auto filter = te::steering::makeBehavior<DirectInputSlideKillingFilter>();
    filter->physicsSystem = engine->getSystem<te::physics::PhysicsSystem>();
    node->steering->filters.add(filter.get());
    // A component is numbered once: when its entity leaves and joins again it keeps its number,
    // and `playerCount` does not grow.
    if (!control._initialized) control.playerNumber = ++playerCount;
    // Numbers start at 1 and pad ids at 0. With two keyboard players, player 3 gets pad 0 and
    // player 4 pad 1, while keyboard players 1 and 2 get the negative ids -2 and -1.
    node->gamepad->id = control.playerNumber - maxKeyboardPlayerCount - 1;
    // Pad 0 takes one layout and all other ids take the second. Keyboard players are given one
    // too, though `readKeyboard` does not look at it.
    control.controllerDefinition = node->gamepad->id == 0 ? tovinDefinition() : xboxDefinition();
    control._initialized = true;
    if (const std::string bad = control.badKeyLists(); !bad.empty())
        TRACE("WARNING: DirectControlSystem: " + definitionName(*node->entity) + ": " + bad +
              " not a list of key codes; those keys read as code 0");
}

void DirectControlSystem::update(double time) {
    // The rig may appear later than this system, so the search by name is repeated each update
    // until it is found, and then the reference is kept.
    if (!cameraRig && engine) {
        if (Entity* rig = engine->getEntityByName("cameraRig")) {
            cameraRig = runtime::Ref<Entity>(rig);
            cameraTransform =
                runtime::Ref<te::core::TransformComponent>(rig->get<te::core::TransformComponent>());
        }
    }
    lookAtEntities();
    ListIteratingSystemOf::update(time);
}

// Compares each node with each other one to find the widest distance on both axes. A lone node has
// span 0, and the camera closes in as far as the margin allows.
void DirectControlSystem::lookAtEntities() {
    Vec2 sum;
    int count = 0;
    double spanX = 0, spanY = 0;
    for (DirectControlNode* a : nodes()) {
        const Vec2 p = a->transform->get_position();
        sum += p;
        ++count;
        for (DirectControlNode* b : nodes()) {
            const Vec2 q = b->transform->get_position();
            spanX = std::max(spanX, std::abs(p.x - q.x));
            spanY = std::max(spanY, std::abs(p.y - q.y));
        }
    }
    const platform::Stage* stage = game->get_mainStage();
    // An empty list must stop here, before the division by `count` below.
    if (count == 0 || !cameraTransform || !stage) return;
    const Vec2 centre = sum * (1.0 / count);
    // The smaller ratio wins, so both spans fit. On an 800 by 600 stage with spans 12 and 4, the
    // ratios are 800 / 20 = 40 and 600 / 12 = 50, and the zoom is 40. The margin also keeps the
    // divisor above zero.
    const double zoom = std::min(stage->stageWidth() / (spanX + kFramingMargin),
                                 stage->stageHeight() / (spanY + kFramingMargin));
    cameraTransform->localScaleFromValues(zoom, zoom);
    const Vec2 at = cameraTransform->get_position();
    // Covers a tenth of the remaining distance per call, without regard to elapsed time: from 0
    // towards 10 the camera goes to 1, then 1.9.
    cameraTransform->set_position(at + (centre - at) * kRigFollow);
}

void DirectControlSystem::updateNode(DirectControlNode* node, double) {
    DirectControlComponent& control = *node->control;
    // With two keyboard and four gamepad places, players 1 to 6 are served and player 7 is left
    // alone.
    if (control.playerNumber > maxKeyboardPlayerCount + maxGamepadPlayerCount) return;
    // The component holds the behaviour under a more general type; a missing one, or one of
    // another class, leaves the node without input.
    auto* behavior = dynamic_cast<DirectInputBehavior*>(control.behavior.get());
    if (!behavior) return;
    bool shooting = false, cycle = false;
    if (control.playerNumber <= maxKeyboardPlayerCount)
        readKeyboard(*node, *behavior, shooting, cycle);
    else if (!readController(*node, *behavior, shooting, cycle))
        return;
    if (shooting) shoot(*node);
    if (cycle) cycleInventoryItem(node);
}

void DirectControlSystem::readKeyboard(DirectControlNode& node, DirectInputBehavior& behavior, bool& shooting,
                                       bool& cycle) {
    DirectControlComponent& c = *node.control;
    const platform::KeyPoll* poll = game->get_keyPoll();
    // Player 1 reads entry 0 of each key list, player 2 entry 1, and so on.
    const int i = c.playerNumber - 1;
    auto held = [&](const Value& list) {
        return poll && poll->isDown(DirectControlComponent::keyAt(list, i));
    };
    behavior.turnLeft = held(c.leftKeyCodes);
    behavior.turnRight = held(c.rightKeyCodes);
    behavior.moveForward = held(c.upKeyCodes);
    behavior.moveBackward = held(c.downKeyCodes);
    shooting = held(c.shootKeyCodes);
    // Holding the key changes the item once: the press clears `canCycleInventory`, and only an
    // update with the key up sets it again.
    if (!held(c.inventoryCycleKeyCodes)) {
        c.canCycleInventory = true;
    } else if (c.canCycleInventory) {
        cycle = true;
        c.canCycleInventory = false;
    }
}

bool DirectControlSystem::readController(DirectControlNode& node, DirectInputBehavior& behavior,
                                         bool& shooting, bool& cycle) {
    te::control::Gamepad* pad = node.gamepad->gamepad.get();
    const Value& def = node.control->controllerDefinition;
    if (!pad || def.isNull()) return false;
    const Value move = content::get(def, "moveAxis");
    const double m = getAxisValue(pad, move);
    const double moveThreshold = number(move, "threshold");
    // Negative values mean forward. With threshold 0.3, -0.5 moves forward, 0.5 backward, and 0.2
    // or exactly 0.3 does neither.
    behavior.moveForward = m < -moveThreshold;
    behavior.moveBackward = m > moveThreshold;
    const Value turn = content::get(def, "turnAxis");
    const double t = getAxisValue(pad, turn);
    const double turnThreshold = number(turn, "threshold");
    behavior.turnLeft = t < -turnThreshold;
    behavior.turnRight = t > turnThreshold;
    shooting = pressed(*pad, content::get(def, "fireButton"));
    cycle = pressed(*pad, content::get(def, "cycleButton"));
    return true;
}

// Gives 0, the resting value, when the pad, the index or the pad's entry for that index is
// missing.
double DirectControlSystem::getAxisValue(te::control::Gamepad* gamepad, const Value& axisDefinition) {
    const Value index = content::get(axisDefinition, "index");
    if (!gamepad || !index.isNumber()) return 0;
    const auto entry = gamepad->axes.find(runtime::fromValue<int>(index));
    if (entry == gamepad->axes.end()) return 0;
    const auto* axis = content::get(axisDefinition, "axis").as<runtime::EnumValue>();
    // The index is used only when the value belongs to this very enum; anything else falls back to
    // x.
    const int which = axis && &axis->type == &axisEnum() ? axis->index : 0;
    const double v = which == 0 ? entry->second.x : which == 1 ? entry->second.y : entry->second.z;
    return content::truthy(content::get(axisDefinition, "inverse")) ? -v : v;
}

// Runs on each update in which the fire input is down. Without a firing system, or without a
// weapon found for the inventory, nothing happens.
void DirectControlSystem::shoot(DirectControlNode& node) {
    auto* firing = te::game::findSystem<systems::WeaponFiring>(engine);
    Entity* weapon = firing ? firing->getWeaponEntity(node.inventory) : nullptr;
    if (!weapon) return;
    Entity& e = *node.entity;
    firing->fireWeapon(weapon, &e, weapon->get<components::WeaponComponent>(), node.inventory, node.ai,
                       e.get<te::spriter::SpriterComponent>(), e.get<te::audio::AudioSourceComponent>(), 0);
}

// Changes to the next usable item by planning the equip action and putting its steps into the
// character's AI plan, rather than equipping directly.
void DirectControlSystem::cycleInventoryItem(DirectControlNode* node) {
    const std::vector<Value>& items = node->inventory->items->items;
    const int n = static_cast<int>(items.size());
    if (n < 2 || !aiSystem_) return;
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (node->inventory->hasItemEquipped(actions::entityOf(items[static_cast<std::size_t>(i)]))) {
            start = i;
            break;
        }
    Entity* self = node->entity;
    const Value at = runtime::toValue(node->transform->get_position());
    Value equip;
    // Starts after the equipped item, wraps round and stops before reaching it again. With four
    // items and index 2 equipped, it tries 3, 0 and 1, and keeps the first whose equip action is
    // possible.
    for (int k = 1; k < n && equip.isNull(); ++k) {
        Entity* item = actions::entityOf(items[static_cast<std::size_t>((start + k) % n)]);
        if (!item || !item->has<components::ItemComponent>()) continue;
        const Value d = actions::generateEquipItem(item);
        if (!d.isNull() && actions::isPossible(d, at, self, self)) equip = d;
    }
    if (equip.isNull()) return;
    const Value steps = actions::steps(equip, at, self, self);
    if (steps.isNull()) return;
    // The steps are wrapped in a goal record of their own so the AI system can solve them; if it
    // finds no plan, the character's current plan stays untouched.
    auto goal = runtime::newRecord();
    goal->set("name", "solvabilityCheckForInventoryCycle");
    goal->set("steps", steps);
    runtime::Ref<te::ai::Plan> plan = aiSystem_->solveState(goal.get(), nullptr, self, nullptr);
    if (!plan) return;
    te::ai::AIComponent& ai = *node->ai;
    if (!ai.currentPlan) ai.currentPlan = runtime::make<te::ai::Plan>();
    auto& current = ai.currentPlan->steps;
    // Inserted at the front, so the change of item comes first and the steps already planned
    // follow: a plan of A, B with a new step E becomes E, A, B.
    current.insert(current.begin(), plan->steps.begin(), plan->steps.end());
}

}  // namespace vesker::control
