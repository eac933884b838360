/*
 * Shows the player's offered order through one tooltip entity per character. The showing
 * operations first call `ensureTooltip`, which creates the entity when there is none, remembers
 * its icon sprite in `icon_` and puts it in the engine; they then adjust parent, position and
 * icon. Hiding drops entity and sprite together, so the next showing call builds both again. Where
 * `currentAction` changes, it is written before the engine is tested, so a null engine still
 * updates the offer.
 */
#include "heist/components/UserCommandComponent.h"

#include <unordered_set>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/Conversions.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::control {

using components::Truth;
using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::SpriteComponent;

QUENDREL_DEFINE_CLASS(UserCommandComponent, "vesker.control.UserCommandComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<UserCommandComponent>& b) {
                          QUENDREL_FIELDS(b, ownActionDefinitions, behaviors, textNotificationDefinition,
                                          possibleActionTooltipDefinition);
                          VESKER_FIELDS_AS(b, components::EntityOrNull, possibleActionTooltip);
                          QUENDREL_FIELDS(b, actionIndicatorDefinition);
                          VESKER_FIELDS_AS(b, components::Text, idleStateName, selectionIndicatorTag);
                          QUENDREL_FIELDS(b, inactiveOpacity, activeOpacity, snapDistance,
                                          snapDistanceForActionsOnSelf, currentAction, reach,
                                          nextActionVisualization);
                          VESKER_FIELDS_AS(b, Truth, canStartDragging, dragging);
                          QUENDREL_FIELDS(b, characterMenuParameters);
                          QUENDREL_METHODS(b, noTooltip, setActionIndicatorPosition, hideActionIndicator,
                                           showActionIndicator, noPossibleAction, possibleActionChanged,
                                           getLastActionVisualization);
                          b.constructor(tarnwick::engine::componentConstructor<UserCommandComponent>());
                      })

UserCommandComponent::UserCommandComponent() : ownActionDefinitions(runtime::newArray()), behaviors(runtime::newArray()) {}

namespace {
constexpr const char* kIconTag = "actionTooltipIcon";

// One trace line per tooltip definition that lacks its icon.
void traceMissingIcon(const Value& definition) {
    // Static, so shared by all components for the whole run: ten characters with the same
    // definition object give one trace line, not ten.
    static std::unordered_set<const runtime::Object*> traced;
    if (!traced.insert(definition.heap()).second) return;
    const Value name = runtime::getField(definition, "definitionVarName");
    TRACE("WARNING: UserCommandComponent: the tooltip definition " +
          (name.isNull() ? runtime::toString(definition) : runtime::toString(name)) + " has no \"" + kIconTag +
          "\" child with a SpriteComponent; the tooltip shows no icon");
}
}  // namespace

// Creating and adding are separate steps. A tooltip that is kept but no longer alive is added to
// the engine again, without a new entity or another search for the icon.
Entity& UserCommandComponent::ensureTooltip(Engine& engine) {
    if (!possibleActionTooltip) {
        // A character without a tooltip definition gets a bare tooltip (no pool to keep it in).
        const bool pooled = !possibleActionTooltipDefinition.isNull();
        possibleActionTooltip = Entity::create(possibleActionTooltipDefinition, nullptr, pooled);
        const auto icons = possibleActionTooltip->getChildEntitiesByTag(std::string(kIconTag));
        // `icon_` is null both when no child has the tag and when the first tagged child has no
        // sprite; later tagged children are not tried.
        icon_ = runtime::Ref<SpriteComponent>(icons.empty() ? nullptr : icons.front()->get<SpriteComponent>());
        if (!icon_) traceMissingIcon(possibleActionTooltipDefinition);
    }
    if (!possibleActionTooltip->alive) engine.addEntity(possibleActionTooltip.get());
    return *possibleActionTooltip;
}

