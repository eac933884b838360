/*
 * Runs the store screen: opens and closes it, lays out the tiles of the current page, keeps the
 * player's selection and delivers it in a loot box. The offer comes from a JSON table, and a page
 * shows those of its entries whose unlock is met. Clicks on a tile end in selectItem or
 * removeItem, which keep the selected units and the total price in step. Buying makes the box,
 * takes the total from the save system's money, asks for a save and closes the screen. The
 * screen's parts are looked up on opening and released on closing, so most of these fields are
 * null while the store is shut.
 */
#include "heist/progression/StoreSystem.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "heist/components/InventoryComponent.h"
#include "heist/progression/Package.h"
#include "heist/progression/SaveSystem.h"
#include "platform/KeyCodes.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::systems {

using ecs::core::Entity;
using runtime::Value;
namespace content = runtime::content;
namespace te = tarnwick::engine;

namespace {

// Broken store data is traced once a level (GameServices::firstReport), not at every opening.
void warn(te::GameServices* game, const std::string& line) { game->firstReport("WARNING: StoreSystem: " + line); }

std::string textOf(const Value& item, const char* key) { return runtime::toString(content::get(item, key)); }
double priceOf(const Value& item) { return runtime::toNumber(content::get(item, "price")); }
// Pages count from 0. An entry whose page is missing or given as text matches no page and is
// therefore never shown.
bool onPage(const Value& item, int page) {
    const Value p = content::get(item, "page");
    return p.isNumber() && p.asNumber() == page;
}

// Plays the entity's animation from the start again; a null entity or one without a tween is
// passed over.
void restartTween(Entity* e) {
    if (auto* tween = e ? e->get<te::core::TweenerComponent>() : nullptr) tween->reset(0);
}

}  // namespace

QUENDREL_DEFINE_CLASS(StoreSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<StoreSystem>& b) {
    QUENDREL_FIELDS(b, maxItems, selectedItems, allItems, storeTitle, emptyBitsPg1, emptyBitsPg2, totalPriceText,
                    _totalPrice);
    QUENDREL_PROPERTIES(b, totalPrice);
    QUENDREL_FIELDS(b, outOfCash, storeScreen, buyStoreItemsButton, nextPageButton, prevPageButton, currentPage,
                    maxPages, storeItems);
    QUENDREL_METHODS(b, parseAllItems, storeClicked, closeStoreScreen, switchNextPage, switchPrevPage, buyStoreItems,
                     createPageItems, updateStoreNumbers, createLootBox);
    b.constructor([](runtime::Args) { return runtime::make<StoreSystem>(); });
})

// ---- engine ----------------------------------------------------------------------------------

void StoreSystem::addToEngine(ecs::core::Engine& e, te::GameServices* g, platform::DisplayObjectContainer* c) {
    System::addToEngine(e, g, c);
    stage_ = g ? g->get_mainStage() : nullptr;
    if (stage_)
        keyListener_ = stage_->addEventListener(platform::events::KEY_DOWN,
                                                [this](const platform::StageEvent& ev) { keyDownListener(ev); });
    // Both lists have to exist before a page is built: storeItems is read without a null test,
    // while a null selectedItems is tolerated and means that nothing is selected.
    selectedItems = runtime::newArray();
    storeItems = runtime::newArray();
    parseAllItems();
    // Looked up only here, so the save system has to be in the engine before this one. Without it
    // money() gives 0 and nothing can be bought.
    saveSystem = e.getSystem<SaveSystem>();
}

void StoreSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    if (stage_) stage_->removeEventListener(platform::events::KEY_DOWN, keyListener_);
    stage_ = nullptr;
    selectedItems = runtime::newArray();
    storeItems = runtime::newArray();
    // The notice has no parent, so it does not leave with the store screen and is taken out by
    // itself.
    if (outOfCash && outOfCash->alive) e.removeEntity(outOfCash.get());
    outOfCash = nullptr;
    alive_ = std::make_shared<int>(0);  // handlers left on pooled tiles do nothing now
}

void StoreSystem::parseAllItems() {
    // A table that gave items is kept even when the system leaves the engine and comes back; an
    // empty one is read again.
    if (content::length(allItems) > 0) return;
    const std::optional<std::string> text = runtime::assets::readText(kStoreTable);
    // This text stands when the file cannot be read; if parsing fails, the parser puts its own
    // message in its place.
    std::string error = "it cannot be read";
    const std::optional<Value> table = text ? runtime::json::parse(*text, &error) : std::nullopt;
    allItems = table ? content::get(*table, "items") : Value();
    // An unreadable file, broken JSON and a table without the array all end as an empty array, so
    // the loops over the items need no special case.
    if (!content::array(allItems)) {
        warn(game, std::string(kStoreTable) + " gives no \"items\" array (" + (table ? "none in the file" : error) +
                  "); the store is empty");
        allItems = Value(runtime::newArray());
    }
}

