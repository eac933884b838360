// Indicators (default priority 6): an entity with an IndicatorComponent and a sprite gets a
// light-yellow copy of its sprite (the icon) and up to two texts (above: the overwrite or
// "$" and the item's name; below: the overwrite or the item's amount, "$ " first for loot),
// all child entities. They show while the entity is the target of a crew member's offered
// action (the last crew member with one decides) or, for entities that take no orders, while
// the pointer rests on the icon; and only while allowed: while the entity is seen (line of
// sight), or for good once it has been seen (discovery). See the component for the modes.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"

namespace vesker::rules {

// Both requirements (the default) and `requiresLineOfSight` alone: shown only while seen,
// with sight components added to the entity. `requiresDiscovery` alone: both become true
// (shown once seen, then always, and never hidden by the fog again). Neither: always allowed.
class IndicatorComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(IndicatorComponent)
public:
    IndicatorComponent() = default;
    // Visible when allowed and not already; hide needs no allowance.
    virtual void show();
    virtual void hide();

    bool requiresLineOfSight = true;
    bool requiresDiscovery = true;
    std::string overwriteAbove;
    std::string overwriteBelow;
    runtime::Value iconDefinition;
    runtime::Value aboveTextDefinition;
    runtime::Value belowTextDefinition;
    runtime::Ref<ecs::core::Entity> icon;
    runtime::Ref<ecs::core::Entity> aboveContent;  // null without an above text
    runtime::Ref<ecs::core::Entity> belowContent;
    bool allowVisibility = false;  // recomputed every frame
    bool visible = true;

    void setShown(bool shown);  // the icon and texts, without touching `visible`
};

struct IndicatorNode : ecs::core::Node {
    IndicatorComponent* indicator = nullptr;
    tarnwick::engine::rendering::SpriteComponent* sprite = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class IndicatorSystem : public ecs::tools::ListIteratingSystemOf<IndicatorNode> {
    QUENDREL_CLASS(IndicatorSystem)
public:
    void update(double dt) override;
    void updateNode(IndicatorNode* node, double dt) override;
    void nodeAdded(IndicatorNode* node) override;
    void nodeRemoved(IndicatorNode* node) override;

private:
    runtime::Ref<ecs::core::Entity> addChild(ecs::core::Entity* parent, const runtime::Value& definition);
    void addHoverCallbacks(IndicatorNode& node);
    void requireSight(ecs::core::Entity* entity);
};

}  // namespace vesker::rules
