// The city map: polaroids of the unlocked levels, the reveal one at a time, selection and
// start, the back button, menus, the objective lines, the layout and the tear-down.
#include "MenuScenesFixture.h"
#include "RenderScene.h"
#include "engine/core/TweenerComponent.h"
#include "engine/movement/PositionLimiterComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraPannerComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "heist/components/UnlockComponents.h"
#include "heist/scenes/MapScene.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "runtime/Trace.h"

namespace vesker::scenes {
namespace {

using app_testing::definition;
using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;

constexpr const char* kMapFont = R"({"fontDefinition":{"sheet":"ui_fonts"}})";

// A level's info file.
std::string infoJson(const std::string& name, const std::string& mapEntity, const std::string& objectives) {
    // The name and the entity are put in quotes here, but the objectives go in as they are, so the
    // caller has to pass a complete JSON array. Nothing is escaped.
    return R"({"name":")" + name + R"(","mapEntity":")" + mapEntity + R"(","objectives":)" + objectives + "}";
}

class MapSceneTest : public app_testing::MenuScenesTest {
protected:
    void SetUp() override {
        MenuScenesTest::SetUp();
        // One existing picture stands in for every polaroid and objectives sheet, since most of
        // the tests need only a file that loads. The picture test writes its own over two of them.
        const std::filesystem::path stub = std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets/fxUI.png";
        for (const char* folder : {"tutorial_car", "bar", "diner"}) {
            std::filesystem::create_directories(assetRoot / "maps" / folder);
            std::filesystem::copy_file(stub, assetRoot / "maps" / folder / "polaroid.png");
            std::filesystem::copy_file(stub, assetRoot / "maps" / folder / "objectives.png");
        }
        writeAssetFile("maps/tutorial_car/info.json",
                       infoJson("Van Heist", "vanPhoto", R"([{"name":"getTheVan"},{"name":"drive"},{"name":"park"}])"));
        writeAssetFile("maps/bar/info.json", infoJson("Bar", "barPhoto", R"([{"name":"drink"}])"));
        // "diner" has no info file.
        startQuendrel();
        // Starting the game filled this map with folders of its own. An empty one leaves just the
        // three folders registered below, so the number of polaroids depends on this fixture
        // alone.
        quendrel->sceneFolderNames = runtime::make<runtime::StringMap>();
        // The places lead to recording scenes, so starting a level from the map does not load a
        // real one.
        quendrel->registerScene("Van Heist", app_testing::RecordingScene::staticClass(), "tutorial_car");
        quendrel->registerScene("Bar", app_testing::RecordingScene::staticClass(), "bar");
        quendrel->registerScene("Diner", app_testing::RecordingScene::staticClass(), "diner");
        // Registered without a folder: it is a scene to go to, not a place with a polaroid.
        quendrel->registerScene("Hideout", app_testing::RecordingScene::staticClass());

        const auto& transform = app_testing::transformClass();
        const auto& text = app_testing::textClass();
        // Replaces the rig's definition but takes over the first child of the existing one, which
        // must therefore be read before the new definition is stored. The panner starts disabled,
        // and the limiter gets no values here.
        define("cameraRig", definition({{transform}, {te::movement::PositionLimiterComponent::staticClass()},
                                        {te::rendering::CameraPannerComponent::staticClass(), R"({"enabled":false})"}},
                                       "cameraRig", nullptr,
                                       {runtime::getField(quendrel->entityDefinitions->get("cameraRig"), "children")
                                                .as<runtime::Array>()->get(0)}));
        define("uiCamera", definition({{transform},
                                       {te::rendering::CameraComponent::staticClass(),
                                        R"({"depth":2,"clear":false,"virtualWidth":800,"virtualHeight":600})"}}));
        define("mapBackground", definition({{transform, R"({"x":4,"y":4})"}}));
        define("backToHideout", definition({{transform}, {app_testing::clickableClass()}}));
        define("loading", definition({{transform}, {text, kMapFont}}));
        // The tag, not the name, is what the tests use to find the lines under a polaroid.
        define("mapPolaroidObjective", definition({{transform}, {text, kMapFont}}, nullptr, "objective"));
        // The last two numbers are where the reveal ends, (2, 1) for the van and (5, 3) for Bar.
        // The tests below expect these positions for the polaroids, the rig and the panner.
        definePhoto("vanPhoto", "Van Heist", -6, -6, 2, 1);
        definePhoto("barPhoto", "Bar", -6, 6, 5, 3);
    }
    // Defines a polaroid with a disabled tween from the first point to the second, lasting 0.2
    // seconds. Calling it again with the same name replaces the definition for the next visit to
    // the map, which the test of the rig's limits uses to move Bar's photo.
    void definePhoto(const char* name, const char* level, double x0, double y0, double x1, double y1) {
        const std::string tween = R"({"component":"TransformComponent","field":"position","duration":0.2,)"
                                  R"("enabled":false,"values":[{"x":)" + std::to_string(x0) + R"(,"y":)" +
                                  std::to_string(y0) + R"(},{"x":)" + std::to_string(x1) + R"(,"y":)" +
                                  std::to_string(y1) + "}]}";
        tweens_.push_back(tween);
        unlocks_.push_back(std::string(R"({"level":")") + level + "\"}");
        // The three children are found by their tags: the level's name, the parent of the
        // objective lines, and the background that shows only while the polaroid is selected.
        define(name, definition({{app_testing::transformClass()},
                                 {te::core::TweenerComponent::staticClass(), tweens_.back().c_str()},
                                 {te::rendering::SpriteComponent::staticClass()},
                                 {components::UnlockComponent::staticClass(), unlocks_.back().c_str()}},
                                nullptr, nullptr,
                                {definition({{app_testing::transformClass()}, {app_testing::textClass(), kMapFont}}, nullptr, "levelName"),
                                 definition({{app_testing::transformClass()}}, nullptr, "mapObjectives"),
                                 definition({{app_testing::transformClass()}, {te::rendering::SpriteComponent::staticClass()}},
                                            nullptr, "objectiveBG")}));
    }
    // A save with these levels unlocked (revealed or not) and the objectives completed.
    void useSave(const std::string& levels, const std::string& objectives = "{}") {
        // Both arguments are JSON objects put in as they are. The save has to be in place before
        // switchTo("Map"), because the map builds its polaroids from it.
        quendrel->currentSave = addSave("20240609120000", R"({"unlocks":{"levels":)" + levels +
                                                              R"(,"items":{},"targets":{}},"objectives":)" + objectives + "}");
    }
    // Looks up the current scene at each call, so after a second switch to the map it gives the
    // new one. Entity pointers taken from an earlier visit do not carry over.
    MapScene& map() {
        auto* scene = dynamic_cast<MapScene*>(quendrel->currentScene.get());
        EXPECT_TRUE(scene) << "the map is current";
        return *scene;
    }
    // Searches by the level on the unlock component and not by entity name, and gives null when
    // the map made no polaroid for that level. Every map object must have that component.
    Entity* polaroid(const std::string& level) {
        for (const auto& p : map().mapObjects)
            if (p->get<components::UnlockComponent>()->level == level) return p.get();
        return nullptr;
    }
    geom::Vec2 position(Entity* e) { return e->get<te::core::TransformComponent>()->get_position(); }
    double scale(Entity* e) { return e->get<te::core::TransformComponent>()->get_simpleLocalScale(); }
    // Asks the game's unlock record and not the polaroid, so it shows what the save would keep.
    bool revealed(const std::string& level) {
        return runtime::getField(quendrel->getUnlocked(level), "isRevealed") == Value(true);
    }
    // At 16 milliseconds a frame, a 0.2 second reveal takes 13 frames, so frames(20) covers one
    // reveal but not two.
    void frames(int n) {
        for (int i = 0; i < n; ++i) frameAfter(16);
    }