// ---- parts -----------------------------------------------------------------------------------

runtime::Ref<Entity> StoreSystem::createFrom(const std::string& name, Entity* parent, bool pooled) {
    runtime::Record* definitions = game->get_entityDefinitions();
    const Value definition = definitions ? definitions->get(name) : Value();
    // A missing definition gives null and a warning, so one bad entry costs only its own tile.
    // Callers test the result.
    if (!definition.isObject()) {
        warn(game, "the entity definition \"" + name + "\" is missing; nothing is made of it");
        return nullptr;
    }
    runtime::Ref<Entity> made = Entity::create(definition, parent, pooled);
    // A pooled entity comes back with the parent it was last given (none once it left the
    // engine), not the one asked for now: a reopened store's tiles would stand off the screen.
    if (made->parent() != parent) made->set_parent(parent);
    return made;
}

runtime::Ref<Entity> StoreSystem::child(const char* tag) {
    // The first match is taken. The screen must exist by now; a missing child gives null, which
    // show and hide accept.
    const auto found = storeScreen->getChildEntitiesByTag(std::string(tag));
    if (found.empty()) warn(game, std::string("the store screen has no child tagged \"") + tag + "\"");
    return runtime::Ref<Entity>(found.empty() ? nullptr : found.front());
}

runtime::Ref<Entity> StoreSystem::button(const char* name, void (StoreSystem::*method)(Entity*)) {
    runtime::Ref<Entity> b(engine->getEntityByName(name));
    auto* clickable = b ? b->get<te::control::ClickableComponent>() : nullptr;
    if (!clickable) {
        warn(game, std::string("the button \"") + name + (b ? "\" has no ClickableComponent" : "\" is missing"));
        // The entity is returned even though it cannot be clicked, so it can still be shown and
        // hidden with the other parts.
        return b;
    }
    // The function may outlive this system's stay in the engine, held by a pooled entity. It has
    // only a weak link to the token; removeFromEngine replaces the token, the link expires, and a
    // late click does nothing.
    std::weak_ptr<int> alive = alive_;
    clickable->callback = Value(runtime::newFunction([this, alive, method](runtime::Args a) {
        if (!alive.expired()) (this->*method)(runtime::argAt(a, 0).as<Entity>());
        return Value();
    }));
    return b;
}

Value StoreSystem::handler(void (StoreSystem::*method)(const Value&), const Value& item) {
    std::weak_ptr<int> alive = alive_;
    // The item is captured by value, so a click knows its table entry without searching for it;
    // the arguments of the click are not used.
    return Value(runtime::newFunction([this, alive, method, item](runtime::Args) {
        if (!alive.expired()) (this->*method)(item);
        return Value();
    }));
}

void StoreSystem::show(Entity* e) {
    // An entity already in the engine is left alone, so show can be called repeatedly.
    if (!e || e->alive) return;
    // Set each time, because an entity that has left the engine has lost its parent and would not
    // be placed relative to the screen.
    e->set_parent(storeScreen.get());
    engine->addEntity(e);
}

void StoreSystem::hide(Entity* e) {
    // Takes the entity out of the engine but leaves the caller's reference, through which show can
    // bring it back.
    if (e && e->alive) engine->removeEntity(e);
}

bool StoreSystem::offered(const Value& item) const {
    // An entry without the key is never offered, one with an empty unlock name is offered from the
    // start, and any other needs its unlock in the game state. With no game state the last kind
    // stays locked.
    if (!content::has(item, "unlockName")) return false;
    const std::string unlock = textOf(item, "unlockName");
    if (unlock.empty()) return true;
    te::GameState* state = game->get_gameState();
    return state && !state->getUnlocked(unlock).isNull();
}

int StoreSystem::money() { return saveSystem ? saveSystem->get_totalLoot() : 0; }

// ---- opening and pages -----------------------------------------------------------------------

