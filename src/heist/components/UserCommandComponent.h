// A character that takes orders from the player: its own actions, the definitions of its
// order tooltip and queued-order markers, the pointer's snap distances, the action offered
// under the pointer, the head of the marker chain, the facing-drag flags and the parameters
// of its character menu. Registered as "vesker.control.UserCommandComponent" (the command
// package, whose tables layer reads it).
//
// It owns the tooltip entity that shows the offered action: made poolable on first use from
// `possibleActionTooltipDefinition` and kept until `hideActionIndicator`. Its icon is the
// first descendant tagged "actionTooltipIcon" (pre-order), drawn by that child's sprite. The
// showing operations run every frame for the commanded characters, so they write a sprite's
// visibility and name and the transform's coordinates only on a change: a resting pointer
// raises no change flag. A definition without the icon child or its sprite is traced once,
// naming the definition, and the tooltip works without an icon.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "ecs/fwd.h"
#include "engine/rendering/sprites/fwd.h"
#include "geom/Vec2.h"

namespace vesker::control {

class UserCommandComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(UserCommandComponent)
public:
    using Engine = ecs::core::Engine;
    UserCommandComponent();
    std::string toString() const override { return "User Command"; }

    // Shows the tooltip with its icon hidden; `currentAction` and the parent stay.
    virtual void noTooltip(Engine* engine);
    // Shows the free tooltip at a world position.
    virtual void setActionIndicatorPosition(const geom::Vec2& position, Engine* engine);
    // Clears `currentAction`; takes the tooltip out of the engine (back to its pool) and
    // forgets it.
    virtual void hideActionIndicator(Engine* engine);
    // Makes sure the tooltip exists and is in the engine.
    virtual void showActionIndicator(Engine* engine);
    // Clears `currentAction`; the free tooltip shows "ui-menu-item-action-none".
    virtual void noPossibleAction(Engine* engine);
    // Offers the action (a PossibleAction record): the tooltip sits on the target's origin
    // when the definition's `snapIndicatorToTargetPosition` is true, else it is free; its
    // icon shows the definition's `menuItem`.
    virtual void possibleActionChanged(const runtime::Value& possibleAction, Engine* engine);
    // The last record of the marker chain, null for an empty chain.
    virtual runtime::Value getLastActionVisualization();

    runtime::Ref<runtime::Array> ownActionDefinitions;
    runtime::Ref<runtime::Array> behaviors;
    runtime::Value textNotificationDefinition;
    runtime::Value possibleActionTooltipDefinition;
    runtime::Ref<ecs::core::Entity> possibleActionTooltip;  // null until shown, and after hiding
    runtime::Value actionIndicatorDefinition;
    std::string idleStateName = "waitingForOrders";
    std::string selectionIndicatorTag = "selectionIndicator";
    double inactiveOpacity = 0.25;
    double activeOpacity = 0.5;
    double snapDistance = 1.0;                   // game units
    double snapDistanceForActionsOnSelf = 0.25;  // game units
    runtime::Value currentAction;                // a PossibleAction record or null
    double reach = 1.0;                          // game units
    runtime::Value nextActionVisualization;      // head of the marker chain (records linked by `next`)
    bool canStartDragging = false;
    bool dragging = false;
    runtime::Value characterMenuParameters;

private:
    ecs::core::Entity& ensureTooltip(Engine& engine);
    void setParent(ecs::core::Entity* parent);
    void showIcon(bool visible);
    void showIconNamed(const runtime::Value& name);

    runtime::Ref<tarnwick::engine::rendering::SpriteComponent> icon_;  // of the tooltip kept
};

}  // namespace vesker::control
