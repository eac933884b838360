// What the crew can take away in a level: a lootable is looted where it stands (a timed
// "steal"), a packable must be packed before it is carried. Both carry the slots of an
// on-screen indicator, filled only by definition parameters of those names.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"

namespace vesker::components {

class LootableComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(LootableComponent)
public:
    LootableComponent() = default;
    // "Lootable", with " + pickable" when pickable.
    std::string toString() const override;
    // True when `_icon` has a sprite that is hidden.
    virtual bool isInvisible();

    double lootingTime = 1.0;
    runtime::Value indicatorDefinition;
    bool noIndicator = false;
    runtime::Value replaceWith;
    runtime::Value replaceWithNothing;
    runtime::Value spawnWhenLooted;
    bool pickable = false;
    runtime::Ref<ecs::core::Entity> _base;
    runtime::Ref<ecs::core::Entity> _icon;
    runtime::Ref<ecs::core::Entity> _value;
    runtime::Ref<ecs::core::Entity> _name;
    bool looted = false;
};

class PackableComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(PackableComponent)
public:
    PackableComponent() = default;
    std::string toString() const override { return "Packable"; }
    virtual bool isInvisible();

    double duration = 0.0;
    runtime::Value indicatorDefinition;
    bool noIndicator = false;
    runtime::Value replaceWith;
    runtime::Value spawnWhenPacked;
    runtime::Ref<ecs::core::Entity> _base;
    runtime::Ref<ecs::core::Entity> _icon;
    runtime::Ref<ecs::core::Entity> _value;
    runtime::Ref<ecs::core::Entity> _name;
    bool packed = false;
};

}  // namespace vesker::components