void StoreSystem::storeClicked() {
    if (storeScreen && storeScreen->alive) return;
    if (!storeScreen) storeScreen = createFrom("storeScreen", engine->getEntityByName("veskerHUD"));
    if (!storeScreen) return;
    // The screen goes into the engine before its buttons are fetched, since button() asks the
    // engine for them by name.
    engine->addEntity(storeScreen.get());
    // Paired with removeMenuOpen in closeStoreScreen.
    game->addMenuOpen(Value(storeScreen));
    // The parts are looked up before any is hidden and then held by reference, because a hidden
    // part has left the screen and could not be found among its children.
    if (!storeTitle) storeTitle = child("storeTitle");
    if (!emptyBitsPg1) emptyBitsPg1 = child("emptyBits");
    if (!emptyBitsPg2) emptyBitsPg2 = child("emptyBitsPg2");
    show(storeTitle.get());
    show(emptyBitsPg1.get());
    hide(emptyBitsPg2.get());
    totalPriceText = child("totalPrice");
    // Null after a purchase, as createLootBox gives the list up.
    if (!selectedItems) selectedItems = runtime::newArray();
    createPageItems(currentPage);
    button("CloseStore", &StoreSystem::closeStoreScreen);
    if (!buyStoreItemsButton) buyStoreItemsButton = button("BuyStoreItems", &StoreSystem::buyStoreItems);
    if (!nextPageButton) nextPageButton = button("NextStorePage", &StoreSystem::switchNextPage);
    if (!prevPageButton) prevPageButton = button("PreviousStorePage", &StoreSystem::switchPrevPage);
    // The store opens on page 0, to which closing resets it, so there is no page to go back to.
    hide(prevPageButton.get());
    te::rendering::CameraComponent* screen = requireSystem<te::rendering::CameraSystem>().screen.get();
    const double w = screen ? screen->get_virtualWidth() : 0, h = screen ? screen->get_virtualHeight() : 0;
    // Starts one screen height below the centre, so the screen slides in from below: at 800 by 600
    // it goes from (400, 900) to (400, 300). The position is set directly as well, so it does not
    // depend on the tween's first step.
    if (auto* t = storeScreen->get<te::core::TransformComponent>()) t->positionFromValues(w * 0.5, h * 1.5);
    if (auto* tween = storeScreen->get<te::core::TweenerComponent>()) {
        auto from = runtime::newRecord(), to = runtime::newRecord();
        from->set("x", Value(w * 0.5));
        from->set("y", Value(h * 1.5));
        to->set("x", Value(w * 0.5));
        to->set("y", Value(h * 0.5));
        tween->set_values(Value(runtime::newArray({Value(from), Value(to)})));
        tween->reset(0);
    } else {
        warn(game, "the store screen has no TweenerComponent; it opens where it is");
    }
}

void StoreSystem::createPageItems(int page) {
    if (!storeScreen) return;
    // Pages 0 and 1 each have their own decoration, and the title belongs to page 0; a further
    // page would leave these parts as they were.
    if (page == 0) {
        show(storeTitle.get());
        show(emptyBitsPg1.get());
        hide(emptyBitsPg2.get());
    } else if (page == 1) {
        hide(storeTitle.get());
        hide(emptyBitsPg1.get());
        show(emptyBitsPg2.get());
    }
    if (content::length(allItems) == 0) return;
    // The old tiles leave before the list is replaced, since the list is the only record of what
    // stands on the screen.
    for (const Value& tile : storeItems->items) hide(tile.as<Entity>());
    storeItems = runtime::newArray();
    for (int i = 0; i < content::length(allItems); ++i) {
        const Value item = content::at(allItems, i);
        if (!onPage(item, page) || !offered(item)) continue;
        runtime::Ref<Entity> tile = createFrom(textOf(item, "storeEntityDef"), storeScreen.get());
        if (!tile) continue;
        if (auto* t = tile->get<te::core::TransformComponent>())
            t->localPositionFromValues(runtime::toNumber(content::get(item, "xPosition")),
                                       runtime::toNumber(content::get(item, "yPosition")));
        if (auto* clickable = tile->get<te::control::ClickableComponent>()) {
            // Set for each tile built, so a pooled tile does not keep the handler of the entry it
            // stood for earlier. The first callback adds a unit, the second takes one away.
            clickable->callback = handler(&StoreSystem::selectItem, item);
            clickable->secondaryCallback = handler(&StoreSystem::removeItem, item);
        }
        // The price stands on the tile, so the player sees what a unit costs before choosing.
        const auto prices = tile->getChildEntitiesByTag(std::string("storePrice"));
        if (auto* price = prices.empty() ? nullptr : prices.front()->get<te::rendering::PixelTextComponent>())
            price->set_text("$" + runtime::numberToString(priceOf(item)));
        storeItems->push(Value(tile));
        engine->addEntity(tile.get());
    }
    // Works on currentPage and not on page; the two agree because callers pass currentPage.
    updateStoreNumbers();
}

