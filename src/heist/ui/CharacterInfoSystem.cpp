/*
 * Gives each character node an info entity on screen and keeps its labels current. nodeAdded
 * creates the entity, fills in the labels and subscribes to the inventory, so item icons are
 * redrawn on the inventory's signal, while updateNode polls the selection and the loot total.
 * CharacterInfoComponent carries the state these steps share: the label entities, the last loot
 * total written and the last selection handled. nodeRemoved undoes the work in turn, unsubscribing
 * first and then putting hidden labels back before the entity leaves the engine.
 */
#include "heist/ui/CharacterInfoSystem.h"

#include <string>
#include <vector>

#include "ecs/core/Engine.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/ui/Package.h"
#include "heist/ui/Parts.h"
#include "runtime/Objects.h"

namespace vesker::ui {

using components::CharacterInfoComponent;
using components::InventoryComponent;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::SpriteComponent;
namespace te = tarnwick::engine;

QUENDREL_DEFINE_NODE(CharacterInfoNode, transform, info, inventory, rigidBody)

QUENDREL_DEFINE_CLASS(CharacterInfoSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CharacterInfoSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CharacterInfoSystem>(); });
                      })

namespace {

constexpr double kIconSpacing = 15;
constexpr int kEquippedTint = 0xFFFF00;
const std::string kLoot = "loot";

Ref<runtime::Array> entities(const std::vector<Entity*>& list) {
    auto out = runtime::newArray();
    for (Entity* e : list) out->push(Value(e));
    return out;
}

// Gives null for a missing list, an index past the end or an element that is no entity. The
// ammunition labels may be fewer than the icons, and showCount accepts the null that results.
Entity* at(const Ref<runtime::Array>& list, std::size_t i) {
    return list && i < list->items.size() ? list->items[i].as<Entity>() : nullptr;
}

std::size_t sizeOf(const Ref<runtime::Array>& list) { return list ? list->items.size() : 0; }

PixelTextComponent* textOn(Entity* e) { return e ? e->get<PixelTextComponent>() : nullptr; }

// Does nothing when the entity or its text component is missing, so a definition may leave a label
// out.
void setText(Entity* e, const std::string& text) {
    if (PixelTextComponent* t = textOn(e)) t->set_text(text);
}

}  // namespace

void CharacterInfoSystem::addToEngine(ecs::core::Engine& e, te::GameServices* g, platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    // May be null here; nodeAdded looks the system up again, so one that joins later is still
    // found.
    goonManager = e.getSystem<systems::GoonManagementSystem>();
}

// Labels still shown go now: their inventory listeners would outlive the system.
void CharacterInfoSystem::removeFromEngine(ecs::core::Engine& e) {
    // Comes before the base class call because nodeRemoved works through the engine.
    for (CharacterInfoNode* node : nodes()) nodeRemoved(node);
    ListIteratingSystemOf::removeFromEngine(e);
    goonManager = nullptr;
    placed.clear();
}

// The order matters: the name is written before the entity enters the engine, the crew labels are
// sorted out after it, since that step removes entities from the engine, and the icon lists must
// be filled before the icons are drawn.
void CharacterInfoSystem::nodeAdded(CharacterInfoNode* node) {
    CharacterInfoComponent& info = *node->info;
    info.selected = false;
    goonManager = engine->getSystem<systems::GoonManagementSystem>();
    const geom::Vec2 p = screenPointOf(game, engine, node->transform->get_position(), "CharacterInfoSystem");
    Ref<Entity> entity = placed.create(info.definition, p.x, p.y);
    if (auto* body = entity->get<te::physics::RigidBodyComponent>())
        body->copyPositionFrom = Ref<te::physics::RigidBodyComponent>(node->rigidBody);
    else
        traceMissing(game, info.definition, "RigidBodyComponent");
    info.entity = entity;
    nameLabels(*node);
    auto* team = node->entity->get<te::game::TeamComponent>();
    if (!team) traceMissing(game, node->entity->definition(), "TeamComponent (the labels of a character outside the crew)");
    info.isGoon = team && team->name == "goons";
    info.lootCounter = Ref<Entity>(childOf(game, entity.get(), "infoLootCounter"));
    // Remembered because hiding a label detaches it from its parent. The name label is put back
    // under this same parent, so the definition has to keep both labels under one.
    info.infoParent = Ref<Entity>(info.lootCounter ? info.lootCounter->parent() : nullptr);
    engine->addEntity(entity.get());
    crewLabels(*node);
    // Icons and ammunition labels are paired by index: count k belongs to icon k.
    info.itemIcons = entities(entity->getChildEntitiesByTag(std::string("itemIcon")));
    info.itemAmmoCounts = entities(entity->getChildEntitiesByTag(std::string("itemAmmoCount")));
    if (sizeOf(info.itemAmmoCounts) < sizeOf(info.itemIcons))
        traceMissing(game, info.definition, "\"itemAmmoCount\" child for every \"itemIcon\"");
    // Kept in the component because nodeRemoved needs the same function value to unsubscribe. It
    // captures the bare node pointer and so must be removed before the node goes.
    info.inventoryChangedCallback = Value(runtime::newFunction([this, node](runtime::Args) {
        updateEquipmentIcons(node);
        return Value();
    }));
    node->inventory->changed.add(ecs::signals::Signal1<InventoryComponent*>::Callback::value(info.inventoryChangedCallback));
    positionEquipmentIcons(node);
    // The signal reports later changes; the items already carried need this first drawing.
    updateEquipmentIcons(node);
    // Claims the labels are shown, which is true now that the entity is in the engine. For an
    // unselected character the next call then sees a change from true to false and takes them out;
    // for a selected one it sees no change and leaves them.
    info.selected = true;
    handleNameAndLootVisibility(node);
    // Switched off before its labels existed (a person the crew does not see yet): they start
    // hidden, as switching it off hides them.
    if (!info.enabled()) info.showLabels(false);
}

