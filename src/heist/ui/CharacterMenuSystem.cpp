/*
 * Opens a ring of action icons round a character and closes it again. nodeAdded places the menu
 * entity, and updateIcons gives each non-empty group of actions a slot, its first action as the
 * main icon and the others as alternates further out on the same ray. Handlers on the icons share
 * an Icon context and change the CharacterMenuComponent: click asks for closing, enter and leave
 * keep a hover count, and updateNode acts on both. nodeRemoved takes the menu out and erases the
 * ring, whose token makes handlers still held elsewhere do nothing.
 */
#include "heist/ui/CharacterMenuSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/core/GarbageComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/services/GameServices.h"
#include "heist/components/ItemComponent.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/ui/Package.h"
#include "heist/ui/Parts.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace vesker::ui {

using components::CharacterMenuComponent;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::control::ClickableComponent;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::SpriteComponent;
namespace te = tarnwick::engine;

// The code below does not read ai, userCommand or selectable; listing them limits the menu to
// characters that have them.
QUENDREL_DEFINE_NODE(CharacterMenuNode, ai, transform, userCommand, selectable, characterMenu, inventory, rigidBody)

QUENDREL_DEFINE_CLASS(CharacterMenuSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CharacterMenuSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CharacterMenuSystem>(); });
                      })

