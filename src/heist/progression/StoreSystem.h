// The hideout store (package vesker.systems, default priority 6, no per-frame work): a screen
// that slides up from below with the item tiles of the store table on two pages, a running
// total and Buy, Close and page buttons. A primary click on a tile selects one unit of its
// item, a secondary click removes one; Buy takes the total rounded half up from the crew's
// money, asks the save system to write, and drops a loot box holding one fresh item entity
// per selected unit. Its keys (Escape, B, the arrows) act only in the hideout.
//
// The store table "assets/goons/storeItems.json" holds {"items": [record, ...]}; a record's
// "page", "storeEntityDef", "itemEntityDef", "xPosition", "yPosition", "price" and
// "unlockName" place and price a tile. The screen's parts come from entity definitions,
// buttons found by name and texts and markers by child tag. Broken data never stops the
// store: a missing or broken table, a name without a definition, a missing child, button or
// component is traced once, and the store opens with the tiles and buttons it could make.
//
// Beyond the bare screen, a tile's child tagged "storePrice" shows the record's price.
#pragma once

#include <memory>
#include <string>

#include "ecs/core/System.h"
#include "heist/progression/fwd.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace vesker::systems {

class StoreSystem : public ecs::core::System {
    QUENDREL_CLASS(StoreSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    static constexpr const char* kStoreTable = "assets/goons/storeItems.json";

    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;

    virtual void parseAllItems();
    virtual void storeClicked();
    virtual void closeStoreScreen(Entity* clicked = nullptr);
    virtual void switchNextPage(Entity* clicked = nullptr);
    virtual void switchPrevPage(Entity* clicked = nullptr);
    virtual void buyStoreItems(Entity* clicked = nullptr);
    virtual void createPageItems(int page);
    virtual void updateStoreNumbers();
    virtual void createLootBox();
    virtual void keyDownListener(const platform::StageEvent& event);
    // The tiles' handlers: one unit of the record's item selected, or removed.
    virtual void selectItem(const runtime::Value& item);
    virtual void removeItem(const runtime::Value& item);

    virtual double get_totalPrice() { return _totalPrice; }
    virtual double set_totalPrice(double value);

    int maxItems = 20;
    runtime::Ref<runtime::Array> selectedItems;  // one "itemEntityDef" per unit; null after a purchase
    runtime::Value allItems;                     // the table's "items"
    runtime::Ref<Entity> storeTitle, emptyBitsPg1, emptyBitsPg2, totalPriceText;
    double _totalPrice = 0;
    SaveSystem* saveSystem = nullptr;  // of the same engine
    runtime::Ref<Entity> outOfCash;
    runtime::Ref<Entity> storeScreen;  // null while closed
    runtime::Ref<Entity> buyStoreItemsButton, nextPageButton, prevPageButton;
    int currentPage = 0;
    int maxPages = 1;
    runtime::Ref<runtime::Array> storeItems;  // the tiles of the page shown

private:
    runtime::Ref<Entity> createFrom(const std::string& definitionName, Entity* parent, bool pooled = true);
    runtime::Ref<Entity> button(const char* name, void (StoreSystem::*handler)(Entity*));
    runtime::Ref<Entity> child(const char* tag);
    void show(Entity* e);
    void hide(Entity* e);
    bool offered(const runtime::Value& item) const;
    void showOutOfCash();
    runtime::Value handler(void (StoreSystem::*method)(const runtime::Value&), const runtime::Value& item);
    int money();

    platform::Stage* stage_ = nullptr;
    platform::ListenerId keyListener_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the handlers' check that the store lives
};

}  // namespace vesker::systems
