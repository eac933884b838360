// Scene switching on the live shell: requests by name, by class and queued, reloads, the
// fallback at an empty queue, open menus across a switch, the stopped tick while a scene
// loads, and scenes that fail to come up.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <new>
#include <utility>

#include "SceneFixture.h"
#include "engine/ai/AISystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/tiled/TileMapSystem.h"
#include "platform/Window.h"
#include "runtime/Trace.h"
#include "script/Interp.h"

namespace app_testing {

// The game's HUD as the shell sees it: a system that implements the shell's HUD interface.
class HudStandIn : public ecs::core::System, public tarnwick::engine::HudControl {
    QUENDREL_CLASS(HudStandIn)
public:
    static std::vector<std::string>* log;
    void hideLayers() override { log->push_back("HUD.hideLayers"); }
    void showLayers() override { log->push_back("HUD.showLayers"); }
    void getawayClicked() override { log->push_back("HUD.getawayClicked"); }
};
std::vector<std::string>* HudStandIn::log = nullptr;

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::HudStandIn, "app_testing.HudStandIn", &ecs::core::System::staticClass(), [](auto&) {})

namespace tarnwick::engine {
namespace {

using app_testing::HookScene;
using runtime::Value;
using Log = std::vector<std::string>;

class SceneSwitchTest : public app_testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (const char* n : {"A", "B", "C"}) registerRecordingScene(n);
    }
    std::string currentName() const { return game->currentScene ? game->currentScene->name : "(none)"; }
    Value payload() const { return game->currentScene ? game->currentScene->payload : Value(); }
};

TEST_F(SceneSwitchTest, RequestsByNameAndClassGoToTheFrontAndQueuedOnesToTheBack) {
    game->start("A");
    const Value first(runtime::newRecord()), queued(runtime::newRecord()), byClass(runtime::newRecord());

    game->loadScene("A", first);
    game->loadScene("B");  // the later request of one frame wins
    EXPECT_EQ(currentName(), "A") << "nothing before the end of the frame";
    sceneLog.clear();
    frameAfter(16);
    EXPECT_EQ(sceneLog, (Log{"A.updateComplete", "A.cleanup", "B.start", "B.update"}));

    game->currentScene->end();  // ends without a request of its own: the earlier one loads
    frameAfter(16);
    EXPECT_EQ(currentName(), "A");
    EXPECT_EQ(payload(), first);

    game->queueScene("C", queued);
    frameAfter(16);
    EXPECT_EQ(currentName(), "A") << "a queued request waits for the scene to end";
    game->currentScene->end();
    frameAfter(16);
    EXPECT_EQ(currentName(), "") << "a queued request carries no name";
    EXPECT_EQ(payload(), queued);

    game->loadSceneByClass(app_testing::RecordingScene::staticClass(), byClass);
    frameAfter(16);
    EXPECT_EQ(payload(), byClass);
    EXPECT_TRUE(game->sceneQueue.empty());
}

// A scene that ends lets go of what it held before the cycle collection that follows, so
// that collection doesn't walk the old scene's data (only to find it alive).
TEST_F(SceneSwitchTest, TheCollectionAfterASceneEndsDoesNotWalkWhatTheSceneHeld) {
    game->start("A");
    {
        auto data = runtime::make<runtime::Array>();
        for (int i = 0; i < 5000; ++i) data->push(Value(runtime::newRecord()));
        game->loadScene("B", Value(data));
    }
    frameAfter(16);
    ASSERT_EQ(currentName(), "B");
    game->loadScene("C");
    const script::CollectionTally before = script::collectionTally();
    frameAfter(16);
    ASSERT_EQ(currentName(), "C");
    const script::CollectionTally& after = script::collectionTally();
    EXPECT_EQ(after.collections - before.collections, 2u) << "one after B went, one after C started";
    EXPECT_LT(after.nodes - before.nodes, 5000u) << "B's payload went by its counts, before the collection";
}

// Counts its live instances; put inside a cycle, it shows when the cycle went.
struct Witness : runtime::Object {
    Witness() { ++alive; }
    ~Witness() override { --alive; }
    const runtime::Class* getClass() const noexcept override { return nullptr; }
    static inline int alive = 0;
};

