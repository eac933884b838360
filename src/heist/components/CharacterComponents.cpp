/*
 * Registers the menu and info components of a character and carries the info component's
 * behaviour. Switching the info component on or off goes through set_enabled, which passes the new
 * state to showLabels and, when switching on, has the inventory callback redo the item icons. Name
 * changes made through set_name raise nameChanged, and the empty name stands for null throughout.
 */
#include "heist/components/CharacterComponents.h"

#include <functional>

#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/Conversions.h"
#include "heist/components/Package.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace vesker::components {

using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(CharacterMenuComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<CharacterMenuComponent>& b) {
                          QUENDREL_FIELDS(b, menuDefinition, iconDefinition, holdToOpenTime, animationProgress,
                                          animationDuration, actions, callback);
                          VESKER_FIELDS_AS(b, EntityOrNull, menu);
                          QUENDREL_FIELDS(b, currentlyVisibleAlternateActionIcons, currentlyHovering);
                          VESKER_FIELDS_AS(b, Truth, close);
                          b.constructor(componentConstructor<CharacterMenuComponent>());
                      })

QUENDREL_DEFINE_CLASS(CharacterInfoComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<CharacterInfoComponent>& b) {
                          QUENDREL_FIELDS(b, definition);
                          // Writing name goes through set_name, while a write to the plain field
                          // _name below changes only the text: no trace, and nameChanged stays as
                          // it was.
                          QUENDREL_PROPERTY(b, name);
                          VESKER_FIELDS_AS(b, TextOrNull, _name, quote);
                          QUENDREL_FIELDS(b, accuracy, speed, health);
                          VESKER_FIELDS_AS(b, Truth, nameChanged);
                          VESKER_FIELDS_AS(b, TextOrNull, nick);
                          VESKER_FIELDS_AS(b, Truth, isMale);
                          VESKER_FIELDS_AS(b, EntityOrNull, entity);
                          QUENDREL_FIELDS(b, currentLootCount);
                          VESKER_FIELDS_AS(b, EntityOrNull, infoParent, lootCounter, nameEnt);
                          VESKER_FIELDS_AS(b, Truth, isGoon, selected);
                          QUENDREL_FIELDS(b, itemIcons, itemAmmoCounts, timeSinceLastEquip,
                                          timeToShowItemIconsAfterEquipChange, inventoryChangedCallback);
                          VESKER_FIELDS_AS(b, Truth, isNude);
                          QUENDREL_FIELDS(b, nudeSuspectMultiplier, visuals);
                          b.constructor(componentConstructor<CharacterInfoComponent>());
                      })

// Switched on again, the labels show what the character carries now: the icons were kept up
// to date but hidden while off, and showing the whole info entity shows every icon slot.
bool CharacterInfoComponent::set_enabled(bool value) {
    // Writing the current state again stops here, so the labels are not touched and the callback
    // does not run a second time.
    if (value == _enabled) return value;
    _enabled = value;
    showLabels(value);
    // This has to follow showLabels, which would otherwise turn the slots hidden by the refresh
    // visible again.
    if (value) runtime::callSafely(inventoryChangedCallback, {}, "CharacterInfo: the labels' refresh");
    return value;
}

// Does not touch _enabled, so a caller can hide the labels of a component that stays enabled.
// Without an info entity there is nothing to switch.
void CharacterInfoComponent::showLabels(bool value) {
    if (!entity) return;
    tarnwick::engine::rendering::SpriteComponent::setVisibility(entity.get(), value);
    // The texts lay their characters out again later, visible: they are switched with it.
    std::function<void(ecs::core::Entity&)> texts = [&](ecs::core::Entity& e) {
        if (auto* text = e.get<tarnwick::engine::rendering::PixelTextComponent>()) text->set_enabled(value);
        for (const auto& child : e.children()) texts(*child);
    };
    texts(*entity);
}

runtime::Value CharacterInfoComponent::get_name() { return TextOrNull::to(_name); }

runtime::Value CharacterInfoComponent::set_name(const std::string& value) {
    // Traced before the assignment, while _name still holds the old text. A first name "Ann" gives
    // "Name changed from null to Ann".
    TRACE("Name changed from " + printed(_name) + " to " + printed(value));
    _name = value;
    nameChanged = true;
    // Read back through the getter, so writing an empty name returns null and not an empty text.
    return get_name();
}

}  // namespace vesker::components
