// The hideout store and the level's objective panel drawn on the offscreen GL window, read back
// and saved as pictures under the build folder: the store's page 0 opened with B with two tiles
// clicked (the second twice); the panel shown as the pause menu shows it.
#include "RenderScene.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/systems/ObjectiveSystem.h"
#include "heist/systems/SaveSystem.h"
#include "heist/systems/StoreSystem.h"
#include "support/Values.h"

namespace store_picture_test {
namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using test_support::record;
namespace te = tarnwick::engine;
namespace hs = vesker::systems;
// The one layer that the pictures and labels here name and that the fixture's screen camera is
// created for; a part built on another layer would be left out of the picture.
constexpr int kUi = te::rendering::layers::LAYER_UI;

// One entry of an entity definition's component list: the class under "c", its parameters under
// "d". The default argument is evaluated on each call, so two entries made without parameters
// don't share a record.
Value component(const runtime::Class& c, Value params = Value(record({}))) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", params}}));
}
Value at(double x, double y) {
    return component(te::core::TransformComponent::staticClass(), Value(record({{"x", Value(x)}, {"y", Value(y)}})));
}
Value picture(const char* frame) {
    return component(te::rendering::SpriteComponent::staticClass(),
                     Value(record({{"sheet", Value("ui_screen")}, {"name", Value(frame)}, {"layer", Value(kUi)}})));
}
// The tint sits inside the font definition and the alignment beside it. Left out, they give white
// text with alignment 0; the objective lines pass 2.
Value label(int tint = 0xFFFFFF, int align = 0) {
    return component(te::rendering::PixelTextComponent::staticClass(),
                     Value(record({{"fontDefinition", Value(record({{"sheet", Value("ui_fonts")}, {"layer", Value(kUi)},
                                                                       {"tint", Value(tint)}}))},
                                   {"align", Value(align)}})));
}
// An entity definition built in place, its children nested as finished values. An empty name or
// tag leaves its key out of the record instead of storing an empty string, and a given name is
// stored a second time as the definition's variable name.
Value part(const char* name, const char* tag, std::vector<Value> components, std::vector<Value> children = {}) {
    auto d = record({{"components", Value(runtime::newArray(std::move(components)))},
                     {"children", Value(runtime::newArray(std::move(children)))}});
    if (*name) d->set("name", Value(name));
    if (*tag) d->set("tag", Value(tag));
    if (*name) d->set("definitionVarName", Value(name));
    return Value(d);
}

// The current scene for both tests, which answers that it is a hideout.
class ProgressHideout : public runtime::Object, public hs::ProgressLevel {
public:
    const runtime::Class* getClass() const noexcept override { return nullptr; }
    bool isHideout() const override { return true; }
};