void StoreSystem::updateStoreNumbers() {
    for (int i = 0; i < content::length(allItems); ++i) {
        const Value item = content::at(allItems, i);
        if (!onPage(item, currentPage)) continue;
        const Value unit = content::get(item, "itemEntityDef");
        // The selection holds one name per unit, so the count is the number of equal names: with
        // ammo, vest, ammo selected, the ammo tile shows "x2".
        const int count = selectedItems ? static_cast<int>(std::count_if(
                                              selectedItems->items.begin(), selectedItems->items.end(),
                                              [&](const Value& v) { return runtime::toString(v) == runtime::toString(unit); }))
                                        : 0;
        const std::string tileName = textOf(item, "storeEntityDef");
        Entity* tile = nullptr;
        // The tile is found by the name of its definition, so two entries on one page need
        // different tile definitions to be told apart.
        for (const Value& t : storeItems->items)
            if (auto* e = t.as<Entity>(); e && runtime::toString(content::get(e->definition(), "definitionVarName")) == tileName) {
                tile = e;
                break;
            }
        // Normal for an entry that is not unlocked, as no tile was made for it.
        if (!tile) continue;
        const auto marks = tile->getChildEntitiesByTag(std::string("storeSelected"));
        auto* mark = marks.empty() ? nullptr : marks.front()->get<te::rendering::SpriteComponent>();
        // The mark is either hidden or fully shown: 0 units give alpha 0, and 1 or 5 units give 1.
        if (mark) mark->set_alpha(std::min(count, 1));
        const auto numbers = tile->getChildEntitiesByTag(std::string("storeNumber"));
        auto* number = numbers.empty() ? nullptr : numbers.front()->get<te::rendering::PixelTextComponent>();
        if (number) number->set_text(count >= 1 ? "x" + std::to_string(count) : "");
        if (!mark || !number) warn(game, "the tile \"" + tileName + "\" lacks its \"storeSelected\" sprite or \"storeNumber\" text");
    }
}

void StoreSystem::switchNextPage(Entity*) {
    // maxPages is the index of the last page, not their number: with 1 there are the pages 0 and
    // 1.
    if (currentPage >= maxPages) return;
    ++currentPage;
    // The arrows follow the new page: with maxPages 1, going from 0 to 1 hides the next button and
    // shows the previous one.
    if (currentPage == maxPages) hide(nextPageButton.get());
    if (currentPage > 0) show(prevPageButton.get());
    createPageItems(currentPage);
}

void StoreSystem::switchPrevPage(Entity*) {
    if (currentPage <= 0) return;
    --currentPage;
    // Having stepped back, there is a page ahead again; show does nothing if the button is already
    // there.
    if (currentPage < maxPages) show(nextPageButton.get());
    if (currentPage == 0) hide(prevPageButton.get());
    createPageItems(currentPage);
}

// ---- selection and buying --------------------------------------------------------------------

double StoreSystem::set_totalPrice(double value) {
    // Never falls below zero, whatever is subtracted.
    _totalPrice = std::max(value, 0.0);
    // The text exists only while the store is open; the price itself is kept without it.
    if (totalPriceText) {
        restartTween(totalPriceText.get());
        if (auto* text = totalPriceText->get<te::rendering::PixelTextComponent>())
            text->set_text("$" + runtime::numberToString(_totalPrice));
    }
    return _totalPrice;
}

void StoreSystem::selectItem(const Value& item) {
    if (!selectedItems) selectedItems = runtime::newArray();
    const double price = priceOf(item);
    // A full selection and a lack of money get the same notice. With 500 in hand and 400 selected,
    // a price of 100 passes, as the exact sum is allowed, and 150 is refused.
    if (selectedItems->length() >= maxItems || get_totalPrice() + price > money()) {
        showOutOfCash();
        return;
    }
    set_totalPrice(get_totalPrice() + price);
    // Only the name is kept; the entity is made when the selection is bought.
    selectedItems->push(content::get(item, "itemEntityDef"));
    updateStoreNumbers();
}

void StoreSystem::removeItem(const Value& item) {
    if (!selectedItems) return;
    const std::string unit = textOf(item, "itemEntityDef");
    auto& units = selectedItems->items;
    const auto at = std::find_if(units.begin(), units.end(), [&](const Value& v) { return runtime::toString(v) == unit; });
    // Leaves before the price is touched, so the second callback on a tile with nothing selected
    // does not lower the total.
    if (at == units.end()) return;
    units.erase(at);
    set_totalPrice(get_totalPrice() - priceOf(item));
    updateStoreNumbers();
}

