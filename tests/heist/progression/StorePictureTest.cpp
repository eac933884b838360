// The hideout store and the level's objective panel drawn on the offscreen GL window, read back
// and saved as pictures under the build folder: the store's page 0 opened with B with two tiles
// clicked (the second twice); the panel shown as the pause menu shows it.
#include "ScreenPictureFixture.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/progression/StoreSystem.h"

namespace store_picture_test {
namespace {

using namespace screen_picture_test;

// Prepares what the store needs before a test adds the store system: its screen and tile
// definitions, a save system holding loot, and the HUD entity.
class StorePicture : public ScreenPicture {
protected:
    void SetUp() override {
        ScreenPicture::SetUp();
        defineScreen();
        saves = add(runtime::make<hs::SaveSystem>(), 6);
        // Well above the $200 that the store test selects.
        saves->set_totalLoot(500);
        addHud();
    }
    void defineScreen() {
        using TC = te::core::TweenerComponent;
        // The slide lasts 0.2 seconds, about 12 frames at 60 a second, so a picture has to wait at
        // least that long.
        const Value tween = component(TC::staticClass(), Value(record({{"component", Value("TransformComponent")},
                                                                       {"field", Value("position")},
                                                                       {"duration", Value(0.2)}})));
        // The texts and empty bits are told apart by tag and have no name, while the four buttons
        // have a name and no tag. Both pages' empty bits stand at the same place, (-150, 60).
        define("storeScreen",
               part("", "", {at(0, 0), tween},
                    {part("", "storeTitle", {at(-60, -90), label()}), part("", "emptyBits", {at(-150, 60), picture("ui-action-drop")}),
                     part("", "emptyBitsPg2", {at(-150, 60), picture("ui-action-drop")}),
                     part("", "totalPrice", {at(40, 80), label(0xFFE066), component(TC::staticClass())}),
                     part("CloseStore", "", {at(130, -90), picture("ui-menu-item-action-close"),
                                             component(te::control::ClickableComponent::staticClass())}),
                     part("BuyStoreItems", "", {at(110, 80), picture("ui-menu-item-action-steal"),
                                                component(te::control::ClickableComponent::staticClass())}),
                     part("NextStorePage", "", {at(140, 0), picture("ui-action-enter"),
                                                component(te::control::ClickableComponent::staticClass())}),
                     part("PreviousStorePage", "", {at(-140, 0), picture("ui-action-enter"),
                                                    component(te::control::ClickableComponent::staticClass())})}));
        // Each tile is clickable and carries its own selection mark and number as tagged children.
        // The tiles are defined at (0, 0) because their places come from the xPosition and
        // yPosition of the store table.
        for (auto [name, frame] : {std::pair{"tileDrill", "ui-menu-item-action-drill"}, {"tileLockpick", "ui-menu-item-action-lockpick"},
                                   {"tileBag", "ui-menu-item-action-bag"}})
            define(name, part("", "", {at(0, 0), picture(frame), component(te::control::ClickableComponent::staticClass())},
                              {part("", "storeSelected", {at(0, 0), picture("ui-action-use")}),
                               part("", "storeNumber", {at(10, 18), label()})}));
    }

