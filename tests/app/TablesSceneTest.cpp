// The game's tables in a running shell: the sprite-sheet groups loaded in the orders the
// scenes load them, and the game-ready callback's layer table drawing the test level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "LitLevel.h"
#include "RenderScene.h"
#include "SceneFixture.h"
#include "TestLevelFixture.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "heist/TheQuendrel.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using runtime::Value;
using vesker::SpriteSheetDefinitions;
namespace layers = tarnwick::engine::rendering::layers;

// Every file a group names, as one tiny atlas of one 2 x 2 frame, in a sheet folder of the
// test's own (in place of the linked game folder).
class SpriteSheetGroups : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        vesker::registerTheQuendrelClasses();
        const auto folder = assetRoot / "spritesheets";
        std::filesystem::remove(folder);  // the link only
        std::filesystem::create_directories(folder);
        for (auto g : {SpriteSheetDefinitions::intro, SpriteSheetDefinitions::splash, SpriteSheetDefinitions::mission,
                       SpriteSheetDefinitions::cube})
            for (const auto& [key, entry] : SpriteSheetDefinitions::group(g).as<runtime::StringMap>()->map.entries())
                for (const char* field : {"bitmap", "definitions", "heightmap"})
                    if (runtime::hasField(entry, field)) write(runtime::toString(runtime::getField(entry, field)));
        registerHookScene("Groups");
        game->start("Groups");
    }
    void write(const std::string& assetPath) {
        const auto file = assetRoot / std::filesystem::path(assetPath).lexically_relative("assets");
        if (file.extension() == ".png") {
            rendering_testing::writePng(file, {2, 2, std::vector<std::uint8_t>(16, 255)});
        } else {
            std::ofstream(file) << "<TextureAtlas imagePath=\"x.png\"><SubTexture name=\"frame\" x=\"0\" y=\"0\" "
                                   "width=\"2\" height=\"2\"/></TextureAtlas>\n";
        }
    }
    void load(std::initializer_list<SpriteSheetDefinitions::Group> groups) {
        for (auto g : groups) game->currentScene->loadSpritesheets(SpriteSheetDefinitions::group(g));
    }
    tarnwick::engine::rendering::Tilesheet* sheet(const char* key) { return game->spritesheetManager->getSheet(key); }
    std::set<std::string> keys() {
        std::set<std::string> out;
        for (const auto& [name, s] : game->spritesheetManager->sheets) out.insert(name);
        return out;
    }
};

TEST_F(SpriteSheetGroups, TheTitleScenesOrderKeepsTheSplashEntriesOfSharedKeys) {
    load({SpriteSheetDefinitions::splash, SpriteSheetDefinitions::mission});
    EXPECT_EQ(keys().size(), 52u);
    ASSERT_TRUE(sheet("fontGreasySmallStroke"));
    EXPECT_EQ(sheet("fontGreasySmallStroke")->heightmapTexture, nullptr) << "the splash entry has no height map";
    EXPECT_DOUBLE_EQ(sheet("cube")->textureScale, 1.0 / 128);
    EXPECT_DOUBLE_EQ(sheet("ui")->textureScale, 1.0);
    EXPECT_DOUBLE_EQ(sheet("ingame-ui")->textureScale, 1.0 / 128);
    ASSERT_TRUE(sheet("reactions")) << "the reactions over the characters' heads";
    EXPECT_DOUBLE_EQ(sheet("reactions")->textureScale, 1.0 / 64);
    EXPECT_FALSE(sheet("ui_intro"));
    load({SpriteSheetDefinitions::mission});
    EXPECT_EQ(keys().size(), 52u) << "a group loaded again changes nothing";
}