class StorePicture : public rendering_testing::RenderScene {
protected:
    // Order matters: the component classes are registered and the definitions built before a
    // system is added, because add() runs a system's init() at once.
    void SetUp() override {
        RenderScene::SetUp();
        te::rendering::registerTextClasses();
        vesker::components::registerComponentsClasses();
        Component::registerComponentType(te::core::TransformComponent::staticClass());
        // The first of each pair is the name that picture() and label() refer to, the second the
        // file stem: "ui_screen" takes its bitmap from ui.png and its frames from ui.xml.
        for (auto [name, file] : {std::pair{"ui_screen", "ui"}, {"ui_fonts", "font"}}) {
            auto entry = runtime::newRecord();
            entry->set("bitmap", std::string("assets/spritesheets/") + file + ".png");
            entry->set("definitions", std::string("assets/spritesheets/") + file + ".xml");
            entry->set("pixelDensity", 1);
            entry->set("mipmap", false);
            sheets->addSpriteSheet(name, Value(entry));
        }
        Ref<Entity> screen = cameras->createDefaultScreenCamera({kUi}, 1);
        // A plain pointer kept past the local reference: it relies on the entity staying in the
        // engine until TearDown.
        camera = screen->get<te::rendering::CameraComponent>();
        camera->screenProjection = true;
        camera->set_virtualWidth(kWidth);  // the store centres its screen on the design size
        camera->set_virtualHeight(kHeight);
        engine->addEntity(screen.get());
        defineScreen();
        // Set before the systems below, so that the scene is already there when their init() runs.
        game.currentScene = runtime::make<ProgressHideout>();
        add(runtime::make<te::core::TweenerSystem>(), 1);
        add(runtime::make<te::rendering::PixelTextSystem>(), 14);
        saves = add(runtime::make<hs::SaveSystem>(), 6);
        // More than the store test selects: 120 + 40 + 40 = 200 out of 500.
        saves->set_totalLoot(500);
        auto hud = Entity::construct(Value(), nullptr, false, std::string("veskerHUD"));
        hud->add(Component::create<te::core::TransformComponent>());
        engine->addEntity(hud.get());
    }
    // The entities go first, while the engine and renderer of the base fixture still stand. The
    // component registry is static and outlives the fixture, so it is emptied by hand, and last.
    void TearDown() override {
        engine->removeAllEntities();
        RenderScene::TearDown();
        Component::clearRegisteredComponentTypes();
    }
    // The system joins the engine before init() runs. The returned pointer doesn't own it.
    template <class S>
    S* add(Ref<S> system, int priority) {
        engine->addSystem(system.get(), priority, &game);
        system->init();
        return system.get();
    }
    // Stores d under its name and writes that name into the record itself, replacing one that
    // part() may have set. The value must hold a record: the cast result is used unchecked.
    void define(const char* name, Value d) {
        d.as<runtime::Record>()->set("definitionVarName", Value(name));
        game.definitions->set(name, d);
    }
    // Starts a new definitions record, so anything defined earlier would be lost; the objective
    // test adds its own definitions after this has run.
    void defineScreen() {
        game.definitions = runtime::newRecord();
        using TC = te::core::TweenerComponent;
        const Value tween = component(TC::staticClass(), Value(record({{"component", Value("TransformComponent")},
                                                                       {"field", Value("position")},
                                                                       {"duration", Value(0.2)}})));
        // The four buttons carry names and can be clicked; the other four children carry only
        // tags. The root has the position tween, while the total price has a tweener of its own
        // with no parameters.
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
        // These names are what the store table gives as storeEntityDef. Each tile can be clicked
        // and holds a selection mark and a number as tagged children.
        for (auto [name, frame] : {std::pair{"tileDrill", "ui-menu-item-action-drill"}, {"tileLockpick", "ui-menu-item-action-lockpick"},
                                   {"tileBag", "ui-menu-item-action-bag"}})
            define(name, part("", "", {at(0, 0), picture(frame), component(te::control::ClickableComponent::staticClass())},
                              {part("", "storeSelected", {at(0, 0), picture("ui-action-use")}),
                               part("", "storeNumber", {at(10, 18), label()})}));
    }

    // Only the screen camera draws here, and it keeps what was drawn: a clean last frame.
    rendering_testing::Pixels cleanFrame(int background = 0xFFFFFF) {
        // Clearing must come before the frame, or the picture would keep traces of earlier
        // positions and texts.
        renderer->clear(background);
        frame();
        return window();
    }
    // Counts pixels that aren't fully transparent and whose first two channels sum to more than
    // 60: 30 and 30 don't count, 31 and 30 do. The third channel has no say, so pure blue is not
    // lit.
    static int litPixels(const rendering_testing::Pixels& p) {
        int lit = 0;
        for (int yy = 0; yy < p.height; ++yy)
            for (int xx = 0; xx < p.width; ++xx) lit += p.at(xx, yy)[3] > 0 && (p.at(xx, yy)[0] + p.at(xx, yy)[1]) > 60;
        return lit;
    }

    te::rendering::CameraComponent* camera = nullptr;
    hs::SaveSystem* saves = nullptr;
};