    hs::SaveSystem* saves = nullptr;
};

// Follows one purchase up to the point of buying: open the page, click tiles through their
// callbacks, let the tweens end, then check the selection, the price and the picture.
TEST_F(StorePicture, ThePageWithTwoItemsSelected) {
    // A small store table, given through the system's field (the table file is read only when
    // that is empty).
    auto store = runtime::make<hs::StoreSystem>();
    auto items = runtime::newArray();
    // The three tiles of page 0 land at x = -80, 0 and 80, a row centred on the screen's origin.
    int x = -80;
    for (auto [tile, unit, price] : {std::tuple{"tileDrill", "drill", 120.0}, {"tileLockpick", "lockpick", 40.0},
                                     {"tileBag", "bag", 15.5}}) {
        items->push(Value(record({{"page", Value(0)}, {"storeEntityDef", Value(tile)}, {"itemEntityDef", Value(unit)},
                                  {"xPosition", Value(x)}, {"yPosition", Value(0)}, {"price", Value(price)},
                                  {"unlockName", Value("")}})));
        x += 80;
    }
    // Set before add(), which runs the system's init() at once.
    store->allItems = Value(items);
    add(store, 6);
    platform::StageEvent b;
    // 66 is the key code of B. The listener is called directly, so no stage has to deliver the
    // event.
    b.keyCode = 66;
    store->keyDownListener(b);
    // Stops the test here if the screen did not open, since the clicks below reach into its tiles.
    ASSERT_TRUE(store->storeScreen);
    // Runs the tile's callback as a click would, without a pointer position. The index follows the
    // table's order: 0 is the drill, 1 the lockpick, 2 the bag.
    auto click = [&](int tile) {
        auto* c = store->storeItems->get(tile).as<Entity>()->get<te::control::ClickableComponent>();
        runtime::callFunction(Value(), c->callback, {});
    };
    click(0);
    click(1);
    click(1);
    for (int i = 0; i < 30; ++i) frame();
    // Counts units and not tiles: one drill and two lockpicks. A second click on a tile adds
    // another unit instead of deselecting it.
    EXPECT_EQ(store->selectedItems->length(), 3);
    // 120 + 40 + 40 = 200, shown without decimals; the bag at 15.5 is not selected.
    EXPECT_EQ(store->totalPriceText->get<te::rendering::PixelTextComponent>()->get_text(), "$200");
    const auto p = cleanFrame();
    rendering_testing::savePixels("store_page0_two_selected", p);
    EXPECT_GT(litPixels(p), 500);
    // Closed by the system itself, before TearDown removes the entities.
    store->closeStoreScreen();
}

// Fills the objective system by hand, completes one of three objectives and photographs the panel
// after its slide.
TEST_F(StorePicture, TheObjectivePanelShown) {
    game.unadjustedFrameTime = 1.0 / 60;  // the panel slides on real time
    camera->set_virtualWidth(640);  // the panel stands at the right edge, in design pixels
    camera->set_virtualHeight(400);
    // The four definitions differ only in name and must exist before add() initialises the system.
    for (const char* name : {"objectiveOverlay", "objectiveOverlayHeader", "intelOverlay", "intelOverlayHeader"})
        define(name, part("", "", {at(0, 0), label(0xFFFFFF, 2)}));  // right-aligned
    auto objectives = runtime::make<hs::ObjectiveSystem>();
    add(objectives, objectives->getSystemPriority());
    // Only "safe" gets an entity below; "cash" and "keys" stay names in the list, so their lines
    // remain open.
    for (const char* name : {"safe", "cash", "keys"}) objectives->objectives->push(Value(name));
    objectives->intel = "Crack the safe";
    objectives->levelName = "Minimart";
    auto safe = Entity::construct();
    auto goal = Component::create<vesker::components::ObjectiveComponent>();
    // The name ties this component to the first entry of the objectives list.
    goal->name = "safe";
    safe->add(goal);
    engine->addEntity(safe.get());
    // Sixty frames of 1/60 are one second of real time, in which the system runs with the goal
    // still open.
    for (int i = 0; i < 60; ++i) frame();
    goal->wasCompleted = true;  // the first line turns green
    objectives->showObjectives();
    // Another second lets the panel finish sliding in before the picture is taken.
    for (int i = 0; i < 60; ++i) frame();
    const auto p = cleanFrame(0x303040);  // the panel's lines are white, as over a level
    rendering_testing::savePixels("objective_panel_shown", p);
    EXPECT_GT(litPixels(p), 50);
    objectives->hideObjectives();
}

}  // namespace
}  // namespace store_picture_test
