/*
 * Carries a chosen action from its definition to the plan and the display. A PossibleAction joins
 * a definition, a target and a position; UserCommandAINode wraps it as a plan step, and
 * ActionVisualization ties it to an order and an indicator. Both ask the shared action for its
 * position, so once it follows its target they see the target's movement. Change a definition
 * through `setDefinition`, since priority and flags are cached from it.
 */
#include "heist/control/UserCommandNodes.h"

#include <limits>

#include "engine/ai/AIComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/Package.h"
#include "heist/tables/ActionDefinition.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "runtime/Reflect.h"

namespace vesker::control {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace ai = tarnwick::engine::ai;

QUENDREL_DEFINE_NODE(UserCommandNode, ai, transform, userCommand, collider, selectable)

QUENDREL_DEFINE_CLASS(PossibleAction, nullptr, [](runtime::ClassBuilder<PossibleAction>& b) {
    using T = PossibleAction;
    // Writing goes through `place`, so an assigned position also ends following.
    b.field(
        "position", [](T& a) { return runtime::toValue(a.currentPosition()); },
        [](T& a, const Value& v) {
            if (runtime::fitsOrTrace<geom::Vec2>(v, "PossibleAction", "position")) a.place(runtime::fromValue<geom::Vec2>(v));
        });
    QUENDREL_FIELDS(b, target);
    b.field(
        "definition", [](T& a) { return a.definition; }, [](T& a, const Value& v) { a.setDefinition(v); });
    b.held<&T::definition>().held<&T::targetTransform_>();
})

QUENDREL_DEFINE_CLASS(UserCommandAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<UserCommandAINode>& b) {
    QUENDREL_FIELDS(b, action);
    QUENDREL_FIELDS_AS(b, runtime::TextOrNull, equip, behave);
    QUENDREL_FIELDS(b, closestWaypoint);
})

QUENDREL_DEFINE_CLASS(ActionVisualization, nullptr, [](runtime::ClassBuilder<ActionVisualization>& b) {
    using T = ActionVisualization;
    QUENDREL_FIELDS(b, next, aiNode);
    b.field("position", [](T& v) { return runtime::toValue(v.position()); });
    QUENDREL_FIELDS(b, indicator);
    b.held<&T::action>();
})

// --- PossibleAction -----------------------------------------------------------------------

PossibleAction::PossibleAction(const geom::Vec2& position, Entity* t, Value d) : target(t), position_(position) {
    // Looked up once and kept for `targetPosition`; without a target it stays null and that method
    // answers nullopt.
    if (t) targetTransform_ = Ref<tarnwick::engine::core::TransformComponent>(t->get<tarnwick::engine::core::TransformComponent>());
    setDefinition(std::move(d));
}

void PossibleAction::setDefinition(Value d) {
    definition = std::move(d);
    const Value p = runtime::content::get(definition, "priority");
    // A missing or non-numeric priority sorts ahead of any finite one.
    priority_ = p.isNumber() ? p.asNumber() : -std::numeric_limits<double>::infinity();
    flags_ = actions::flags(definition);
}

std::optional<geom::Vec2> PossibleAction::targetPosition() const {
    if (!targetTransform_) return std::nullopt;
    return targetTransform_->get_position();
}

// While following, each call refreshes the stored position from the target. Once the target is
// dead or has no transform, the last stored value stands: a target last read at (3, 1) keeps
// answering (3, 1).
const geom::Vec2& PossibleAction::currentPosition() {
    if (!follows_ || !target || !target->alive) return position_;
    if (auto* transform = target->get<tarnwick::engine::core::TransformComponent>()) position_ = transform->get_position();
    return position_;
}

// Reads the position at once, so a target that dies before the next read still leaves the place
// where following began.
void PossibleAction::followTarget() {
    follows_ = true;
    (void)currentPosition();
}

// Following has to end here, or the next `currentPosition` would overwrite the given point with
// the target's.
void PossibleAction::place(const geom::Vec2& p) {
    follows_ = false;
    position_ = p;
}

std::string PossibleAction::toString() const {
    return "{ position : " + position_.toString() + ", target : " + runtime::toString(Value(target)) +
           ", definition : " + runtime::toString(runtime::getField(definition, "name")) + " }";
}

// --- UserCommandAINode --------------------------------------------------------------------

UserCommandAINode::UserCommandAINode(Entity* entity, Ref<PossibleAction> a, ai::AINode* waypoint, std::string e,
                                     std::string b)
    : AINode(entity, a->currentPosition()),
      action(std::move(a)),
      equip(std::move(e)),
      behave(std::move(b)),
      closestWaypoint(waypoint) {
    // The base class received the action's position as it was at construction; `getPosition` below
    // asks the action again, so a followed target is tracked.
    continuousExecution = true;
}

std::optional<geom::Vec2> UserCommandAINode::getPosition() { return action->currentPosition(); }

std::string UserCommandAINode::toString() const {
    const Value name = runtime::getField(action->definition, "name");
    return "UC: " + (name.isNull() ? std::string("null") : runtime::toString(name));
}

// The parameters hold the action itself along with both texts; `closestWaypoint` is not passed on.
Value UserCommandAINode::toStep() {
    auto params = runtime::newRecord();
    params->set("action", Value(action));
    params->set("equip", runtime::TextOrNull::to(equip));
    params->set("behave", runtime::TextOrNull::to(behave));
    return ai::stepEntry(UserCommandStep::stepName, Value(params));
}

// --- ActionVisualization ------------------------------------------------------------------

ActionVisualization::ActionVisualization(Ref<ai::AINode> order, Ref<PossibleAction> a, Ref<Entity> marker)
    : aiNode(std::move(order)), action(std::move(a)), indicator(std::move(marker)) {}

// Without an action the answer is a default vector, so callers need no null check of their own.
geom::Vec2 ActionVisualization::position() { return action ? action->currentPosition() : geom::Vec2(); }

}  // namespace vesker::control