// An array that holds itself and a witness: a cycle its counts never free.
Value witnessedCycle() {
    auto cycle = runtime::make<runtime::Array>();
    cycle->push(Value(cycle));
    cycle->push(Value(runtime::make<Witness>()));
    return Value(cycle);
}

// What a scene's start makes and lets go of, and what it lets go of of the data that was
// there before the switch, goes in the collection after the start, before the first frame.
TEST_F(SceneSwitchTest, TheCollectionAfterTheStartFreesTheCyclesTheStartLetGo) {
    registerHookScene("Hooked");
    game->start("A");
    Witness::alive = 0;
    Value older = witnessedCycle();  // made before the switch, held from outside until the start
    HookScene::hooks.createEntities = [&](HookScene&) {
        witnessedCycle();
        older = Value();
        EXPECT_EQ(Witness::alive, 2) << "counts alone do not free the cycles";
    };
    game->loadScene("Hooked");
    frameAfter(16);
    ASSERT_EQ(currentName(), "Hooked");
    EXPECT_EQ(Witness::alive, 0);
}

TEST_F(SceneSwitchTest, ReloadRestartsTheSceneAndAnEmptyQueueReturnsToTheFirstScene) {
    game->addBlackBars();
    game->openMenus.push_back(Value(runtime::newRecord()));
    game->reloadScene();  // no scene yet: only the menus and bars are cleared
    EXPECT_FALSE(game->get_drawBlackBars());

    game->start("A");
    const Value p(runtime::newRecord());
    game->loadScene("B", p);
    frameAfter(16);
    const runtime::Ref<Scene> before = game->currentScene;  // held: a new scene can't take its address
    game->reloadScene();
    game->reloadScene();
    EXPECT_EQ(game->sceneQueue.size(), 2u) << "two identical requests";
    frameAfter(16);
    EXPECT_NE(game->currentScene.get(), before.get()) << "a new scene object";
    EXPECT_EQ(currentName(), "B");
    EXPECT_EQ(payload(), p);
    game->currentScene->end();
    frameAfter(16);
    EXPECT_EQ(currentName(), "B") << "the second request";
    game->currentScene->end();
    frameAfter(16);
    EXPECT_EQ(currentName(), "A") << "an empty queue returns to the first scene";
    EXPECT_TRUE(game->tick->playing);
}

TEST_F(SceneSwitchTest, UnknownNamesAreTracedAndTheSceneRunsOn) {
    game->start("A");
    runtime::trace::Capture capture;
    game->loadScene("Nowhere");
    game->queueScene("Elsewhere");
    EXPECT_TRUE(capture.contains("No scene is registered under the name: Nowhere"));
    EXPECT_TRUE(capture.contains("No scene is registered under the name: Elsewhere"));
    EXPECT_FALSE(game->currentScene->unloadScene);
    EXPECT_TRUE(game->sceneQueue.empty());
    frameAfter(16);
    EXPECT_EQ(currentName(), "A");
}

// Broken content met every frame is traced once in a scene, from the place that met it, and
// once more in the next scene.
TEST_F(SceneSwitchTest, AReportIsTracedOnceASceneFromThePlaceThatMadeIt) {
    game->start("A");
    runtime::trace::Capture capture;
    for (int frame = 0; frame < 3; ++frame) {
        game->firstReport("WARNING: no such part");
        game->firstReport("WARNING: another part");
    }
    game->loadScene("B");
    frameAfter(16);
    ASSERT_EQ(currentName(), "B");
    game->firstReport("WARNING: no such part");
    game->firstReport("WARNING: no such part");
    std::vector<std::string> reports;
    for (const auto& line : capture.lines())
        if (line.message.rfind("WARNING: ", 0) == 0) {
            reports.push_back(line.message);
            EXPECT_EQ(line.file, "SceneSwitchTest.cpp") << line.format();
        }
    EXPECT_EQ(reports, (std::vector<std::string>{"WARNING: no such part", "WARNING: another part",
                                                 "WARNING: no such part"}));
}