namespace {

constexpr double kRadius = 90;
// Added to the radius for each alternate: the main icon sits at 90, the first alternate at 140,
// the second at 190.
constexpr double kRayStep = 50;
constexpr double kAlternateScale = 0.5;
// The look an icon takes when the pointer leaves it. Before the first hover it has the look of its
// definition.
constexpr double kLeftAlpha = 0.85;
constexpr int kLeftTint = 0x8D8985;
constexpr const char* kRow1 = "characterMenuIconTooltipRow1";
constexpr const char* kRow2 = "characterMenuIconTooltipRow2";
constexpr const char* kIconSprite = "characterMenuIcon";
constexpr const char* kQuickKey = "characterMenuIconQuickKey";
constexpr const char* kAmount = "characterMenuIconAmount";

// Turns v about the origin and keeps its length, so repeated turns stay on the ring: (1, 0) turned
// by a quarter circle gives (0, 1).
Vec2 rotated(const Vec2& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Value definitionField(const Value& action, const char* key) {
    return runtime::content::get(runtime::content::get(action, "definition"), key);
}

}  // namespace

// What an icon's handlers work on. The entities are the ring's, alive while its token is.
struct CharacterMenuSystem::Icon {
    Value action;
    Entity* icon;
    // Kept alive by the ring's own list of alternates; the icons of one group point to the same
    // array.
    runtime::Array* alternates;
    CharacterMenuComponent* characterMenu;
    // True for the first action of a group, whose icon opens the alternates when hovered.
    bool isMain;
    Entity* menu;
    bool hasName;  // tooltip row 1 is shown only for an action with a name
};

CharacterMenuSystem::CharacterMenuSystem() = default;
CharacterMenuSystem::~CharacterMenuSystem() = default;

void CharacterMenuSystem::init() {
    ListIteratingSystemOf::init();
    clickAndSelectSystem = engine->getSystem<te::control::ClickAndSelectSystem>();
    // Required, not just looked up, because updateNode uses it without a null test.
    trackers_ = &requireSystem<te::control::PointerTrackerSystem>();
}

// A ring still open goes now: its handlers would outlive the system.
void CharacterMenuSystem::removeFromEngine(ecs::core::Engine& e) {
    // Comes before the base class call because nodeRemoved works through the engine.
    for (CharacterMenuNode* node : nodes()) nodeRemoved(node);
    ListIteratingSystemOf::removeFromEngine(e);
    clickAndSelectSystem = nullptr;
    trackers_ = nullptr;
    placed.clear();
    looks_.clear();
}

void CharacterMenuSystem::updateNode(CharacterMenuNode* node, double) {
    CharacterMenuComponent& menu = *node->characterMenu;
    auto* tracker = trackers_->getPrimaryPointer();
    // A press counts as outside when no icon is hovered. Both a primary press and a secondary
    // release count, unless the menu is already marked as garbage.
    const bool offPress = tracker && menu.currentlyHovering == 0 &&
                          (tracker->pointer->pressed || tracker->pointer->secondaryUp) && menu.menu &&
                          !menu.menu->has<te::core::GarbageComponent>();
    if (menu.close || offPress) {
        if (menu.menu) menu.menu->add(te::core::GarbageComponent::reusableInstance());
        // Taking the component off ends the node, and nodeRemoved does the rest of the closing.
        // The return follows at once because the reference above is to the component just removed.
        node->entity->remove<CharacterMenuComponent>();
        return;
    }
    if (menu.animationDuration > menu.animationProgress)
        updateMenuScale(node, game->getUnadjustedFrameTime());
}

// The scale is the elapsed share of the duration: with a duration of 0.2, a progress of 0.05 gives
// 0.25, and a step that would reach 0.25 is held at 0.2 and gives 1. A duration of zero gives full
// size at once.
void CharacterMenuSystem::updateMenuScale(CharacterMenuNode* node, double dt) {
    CharacterMenuComponent& menu = *node->characterMenu;
    menu.animationProgress = std::max(0.0, std::min(menu.animationProgress + dt, menu.animationDuration));
    const double s = menu.animationDuration > 0 ? std::clamp(menu.animationProgress / menu.animationDuration, 0.0, 1.0)
                                                : 1.0;
    auto* transform = menu.menu ? menu.menu->get<te::core::TransformComponent>() : nullptr;
    if (!transform) return;
    const Vec2& scale = transform->get_localScale();
    // Writes on a difference only, so an unchanged scale does not touch the transform.
    if (scale.x != s || scale.y != s) transform->localScaleFromValues(s, s);
}

void CharacterMenuSystem::nodeAdded(CharacterMenuNode* node) {
    CharacterMenuComponent& characterMenu = *node->characterMenu;
    const Vec2 at = screenPointOf(game, engine, node->transform->get_position(), "CharacterMenuSystem");
    Ref<Entity> menu = placed.create(characterMenu.menuDefinition, at.x, at.y);
    if (auto* body = menu->get<te::physics::RigidBodyComponent>())
        body->copyPositionFrom = Ref<te::physics::RigidBodyComponent>(node->rigidBody);
    else
        traceMissing(game, characterMenu.menuDefinition, "RigidBodyComponent");
    // Set before updateIcons, which reads the menu from the component.
    characterMenu.menu = menu;
    // Points to the ring being filled, for the helpers that add icons and alternates to it, and is
    // valid during this call only.
    building_ = &rings_[&characterMenu];
    updateIcons(node);
    building_ = nullptr;
    // Comes last, so the menu enters the engine with its main icons already attached and scaled
    // for the start of the animation.
    engine->addEntity(menu.get());
}

void CharacterMenuSystem::updateIcons(CharacterMenuNode* node) {
    CharacterMenuComponent& characterMenu = *node->characterMenu;
    Entity* menu = characterMenu.menu.get();
    // At least one slot, as the angle below divides by it.
    const int n = std::max(1, node->inventory->maxSize);
    const double a = 2 * std::numbers::pi / n;
    // The first slot lies half a slot past a fixed angle of about 248.3 degrees. With maxSize 8 a
    // slot is 45 degrees, so the first is at about 270.8 degrees, near (1.2, -90).
    Vec2 slot = rotated({kRadius * std::cos(2 * std::numbers::pi / 1.45), kRadius * std::sin(2 * std::numbers::pi / 1.45)},
                        a / 2);
    const std::vector<int> hotKeys = requireSystem<control::UserCommandSystem>().equipmentHotKeys;
    auto* groups = characterMenu.actions.as<runtime::Array>();
    const std::size_t count = groups ? groups->items.size() : 0;
    for (std::size_t k = 0; k < count; ++k) {
        auto* group = groups->items[k].as<runtime::Array>();
        // An empty group takes no slot but still uses up its k, so the hot keys and amounts of
        // later groups stay with their own group.
        if (!group || group->items.empty()) continue;
        std::optional<std::string> label;
        // The k-th hot key goes to the k-th group, and only when the group's main action has a
        // name.
        if (k < hotKeys.size() && !definitionField(group->items[0], "name").isNull())
            label = keyLabel(hotKeys[k]);
        generateIconsForGroupOfActions(*group, slot, characterMenu.iconDefinition, menu, characterMenu, label,
                                       amountOf(*node->inventory, k));
        slot = rotated(slot, a);
    }
    const Value empty = game->get_entityDefinitions()
                            ? runtime::content::get(Value(game->get_entityDefinitions()), "emptyCharacterMenuIcon")
                            : Value();
    // Fills up the ring: five groups with maxSize 8 leave three empty icons. With as many groups
    // as slots, or more, the loop does not run.
    for (std::size_t k = count; k < static_cast<std::size_t>(n); ++k) {
        building_->icons.push_back(placed.create(empty, slot.x, slot.y, menu));  // the ring changes nothing on it
        slot = rotated(slot, a);
    }
    characterMenu.animationProgress = 0;
    // A step of zero applies the starting scale, which is 0 unless the animation has no duration.
    updateMenuScale(node, 0);
}

// The group's item: the k-th carried item that the inventory shows with a sprite, the items
// the command system builds groups of (it skips the others). Its amount when stackable.
int CharacterMenuSystem::amountOf(components::InventoryComponent& inventory, std::size_t group) {
    // Zero stands for no amount, since setupIcon writes a number only above zero.
    if (!inventory.items) return 0;
    std::size_t k = 0;
    for (const Value& v : inventory.items->items) {
        auto* entity = v.as<Entity>();
        auto* item = entity ? entity->get<components::ItemComponent>() : nullptr;
        if (!item || !item->showInInventory || item->inventorySpriteName.empty()) continue;
        // Counts shown items only: with a hidden item first, group 0 is the second carried item.
        if (k++ == group) return item->stackable ? item->amount : 0;
    }
    return 0;
}

void CharacterMenuSystem::generateIconsForGroupOfActions(runtime::Array& group, Vec2 position,
                                                         const Value& iconDefinition, Entity* menu,
                                                         CharacterMenuComponent& characterMenu,
                                                         const std::optional<std::string>& keyName, int amount) {
    const double length = position.length();
    // The step points outwards along the slot's own direction: from (0, -90) it is (0, -50), so
    // the alternates land at (0, -140) and (0, -190). A zero position has no direction and gets a
    // zero step instead of a division by zero.
    const Vec2 step = length > 0 ? position * (kRayStep / length) : Vec2{};
    auto alternates = runtime::newArray();
    // The ring holds this list because the handlers keep only a bare pointer to it.
    building_->alternates.push_back(alternates);
    for (std::size_t i = 0; i < group.items.size(); ++i) {
        const bool isMain = i == 0;
        // An alternate starts without a parent, so it stays out of sight until enter attaches it,
        // and it is made without pooling.
        Ref<Entity> icon = makeIcon(iconDefinition, position, isMain ? menu : nullptr, isMain);
        if (!isMain) alternates->push(Value(icon));
        setupIcon(group.items[i], icon.get(), *alternates, characterMenu, isMain, menu,
                  isMain ? keyName : std::nullopt, isMain ? amount : 0);
        position = position + step;
    }
}

Ref<Entity> CharacterMenuSystem::makeIcon(const Value& definition, const Vec2& at, Entity* parent, bool pooled) {
    Ref<Entity> icon = placed.create(definition, at.x, at.y, parent, pooled);
    // Alternates are listed too, so tearDown also reaches those that were never shown.
    building_->icons.push_back(icon);
    auto* transform = icon->get<te::core::TransformComponent>();
    transform->localScaleFromValues(1, 1);
    auto* sprite = icon->get<SpriteComponent>();
    PixelTextComponent* key = textOf(game, icon.get(), kQuickKey);
    PixelTextComponent* amount = textOf(game, icon.get(), kAmount);
    // The first icon made from a definition records its look, before setupIcon or the hover
    // handlers change it. Later ones get that look back, because a pooled icon may still carry the
    // grey tint, key or amount of its last use.
    auto [entry, fresh] = looks_.try_emplace(icon->definition().heap());
    Look& look = entry->second;
    if (fresh) {
        if (sprite) look.alpha = sprite->get_alpha(), look.tint = sprite->get_tint();
        if (key) look.keyText = key->get_text(), look.keyEnabled = key->enabled();
        if (amount) look.amountText = amount->get_text(), look.amountEnabled = amount->enabled();
        return icon;
    }
    if (sprite) sprite->set_alpha(look.alpha), sprite->set_tint(look.tint);
    if (key) key->set_text(look.keyText), key->set_enabled(look.keyEnabled);
    if (amount) amount->set_text(look.amountText), amount->set_enabled(look.amountEnabled);
    return icon;
}

void CharacterMenuSystem::setupIcon(const Value& action, Entity* icon, runtime::Array& alternates,
                                    CharacterMenuComponent& characterMenu, bool isMain, Entity* menu,
                                    const std::optional<std::string>& keyName, int amount) {
    // makeIcon has just set the scale to 1, so this halves the icon from a known size.
    if (!isMain) icon->get<te::core::TransformComponent>()->localScaleFromValues(kAlternateScale, kAlternateScale);
    const Value name = definitionField(action, "name");
    // Cancels the icon's own scale for the tooltip: 2 on an icon at 0.5 gives full-size text.
    const double rowScale = isMain ? 1.0 : 1.0 / kAlternateScale;
    if (PixelTextComponent* row1 = textOf(game, icon, kRow1)) {
        row1->set_enabled(false);
        scaleOf(game, icon, kRow1, rowScale);
        if (!name.isNull()) row1->set_text("$" + runtime::toString(name));
    }
    if (PixelTextComponent* row2 = textOf(game, icon, kRow2)) {
        row2->set_text("$" + runtime::toString(definitionField(action, "targetName")));
        row2->set_enabled(false);
        scaleOf(game, icon, kRow2, rowScale);
    }
    if (auto* sprite = spriteOf(game, icon, kIconSprite)) sprite->set_name(runtime::toString(definitionField(action, "icon")));
    // Without a key name the text keeps the look that makeIcon gave it.
    if (PixelTextComponent* key = textOf(game, icon, kQuickKey); key && keyName) {
        key->set_text(*keyName);
        key->set_enabled(true);
    }
    if (PixelTextComponent* count = textOf(game, icon, kAmount); count && amount > 0) {
        count->set_text(std::to_string(amount));
        count->set_enabled(true);
    }
    auto* clickable = icon->get<ClickableComponent>();
    if (!clickable) {
        traceMissing(game, characterMenu.iconDefinition, "ClickableComponent");
        // The icon is still drawn but reacts to nothing.
        return;
    }
    // One context shared by the three handlers, freed when the last of them goes.
    auto context = std::make_shared<const Icon>(Icon{action, icon, &alternates, &characterMenu, isMain, menu, !name.isNull()});
    // Weak on purpose: a strong copy in the handlers would keep the token alive after the ring is
    // gone, and the test below would never stop them.
    const std::weak_ptr<int> alive = rings_[&characterMenu].token;
    auto handler = [this, context, alive](void (CharacterMenuSystem::*fn)(const Icon&)) {
        return Value(runtime::newFunction([this, context, alive, fn](runtime::Args) {
            if (!alive.expired()) (this->*fn)(*context);
            return Value();
        }));
    };
    clickable->callback = handler(&CharacterMenuSystem::click);
    // Either button runs the action.
    clickable->secondaryCallback = clickable->callback;
    clickable->enterCallback = handler(&CharacterMenuSystem::enter);
    clickable->leaveCallback = handler(&CharacterMenuSystem::leave);
}

void CharacterMenuSystem::click(const Icon& icon) {
    const std::array<Value, 1> args{icon.action};
    runtime::callSafely(icon.characterMenu->callback, args, "CharacterMenuSystem callback");
    // Only asks for closing. updateNode does it later, so the icon and its ring are not torn down
    // by this line while the handler is still running.
    icon.characterMenu->close = true;
    clearPointerClicks();
}

// Systems later in the frame, the command system above all, must not act on the same click.
void CharacterMenuSystem::clearPointerClicks() {
    auto* primary = trackers_->getPrimaryPointer();
    if (!primary) return;
    // Both kinds are cleared because both run the icon's action.
    primary->pointer->clicked = false;
    primary->pointer->secondaryClicked = false;
}

void CharacterMenuSystem::enter(const Icon& icon) {
    CharacterMenuComponent& characterMenu = *icon.characterMenu;
    // A count and not a flag, because the pointer may enter one icon before it leaves its
    // neighbour: 1, 2, 1 never passes through 0, so the menu does not take the pointer as outside.
    ++characterMenu.currentlyHovering;
    if (auto* sprite = icon.icon->get<SpriteComponent>()) sprite->set_alpha(1.0), sprite->set_tint(0xFFFFFF);
    if (PixelTextComponent* row1 = textOf(game, icon.icon, kRow1); row1 && icon.hasName) row1->set_enabled(true);
    if (PixelTextComponent* row2 = textOf(game, icon.icon, kRow2)) row2->set_enabled(true);
    // Entering an alternate stops here, which leaves its own group open.
    if (!icon.isMain) return;
    // Closes the group opened before, which may be this same one; its alternates are then simply
    // added again below. Their tooltips are switched off first, so they do not come back lit.
    if (auto* shown = characterMenu.currentlyVisibleAlternateActionIcons.as<runtime::Array>())
        for (const Value& v : std::vector<Value>(shown->items)) {
            Entity* alternate = v.as<Entity>();
            if (!alternate) continue;
            if (PixelTextComponent* row1 = textOf(game, alternate, kRow1)) row1->set_enabled(false);
            if (PixelTextComponent* row2 = textOf(game, alternate, kRow2)) row2->set_enabled(false);
            engine->removeEntity(alternate);
        }
    for (const Value& v : icon.alternates->items) {
        Entity* alternate = v.as<Entity>();
        // Attached again each time, as the alternates were made without a parent.
        alternate->set_parent(icon.menu);
        engine->addEntity(alternate);
    }
    characterMenu.currentlyVisibleAlternateActionIcons = Value(Ref<runtime::Array>(icon.alternates));
}

// The alternates stay open here, so the pointer can cross the gap from the main icon to them; they
// go when another main icon is entered or the menu closes.
void CharacterMenuSystem::leave(const Icon& icon) {
    --icon.characterMenu->currentlyHovering;
    if (auto* sprite = icon.icon->get<SpriteComponent>()) sprite->set_alpha(kLeftAlpha), sprite->set_tint(kLeftTint);
    if (PixelTextComponent* row1 = textOf(game, icon.icon, kRow1); row1 && icon.hasName) row1->set_enabled(false);
    if (PixelTextComponent* row2 = textOf(game, icon.icon, kRow2)) row2->set_enabled(false);
}

void CharacterMenuSystem::nodeRemoved(CharacterMenuNode* node) {
    CharacterMenuComponent& characterMenu = *node->characterMenu;
    if (Entity* menu = characterMenu.menu.get()) {
        if (auto* clickable = menu->get<ClickableComponent>()) clearCallbacks(*clickable);
        // The main icons are still attached at this point and leave with the menu; tearDown
        // detaches them afterwards.
        engine->removeEntity(menu);
    }
    // Releases the callback and the actions, so the component no longer keeps alive what they
    // refer to.
    characterMenu.callback = Value();
    characterMenu.actions = Value();
    characterMenu.currentlyVisibleAlternateActionIcons = Value();
    tearDown(characterMenu);
    characterMenu.menu = nullptr;
}

// The icons leave the menu and drop their handlers, so a pooled menu and pooled icons come
// back clean and nothing holds the crew member through an action.
void CharacterMenuSystem::tearDown(CharacterMenuComponent& characterMenu) {
    auto ring = rings_.find(&characterMenu);
    // Nothing to do for a component whose ring is already gone, so a second call is harmless.
    if (ring == rings_.end()) return;
    for (const Ref<Entity>& icon : ring->second.icons) {
        if (auto* clickable = icon->get<ClickableComponent>()) clearCallbacks(*clickable);
        icon->set_parent(nullptr);
    }
    // Drops the ring's token, which turns off handlers still held elsewhere, along with its
    // references to the icons and lists of alternates.
    rings_.erase(ring);
}

}  // namespace vesker::ui