    std::vector<std::string> tweens_, unlocks_;
};

// The empty entity fields are part of the test: the map has to fill in the name of each level's
// polaroid definition.
constexpr const char* kTwoNew =
        R"({"Van Heist":{"entity":"","isUnlocked":true,"isRevealed":false},"Bar":{"entity":"","isUnlocked":true,"isRevealed":false}})";

TEST_F(MapSceneTest, TwoNewUnlocksRevealInTurnAndBlockClicksMeanwhile) {
    useSave(kTwoNew);
    // Begins before the switch, since the missing info file is reported while the map is being
    // built.
    runtime::trace::Capture trace;
    switchTo("Map");
    EXPECT_TRUE(trace.contains("ERROR! Could not read info.json for: diner\n")) << trace.text();
    // Asserted because the pointers fetched below are used without further checks.
    ASSERT_EQ(map().mapObjects.size(), 2u);
    EXPECT_EQ(map().locations->length(), 2) << "the folder without info is skipped";
    Entity* van = polaroid("Van Heist");
    Entity* bar = polaroid("Bar");
    EXPECT_EQ(position(van), geom::Vec2(-6, -6)) << "waiting at the tween's start";
    EXPECT_EQ(runtime::getField(quendrel->getUnlocked("Van Heist"), "entity"), Value("vanPhoto"));

    // Two frames are 32 of the 200 milliseconds, so the first tween has started and is far from
    // its end.
    frames(2);
    EXPECT_TRUE(van->get<te::core::TweenerComponent>()->isTweening());
    EXPECT_FALSE(bar->get<te::core::TweenerComponent>()->isTweening()) << "the second waits for the first";
    // Clicked while its own tween runs; the click must be dropped and not remembered for later.
    click(van);
    EXPECT_FALSE(map().selectedMap) << "no selection during the reveal";
    // 22 frames in all make 352 milliseconds. The van is done after about 200, and Bar's tween,
    // which starts only then, still has some way to go.
    frames(20);
    EXPECT_TRUE(revealed("Van Heist"));
    EXPECT_EQ(position(van), geom::Vec2(2, 1));
    EXPECT_TRUE(bar->get<te::core::TweenerComponent>()->isTweening());
    EXPECT_FALSE(revealed("Bar"));
    // Now 42 frames, or 672 milliseconds, have passed, more than the 400 that two reveals in a row
    // need.
    frames(20);
    EXPECT_TRUE(revealed("Bar"));
    EXPECT_TRUE(map().revealTargets.empty());

    // The next visit places both at once.
    switchTo("Map");
    // No frame has run since the switch, so the polaroid was put at the tween's end directly.
    EXPECT_EQ(position(polaroid("Bar")), geom::Vec2(5, 3));
    EXPECT_TRUE(map().revealTargets.empty());
}

// The map opens over the newest polaroid: the last one waiting for its reveal, where the reveal
// ends, else the last one placed (Bar's folder comes after the van's), inside the rig's limits.
TEST_F(MapSceneTest, TheMapOpensOverTheNewestPolaroidInsideTheRigsLimits) {
    struct Case {
        const char* what;
        const char* levels;
        geom::Vec2 rig;
    };
    const Case cases[] = {
        {"both revealed: the last placed", R"({"Van Heist":{"isUnlocked":true,"isRevealed":true},)"
                                           R"("Bar":{"isUnlocked":true,"isRevealed":true}})", {5, 3}},
        {"the van waits for its reveal", R"({"Van Heist":{"isUnlocked":true,"isRevealed":false},)"
                                         R"("Bar":{"isUnlocked":true,"isRevealed":true}})", {2, 1}},
        {"both wait: the last to come", kTwoNew, {5, 3}},
        {"nothing unlocked: where the rig starts", "{}", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round sets a new save and enters the map afresh, so the rig's position does not
        // come from the round before.
        useSave(c.levels);
        switchTo("Map");
        Entity* rig = quendrel->engine->getEntityByName("cameraRig");
        EXPECT_EQ(position(rig), c.rig);
        // The position is right as soon as the map opens. These frames let the limiter act as
        // well, and it must find nothing to correct.
        frames(2);
        EXPECT_EQ(position(rig), c.rig) << "the limiter keeps it";
    }
    // The photo now ends at (-9, 12), outside the limits on both axes, and the expected rig is the
    // nearest corner, (-3, 7). No frame runs before the check, so the map itself has to keep the
    // first position inside the limits and cannot leave that to the limiter.
    definePhoto("barPhoto", "Bar", -6, 6, -9, 12);
    useSave(R"({"Bar":{"isUnlocked":true,"isRevealed":true}})");
    switchTo("Map");
    EXPECT_EQ(position(quendrel->engine->getEntityByName("cameraRig")), geom::Vec2(-3, 7)) << "x -3..11, y -6..7";
}

TEST_F(MapSceneTest, SelectMovesTheSelectionAndASecondClickStartsTheLevel) {
    // Diner is unlocked here too, so it is the missing info file and not the save that keeps it
    // off the map.
    useSave(R"({"Van Heist":{"isUnlocked":true,"isRevealed":true},"Bar":{"isUnlocked":true,"isRevealed":true},)"
            R"("Diner":{"isUnlocked":true,"isRevealed":true}})");
    switchTo("Map");
    Entity* van = polaroid("Van Heist");
    Entity* bar = polaroid("Bar");
    ASSERT_TRUE(van && bar);
    EXPECT_EQ(map().mapObjects.size(), 2u) << "a level without info has no polaroid";
    auto* objectiveBG = van->getChildEntitiesByTag("objectiveBG").front()->get<te::rendering::SpriteComponent>();

    click(van);
    EXPECT_EQ(map().selectedMap.get(), van);
    EXPECT_TRUE(objectiveBG->enabled());
    // The lines exist before the selection and are shown and hidden through their alpha, so their
    // number says nothing about whether they are visible.
    for (Entity* line : van->getChildEntitiesByTag("objective")) EXPECT_EQ(app_testing::textOf(line)->get_alpha(), 1.0);
    // After one frame the van's scale lies between its resting 1.0 and the selected 1.5. If the
    // shrinking took the scale at the moment of the click as its goal, the van would stay slightly
    // too large.
    frames(1);  // a click during the growth
    click(bar);
    EXPECT_EQ(map().selectedMap.get(), bar);
    EXPECT_FALSE(objectiveBG->enabled());
    for (Entity* line : van->getChildEntitiesByTag("objective")) EXPECT_EQ(app_testing::textOf(line)->get_alpha(), 0.0);
    frames(20);
    EXPECT_DOUBLE_EQ(scale(van), 1.0) << "back to its resting scale, whenever it was clicked";
    EXPECT_DOUBLE_EQ(scale(bar), 1.5);
    auto* panner = quendrel->engine->getEntityByName("cameraRig")->get<te::rendering::CameraPannerComponent>();
    // The selection also sends the camera: the panner's first target is the place of the polaroid
    // clicked last.
    EXPECT_EQ(runtime::Convert<geom::Vec2>::from(runtime::content::at(panner->targets, 0)), geom::Vec2(5, 3));
    EXPECT_FALSE(panner->loop);
    EXPECT_DOUBLE_EQ(panner->duration, 0.4);

    // The polaroid is already selected, so this click starts the level. The loading text appears
    // and the back button goes at once, while the scene changes in a later frame.
    click(bar);
    EXPECT_TRUE(map().loadNextScene);
    EXPECT_TRUE(map().loading && map().loading->alive);
    EXPECT_FALSE(map().backToHideout->alive);
    frames(2);
    EXPECT_EQ(quendrel->get_currentSceneName(), "Bar");
}

TEST_F(MapSceneTest, AnOpenMenuStopsPolaroidsAndTheBackButton) {
    useSave(R"({"Bar":{"isUnlocked":true,"isRevealed":true}})");
    switchTo("Map");
    // The record serves only as a token for the open menu. The same value has to be given to
    // removeMenuOpen, so it is kept in a variable.
    const Value menu(runtime::newRecord());
    quendrel->addMenuOpen(menu);
    EXPECT_FALSE(map().backToHideout->get<te::control::ClickableComponent>()->enabled());
    // Both ways out of the map are tried while the menu is open: a polaroid click must not select,
    // and the back button must not begin a change of scene.
    click(polaroid("Bar"));
    click(map().backToHideout.get());
    EXPECT_FALSE(map().selectedMap);
    EXPECT_FALSE(map().loadNextScene);
    quendrel->removeMenuOpen(menu);
    EXPECT_TRUE(map().backToHideout->get<te::control::ClickableComponent>()->enabled());
    click(map().backToHideout.get());
    // The target is set by the click itself, but the change of scene comes with the frames that
    // follow.
    EXPECT_EQ(MapScene::nextScene, "Hideout");
    frames(2);
    EXPECT_EQ(quendrel->get_currentSceneName(), "Hideout");
}

TEST_F(MapSceneTest, ObjectiveLinesAreTintedByCompletionAndStacked) {
    useSave(R"({"Van Heist":{"isUnlocked":true,"isRevealed":true}})", R"({"drive":{"spawnedLevels":[]}})");
    switchTo("Map");
    // The lines come in the order of the info file: getTheVan, drive, park. The save names only
    // "drive", so just the line at index 1 has the other tint.
    const std::vector<Entity*> lines = polaroid("Van Heist")->getChildEntitiesByTag("objective");
    ASSERT_EQ(lines.size(), 3u);
    const int tints[] = {0xFFFFFF, 0x459230, 0xFFFFFF};
    for (std::size_t j = 0; j < lines.size(); ++j) {
        EXPECT_EQ(app_testing::textOf(lines[j])->get_tint(), tints[j]) << j;
        EXPECT_EQ(app_testing::textOf(lines[j])->get_alpha(), 0.0);
        // Each line sits 0.15 below the one before, at 0, -0.15 and -0.3. The small tolerance
        // allows for rounding in the products.
        EXPECT_NEAR(lines[j]->get<te::core::TransformComponent>()->get_localPosition().y, -0.15 * static_cast<double>(j), 1e-12);
    }
    // An objective's text is its name with a dollar sign in front, while the level's name is shown
    // as it stands.
    EXPECT_EQ(app_testing::textOf(lines[1])->get_text(), "$drive");
    EXPECT_EQ(app_testing::textOf(polaroid("Van Heist")->getChildEntitiesByTag("levelName").front())->get_text(), "Van Heist");
}

TEST_F(MapSceneTest, SheetsPerFolderLayoutAfterAResizeAndTheTearDown) {
    // The underscore is dropped from the folder's name: "tutorial_car" becomes "tutorialcar",
    // between "polaroid" and, for the interface sheet, "ui".
    EXPECT_EQ(MapScene::uiSheetName("tutorial_car"), "polaroidtutorialcarui");
    EXPECT_EQ(MapScene::worldSheetName("tutorial_car"), "polaroidtutorialcar");
    useSave(R"({"Van Heist":{"isUnlocked":true,"isRevealed":true}})");
    switchTo("Map");
    auto& sheets = *quendrel->spritesheetManager;
    // Sheets are loaded for each registered folder and not just for the unlocked level: Bar is
    // locked in this save, and Diner has no info file either.
    for (const char* name : {"polaroidtutorialcarui", "polaroidtutorialcar", "polaroidbar", "polaroiddinerui"})
        EXPECT_TRUE(sheets.getSheet(name)) << name;
    auto* sprite = polaroid("Van Heist")->get<te::rendering::SpriteComponent>();
    EXPECT_EQ(sprite->sheet, "polaroidtutorialcar");
    EXPECT_EQ(sprite->get_name(), "polaroidtutorialcar");

    auto* screen = quendrel->engine->getSystem<te::rendering::CameraSystem>()->screen.get();
    // The new virtual size is set before the signal goes out, so a layout that reads it from the
    // screen finds the new numbers.
    screen->set_virtualWidth(1000);
    screen->set_virtualHeight(500);
    quendrel->stageResized.dispatch(1000, 500);
    // On a screen of 1000 by 500 the button lies 30 short of the full height. The loading text
    // below lies 10 short of the full width and 50 short of the height.
    EXPECT_EQ(position(map().backToHideout.get()), geom::Vec2(20, 470));
    // Called directly, so the text can be checked without starting a level and leaving the map.
    map().showLoadingText();
    EXPECT_EQ(position(map().loading.get()), geom::Vec2(990, 450));
    auto* limits = quendrel->engine->getEntityByName("cameraRig")->get<te::movement::PositionLimiterComponent>();
    EXPECT_EQ(limits->minX, -3);
    EXPECT_EQ(limits->maxY, 7);

    switchTo("Hideout");
    // Leaving the map has to remove both kinds of sheet, also for a folder whose polaroid was
    // never shown.
    EXPECT_FALSE(sheets.getSheet("polaroidtutorialcar"));
    EXPECT_FALSE(sheets.getSheet("polaroidbarui"));
}

// A framed photo of one colour, as a folder's "polaroid.png": the frame's wide edge at the
// bottom. Pixels hold rows bottom first, as GL reads them (writePng turns them over).
void writePolaroid(const std::filesystem::path& file, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Begins as 40 by 48 pixels of opaque white. The loop colours columns 4 to 35 and rows 12 to
    // 43, which leaves a frame of 12 rows at the bottom and 4 at the top and on each side.
    rendering_testing::Pixels photo{40, 48, std::vector<std::uint8_t>(40 * 48 * 4, 255)};
    for (int y = 12; y < 44; ++y)
        for (int x = 4; x < 36; ++x) {
            std::uint8_t* p = &photo.rgba[static_cast<std::size_t>((y * 40 + x) * 4)];
            // Only three of the four bytes are written, so the alpha stays at 255.
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    // The fixture has already put a picture at this path, so it is removed before the new one is
    // written.
    std::filesystem::remove(file);
    rendering_testing::writePng(file, photo);
}

// The photo stands upright: along the column through its middle, the frame's white edge under
// the colour is wider than the one above it (rows counted from the bottom of the window).
void expectUpright(const rendering_testing::Pixels& p) {
    // The limits leave room for filtering when the photo is scaled. They match the van's (200, 60,
    // 40) but not Bar's (40, 90, 200), so only the van's photo is measured.
    auto red = [&](int x, int y) { auto c = p.at(x, y); return c[0] > 150 && c[1] < 100 && c[2] < 100; };
    auto white = [&](int x, int y) { auto c = p.at(x, y); return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y) {
            // Goes column by column from the left and upwards in each, so the first hit lies on
            // the photo's left edge.
            if (!red(x, y)) continue;
            // Moves four pixels into the photo, away from the blended pixels of its side, before
            // measuring up and down.
            const int column = x + 4;
            int bottom = y, top = y;
            while (bottom > 0 && red(column, bottom - 1)) --bottom;
            while (top + 1 < p.height && red(column, top + 1)) ++top;
            int under = 0, over = 0;
            while (bottom - 1 - under >= 0 && white(column, bottom - 1 - under)) ++under;
            while (top + 1 + over < p.height && white(column, top + 1 + over)) ++over;
            // In the file the edges are 12 and 4 rows. On screen their sizes depend on the scale,
            // so only the order is checked; a photo drawn upside down would have the wide one on
            // top.
            EXPECT_GT(under, over) << "the wide edge of the frame is under the photo";
            EXPECT_GT(over, 0);
            return;
        }
    // Reached only when no pixel counted as red, so an empty picture fails instead of passing
    // without a check.
    ADD_FAILURE() << "no photo drawn";
}

TEST_F(MapSceneTest, PicturesBeforeAndAfterTheReveal) {
    // The pictures must be written before the switch to the map, which loads them into its sheets.
    writePolaroid(assetRoot / "maps/tutorial_car/polaroid.png", 200, 60, 40);
    writePolaroid(assetRoot / "maps/bar/polaroid.png", 40, 90, 200);
    const auto& transform = app_testing::transformClass();
    // A simpler polaroid than the fixture's, without the three children, so no text or background
    // covers the photo in the picture.
    auto photo = [&](const char* name, const char* level, const char* tween) {
        const std::string unlock = std::string(R"({"level":")") + level + "\"}";
        define(name, definition({{transform},
                                 {te::core::TweenerComponent::staticClass(), tween},
                                 {te::rendering::SpriteComponent::staticClass(), R"({"layer":3})"},
                                 {components::UnlockComponent::staticClass(), unlock.c_str()}}));
    };
    // The photos start in opposite corners and end side by side at x -0.4 and 0.4, so both
    // pictures show the two of them.
    photo("vanPhoto", "Van Heist",
          R"({"component":"TransformComponent","field":"position","duration":0.2,"enabled":false,)"
          R"("values":[{"x":-1.1,"y":-0.9},{"x":-0.4,"y":0}]})");
    photo("barPhoto", "Bar",
          R"({"component":"TransformComponent","field":"position","duration":0.2,"enabled":false,)"
          R"("values":[{"x":1.1,"y":0.9},{"x":0.4,"y":0}]})");
    useSave(kTwoNew);
    switchTo("Map");
    // A frame has to be drawn before the pixels are read; at 16 milliseconds the van has barely
    // left its start.
    frameAfter(16);
    rendering_testing::savePixels("map_before_reveal", rendering_testing::readPixels(320, 240));
    // 40 frames are 640 milliseconds, enough for both reveals of 200 one after the other.
    frames(40);
    EXPECT_TRUE(map().revealTargets.empty());
    const rendering_testing::Pixels after = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("map_after_reveal", after);
    expectUpright(after);
}

}  // namespace
}  // namespace vesker::scenes
