// The title scene: its screens, the logo's time-out and guard, Escape held, the menu entries
// with and without saves, and the load-game list.
#include "MenuScenesFixture.h"
#include "RenderScene.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/scenes/SplashScene.h"
#include "platform/KeyPoll.h"
#include "runtime/Trace.h"

namespace vesker::scenes {
namespace {

using app_testing::definition;
using runtime::Value;

// Names a font sheet but gives no text, for labels whose words the scene fills in later.
constexpr const char* kFont = R"({"fontDefinition":{"sheet":"ui_fonts"}})";

// Runs the title scene on minimal definitions, with recording scenes as its destinations. A test
// usually adds its saves, calls startTitle, steps past the 0.1 s guard and then clicks entries.
class TitleSceneTest : public app_testing::MenuScenesTest {
protected:
    // The main object must exist before scenes can be registered on it, and the definitions must
    // be in place before startTitle, since the title scene builds its entities from them.
    void SetUp() override {
        MenuScenesTest::SetUp();
        startQuendrel();
        const auto& transform = app_testing::transformClass();
        const auto& text = app_testing::textClass();
        const auto& clickable = app_testing::clickableClass();
        // A transform is enough for these, as the tests only ask whether they are alive, who their
        // parent is or which children they hold.
        for (const char* plain : {"screenAnchor", "titleScreen", "titleMenuLoadGameList", "titleMenuLoadGameBG",
                                  "howToPlay", "twLogoBoot"})
            define(plain, definition({{transform}}));
        define("titleVersion", definition({{transform}, {text, R"({"text":"v1","fontDefinition":{"sheet":"ui_fonts"}})"}}));
        define("loading", definition({{transform}, {text, R"({"text":"Loading","fontDefinition":{"sheet":"ui_fonts"}})"}}));
        // Entries need both a text and a clickable, because dimming changes the tint and alpha of
        // the one and the hover flag of the other. animateOnHover starts true, so a false seen
        // later was set by the scene.
        for (const char* entry : {"titleMenuNew", "titleMenuLoad", "titleMenuContinue", "titleMenuExit",
                                  "titleMenuLoadGameAccept", "titleMenuLoadGameBack"})
            define(entry, definition({{transform}, {text, R"({"text":"entry","fontDefinition":{"sheet":"ui_fonts"}})"}, {clickable, R"({"animateOnHover":true})"}}));
        // The label is a tagged child rather than part of the row, and is looked up through the
        // tag "loadGameName".
        define("titleMenuLoadGameElement",
               definition({{transform}, {clickable}}, nullptr, nullptr,
                          {definition({{transform}, {text, kFont}}, nullptr, "loadGameName")}));
        define("titleMenuLoadGameDetails",
               definition({{transform}}, nullptr, nullptr,
                          {definition({{transform}, {text, kFont}}, nullptr, "loadGameDetailsDate"),
                           definition({{transform}, {text, kFont}}, nullptr, "loadGameDetailsLoot")}));
        // The x of 7 is there to be preserved: the scene sets a slot's y, and a test checks that x
        // is still 7.
        define("loadGameDetailsGoon",
               definition({{transform, R"({"x":7})"}}, nullptr, nullptr,
                          {definition({{transform}, {tarnwick::engine::rendering::SpriteComponent::staticClass()}},
                                      nullptr, "goonMugShot"),
                           definition({{transform}, {text, kFont}}, nullptr, "goonName")}));
        for (const char* scene : {"Jail", "Hideout", "Van Heist"})
            quendrel->registerScene(scene, app_testing::RecordingScene::staticClass());
        // These are static and outlive a scene, so a value left by an earlier test would decide
        // which screen the next one opens on.
        SplashScene::splashesShown = false;
        SplashScene::nextScene = "default";
        SplashScene::nextScenePayload = Value();
    }