void StoreSystem::showOutOfCash() {
    // Made once and used again for further refusals until the store closes.
    if (!outOfCash) outOfCash = createFrom("UIOutOfCash", nullptr);
    if (!outOfCash) return;
    if (!outOfCash->alive) engine->addEntity(outOfCash.get());
    te::rendering::CameraComponent* screen = requireSystem<te::rendering::CameraSystem>().screen.get();
    if (auto* t = outOfCash->get<te::core::TransformComponent>(); t && screen)
        t->positionFromValues(screen->get_virtualWidth() * 0.5, screen->get_virtualHeight() * 0.5);
    // Started again at each refusal, so the notice also plays when it is still in the engine from
    // the last one.
    restartTween(outOfCash.get());
}

// Buy closes the store in every case; it buys only a selection the money covers, so Buy
// with nothing selected, or with a total the money no longer covers, only closes it.
void StoreSystem::buyStoreItems(Entity*) {
    if (saveSystem && get_totalPrice() <= money() && selectedItems && selectedItems->length() > 0) {
        // createLootBox gives up the selection but not the total, which the next line still needs;
        // closeStoreScreen sets it to 0 afterwards.
        createLootBox();
        // The money is whole, so the total is rounded to the nearest unit, halves upward: 249.5
        // costs 250.
        saveSystem->set_totalLoot(money() - static_cast<int>(std::floor(get_totalPrice() + 0.5)));
        // The save system writes the new sum in its next update.
        saveSystem->writeSave = true;
    }
    closeStoreScreen();
}

// The box and its units are made new, not taken from their pools: a pooled box would come
// back holding the items of the purchase it delivered before, a pooled unit with the state it
// was left in.
void StoreSystem::createLootBox() {
    runtime::Ref<Entity> box = createFrom("storeLootBox", nullptr, false);
    auto* inventory = box ? box->get<components::InventoryComponent>() : nullptr;
    if (box && !inventory) warn(game, "the entity definition \"storeLootBox\" has no InventoryComponent");
    for (int i = 0; inventory && selectedItems && i < selectedItems->length(); ++i)
        if (runtime::Ref<Entity> unit = createFrom(runtime::toString(selectedItems->get(i)), nullptr, false))
            inventory->addItem(unit.get());
    selectedItems = nullptr;
    // Added after it is filled, so the box enters the engine with its contents complete.
    if (box) engine->addEntity(box.get());
}

void StoreSystem::closeStoreScreen(Entity*) {
    // Closing a store that is not open skips all this, so Escape and Buy may call it at any time.
    if (storeScreen && storeScreen->alive) {
        selectedItems = runtime::newArray();
        // Done while totalPriceText is still held, so the text is set back too; the loop below
        // releases it.
        set_totalPrice(0);
        currentPage = 0;
        game->removeMenuOpen(Value(storeScreen));
        // Pointers to the fields, so each part is both taken out and set to null. The next opening
        // then looks the parts up in its new screen and does not keep those of the old one.
        for (runtime::Ref<Entity>* part : {&prevPageButton, &nextPageButton, &totalPriceText, &buyStoreItemsButton}) {
            hide(part->get());
            *part = nullptr;
        }
        for (const Value& tile : storeItems->items) hide(tile.as<Entity>());
        storeTitle = emptyBitsPg1 = emptyBitsPg2 = nullptr;
        storeItems = runtime::newArray();
        engine->removeEntity(storeScreen.get());
        hide(outOfCash.get());
        outOfCash = nullptr;
    }
    // The next storeClicked asks for the screen anew, and with it the HUD as its parent.
    storeScreen = nullptr;
}

void StoreSystem::keyDownListener(const platform::StageEvent& event) {
    const ProgressLevel* level = progressLevelOf(game);
    // The store's keys act only in the hideout; elsewhere the same keys are ignored here.
    if (!level || !level->isHideout()) return;
    switch (event.keyCode) {
        case platform::Keyboard::ESCAPE: closeStoreScreen(); break;
        case platform::Keyboard::letter('B'):
            // One key both opens and closes the store, depending on whether the screen is in the
            // engine.
            if (storeScreen && storeScreen->alive)
                closeStoreScreen();
            else
                storeClicked();
            break;
        case platform::Keyboard::RIGHT:
            // The button is in the engine only while the store is open and a further page exists,
            // so testing it covers both conditions.
            if (nextPageButton && nextPageButton->alive) switchNextPage();
            break;
        case platform::Keyboard::LEFT:
            if (prevPageButton && prevPageButton->alive) switchPrevPage();
            break;
        default: break;
    }
}

}  // namespace vesker::systems