// A line met at every walk order is written once a scene: as the next scene starts the log gives
// its count, and the next scene writes it afresh; the game's end gives the last scene's count.
TEST_F(SceneSwitchTest, ALineMetAgainIsWrittenOnceASceneAndCountedAsTheNextStarts) {
    const auto walkOrder = [] { TRACE("mode: run"); };
    game->start("A");
    runtime::trace::Capture capture;
    for (int frame = 0; frame < 3; ++frame) {
        walkOrder();
        frameAfter(16);
    }
    game->loadScene("B");
    frameAfter(16);
    ASSERT_EQ(currentName(), "B");
    walkOrder();
    walkOrder();
    game->_exit();
    std::vector<int> counts;
    for (const auto& line : capture.lines())
        if (line.message == "mode: run") counts.push_back(line.count);
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 1, 2}));
}

TEST_F(SceneSwitchTest, WithoutAFirstSceneTheFramesRunOnWithNoSceneAndTheWindowStillCloses) {
    runtime::trace::Capture capture;
    game->start("Nowhere");
    EXPECT_TRUE(capture.contains("Nowhere"));
    EXPECT_FALSE(game->currentScene);
    game->loadSceneByClass(app_testing::RecordingScene::staticClass());  // at once: none is current
    ASSERT_TRUE(game->currentScene);
    int frames = 0;
    addSystem(Game::logicPriority, [&](double) { ++frames; });
    game->currentScene->end();
    frameAfter(16);
    EXPECT_FALSE(game->currentScene);
    EXPECT_TRUE(game->tick->playing) << "not frozen";
    frameAfter(16);
    EXPECT_EQ(frames, 2);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->run(), 0);
    EXPECT_FALSE(game->engine);
}

TEST_F(SceneSwitchTest, MenusTellTheSceneAndTheHudOnceAndASwitchClosesThem) {
    app_testing::HudStandIn::log = &sceneLog;
    // Another system first: the shell takes the system that implements its HUD interface.
    HookScene::hooks.systems = [] {
        return Scene::Systems{runtime::make<app_testing::NotingSystem>("before the HUD", 1),
                              runtime::make<app_testing::HudStandIn>()};
    };
    registerHookScene("Hud");
    game->start("Hud");
    sceneLog.clear();
    const Value menu(runtime::newRecord()), other(runtime::newRecord());
    game->addMenuOpen(menu);
    game->addMenuOpen(menu);
    game->addMenuOpen(other);
    EXPECT_EQ(game->openMenus.size(), 2u) << "a menu is listed once";
    EXPECT_TRUE(game->get_menuShowing() && game->get_drawBlackBars());
    game->removeMenuOpen(menu);
    game->removeMenuOpen(other);
    EXPECT_EQ(sceneLog, (Log{"Hud.menuShown", "HUD.hideLayers", "Hud.menuHidden", "HUD.showLayers"}));

    // A HUD that has left the engine is not told (a scene's cleanup removes its systems one by
    // one, and one leaving after the HUD may still close a menu).
    game->addMenuOpen(menu);
    game->engine->removeSystem(game->engine->getSystem<app_testing::HudStandIn>());
    sceneLog.clear();
    game->removeMenuOpen(menu);
    EXPECT_EQ(sceneLog, (Log{"Hud.menuHidden"}));

    game->addMenuOpen(menu);
    game->loadScene("A");
    sceneLog.clear();
    frameAfter(16);
    EXPECT_FALSE(game->get_menuShowing()) << "the menus close with the switch";
    EXPECT_EQ(std::count(sceneLog.begin(), sceneLog.end(), "Hud.menuHidden"), 0);

    // The HUD went with its scene: the next menus reach the new scene only.
    sceneLog.clear();
    game->addMenuOpen(other);
    game->removeMenuOpen(other);
    EXPECT_EQ(sceneLog, (Log{"A.menuShown", "A.menuHidden"}));
    app_testing::HudStandIn::log = nullptr;
}

TEST_F(SceneSwitchTest, ARequestMadeDuringAFrameIsCarriedOutAtItsEnd) {
    game->start("A");
    Log seenBySystems;
    addSystem(Game::logicPriority, [&](double) {
        if (currentName() == "A") game->loadScene("B");
    });
    addSystem(Game::endPriority, [&](double) { seenBySystems.push_back(currentName()); });
    frameAfter(16);
    EXPECT_EQ(seenBySystems, Log{"A"}) << "the frame's later systems still run with A";
    EXPECT_EQ(currentName(), "B");
    frameAfter(16);
    EXPECT_EQ(seenBySystems, (Log{"A", "B"}));
}