// The name label; a placeholder name becomes a random male one (kept without a crew system).
void CharacterInfoSystem::nameLabels(CharacterInfoNode& node) {
    CharacterInfoComponent& info = *node.info;
    info.nameEnt = Ref<Entity>(childOf(game, info.entity.get(), "infoName"));
    // The drawn name is stored in the component, so it is no longer a placeholder when labels are
    // next made for it.
    if (info._name == "Default" || info._name.empty()) {
        if (goonManager)
            info.set_name(goonManager->getName(true));
        else
            game->firstReport("WARNING: CharacterInfoSystem: no GoonManagementSystem, the placeholder name stays");
    }
    setText(info.nameEnt.get(), info._name);
}

// The loot counter and quick key of a crew member; other characters lose them and the row.
void CharacterInfoSystem::crewLabels(CharacterInfoNode& node) {
    CharacterInfoComponent& info = *node.info;
    Entity* quickKey = childOf(game, info.entity.get(), "infoQuickKey");
    if (!info.isGoon) {
        // Out of the engine but kept as children, so a pooled info entity comes back whole.
        for (Entity* e : {info.lootCounter.get(), quickKey, childOf(game, info.entity.get(), "itemRow")})
            if (e) engine->removeEntity(e, false);
        // The loot total is left unset here, as updateNode does not read it for characters outside
        // the crew.
        return;
    }
    // The starting value that updateNode compares later totals with.
    info.currentLootCount = node.inventory->getTotalAmountOfType(kLoot);
    setText(info.lootCounter.get(), "$" + std::to_string(info.currentLootCount));
    PixelTextComponent* key = textOn(quickKey);
    if (!key) return;
    auto* keys = engine->getSystem<te::control::KeyboardSelectionSystem>();
    // The code -1 stands for no quick key. With no code, or a code without a label, the text is
    // disabled below, so a pooled entity does not show the key of its previous owner.
    const int code = keys ? keys->getQuickKeyForEntity(node.entity) : -1;
    const std::optional<std::string> label = code != -1 ? keyLabel(code) : std::nullopt;
    if (label) key->set_text(*label);
    key->set_enabled(label.has_value());
}

// While the labels are off nothing is tracked. A selection change in that time is caught on the
// first update after they return, because the comparison is with the last state handled.
void CharacterInfoSystem::updateNode(CharacterInfoNode* node, double) {
    CharacterInfoComponent& info = *node->info;
    if (!info.enabled()) return;
    handleNameAndLootVisibility(node);
    if (!info.isGoon) return;
    const int total = node->inventory->getTotalAmountOfType(kLoot);
    // The text is rewritten on a change only: a total going from 200 to 250 writes "$250", and a
    // steady 250 writes nothing.
    if (total == info.currentLootCount) return;
    info.currentLootCount = total;
    setText(info.lootCounter.get(), "$" + std::to_string(total));
}

void CharacterInfoSystem::handleNameAndLootVisibility(CharacterInfoNode* node) {
    CharacterInfoComponent& info = *node->info;
    auto* selectable = node->entity->get<te::control::SelectableComponent>();
    const bool selected = selectable && selectable->selected;
    if (selected == info.selected) return;
    info.selected = selected;
    // The loot counter is passed over outside the crew, where crewLabels has removed it and
    // selecting the character must not bring it back.
    for (Entity* label : {info.isGoon ? info.lootCounter.get() : nullptr, info.nameEnt.get()}) {
        if (!label) continue;
        if (selected && !label->alive) {
            engine->addEntity(label);
            // Needed because the removal below detaches the label, unlike the removals in
            // crewLabels, which pass false to keep the parent.
            label->set_parent(info.infoParent.get());
        } else if (!selected && label->alive) {
            engine->removeEntity(label);
        }
    }
}

void CharacterInfoSystem::positionEquipmentIcons(CharacterInfoNode* node) {
    const Ref<runtime::Array>& icons = node->info->itemIcons;
    for (std::size_t i = 0; i < sizeOf(icons); ++i)
        if (auto* t = at(icons, i)->get<te::core::TransformComponent>())
            t->localPositionFromValues(kIconSpacing * static_cast<double>(i), t->get_localPosition().y);
}