TEST_F(SpriteSheetGroups, ALevelsOrderInAFreshRunKeepsTheMissionEntriesAndTheIntroComesLast) {
    load({SpriteSheetDefinitions::mission, SpriteSheetDefinitions::splash});
    ASSERT_TRUE(sheet("fontGreasySmallStroke"));
    EXPECT_NE(sheet("fontGreasySmallStroke")->heightmapTexture, nullptr) << "the mission entry's height map";
    EXPECT_FALSE(sheet("ui_intro"));
    load({SpriteSheetDefinitions::intro});
    EXPECT_TRUE(sheet("ui_intro"));
    load({SpriteSheetDefinitions::cube});
    EXPECT_DOUBLE_EQ(sheet("cube")->textureScale, 1.0 / 128) << "the first registration of a key wins";
}

TEST_F(SpriteSheetGroups, AGroupNamingAMissingAtlasFailsNamingTheFile) {
    std::filesystem::remove(assetRoot / "spritesheets" / "fxWood.xml");
    try {
        load({SpriteSheetDefinitions::mission});
        FAIL() << "the group loaded without its atlas";
    } catch (const runtime::Failure& f) {
        EXPECT_NE(runtime::toString(f.value).find("assets/spritesheets/fxWood.xml"), std::string::npos)
            << runtime::toString(f.value);
    }
}

}  // namespace
}  // namespace app_testing

namespace app_testing {
namespace {

// The test level under the layer table of the game-ready callback.
class LayerTableLevel : public TestLevelTest {
protected:
    void SetUp() override {
        TestLevelTest::SetUp();
        vesker::installLayerTables(*game);
        game->start("TestLevel");
    }
    // A tinted 1 x 1 unit wall tile at the world point, on the layer.
    void addSprite(int layer, const Vec2& at, int tint) {
        auto e = rendering_testing::spriteEntity("tiles", 4, layer, at.x, at.y);  // the concrete wall
        e->get<tarnwick::engine::rendering::SpriteComponent>()->set_tint(tint);
        game->engine->addEntity(e.get());
    }
};

// One tinted sprite per layer, each half a unit right of the one before in the world draw
// order, added in numeric order: where two overlap, the later in the draw order shows.
TEST_F(LayerTableLevel, EachWorldLayerDrawsOverTheOnesBeforeItAndTheUiOnlyOnTheScreen) {
    EXPECT_EQ(game->worldLayers, (std::vector<int>{0, 1, 2, 100, 3, 8, 4, 5, 6}));
    const int tints[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF8000, 0x8000FF, 0xFFFFFF};
    const Vec2 start{1.2, -5};  // on the open floor left of the wall
    std::vector<std::pair<int, std::size_t>> byNumber;
    for (std::size_t i = 0; i < game->worldLayers.size(); ++i) byNumber.emplace_back(game->worldLayers[i], i);
    std::sort(byNumber.begin(), byNumber.end());
    for (const auto& [layer, i] : byNumber) addSprite(layer, start + Vec2{0.5 * i, 0}, tints[i]);
    addSprite(layers::LAYER_UI, start + Vec2{0, -2}, 0x000000);  // in screen units: off the world chain
    frames(2);
    const auto pixels = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("tables_layer_order", pixels);
    auto colourAt = [&](const Vec2& world) {
        const Vec2 p = level().screenPoint(world);
        return pixels.at(static_cast<int>(p.x), 240 - 1 - static_cast<int>(p.y));
    };
    for (std::size_t i = 0; i + 1 < game->worldLayers.size(); ++i) {
        SCOPED_TRACE(game->worldLayers[i + 1]);
        const auto c = colourAt(start + Vec2{0.5 * i + 0.25, 0});
        // The tinted grey wall tile (about 154 per channel).
        const int tint = tints[i + 1];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], ((tint >> (16 - 8 * k)) & 255) * 154 / 255, 30) << k;
    }
    const auto ui = colourAt(start + Vec2{0, -2});
    EXPECT_GT(ui[0] + ui[1] + ui[2], 0) << "the world camera does not draw the screen layer's black sprite there";
    auto& cameras = *game->engine->getSystem<tarnwick::engine::rendering::CameraSystem>();
    EXPECT_EQ(cameras.current->renderLayers, game->worldLayers);
}

}  // namespace
}  // namespace app_testing