TEST_F(SceneSwitchTest, TheTickIsStoppedWhileASceneLoads) {
    std::vector<bool> playing;
    HookScene::hooks.loadAssets = [&](HookScene&) {
        playing.push_back(game->tick->playing);
        clock.advance(500);  // a slow load
    };
    registerHookScene("Slow");
    game->start("Slow");
    double dt = -1;
    addSystem(Game::logicPriority, [&](double t) { dt = t; });
    frameAfter(10);
    EXPECT_DOUBLE_EQ(dt, 0.01) << "the load never enters a frame";
    game->loadScene("Slow");
    frameAfter(10);
    frameAfter(7);
    EXPECT_DOUBLE_EQ(dt, 0.007);
    EXPECT_EQ(playing, (std::vector<bool>{false, false}));
    EXPECT_TRUE(game->tick->playing);
}

// ---- the last frame of an ended scene ----------------------------------------------------

// The window's colour at its centre, 0xRRGGBB.
std::uint32_t windowColour() {
    std::array<std::uint8_t, 4> rgba{};
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return static_cast<std::uint32_t>(rgba[0] << 16 | rgba[1] << 8 | rgba[2]);
}

// A scene asked to end before a frame (a click, a key, the bench between frames) is switched at
// that frame's end: the frame draws nothing into the window and is not shown, so that the frame
// before stays up through the load until the next scene's first. One that ends during a frame
// has that frame drawn and shown, and so has every frame that does not switch.
TEST_F(SceneSwitchTest, TheFrameOfASceneEndedBeforeItIsNotDrawnAndTheFrameBeforeStaysUp) {
    constexpr std::uint32_t kA = 0xFF0000, kB = 0x00FF00, kMarker = 0x0000FF;
    game->start("A");
    // The scene's picture: the window cleared to the scene's colour.
    addSystem(Game::renderPriority, [&](double) {
        const auto [r, g, b, a] = rendering::RenderingContext::opaque(currentName() == "A" ? kA : kB);
        game->get_context()->clearTarget(r, g, b, a);
    });
    const platform::Window& window = app->window();
    // Stands in for what the window shows: a frame that draws nothing into it leaves it.
    auto markWindow = [] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };

    frameAfter(16);
    EXPECT_EQ(windowColour(), kA);
    std::uint64_t shown = window.framesShown();
    markWindow();
    frameAfter(16);
    EXPECT_EQ(windowColour(), kA) << "a frame that does not switch is drawn";
    EXPECT_EQ(window.framesShown(), ++shown);

    markWindow();
    game->loadScene("B");  // between frames
    frameAfter(16);
    EXPECT_EQ(currentName(), "B");
    EXPECT_EQ(windowColour(), kMarker) << "the ended scene's last frame draws nothing into the window";
    EXPECT_EQ(window.framesShown(), shown) << "and is not shown";
    frameAfter(16);
    EXPECT_EQ(windowColour(), kB) << "the next scene's first frame is drawn";
    EXPECT_EQ(window.framesShown(), ++shown);

    // Asked for during the frame's update: the frame is drawn as it was begun.
    bool switchNow = true;
    addSystem(Game::logicPriority, [&](double) {
        if (std::exchange(switchNow, false)) game->loadScene("A");
    });
    markWindow();
    frameAfter(16);
    EXPECT_EQ(currentName(), "A");
    EXPECT_EQ(windowColour(), kB);
    EXPECT_EQ(window.framesShown(), ++shown);

    // Without focus an ended scene waits: its frames go on being drawn and shown.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    game->loadScene("B");
    for (int i = 0; i < 2; ++i) {
        markWindow();
        frameAfter(16);
        EXPECT_EQ(currentName(), "A");
        EXPECT_EQ(windowColour(), kA);
        EXPECT_EQ(window.framesShown(), ++shown);
    }
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    markWindow();
    frameAfter(16);
    EXPECT_EQ(currentName(), "B");
    EXPECT_EQ(windowColour(), kMarker);
    EXPECT_EQ(window.framesShown(), shown);
    frameAfter(16);
    EXPECT_EQ(windowColour(), kB);
    EXPECT_EQ(window.framesShown(), ++shown);
}

// ---- scenes that fail to come up ---------------------------------------------------------