// Dereferences the tooltip without a test, so `ensureTooltip` must have run first. An unchanged
// parent is not set again, since callers may repeat this every frame.
void UserCommandComponent::setParent(Entity* parent) {
    if (possibleActionTooltip->parent() != parent) possibleActionTooltip->set_parent(parent);
}

void UserCommandComponent::showIcon(bool visible) {
    if (icon_ && icon_->get_visible() != visible) icon_->set_visible(visible);
}

// Makes the icon visible before naming it, because `noTooltip` may have hidden it earlier.
void UserCommandComponent::showIconNamed(const Value& name) {
    showIcon(true);
    if (!icon_) return;
    // Compared as it is, so a resting pointer makes no text.
    if (name.isString() ? icon_->get_name() != name.asString() : icon_->get_name() != runtime::toString(name))
        icon_->set_name(runtime::toString(name));
}

void UserCommandComponent::showActionIndicator(Engine* engine) {
    if (engine) ensureTooltip(*engine);
}

void UserCommandComponent::hideActionIndicator(Engine* engine) {
    // Cleared first, so the offer is gone even when no tooltip was ever shown.
    currentAction = Value();
    if (!possibleActionTooltip) return;
    // The local reference holds the entity until `removeEntity` is done, while the component has
    // already given it up. With a null engine the tooltip is forgotten without being removed from
    // one.
    runtime::Ref<Entity> tooltip = std::move(possibleActionTooltip);
    icon_ = nullptr;
    if (tooltip->alive && engine) engine->removeEntity(tooltip.get());
}

void UserCommandComponent::noTooltip(Engine* engine) {
    if (!engine) return;
    ensureTooltip(*engine);
    showIcon(false);
}

void UserCommandComponent::noPossibleAction(Engine* engine) {
    // No action is offered from here on, yet the tooltip stays up with the "none" icon, unlike in
    // `hideActionIndicator`.
    currentAction = Value();
    if (!engine) return;
    ensureTooltip(*engine);
    setParent(nullptr);
    showIconNamed(Value("ui-menu-item-action-none"));
}

void UserCommandComponent::possibleActionChanged(const Value& possibleAction, Engine* engine) {
    currentAction = possibleAction;
    if (!engine) return;
    Entity& tooltip = ensureTooltip(*engine);
    const Value definition = runtime::getField(possibleAction, "definition");
    const Value snap = runtime::getField(definition, "snapIndicatorToTargetPosition");
    // Only a real boolean true snaps; a missing field, a number 1 or the text "true" leaves the
    // tooltip free.
    if (snap.isBool() && snap.asBool()) {
        // The coordinates are local, so zero places the tooltip on the origin of the parent set
        // next.
        if (auto* transform = tooltip.get<TransformComponent>()) transform->localPositionFromValues(0, 0);
        setParent(runtime::getField(possibleAction, "target").as<Entity>());
    } else {
        // Only the parent is dropped here; the place of a free tooltip comes from
        // `setActionIndicatorPosition`.
        setParent(nullptr);
    }
    showIconNamed(runtime::getField(definition, "menuItem"));
}

void UserCommandComponent::setActionIndicatorPosition(const geom::Vec2& position, Engine* engine) {
    if (!engine) return;
    Entity& tooltip = ensureTooltip(*engine);
    // The parent goes first: the coordinates written below are local, and mean a world position
    // only when there is no parent.
    setParent(nullptr);
    if (auto* transform = tooltip.get<TransformComponent>()) transform->localPositionFromValues(position.x, position.y);
}

Value UserCommandComponent::getLastActionVisualization() {
    Value current = nextActionVisualization;
    if (current.isNull()) return current;
    // Follows `next` until it is null, so a chain A, B, C gives C and a single record gives
    // itself. The chain must end; a link back to an earlier record would keep the loop running.
    for (Value next = runtime::getField(current, "next"); !next.isNull(); next = runtime::getField(current, "next"))
        current = next;
    return current;
}

}  // namespace vesker::control