    // Looks the scene up afresh at each call, because startTitle replaces the current scene and a
    // reference taken before it belongs to the earlier visit. Call it only while the title scene
    // is current.
    SplashScene& title() {
        auto* scene = dynamic_cast<SplashScene*>(quendrel->currentScene.get());
        EXPECT_TRUE(scene) << "the title scene is current";
        return *scene;
    }
    void startTitle() {
        switchTo("Splash");
        ASSERT_TRUE(dynamic_cast<SplashScene*>(quendrel->currentScene.get()));
    }
    // False both for an entity that was never created and for one that has been disposed of, so
    // "not shown" does not tell the two apart.
    bool shown(const SplashScene::EntityRef& e) const { return e && e->alive; }
    // Advances only the title scene, by dt seconds. No application frame runs, so a requested
    // scene change still needs frameAfter.
    void step(double dt) { title().update(dt); }
    // Key code 27 is Escape. The key counts as held from the down event until the up event, and
    // the tests step the scene afterwards to let it act.
    void holdEscape(bool down) {
        platform::StageEvent key{down ? platform::events::KEY_DOWN : platform::events::KEY_UP};
        key.keyCode = 27;
        quendrel->mainStage->dispatchEvent(key);
    }
};

TEST_F(TitleSceneTest, TheLogoGivesWayAfterFiveSecondsOrAClickPastTheGuard) {
    startTitle();
    SplashScene& scene = title();
    EXPECT_EQ(scene.currentScreen, "TWLogo");
    EXPECT_TRUE(shown(scene.logoScreen));
    EXPECT_TRUE(shown(scene.versionEntity)) << "the version text is on every screen";

    quendrel->mainStage->dispatchEvent(platform::StageEvent{"click"});
    EXPECT_EQ(scene.currentScreen, "TWLogo") << "a click in the first 0.1 s does nothing";
    // 100 steps of 0.05 s reach the limit without passing it, so the logo stays; the next step
    // makes 5.05 s and the menu appears.
    for (int i = 0; i < 100; ++i) step(0.05);  // 5 s on the logo
    EXPECT_EQ(scene.currentScreen, "TWLogo");
    step(0.05);
    EXPECT_EQ(scene.currentScreen, "MainMenu") << "more than 5 s";
    EXPECT_FALSE(shown(scene.logoScreen));
    EXPECT_TRUE(shown(scene.newGame));
    step(0.05);
    EXPECT_TRUE(scene.inMenu);
    EXPECT_TRUE(SplashScene::splashesShown);
    EXPECT_EQ(quendrel->mainStage->listenerCount("click"), 0u) << "the stage click is let go on the menu";
    // Another 200 steps are 10 s, twice the time-out.
    for (int i = 0; i < 200; ++i) step(0.05);
    EXPECT_EQ(scene.currentScreen, "MainMenu") << "the time-out no longer acts";

    // The second visit of the run: the menu at once.
    startTitle();
    // Reads through title() because the reference above belongs to the first visit's scene.
    EXPECT_EQ(title().currentScreen, "MainMenu");
    EXPECT_FALSE(shown(title().logoScreen));
    EXPECT_TRUE(title().nextScreen.empty());

    // Clearing the flag brings the logo back. The step of 0.2 s passes the guard, and the click
    // then acts at once, with no update in between.
    SplashScene::splashesShown = false;
    startTitle();
    step(0.2);
    quendrel->mainStage->dispatchEvent(platform::StageEvent{"click"});
    EXPECT_EQ(title().currentScreen, "MainMenu") << "a click after the guard skips the logo";
}

TEST_F(TitleSceneTest, EscapeHeldGoesForwardOnTheLogoBackOnTheListAndNowhereOnTheMenu) {
    // Without a save the Load entry is inert and the list could not be opened.
    addSave("20240609120000", R"({"date":"2024-06-09 12:00:00"})");
    startTitle();
    SplashScene& scene = title();
    step(0.2);
    holdEscape(true);
    step(0.05);
    EXPECT_EQ(scene.currentScreen, "MainMenu");
    // The key is still down for another half second, so a hold that kept acting would show here.
    for (int i = 0; i < 10; ++i) step(0.05);
    EXPECT_EQ(scene.currentScreen, "MainMenu") << "previousScreen is empty on the menu";
    // Released before the list opens, so that the next hold is a new press made on the list.
    holdEscape(false);

    click(scene.loadGame.get());
    EXPECT_EQ(scene.currentScreen, "LoadGame");
    EXPECT_TRUE(shown(scene.loadGameList));
    EXPECT_FALSE(shown(scene.newGame));
    holdEscape(true);
    step(0.05);
    EXPECT_EQ(scene.currentScreen, "LoadGame") << "within 0.1 s of the change";
    // Ten more steps bring the time on the list well past the guard. The hold leads back to the
    // menu and, though still down, no further.
    for (int i = 0; i < 10; ++i) step(0.05);
    EXPECT_EQ(scene.currentScreen, "MainMenu") << "back once, then nothing";
    EXPECT_TRUE(shown(scene.titleScreen));
    EXPECT_FALSE(shown(scene.loadGameList));
}

TEST_F(TitleSceneTest, WithoutSavesOnlyContinueAndLoadAreDimmedAndInert) {
    struct Case {
        bool saves;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.saves ? "with a save" : "without saves");
        // The saves are settled before the scene starts, because the entries take their state from
        // them at that point.
        quendrel->allSaves.clear();
        if (c.saves) addSave("20240609120000", R"({"date":"2024-06-09 12:00:00"})");
        // splashesShown is false in both cases, so the visit opens on the logo. The entries can be
        // checked all the same, as they are prepared at the start and not when the menu is shown.
        startTitle();
        SplashScene& scene = title();
        // Dimming has four parts that must change together: a grey tint, half alpha, no hover
        // animation and no callback. An entry that only looked dimmed would still react to a
        // click.
        for (auto* entry : {scene.continueGame.get(), scene.loadGame.get()}) {
            SCOPED_TRACE(entry == scene.continueGame.get() ? "continueGame" : "loadGame");
            EXPECT_EQ(app_testing::textOf(entry)->get_tint(), c.saves ? 0xFFFFFF : 0xB0B0B0);
            EXPECT_EQ(app_testing::textOf(entry)->get_alpha(), c.saves ? 1.0 : 0.5);
            EXPECT_EQ(entry->get<tarnwick::engine::control::ClickableComponent>()->animateOnHover, c.saves);
            EXPECT_EQ(hasCallback(entry), c.saves);
        }
        // Starting anew and leaving need no save, so these keep full colour and a callback in both
        // cases.
        for (auto* entry : {scene.newGame.get(), scene.exitGame.get()}) {
            SCOPED_TRACE(entry == scene.newGame.get() ? "newGame" : "exitGame");
            EXPECT_EQ(app_testing::textOf(entry)->get_tint(), 0xFFFFFF) << "the font is not dimmed";
            EXPECT_EQ(app_testing::textOf(entry)->get_alpha(), 1.0);
            EXPECT_TRUE(hasCallback(entry));
        }
        // The six crew slots belong to the load-game details and are made only when there is a
        // save to show.
        EXPECT_EQ(scene.goonSlots.size(), c.saves ? 6u : 0u);
    }
}

TEST_F(TitleSceneTest, ContinueRoutesByTheNewestSaveAndNewStartsTheJail) {
    struct Case {
        const char* save;
        const char* scene;
    };
    // A finished tutorial is decided first, so the first case goes to the Hideout although its
    // level is Jail. Without it only the exact level "Jail" leads to the Jail; another name, a
    // number or no level at all leads to the Van Heist.
    for (const Case& c : {Case{R"({"playedTutorial":true,"latestLevel":"Jail"})", "Hideout"},
                          Case{R"({"latestLevel":"Jail"})", "Jail"}, Case{R"({"latestLevel":"Bar"})", "Van Heist"},
                          Case{R"({"latestLevel":7})", "Van Heist"}, Case{R"({})", "Van Heist"}}) {
        SCOPED_TRACE(c.save);
        quendrel->allSaves.clear();
        addSave("20240609120000", c.save);
        // Opens directly on the menu, skipping the logo.
        SplashScene::splashesShown = true;
        startTitle();
        SplashScene& scene = title();
        step(0.2);
        click(scene.continueGame.get());
        // The click only records the destination and shows the loading screen; the title scene is
        // still current here.
        EXPECT_EQ(SplashScene::nextScene, c.scene);
        EXPECT_EQ(scene.currentScreen, "LoadingText");
        EXPECT_TRUE(shown(scene.loadingScreenEntity));
        EXPECT_TRUE(shown(scene.loadingText));
        // The text hangs from the corner anchor, so its place follows that anchor and not the
        // loading screen entity.
        EXPECT_EQ(scene.loadingText->parent(), scene.rightBottomAnchor.get());
        EXPECT_FALSE(shown(scene.newGame));
        // The scene change is completed by the application's frames, not by the click, so two are
        // run before the name is read.
        frameAfter(16);
        frameAfter(16);
        EXPECT_EQ(quendrel->get_currentSceneName(), c.scene);
    }

    // The loop ended in another scene, so the title is started again. The last case's save is
    // still in the list, which is why the size is taken first.
    startTitle();
    step(0.2);
    const std::size_t before = quendrel->allSaves.size();
    click(title().newGame.get());
    EXPECT_EQ(quendrel->allSaves.size(), before + 1);
    // The new save is appended at the end and becomes current, so it is the very same object in
    // both places.
    EXPECT_EQ(quendrel->currentSave, quendrel->allSaves.back());
    EXPECT_FALSE(quendrel->getUnlocked("Kiosk Snag").isNull()) << "the new save starts with its levels";
    frameAfter(16);
    frameAfter(16);
    EXPECT_EQ(quendrel->get_currentSceneName(), "Jail");
}

TEST_F(TitleSceneTest, ScreensPlayerCountAndTheVersionText) {
    startTitle();
    SplashScene& scene = title();
    step(0.2);
    // The return value tells that the name is unknown, but the call is not without effect, as the
    // next two checks show.
    EXPECT_FALSE(scene.showScreen("Nowhere"));
    EXPECT_EQ(scene.currentScreen, "TWLogo") << "an unknown screen keeps the name";
    EXPECT_FALSE(shown(scene.logoScreen)) << "but hides the current one";
    EXPECT_FALSE(scene.hideScreen("Nowhere"));
    // Adding the same entity twice keeps one entry, so a single removal is enough to empty the
    // screen.
    scene.addToScreen("Extra", scene.titleScreen.get());
    scene.addToScreen("Extra", scene.titleScreen.get());
    EXPECT_EQ(scene.screens["Extra"].size(), 1u);
    scene.removeFromScreen("Extra", scene.titleScreen.get());
    EXPECT_TRUE(scene.screens["Extra"].empty());

    // Builds the labels by hand under a root of their own, since setPlayerCount finds them by tag
    // below the entity it is given. Their texts "1" and "2" are what the chosen count is matched
    // with.
    auto root = ecs::core::Entity::create(Value());
    for (const char* count : {"1", "2"}) {
        auto label = ecs::core::Entity::create(Value(), root.get(), false, std::nullopt, std::string("playerCount"));
        auto text = tarnwick::engine::rendering::PixelTextComponent::make();
        text->set_text(count);
        label->add(text.get());
    }
    // The label matching the count keeps full alpha and the other drops to half. The count also
    // goes into the static payload for the next scene.
    scene.setPlayerCount(1, root.get());
    const std::vector<ecs::core::Entity*> labels = root->getChildEntitiesByTag("playerCount");
    EXPECT_EQ(app_testing::textOf(labels[0])->get_alpha(), 1.0);
    EXPECT_EQ(app_testing::textOf(labels[1])->get_alpha(), 0.5);
    EXPECT_EQ(runtime::json::stringify(SplashScene::nextScenePayload), R"({"playerCount":1})");

    ecs::core::Entity* version = scene.versionEntity.get();
    ASSERT_TRUE(version && version->alive);
    // This reference keeps the entity's object valid after cleanup has let go of the scene's own,
    // so that alive can still be read.
    const runtime::Ref<ecs::core::Entity> held(version);
    scene.cleanup();
    EXPECT_FALSE(held->alive);
    EXPECT_FALSE(scene.versionEntity);
}

// --- The load-game list ---------------------------------------------------------------------

TEST_F(TitleSceneTest, SaveLabelsTakeTheLevelAndTheMonthAndDay) {
    struct Case {
        const char* save;
        const char* label;
    };
    // The label is the level, three spaces, then the date without its year: "2024-06-09 12:00:00"
    // gives "06-09". A date string that is too short keeps the spaces and whatever is left, so
    // "2024" gives nothing after them and "2024-06" gives "06". A missing or non-string date drops
    // the spaces too, and a missing or non-string level falls back to "The Quendrel".
    for (const Case& c : {Case{R"({"latestLevel":"Jail","date":"2024-06-09 12:00:00"})", "Jail   06-09"},
                          Case{R"({"date":"2024-06-09 12:00:00"})", "The Quendrel   06-09"},
                          Case{R"({"latestLevel":"Bar"})", "Bar"},
                          Case{R"({"latestLevel":"Bar","date":"2024"})", "Bar   "},
                          Case{R"({"latestLevel":"Bar","date":"2024-06"})", "Bar   06"},
                          Case{R"({"latestLevel":["Bar"],"date":5})", "The Quendrel"}}) {
        tarnwick::engine::PersistedData save;
        // Fills the save's map directly from the parsed fields, so no stored file takes part.
        save.data = runtime::make<runtime::StringMap>();
        const Value parsed = *runtime::json::parse(c.save);
        for (const auto& [key, value] : parsed.as<runtime::Record>()->fields.entries())
            save.data->map.set(key, value);
        EXPECT_EQ(SplashScene::saveLabel(save), c.label) << c.save;
    }
}

TEST_F(TitleSceneTest, TheListShowsOneRowPerSaveAndTheDetailsOfTheRowClicked) {
    // Eight crew keys for six slots. The null g3 is passed over, which leaves seven, and Gus no
    // longer fits.
    addSave("a", R"({"latestLevel":"Jail","date":"2024-06-09 12:00:00","loot":250,"goons":{)"
                 R"("g1":{"name":"Ann","visualName":"v1"},"g2":{"name":"Bob"},"g3":null,"g4":{"name":"Cy"},)"
                 R"("g5":{"name":"Di"},"g6":{"name":"Ed"},"g7":{"name":"Flo"},"g8":{"name":"Gus"}}})");
    // The crew keys run z, y, x, w so that sorting them would show. There is no level, the loot is
    // text, and y holds a number instead of an object.
    addSave("b", R"({"playedTutorial":true,"date":"2024-06-10 08:00:00","loot":"x","goons":{)"
                 R"("z":{"name":"Zed"},"y":5,"x":{"name":"Xi"},"w":{"name":"Wu"}}})");
    SplashScene::splashesShown = true;
    startTitle();
    SplashScene& scene = title();
    step(0.2);
    click(scene.loadGame.get());
    // Rows follow the order of allSaves: the first is save "a", the second save "b".
    std::vector<ecs::core::Entity*> rows = app_testing::childrenOf(scene.loadGameList.get());
    ASSERT_EQ(rows.size(), 2u);
    auto label = [](ecs::core::Entity* row) {
        return app_testing::textOf(row->getChildEntitiesByTag("loadGameName").front())->get_text();
    };
    EXPECT_EQ(label(rows[0]), "Jail   06-09");
    EXPECT_EQ(label(rows[1]), "The Quendrel   06-10");

    // Back and Load again: the same rows.
    step(0.2);
    click(scene.cancelButton.get());
    EXPECT_EQ(scene.currentScreen, "MainMenu");
    step(0.2);
    click(scene.loadGame.get());
    // The row entities are kept when the list is hidden and not rebuilt, so the pointers in rows
    // stay usable for the clicks below.
    EXPECT_EQ(scene.loadGameList->children().size(), 2u);
    EXPECT_TRUE(rows[0]->alive);

    auto detail = [&](const char* tag) {
        return app_testing::textOf(scene.loadGameDetails->getChildEntitiesByTag(tag).front())->get_text();
    };
    // Returns the whole local position, so that x can be checked as well as y.
    auto slotY = [](const SplashScene::EntityRef& slot) {
        return slot->get<tarnwick::engine::core::TransformComponent>()->get_localPosition();
    };
    // The details are filled in by the click on a row, not by opening the list.
    click(rows[0]);
    EXPECT_EQ(detail("loadGameDetailsDate"), "2024-06-09 12:00:00");
    // The loot is put between "$" and ".00" as it stands, which is why the text "x" in the other
    // save gives "$x.00".
    EXPECT_EQ(detail("loadGameDetailsLoot"), "$250.00");
    std::vector<std::string> names;
    for (const auto& slot : scene.goonSlots) {
        EXPECT_TRUE(slot->alive);
        EXPECT_EQ(slot->parent(), scene.loadGameDetails.get());
        names.push_back(app_testing::textOf(slot->getChildEntitiesByTag("goonName").front())->get_text());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cy", "Di", "Ed", "Flo"})) << "the save's key order";
    // A slot's y is 50 times its index minus 130, so index 5 gives 250 - 130 = 120.
    EXPECT_EQ(slotY(scene.goonSlots[5]).y, 120);
    EXPECT_EQ(slotY(scene.goonSlots[5]).x, 7) << "x unchanged";
    auto* mug = scene.goonSlots[0]->getChildEntitiesByTag("goonMugShot").front()
                        ->get<tarnwick::engine::rendering::SpriteComponent>();
    EXPECT_EQ(mug->sheet, "") << "no visual record: an empty mug shot";

    // Four crew after six (one of them no object, shown by its absent name).
    click(rows[1]);
    int alive = 0;
    // All six slots stay in the vector and the two unused ones are simply not alive. The four in
    // use sit at -130, -80, -30 and 20.
    for (std::size_t i = 0; i < scene.goonSlots.size(); ++i)
        if (scene.goonSlots[i]->alive) {
            ++alive;
            EXPECT_EQ(slotY(scene.goonSlots[i]).y, 50.0 * static_cast<double>(i) - 130);
        }
    EXPECT_EQ(alive, 4);
    // Unlike the null in the first save, a crew value that is a plain number still takes up a
    // slot.
    EXPECT_EQ(app_testing::textOf(scene.goonSlots[1]->getChildEntitiesByTag("goonName").front())->get_text(), "")
        << "a crew record that is no object shows an empty name";
    EXPECT_EQ(detail("loadGameDetailsLoot"), "$x.00");

    // The accept button loads the save of the row clicked last and ignores "latestLevel".
    step(0.2);
    click(scene.loadGameButton.get());
    // Save "b" was clicked last and is index 1. It has the tutorial played, hence the Hideout.
    EXPECT_EQ(quendrel->currentSave, quendrel->allSaves[1]);
    EXPECT_EQ(SplashScene::nextScene, "Hideout");
    EXPECT_TRUE(shown(scene.loadingText));
    EXPECT_FALSE(shown(scene.loadGameList));
    frameAfter(16);
    frameAfter(16);
    EXPECT_EQ(quendrel->get_currentSceneName(), "Hideout");
}

// Accepting a save asks only about the tutorial. Continue would send the same kind of save to the
// Van Heist, because its level is not "Jail".
TEST_F(TitleSceneTest, AcceptingASaveWithoutTheTutorialStartsTheJailWhateverItsLevel) {
    addSave("a", R"({"latestLevel":"Casino"})");
    startTitle();
    step(0.2);
    click(title().loadGame.get());
    // This click and the next follow without a step between them: choosing a row must come first,
    // since it tells the accept button which save to load.
    click(title().loadGameList->children().front().get());
    click(title().loadGameButton.get());
    EXPECT_EQ(SplashScene::nextScene, "Jail");
}

// --- Pictures ---------------------------------------------------------------------------------

class TitlePicturesTest : public TitleSceneTest {
protected:
    // Runs the plain setup first and then defines some of the same names again, now with
    // positions, words and a render layer. The text and the sprite use layer 7, the one layer the
    // camera below draws.
    void SetUp() override {
        TitleSceneTest::SetUp();
        const auto& transform = app_testing::transformClass();
        const auto& text = app_testing::textClass();
        const auto& clickable = app_testing::clickableClass();
        const auto& sprite = tarnwick::engine::rendering::SpriteComponent::staticClass();
        // The virtual size of 320 by 240 equals the area that picture() reads back, so one virtual
        // unit is one pixel of the saved image.
        define("uiCamera", definition({{transform},
                                       {tarnwick::engine::rendering::CameraComponent::staticClass(),
                                        R"({"depth":2,"clear":true,"renderLayers":[7],"screenProjection":true,"virtualWidth":320,"virtualHeight":240})"}}));
        // Builds the JSON by joining strings and escapes nothing, so words must not contain quotes
        // or backslashes.
        auto label = [&](const char* name, double x, double y, const char* words) {
            const std::string position = R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}";
            const std::string says = std::string(R"({"align":1,"text":")") + words +
                                     R"(","fontDefinition":{"sheet":"ui_fonts","layer":7}})";
            define(name, definition({{transform, position.c_str()}, {text, says.c_str()}, {clickable}}));
        };
        label("titleVersion", 40, -10, "V1.0");
        label("titleMenuNew", 0, -30, "NEW");
        label("titleMenuLoad", 0, -10, "LOAD");
        label("titleMenuContinue", 0, 10, "CONTINUE");
        label("titleMenuExit", 0, 30, "EXIT");
        label("titleMenuLoadGameAccept", 80, 80, "ACCEPT");
        label("titleMenuLoadGameBack", -80, 80, "BACK");
        define("twLogoBoot", definition({{transform, R"({"scaleX":4,"scaleY":4})"},
                                         {sprite, R"({"sheet":"ui","name":"ui-action-steal","layer":7})"}}));
        define("titleMenuLoadGameList", definition({{transform, R"({"x":-150,"y":-80})"}}));
        // The text is left empty because the scene writes the save's label and details into it.
        const std::string row = R"({"text":"","fontDefinition":{"sheet":"ui_fonts","layer":7}})";
        define("titleMenuLoadGameElement",
               definition({{transform}, {clickable}}, nullptr, nullptr,
                          {definition({{transform}, {text, row.c_str()}}, nullptr, "loadGameName")}));
        // The loot line sits 20 below the date, so that the two do not overlap in the picture.
        define("titleMenuLoadGameDetails",
               definition({{transform, R"({"x":-20,"y":10})"}}, nullptr, nullptr,
                          {definition({{transform}, {text, row.c_str()}}, nullptr, "loadGameDetailsDate"),
                           definition({{transform, R"({"y":20})"}, {text, row.c_str()}}, nullptr, "loadGameDetailsLoot")}));
    }
    // Two frames are run before reading, so that the latest change is in the pixels. The picture
    // is saved for looking at; nothing here compares it.
    void picture(const char* name) {
        frameAfter(16);
        frameAfter(16);
        rendering_testing::savePixels(name, rendering_testing::readPixels(320, 240));
    }
};

TEST_F(TitlePicturesTest, TheLogoAndTheMenuWithAndWithoutSaves) {
    startTitle();
    picture("title_logo");
    // The first picture needed the logo; from here on the visits open on the menu.
    SplashScene::splashesShown = true;
    startTitle();
    picture("title_menu_without_saves");
    addSave("20240609120000", R"({"latestLevel":"Jail","date":"2024-06-09 12:00:00","loot":250})");
    addSave("20240610080000", R"({"date":"2024-06-10 08:00:00","loot":40})");
    // Started again after the saves were added, because a running title scene has already dimmed
    // its entries.
    startTitle();
    picture("title_menu_with_saves");
    step(0.2);
    click(title().loadGame.get());
    ecs::core::Entity* second = title().loadGameList->children().back().get();
    // Places the second row by hand, 20 below the list's origin, so that its label can be told
    // from the first.
    second->get<tarnwick::engine::core::TransformComponent>()->localPositionFromValues(0, 20);
    // The row is clicked so that its details appear in the picture beside the list.
    click(second);
    picture("title_load_list");
    EXPECT_EQ(title().currentScreen, "LoadGame");
}

}  // namespace
}  // namespace vesker::scenes