TEST_F(SceneSwitchTest, ASceneThatFailsToComeUpIsTornDownAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::function<void(HookScene&)> create;
        std::string file;  // named in the trace
    };
    auto sheet = [](const std::string& xml, const std::string& png) {
        auto entry = runtime::newRecord();
        entry->set("definitions", xml);
        entry->set("bitmap", png);
        auto sheets = runtime::newRecord();
        sheets->set("ghost", Value(entry));
        return Value(sheets);
    };
    const std::string brokenMap = writeAsset("broken.json", "{\"width\": ");
    const std::string brokenAI = writeAsset("Broken.hx", "[{name: ");
    const std::string brokenXml = writeAsset("ghost.xml", "<TextureAtlas><SubTexture");
    const std::string longMap = writeAsset(
        "long.json",
        R"({"width": 4194304, "height": 1, "tilewidth": 32, "tileheight": 32, "tilesets": [], "layers": []})");
    const Case cases[] = {
        {"missing map", [](HookScene& s) { s.loadMap("assets/maps/missing.json"); }, "assets/maps/missing.json"},
        {"broken map", [&](HookScene& s) { s.loadMap(brokenMap); }, brokenMap},
        {"broken AI file", [&](HookScene& s) { s.loadAI({}, {brokenAI}, {}); }, brokenAI},
        {"missing AI file", [](HookScene& s) { s.loadAI({"assets/ai/Missing.hx"}, {}, {}); }, "assets/ai/Missing.hx"},
        {"missing atlas", [&](HookScene& s) { s.loadSpritesheets(sheet("assets/none.xml", "assets/spritesheets/tiles.png")); },
         "assets/none.xml"},
        {"broken atlas", [&](HookScene& s) { s.loadSpritesheets(sheet(brokenXml, "assets/spritesheets/tiles.png")); }, brokenXml},
        {"map larger than a level", [&](HookScene& s) { s.loadMap(longMap); }, longMap},
        // A start that takes more memory than there is fails as broken content does, and gives
        // it back for the scene after it.
        {"out of memory", [](HookScene&) { throw std::bad_alloc(); }, "it ran out of memory"},
    };
    registerHookScene("Level");
    game->start("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HookScene::hooks.systems = [] {
            return Scene::Systems{runtime::make<tiled::TileMapSystem>(), runtime::make<ai::AISystem>()};
        };
        HookScene::hooks.components = [] { return Scene::ComponentClasses{&physics::ColliderComponent::staticClass()}; };
        HookScene::hooks.createEntities = [&](HookScene& s) {
            game->engine->addEntity(ecs::core::Entity::construct().get());
            c.create(s);
        };
        runtime::trace::Capture capture;
        sceneLog.clear();
        game->loadScene("Level");
        frameAfter(16);
        EXPECT_TRUE(capture.contains("Scene Level could not start")) << capture.text();
        EXPECT_TRUE(capture.contains(c.file)) << capture.text();
        EXPECT_EQ(std::count(sceneLog.begin(), sceneLog.end(), "Level.postCreateEntities"), 0) << "start stopped there";
        EXPECT_EQ(std::count(sceneLog.begin(), sceneLog.end(), "Level.unloadAssets"), 1) << "torn down";
        EXPECT_EQ(currentName(), "A") << "back to the first scene";
        EXPECT_EQ(game->engine->entityCount(), 0u);
        EXPECT_EQ(game->engine->systems().head, nullptr);
        EXPECT_FALSE(Component::isRegisteredComponentType("TransformComponent"));
        EXPECT_TRUE(game->tick->playing);
        HookScene::hooks = {};
    }
}

TEST_F(SceneSwitchTest, AFirstSceneThatFailsLeavesTheFramesRunningWithoutAScene) {
    HookScene::hooks.systems = [] { return Scene::Systems{runtime::make<tiled::TileMapSystem>()}; };
    HookScene::hooks.createEntities = [](HookScene& s) { s.loadMap("assets/maps/missing.json"); };
    registerHookScene("Level");
    runtime::trace::Capture capture;
    game->start("Level");
    EXPECT_TRUE(capture.contains("missing.json"));
    EXPECT_FALSE(game->currentScene);
    EXPECT_TRUE(game->tick->playing);
    frameAfter(16);
    game->exit();
    frameAfter(16);
    EXPECT_TRUE(app->exitRequested());
}

}  // namespace
}  // namespace tarnwick::engine
