// The hideout store over hand-made screen definitions and small store tables: selection
// limits, the total and its text, buying and a Buy refused for want of money, the tiles'
// prices, pages and keys, tiles reopened from their pool, the unlock rule and broken data.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "SavesFixture.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/progression/StoreSystem.h"

namespace saves_test::store {
namespace {

using tarnwick::engine::control::ClickableComponent;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::SpriteComponent;

// Pairs a component class, under "c", with its parameters, under "d". With no params given, "d" is
// an empty record and not null.
Value component(const runtime::Class& c, Value params = Value(record({}))) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", params}}));
}

// A definition of the name, tag and components, with the children.
Value part(const char* name, const char* tag, std::vector<Value> components, std::vector<Value> children = {}) {
    // "components" and "children" are set even when their lists are empty, while "name" and "tag"
    // are left out for an empty string, so a definition without a name has no such field at all.
    auto d = record({{"components", Value(runtime::newArray(std::move(components)))},
                     {"children", Value(runtime::newArray(std::move(children)))}});
    if (*name) d->set("name", Value(name));
    if (*tag) d->set("tag", Value(tag));
    return Value(d);
}

// A store with money and a table of records (page, tile, unit, price, unlock name).
struct Row {
    int page;
    const char* tile;
    const char* unit;
    double price;
    // An empty name and a null pointer give different rows: open() writes "" as the unlockName but
    // leaves the field out for null.
    const char* unlock = "";
};

// Drives a real StoreSystem without any input or layout: open() writes the table and opens the
// store, and click() and key() call its callbacks and listener directly. store_ holds the latest
// store, and the helpers below it read that one, so they need an open store with its tiles.
class StoreTest : public SavesFixture {
protected:
    void SetUp() override {
        SavesFixture::SetUp();
        // The keys test later swaps in a Level(false, false), where B no longer opens the store.
        game.currentScene = runtime::make<Level>(true, true);
        // The children of the store screen. The title, the bits and the total carry tags and the
        // four buttons carry names, so a definition that mixes the two up leaves the store without
        // that part.
        auto screenParts = [] {
            std::vector<Value> children;
            for (const char* tag : {"storeTitle", "emptyBits", "emptyBitsPg2"})
                children.push_back(part("", tag, {component(TransformComponent::staticClass())}));
            children.push_back(part("", "totalPrice", {component(TransformComponent::staticClass()),
                                                       component(PixelTextComponent::staticClass()),
                                                       component(TweenerComponent::staticClass())}));
            for (const char* name : {"CloseStore", "BuyStoreItems", "NextStorePage", "PreviousStorePage"})
                children.push_back(part(name, "", {component(TransformComponent::staticClass()),
                                                   component(ClickableComponent::staticClass())}));
            return children;
        };
        defineNamed("storeScreen", part("", "", {component(TransformComponent::staticClass()),
                                                  component(TweenerComponent::staticClass())},
                                        screenParts()));
        defineNamed("UIOutOfCash", part("", "", {component(TransformComponent::staticClass()),
                                                  component(TweenerComponent::staticClass())}));
        defineNamed("storeLootBox", part("", "", {component(TransformComponent::staticClass()),
                                                   component(hc::InventoryComponent::staticClass())}));
        // Four definitions of the same shape, so that a page can hold several different tiles.
        // numberOf() and priceOf() take the front of a search by tag, so each tile must keep its
        // "storeNumber" and "storePrice" children.
        for (const char* tile : {"tileA", "tileB", "tileA2", "tileB2"})
            defineNamed(tile, part("", "", {component(TransformComponent::staticClass()),
                                            component(ClickableComponent::staticClass())},
                                   {part("", "storeSelected", {component(SpriteComponent::staticClass())}),
                                    part("", "storeNumber", {component(PixelTextComponent::staticClass())}),
                                    part("", "storePrice", {component(PixelTextComponent::staticClass())})}));
        auto hudEntity = Entity::construct(Value(), nullptr, false, std::string("veskerHUD"));
        engine->addEntity(hudEntity.get());
    }
    void TearDown() override {
        // store_ is null if a test opened no store. Tests that removed their store themselves
        // leave store_ set, so for them this call names a system that has already been taken out.
        if (store_) engine->removeSystem(store_.get());
        SavesFixture::TearDown();
    }
    void defineNamed(const char* name, Value d) {
        // The definition carries its own name as well as being filed under it. This writes into
        // the caller's record, which must be a Record.
        d.as<runtime::Record>()->set("definitionVarName", Value(name));
        define(name, d);
    }
    // The store over the table's rows, with the money.
    hs::StoreSystem& open(std::vector<Row> rows, int money) {
        // The table and the money are put in place before the system is made, so whichever step
        // reads them finds this case's data. A caller that opens a second store removes the first
        // from the engine beforehand, since store_ is overwritten here and TearDown knows just the
        // latest.
        auto items = runtime::newArray();
        for (const Row& r : rows) {
            auto item = record({{"page", Value(r.page)}, {"storeEntityDef", Value(r.tile)}, {"itemEntityDef", Value(r.unit)},
                                {"xPosition", Value(10)}, {"yPosition", Value(20)}, {"price", Value(r.price)}});
            // A null unlock must be skipped here, as there is no text to make a Value from.
            if (r.unlock) item->set("unlockName", Value(r.unlock));
            items->push(Value(item));
        }
        writeTable(runtime::json::stringify(Value(record({{"items", Value(items)}}))));
        saves->set_totalLoot(money);
        store_ = runtime::make<hs::StoreSystem>();
        engine->addSystem(store_.get(), 6, &game);
        // The store is handed back already open, on page 0 and with nothing selected.
        store_->storeClicked();
        return *store_;
    }
    // The text goes out as it is, so a test can also write something that is not JSON. An earlier
    // table is overwritten, and the temporary stream closes at the end of its statement, so the
    // file is complete before a store is made.
    void writeTable(const std::string& text) {
        const auto file = runtime::assets::root() / "goons/storeItems.json";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Clicks the tile of the page shown (index in `storeItems`), primary or secondary.
    void click(int tile, bool primary = true) {
        auto* c = store_->storeItems->get(tile).as<Entity>()->get<ClickableComponent>();
        // The callback runs with no arguments and without a hit test, so the tile's place on the
        // screen plays no part. The primary one adds a unit, the secondary one takes a unit away.
        runtime::callFunction(Value(), primary ? c->callback : c->secondaryCallback, {});
    }
    void key(int code) {
        platform::StageEvent e;
        e.keyCode = code;
        store_->keyDownListener(e);
    }
    std::string totalText() { return store_->totalPriceText->get<PixelTextComponent>()->get_text(); }
    // The count as the tile shows it: "x2" for two units, an empty text for none.
    std::string numberOf(int tile) {
        Entity* t = store_->storeItems->get(tile).as<Entity>();
        return t->getChildEntitiesByTag(std::string("storeNumber")).front()->get<PixelTextComponent>()->get_text();
    }
    std::string priceOf(int tile) {
        Entity* t = store_->storeItems->get(tile).as<Entity>();
        return t->getChildEntitiesByTag(std::string("storePrice")).front()->get<PixelTextComponent>()->get_text();
    }
    // The reference may outlive the message it points to, so a message that is no longer alive
    // counts as not shown.
    bool outOfCashShown() { return store_->outOfCash && store_->outOfCash->alive; }

    Ref<hs::StoreSystem> store_;
};

TEST_F(StoreTest, ASelectionStaysWithinTwentyUnitsAndTheMoney) {
    // At a price of 1 the money would cover far more, so the 21st click meets the limit of 20
    // units. At 60 a second unit would make 120 against 100 and is refused. At 50 two units make
    // exactly 100, which is still accepted.
    struct Case {
        double price;
        int money, clicks, accepted;
    } cases[] = {{1, 1000, 21, 20}, {60, 100, 2, 1}, {50, 100, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        auto& s = open({{0, "tileA", "A", c.price}}, c.money);
        for (int i = 0; i < c.clicks; ++i) click(0);
        EXPECT_EQ(s.selectedItems->length(), c.accepted);
        EXPECT_EQ(outOfCashShown(), c.accepted < c.clicks);  // one message for both refusals
        EXPECT_EQ(numberOf(0), "x" + std::to_string(c.accepted));
        // Closing the screen must take the message with it, or it would stay up over the hideout.
        s.closeStoreScreen();
        EXPECT_FALSE(outOfCashShown());
        // The next case opens a store of its own, and this one must not stay in the engine beside
        // it.
        engine->removeSystem(store_.get());
    }
}

TEST_F(StoreTest, BuyChargesTheTotalRoundedHalfUpAndDeliversALootBox) {
    // Each row has the second price, the money charged and the text shown. 100 + 49.5 shows
    // "$149.5" but charges 150, and 100 + 49.4 charges 149: the rounding happens in the charge and
    // not in the text. A whole total shows no decimals.
    for (const auto& [second, charged, shown] :
         {std::tuple{49.5, 150, "$149.5"}, std::tuple{49.4, 149, "$149.4"}, std::tuple{50.0, 150, "$150"}}) {
        SCOPED_TRACE(shown);
        auto& s = open({{0, "tileA", "A", 100}, {0, "tileB", "B", second}}, 1000);
        click(0);
        click(1);
        EXPECT_EQ(totalText(), shown);
        s.buyStoreItems();
        EXPECT_EQ(saves->get_totalLoot(), 1000 - charged);
        // The purchase raises the flag that asks for a save. The flag is lowered at the end of
        // each case, so that one purchase cannot vouch for the next.
        EXPECT_TRUE(saves->writeSave);
        // The delivered box is found by its InventoryComponent, and it must hold both chosen
        // units.
        auto* box = engine->getNodeList<hs::InventoryNode>().head;
        ASSERT_TRUE(box);
        EXPECT_EQ(static_cast<hs::InventoryNode*>(box)->inventory->items->length(), 2);
        // Without this the head of the list in the next case could be this box again.
        engine->removeEntity(box->entity);
        // Reopening starts on page 0 with nothing selected.
        s.storeClicked();
        EXPECT_EQ(s.currentPage, 0);
        EXPECT_EQ(s.selectedItems->length(), 0);
        EXPECT_EQ(s.get_totalPrice(), 0);
        engine->removeSystem(store_.get());
        saves->writeSave = false;
    }
}

TEST_F(StoreTest, RemovingNeverGoesBelowNothingAndOneItemCountsOnEveryTile) {
    // tileA and tileA2 both sell unit A. The count belongs to the unit and not to the tile, so one
    // click on each makes both read "x2".
    auto& s = open({{0, "tileA", "A", 10}, {0, "tileA2", "A", 10}, {0, "tileB", "B", 5}}, 100);
    click(2, false);  // B is not selected
    EXPECT_EQ(s.get_totalPrice(), 0);
    click(0);
    click(1);
    EXPECT_EQ(numberOf(0), "x2");
    EXPECT_EQ(numberOf(1), "x2");
    // Three removals for two units: the total goes 20, 10, 0 and stays at 0 on the third.
    click(0, false);
    click(0, false);
    click(0, false);
    EXPECT_EQ(s.get_totalPrice(), 0);
    // Read from the tile that was not clicked: it follows the other one down, and a count of zero
    // is an empty text, not "x0".
    EXPECT_EQ(numberOf(1), "");
    // The setter keeps the floor of 0 by itself, whatever the caller passes.
    s.set_totalPrice(-5);
    EXPECT_EQ(s.get_totalPrice(), 0);
}

TEST_F(StoreTest, KeysActOnlyInTheHideoutAndArrowsStopAtThePageEnds) {
    // One tile on page 0 and two on page 1, so the number of tiles tells the pages apart.
    auto& s = open({{0, "tileA", "A", 10}, {1, "tileB", "B", 10}, {1, "tileB2", "B", 10}}, 100);
    key(platform::Keyboard::LEFT);
    EXPECT_EQ(s.currentPage, 0);
    key(platform::Keyboard::RIGHT);
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_EQ(s.storeItems->length(), 2);
    // The title belongs to the first page and is taken away when the page turns.
    EXPECT_FALSE(s.storeTitle->alive);
    key(platform::Keyboard::RIGHT);
    EXPECT_EQ(s.currentPage, 1);
    key(platform::Keyboard::LEFT);
    EXPECT_EQ(s.currentPage, 0);
    key(66);  // B closes the open store
    EXPECT_FALSE(s.storeScreen);
    // The same key opens the store again once it is closed.
    key(66);
    ASSERT_TRUE(s.storeScreen);
    // This is the second opening, so a single entry shows that the first closing took its own
    // entry off the menu list.
    EXPECT_EQ(game.menus.size(), 1u);
    key(platform::Keyboard::ESCAPE);
    EXPECT_FALSE(s.storeScreen);
    EXPECT_TRUE(game.menus.empty());
    game.currentScene = runtime::make<Level>(false, false);
    key(66);
    EXPECT_FALSE(s.storeScreen);
}

// The store's entities are pooled: a tile, its marker and its count come back from the pool
// when the store is opened again in the same visit, and must stand on the new screen.
TEST_F(StoreTest, AReopenedStoreShowsItsTilesOnTheScreen) {
    auto& s = open({{0, "tileA", "A", 10}, {0, "tileB", "B", 10}, {1, "tileA2", "A", 10}}, 100);
    // The addresses of the first tiles, kept for comparison and not followed later, since those
    // entities may have gone back to the pool.
    std::vector<Entity*> first;
    for (const Value& t : s.storeItems->items) first.push_back(t.as<Entity>());
    // The steps run in order on one store. Each starts and ends with the store open on page 0,
    // which the checks after it rely on.
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {{"closed and opened", [&] { s.closeStoreScreen(), s.storeClicked(); }},
                 {"bought and opened", [&] { click(0), s.buyStoreItems(), s.storeClicked(); }},
                 {"page turned there and back", [&] { s.switchNextPage(), s.switchPrevPage(); }},
                 {"opened with B after Escape", [&] { key(platform::Keyboard::ESCAPE), key(66); }}};
    bool reused = false;
    for (const Step& step : steps) {
        step.act();
        ASSERT_TRUE(s.storeScreen && s.storeScreen->alive) << step.what;
        ASSERT_EQ(s.storeItems->length(), 2) << step.what;
        for (const Value& t : s.storeItems->items) {
            Entity* tile = t.as<Entity>();
            // A single tile met again in any of the steps is enough.
            reused = reused || std::find(first.begin(), first.end(), tile) != first.end();
            EXPECT_TRUE(tile->alive) << step.what;
            EXPECT_EQ(tile->parent(), s.storeScreen.get()) << step.what;
            // The position comes from the table and is local to the screen, so it must hold
            // however often the tile has been used before.
            EXPECT_EQ(tile->get<TransformComponent>()->get_localPosition(), Vec2(10, 20)) << step.what;
        }
        // A first unit must read "x1", with no count left over from the tile's earlier use. It is
        // taken off again so that the next step starts with nothing selected.
        click(1);
        EXPECT_EQ(numberOf(1), "x1") << step.what;
        click(1, false);
    }
    // Without any reuse the checks above would pass on fresh tiles and say nothing about the pool.
    EXPECT_TRUE(reused) << "the tiles came back from their pool";
}

TEST_F(StoreTest, EveryTileShowsItsPrice) {
    // The money is 0, so prices are shown whether or not they can be paid.
    open({{0, "tileA", "A", 150}, {0, "tileB", "B", 49.5}, {1, "tileA2", "A", 0}}, 0);
    EXPECT_EQ(priceOf(0), "$150");
    EXPECT_EQ(priceOf(1), "$49.5");
    store_->switchNextPage();
    // Index 0 now means the first tile of page 1. A free item reads "$0" and not an empty text.
    EXPECT_EQ(priceOf(0), "$0");
}

// Buy closes the store whatever it buys: with nothing chosen, or with a total the money no
// longer covers, it buys nothing and asks for no write.
TEST_F(StoreTest, BuyClosesTheStoreAndBuysOnlyWhatTheMoneyCovers) {
    // money is what the player has while choosing and moneyAtBuy replaces it just before Buy. In
    // the third case two units for 100 are chosen with 100, then 30 is left: nothing is bought and
    // the 30 stays. In the last case 100 - 50 leaves 50.
    struct Case {
        const char* what;
        int money;
        int clicks;
        int moneyAtBuy;
        int moneyAfter;
    } cases[] = {{"no money, nothing chosen", 0, 0, 0, 0},
                 {"money for no item, nothing chosen", 40, 0, 40, 40},
                 {"the money spent elsewhere since choosing", 100, 2, 30, 30},
                 {"money for an item, nothing chosen", 60, 0, 60, 60},
                 {"a chosen item the money covers", 100, 1, 100, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = open({{0, "tileA", "A", 50}, {1, "tileB", "B", 75}}, c.money);
        for (int i = 0; i < c.clicks; ++i) click(0);
        saves->set_totalLoot(c.moneyAtBuy);
        s.buyStoreItems();
        // A screen reference that was dropped and one to a dead entity both count as closed.
        EXPECT_FALSE(s.storeScreen && s.storeScreen->alive);
        EXPECT_EQ(saves->get_totalLoot(), c.moneyAfter);
        // Money that changed during Buy stands for a purchase, so the same comparison tells
        // whether a loot box and a request for a write are expected.
        EXPECT_EQ(engine->getNodeList<hs::InventoryNode>().head != nullptr, c.moneyAfter != c.moneyAtBuy);
        EXPECT_EQ(saves->writeSave, c.moneyAfter != c.moneyAtBuy) << "only a purchase asks for a write";
        // The total goes back to 0 after a refused purchase too.
        EXPECT_EQ(s.get_totalPrice(), 0);
        if (auto* box = engine->getNodeList<hs::InventoryNode>().head) engine->removeEntity(box->entity);
        saves->writeSave = false;
        engine->removeSystem(store_.get());
    }
}

class Unlocks : public MainClass {
public:
    // The record for "vault" is empty, so an item that needs it is offered because a record exists
    // and not for anything in it.
    Value getUnlocked(std::string_view name) override { return name == "vault" ? Value(record({})) : Value(); }
};

TEST_F(StoreTest, AnItemIsOfferedWhileItsUnlockNameHasARecord) {
    Unlocks unlocks;
    // The game points at a local object from here on, so the pointer is put back before the test
    // ends: TearDown runs when unlocks is already gone.
    game.state = &unlocks;
    auto& s = open({{0, "tileA", "A", 1, ""}, {0, "tileB", "B", 1, "vault"}, {0, "tileA2", "A", 1, "attic"},
                    {0, "tileB2", "B", 1, nullptr}},
                   10);
    // Two of the four rows get a tile. "attic" has no record here, and the last row carries no
    // unlockName field.
    EXPECT_EQ(s.storeItems->length(), 2);
    game.state = &main;
}

TEST_F(StoreTest, BrokenStoreDataIsTracedAndTheStoreOpensWithWhatItCouldMake) {
    // One capture spans both halves of the test, so the traces of the second store are found in it
    // as well.
    runtime::trace::Capture trace;
    // open() would write a valid table over this one, so the store is made by hand here.
    writeTable("{ not json");
    store_ = runtime::make<hs::StoreSystem>();
    engine->addSystem(store_.get(), 6, &game);
    store_->storeClicked();
    EXPECT_TRUE(store_->storeScreen && store_->storeScreen->alive);
    EXPECT_TRUE(trace.contains("gives no \"items\" array")) << trace.text();
    store_->closeStoreScreen();
    engine->removeSystem(store_.get());

    // This screen has neither children nor a TweenerComponent. The store must report what it
    // misses and still open, sell and close.
    define("storeScreen", part("", "", {component(TransformComponent::staticClass())}));  // no parts at all
    auto& s = open({{0, "tileA", "A", 1}, {0, "noSuchTile", "A", 1}}, 10);
    // The row whose tile has no definition is skipped, and the row before it still gets its tile.
    EXPECT_EQ(s.storeItems->length(), 1);
    click(0);
    s.buyStoreItems();
    EXPECT_FALSE(s.storeScreen);
    for (const char* line : {"\"noSuchTile\" is missing", "no child tagged \"totalPrice\"", "\"BuyStoreItems\" is missing",
                             "no TweenerComponent"})
        EXPECT_TRUE(trace.contains(line)) << line;
}

}  // namespace
}  // namespace saves_test::store
