// The test level on the live shell, driven by synthetic SDL input through the real event
// pump: a fixture that starts it in a 320 x 240 window and clicks at world points.
#pragma once

#include <SDL.h>

#include "SceneFixture.h"
#include "TestLevelScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/tiled/TileMap.h"

namespace app_testing {

using geom::Vec2;

class TestLevelTest : public SceneTest {
protected:
    void SetUp() override {
        window = testWindow(320, 240);
        SceneTest::SetUp();
        game->registerScene("TestLevel", TestLevelScene::staticClass());
    }
    TestLevelScene& level() { return static_cast<TestLevelScene&>(*game->currentScene); }
    static Vec2 at(ecs::core::Entity* e) { return e->get<tarnwick::engine::core::TransformComponent>()->get_position(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frameAfter(16);
    }
    // Whether the frames draw the level's picture (on unless told). A check that reads no pixel
    // may run them unseen (platform::Stage::leavePicturesOut): every system runs as always and
    // the light levels are drawn; the picture is whole again from the first frame drawn.
    void drawPictures(bool on) { showPictures(*app, on); }
    void pushMouse(Uint32 type, Uint8 button, const Vec2& pixel) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(pixel.x);
        e.button.y = static_cast<int>(pixel.y);
        SDL_PushEvent(&e);
    }
    // Queues a mouse move to the world point.
    void moveMouseTo(const Vec2& world) {
        const Vec2 pixel = level().screenPoint(world);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(pixel.x);
        motion.motion.y = static_cast<int>(pixel.y);
        SDL_PushEvent(&motion);
    }
    // Queues a press and release of the button at the world point.
    void pressAt(const Vec2& world, Uint8 button) {
        const Vec2 pixel = level().screenPoint(world);
        pushMouse(SDL_MOUSEBUTTONDOWN, button, pixel);
        pushMouse(SDL_MOUSEBUTTONUP, button, pixel);
    }
    // Moves the mouse over the world point and lets the tracker and the contacts follow.
    void pointAt(const Vec2& world) {
        moveMouseTo(world);
        frames(3);
    }
    // Right button down on one frame, up on the next, at the world point.
    void rightClickAt(const Vec2& world) {
        pointAt(world);
        pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, level().screenPoint(world));
        frames(1);
        pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, level().screenPoint(world));
        frames(1);
    }
    // Queues a key going down or up.
    static void pushKey(SDL_Keycode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        SDL_PushEvent(&e);
    }
    // Points at the world point, then presses and releases the button there.
    void clickAt(const Vec2& world, Uint8 button) {
        pointAt(world);
        pressAt(world, button);
        frames(1);
    }
};

}  // namespace app_testing