// Items and icons are counted separately: i walks the inventory, and k moves on when an item is
// shown. With three icons and the items coin (no sprite), gun and key, the gun takes icon 0, the
// key icon 1, and icon 2 is hidden. Items beyond the last icon are not shown.
void CharacterInfoSystem::updateEquipmentIcons(CharacterInfoNode* node) {
    CharacterInfoComponent& info = *node->info;
    InventoryComponent& inventory = *node->inventory;
    std::size_t k = 0;
    const std::size_t slots = sizeOf(info.itemIcons);
    // A copy, so the loop does not depend on the inventory's own list staying unchanged; a missing
    // list reads as empty.
    const std::vector<Value> items = inventory.items ? inventory.items->items : std::vector<Value>{};
    for (std::size_t i = 0; i < items.size() && k < slots; ++i) {
        Entity* item = items[i].as<Entity>();
        auto* c = item ? item->get<components::ItemComponent>() : nullptr;
        if (!c || !c->showInInventory || c->inventorySpriteName.empty()) continue;
        Entity* icon = at(info.itemIcons, k);
        // Kept up to date while the labels are switched off (a person the crew does not see),
        // but drawn only while they are on.
        SpriteComponent::setVisibility(icon, info.enabled());
        if (auto* sprite = icon->get<SpriteComponent>()) {
            sprite->set_name(c->inventorySpriteName);
            sprite->set_alpha(1.0);
            // Set both ways, because the icon may have shown an equipped item before.
            sprite->set_tint(inventory.hasItemEquipped(item) ? kEquippedTint : 0xFFFFFF);
        }
        showCount(at(info.itemAmmoCounts, k), inventory, item, info.enabled());
        ++k;
    }
    for (; k < slots; ++k) {
        SpriteComponent::setVisibility(at(info.itemIcons, k), false);
        setText(at(info.itemAmmoCounts, k), "");
    }
    positionEquipmentIcons(node);
}

// The rounds left beside an equipped weapon that uses ammunition; otherwise no count.
void CharacterInfoSystem::showCount(Entity* label, InventoryComponent& inventory, Entity* item, bool shown) {
    if (!label) return;
    // The caller has already checked that the item has an ItemComponent. The weapon data sits on
    // the equipped entity, so an item without one gets no count.
    Entity* equipped = item->get<components::ItemComponent>()->equippedEntity.get();
    auto* weapon = equipped ? equipped->get<components::WeaponComponent>() : nullptr;
    PixelTextComponent* text = textOn(label);
    if (!weapon || weapon->infiniteAmmo || weapon->ammoType.empty()) {
        SpriteComponent::setVisibility(label, false);
        if (text) text->set_text("");
        return;
    }
    SpriteComponent::setVisibility(label, shown);
    if (!text) return;
    text->set_enabled(shown);
    // Counts the whole inventory by ammunition type, so two weapons that share a type show the
    // same number.
    const std::string count = std::to_string(inventory.getTotalAmountOfType(weapon->ammoType));
    text->set_text(count);
    // Hides the character sprites left over from a longer text: going from "100" to "99", the
    // sprite at index 2 is switched off.
    for (std::size_t i = count.size(); i < text->characterEntities.size(); ++i)
        if (auto* sprite = text->characterEntities[i]->get<SpriteComponent>()) sprite->set_visible(false);
}

// Leaves the ammunition labels as they are, and lasts until the next updateEquipmentIcons.
void CharacterInfoSystem::hideAllEquipmentIcons(CharacterInfoNode* node) {
    for (std::size_t i = 0; i < sizeOf(node->info->itemIcons); ++i)
        SpriteComponent::setVisibility(at(node->info->itemIcons, i), false);
}

void CharacterInfoSystem::nodeRemoved(CharacterInfoNode* node) {
    CharacterInfoComponent& info = *node->info;
    // Must happen while the component still holds the callback, which is cleared next.
    node->inventory->changed.remove(ecs::signals::Signal1<InventoryComponent*>::Callback::value(info.inventoryChangedCallback));
    info.inventoryChangedCallback = Value();
    // A label hidden by deselection has no parent at this point. It goes back under the info
    // entity so that the two leave together.
    for (Entity* label : {info.lootCounter.get(), info.nameEnt.get()})
        if (label && !label->parent()) label->set_parent(info.infoParent.get());
    if (Entity* entity = info.entity.get()) {
        // Ends the following, so that a pooled info entity keeps no hold on this character's body.
        if (auto* body = entity->get<te::physics::RigidBodyComponent>()) body->copyPositionFrom = nullptr;
        engine->removeEntity(entity);
    }
    info.entity = nullptr;
    info.nameEnt = nullptr;
    info.lootCounter = nullptr;
    info.infoParent = nullptr;
}

}  // namespace vesker::ui
