// The main class in a real-sized window with the game's own content: the title menu fills the
// window as the 1280 x 800 design says, and a click where an entry is drawn hits that entry,
// in the design-sized window and after a resize to another shape (pillarboxed). The pixels
// under the click are read back first, so the test clicks where the entry really is.
#include <SDL.h>

#include <algorithm>
#include <string>

#include "GameFixture.h"
#include "PlatformFixture.h"
#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "heist/TheQuendrel.h"
#include "heist/scenes/SplashScene.h"

namespace vesker {
namespace {

using geom::Vec2;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::CameraSystem;

class WindowClickTest : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        registerTheQuendrelClasses();
        scenes::SplashScene::splashesShown = false;
    }
    void TearDown() override {
        quendrel = nullptr;
        app_testing::GameTest::TearDown();
    }
    void startQuendrel(int width, int height) {
        startApplication({"-window"}, app_testing::testWindow(width, height));
        ::testing::internal::CaptureStdout();
        quendrel = runtime::make<TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frameAfter(16);
    }
    std::string sceneName() const { return quendrel->currentScene ? quendrel->currentScene->name : ""; }
    scenes::SplashScene* splash() const { return dynamic_cast<scenes::SplashScene*>(quendrel->currentScene.get()); }
    CameraComponent& screenCamera() const {
        return *quendrel->engine->getSystem<CameraSystem>()->screen;
    }
    // The window pixel (top-left origin) where the screen camera draws the entity's origin.
    Vec2 windowPoint(ecs::core::Entity* e) const {
        Vec2 out;
        return screenCamera().worldToScreen(out, e->get<tarnwick::engine::core::TransformComponent>()->get_position());
    }
    // Frames until the title menu is current (a click skips the logo), at most five seconds.
    void reachMenu() {
        for (int i = 0; i < 320 && !(splash() && splash()->currentScreen == "MainMenu"); ++i) frameAfter(16);
        ASSERT_TRUE(splash() && splash()->currentScreen == "MainMenu") << "scene " << sceneName();
        frames(70);  // the entries' own fade and the hover settle
    }
    void clickAt(const Vec2& pixel) {
        const int x = static_cast<int>(pixel.x), y = static_cast<int>(pixel.y);
        platform::testing::pushMotion(x, y);
        frames(3);
        platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        frames(1);
        platform::testing::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
        frames(1);
    }
    // How many pixels of a box around the window point differ from the colour at its corner
    // well outside the text: the entry's glyphs are drawn there.
    static int inkAround(const rendering_testing::Pixels& pixels, const Vec2& pixel, int halfW, int halfH) {
        const int cx = static_cast<int>(pixel.x), cy = pixels.height - 1 - static_cast<int>(pixel.y);
        int ink = 0;
        for (int y = std::max(0, cy - halfH); y <= std::min(pixels.height - 1, cy + halfH); ++y)
            for (int x = std::max(0, cx - halfW); x <= std::min(pixels.width - 1, cx + halfW); ++x)
                if (pixels.at(x, y) != pixels.at(cx, std::min(pixels.height - 1, cy + 3 * halfH))) ++ink;
        return ink;
    }
    // The menu at the window's size: the title fills the design area, "New game" is drawn
    // where the click lands, and the click starts the new game in the jail.
    void clickNewGame(const std::string& picture) {
        reachMenu();
        CameraComponent& camera = screenCamera();
        ASSERT_TRUE(camera.screenProjection);
        EXPECT_EQ(camera.get_virtualWidth(), 1280);
        EXPECT_EQ(camera.get_virtualHeight(), 800);
        const Vec2 entry = windowPoint(splash()->newGame.get());
        const Vec2 centre = windowPoint(splash()->screenAnchor.get());
        EXPECT_NEAR(centre.x, camera.screenWidth / 2.0, 1.0) << "the menu stands in the middle of the window";
        EXPECT_NEAR(centre.y, camera.screenHeight / 2.0, 1.0);
        frames(1);
        const auto pixels = rendering_testing::readPixels(camera.screenWidth, camera.screenHeight);
        rendering_testing::savePixels(picture, pixels);
        EXPECT_GT(inkAround(pixels, entry, 40, 8), 20) << "\"New game\" is drawn at " << entry.x << "," << entry.y;

        clickAt(entry);
        EXPECT_EQ(scenes::SplashScene::nextScene, "Jail") << "the click hit New";
        for (int i = 0; i < 600 && sceneName() != "Jail"; ++i) frameAfter(16);
        EXPECT_EQ(sceneName(), "Jail");
    }

    runtime::Ref<TheQuendrel> quendrel;
};

TEST_F(WindowClickTest, AClickOnNewGameInTheDesignSizedWindowStartsTheJail) {
    startQuendrel(1280, 800);
    frames(30);
    CameraComponent& camera = screenCamera();
    EXPECT_EQ(camera._width, 1280);
    EXPECT_EQ(camera._height, 800);
    frames(1);
    rendering_testing::savePixels("window_1280x800_logo", rendering_testing::readPixels(1280, 800));
    clickNewGame("window_1280x800_menu");
}

TEST_F(WindowClickTest, AfterAResizeTheClickStillLandsOnTheEntry) {
    startQuendrel(1280, 800);
    frames(2);
    app->window().setSize(1600, 800);
    frames(3);
    CameraComponent& camera = screenCamera();
    EXPECT_EQ(camera.screenWidth, 1600);
    EXPECT_EQ(camera._width, 1280) << "pillarboxed: the design keeps its shape";
    clickNewGame("window_1600x800_menu");
}

}  // namespace
}  // namespace vesker
