// Off-screen alerts: a marker on the border of the view that points at a target (an entity's
// transform or a fixed point) while the target is out of sight, and pans the camera to it when
// clicked. A marker is three entities: the alert entity (place, turn, click area), a base
// child that turns with it and an optional icon child that stays upright. Markers come from
// entity definitions with an OffscreenAlertComponent and from the AI step "offscreenAlert"
// (OffscreenAlertAINode); OffscreenAlertSystem builds, places and removes them.
#pragma once

#include <optional>
#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "ecs/core/Node.h"
#include "engine/ai/AINode.h"
#include "engine/core/TransformComponent.h"
#include "geom/Vec2.h"

namespace vesker::ui {

class OffscreenAlertComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(OffscreenAlertComponent)
public:
    OffscreenAlertComponent() = default;
    std::string toString() const override { return "Offscreen Alert"; }

    runtime::Value baseDefinition;  // the base child's definition; null: an entity with a transform only
    runtime::Value iconDefinition;  // null: no icon child
    double lifetime = 2.0;          // seconds; 0 or less: no timed removal
    runtime::Ref<tarnwick::engine::core::TransformComponent> targetTransform;  // read every frame
    std::optional<geom::Vec2> targetPosition;  // the fixed target, used without targetTransform
    bool useParentAsTarget = false;
    bool detachFromParent = true;
    int baseTint = 0xFFFFFF;  // 0xFFFFFF leaves the base sprite's tint alone
    bool copyParentSpriteSheetAndName = false;
    runtime::Ref<ecs::core::Entity> mainEntity;  // the three set while the marker is in the engine
    runtime::Ref<ecs::core::Entity> baseEntity;
    runtime::Ref<ecs::core::Entity> iconEntity;
    bool targetVisible = false;  // the target was inside the rectangle last update: hidden
};

// A field-less marker component of the package.
class FragCounterComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(FragCounterComponent)
public:
    FragCounterComponent() = default;
};

struct OffscreenAlertNode : ecs::core::Node {
    OffscreenAlertComponent* alert = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The plan step that spawns a marker; done after one call, and the next step may run in the
// same frame.
class OffscreenAlertAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(OffscreenAlertAINode)
public:
    OffscreenAlertAINode(runtime::Ref<ecs::core::Entity> target, runtime::Value baseDefinition,
                         runtime::Value iconDefinition);
    // {"name": "offscreenAlert", "params": {target, baseDefinition, iconDefinition}}
    runtime::Value toStep() override;

    runtime::Ref<ecs::core::Entity> target;
    runtime::Value baseDefinition;
    runtime::Value iconDefinition;
};

}  // namespace vesker::ui
