// A character's on-screen furniture: the ring menu of action icons around a selected crew
// member (made by the command system while the menu is open), and the identity and label
// data of a crew member (filled by the crew management, shown by the character-info system).
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"

namespace vesker::components {

class CharacterMenuComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(CharacterMenuComponent)
public:
    CharacterMenuComponent() = default;
    std::string toString() const override { return "CharacterMenuComponent"; }

    runtime::Value menuDefinition;
    runtime::Value iconDefinition;
    double holdToOpenTime = 0;  // seconds
    double animationProgress = 0;
    double animationDuration = 0.15;  // seconds
    runtime::Value actions;           // the offered PossibleAction records
    runtime::Value callback;          // gives the picked action as the character's order
    runtime::Ref<ecs::core::Entity> menu;
    runtime::Value currentlyVisibleAlternateActionIcons;
    int currentlyHovering = 0;
    bool close = false;
};

class CharacterInfoComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(CharacterInfoComponent)
public:
    CharacterInfoComponent() = default;
    std::string toString() const override { return "CharacterInfo"; }
    // A change shows or hides the info entity and its children; without one only the flag
    // changes.
    bool set_enabled(bool value) override;
    // Shows or hides the info entity's sprites and texts.
    void showLabels(bool value);
    virtual runtime::Value get_name();
    // Traces "Name changed from <old> to <new>" (also for the same name) and sets nameChanged.
    virtual runtime::Value set_name(const std::string& value);

    runtime::Value definition;
    std::string _name;  // empty reads null
    std::string quote;  // empty reads null
    double accuracy = 0;
    double speed = 0;
    double health = 0;
    bool nameChanged = false;
    std::string nick;  // empty reads null
    bool isMale = false;
    runtime::Ref<ecs::core::Entity> entity;  // the info entity (its labels)
    int currentLootCount = 0;
    runtime::Ref<ecs::core::Entity> infoParent;
    runtime::Ref<ecs::core::Entity> lootCounter;
    runtime::Ref<ecs::core::Entity> nameEnt;
    bool isGoon = false;
    bool selected = true;
    runtime::Ref<runtime::Array> itemIcons;
    runtime::Ref<runtime::Array> itemAmmoCounts;
    double timeSinceLastEquip = 0;                     // seconds
    double timeToShowItemIconsAfterEquipChange = 3.0;  // seconds
    runtime::Value inventoryChangedCallback;
    bool isNude = false;
    double nudeSuspectMultiplier = 10.0;
    runtime::Value visuals;
};

}  // namespace vesker::components