TEST_F(StorePicture, ThePageWithTwoItemsSelected) {
    // A small store table, given through the system's field (the table file is read only when
    // that is empty).
    auto store = runtime::make<hs::StoreSystem>();
    auto items = runtime::newArray();
    int x = -80;
    // The first tuple fixes the price type as double, so 15.5 keeps its fraction. The tiles land
    // at x = -80, 0 and 80.
    for (auto [tile, unit, price] : {std::tuple{"tileDrill", "drill", 120.0}, {"tileLockpick", "lockpick", 40.0},
                                     {"tileBag", "bag", 15.5}}) {
        items->push(Value(record({{"page", Value(0)}, {"storeEntityDef", Value(tile)}, {"itemEntityDef", Value(unit)},
                                  {"xPosition", Value(x)}, {"yPosition", Value(0)}, {"price", Value(price)},
                                  {"unlockName", Value("")}})));
        x += 80;
    }
    // Given before add(), whose init() call would otherwise meet an empty table.
    store->allItems = Value(items);
    add(store, 6);
    // Key code 66 is B. The listener is called directly, with no event sent through the window.
    platform::StageEvent b;
    b.keyCode = 66;
    store->keyDownListener(b);
    // Fatal on failure, since the clicks below need the tiles of an open screen.
    ASSERT_TRUE(store->storeScreen);
    // Runs the tile's callback directly, so no pointer position or hit test is involved.
    auto click = [&](int tile) {
        auto* c = store->storeItems->get(tile).as<Entity>()->get<te::control::ClickableComponent>();
        runtime::callFunction(Value(), c->callback, {});
    };
    click(0);
    click(1);
    click(1);
    for (int i = 0; i < 30; ++i) frame();
    // One entry per click, repeats included: one drill and two lockpicks make 3, and 120 + 2 * 40
    // gives the "$200" below. The bag is not clicked.
    EXPECT_EQ(store->selectedItems->length(), 3);
    EXPECT_EQ(store->totalPriceText->get<te::rendering::PixelTextComponent>()->get_text(), "$200");
    // One read-back is both saved and counted, so the saved picture shows exactly what the check
    // judged. The 500 is a floor, not an expected count.
    const auto p = cleanFrame();
    rendering_testing::savePixels("store_page0_two_selected", p);
    EXPECT_GT(litPixels(p), 500);
    store->closeStoreScreen();
}

TEST_F(StorePicture, TheObjectivePanelShown) {
    game.unadjustedFrameTime = 1.0 / 60;  // the panel slides on real time
    camera->set_virtualWidth(640);  // the panel stands at the right edge, in design pixels
    camera->set_virtualHeight(400);
    // Defined before the system is added, so they are in place when its init() runs.
    for (const char* name : {"objectiveOverlay", "objectiveOverlayHeader", "intelOverlay", "intelOverlayHeader"})
        define(name, part("", "", {at(0, 0), label(0xFFFFFF, 2)}));  // right-aligned
    auto objectives = runtime::make<hs::ObjectiveSystem>();
    add(objectives, objectives->getSystemPriority());
    // Of the three names only "safe" gets an entity with an objective component, matched by its
    // name field; the other two stay without one.
    for (const char* name : {"safe", "cash", "keys"}) objectives->objectives->push(Value(name));
    objectives->intel = "Crack the safe";
    objectives->levelName = "Minimart";
    auto safe = Entity::construct();
    auto goal = Component::create<vesker::components::ObjectiveComponent>();
    goal->name = "safe";
    safe->add(goal);
    engine->addEntity(safe.get());
    // Sixty frames at 1/60 make one second of real time with the objective still open, before it
    // is completed and the panel is asked for.
    for (int i = 0; i < 60; ++i) frame();
    goal->wasCompleted = true;  // the first line turns green
    objectives->showObjectives();
    // Another second of real time for the slide, so that the picture is taken after the movement
    // and not during it.
    for (int i = 0; i < 60; ++i) frame();
    const auto p = cleanFrame(0x303040);  // the panel's lines are white, as over a level
    rendering_testing::savePixels("objective_panel_shown", p);
    EXPECT_GT(litPixels(p), 50);
    objectives->hideObjectives();
}

}  // namespace
}  // namespace store_picture_test
