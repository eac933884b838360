// The camera rig of the game's own content panned by a held arrow key through the event pump,
// as a player looks around a level: the view moves the same number of screen pixels every
// frame the key is held, about a screen's width (1280 pixels) in the 60 frames of a second,
// zoomed out, as it starts, or in. The rig's limits are lifted, so the map's edges do not stop it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "ContentGame.h"
#include "engine/control/CameraControlSystem.h"
#include "engine/movement/PositionLimiterComponent.h"
#include "heist/scenes/LevelBase.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace content_testing {
namespace {

namespace te = tarnwick::engine;

class CameraKeys : public ContentGame {
protected:
    void key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
};

TEST_F(CameraKeys, AHeldArrowKeyPansTheSameScreenDistanceEveryFrame) {
    ASSERT_TRUE(enter("Kiosk Snag"));
    auto* hud = quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>();
    for (int i = 0; hud && i < 120 && !hud->ready; ++i) frameAfter(16);
    if (hud && hud->ready) hud->readyClicked(nullptr);
    frameAfter(16);
    auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
    ASSERT_TRUE(level && level->cameraRig && level->worldCameraComponent);
    level->cameraRig->remove(te::movement::PositionLimiterComponent::staticClass());
    if (auto* control = quendrel->engine->getSystem<te::control::CameraControlSystem>()) control->edgeScroll = false;
    auto* rig = level->cameraRig->get<te::core::TransformComponent>();
    auto& camera = level->worldCameraComponent->transform;
    ASSERT_TRUE(rig && camera);

    const double perFrame = 1280.0 / 60;
    struct Case {
        double zoom;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        geom::Vec2 direction;  // world y grows upward on the screen
        int frames;
    } cases[] = {{1, SDLK_RIGHT, SDL_SCANCODE_RIGHT, {1, 0}, 1},   {1, SDLK_RIGHT, SDL_SCANCODE_RIGHT, {1, 0}, 6},
                 {1, SDLK_RIGHT, SDL_SCANCODE_RIGHT, {1, 0}, 60},  {1, SDLK_UP, SDL_SCANCODE_UP, {0, 1}, 30},
                 {0.5, SDLK_LEFT, SDL_SCANCODE_LEFT, {-1, 0}, 30}, {1.5, SDLK_DOWN, SDL_SCANCODE_DOWN, {0, -1}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        const std::string what = "zoom " + std::to_string(c.zoom) + ", " + SDL_GetKeyName(c.sym) + " held for " +
                                 std::to_string(c.frames) + " frames";
        rig->localScaleFromValues(c.zoom, c.zoom);
        frameAfter(16);
        const geom::Vec2 before = rig->get_position();
        key(SDL_KEYDOWN, c.sym, c.scancode);
        for (int i = 0; i < c.frames; ++i) frameAfter(16);
        key(SDL_KEYUP, c.sym, c.scancode);
        frameAfter(16);
        frameAfter(16);
        const geom::Vec2 moved = rig->get_position() - before;
        const double pixelsPerUnit = camera->get_scale().x;
        const double along = (moved.x * c.direction.x + moved.y * c.direction.y) * pixelsPerUnit;
        const double across = (moved.x * c.direction.y - moved.y * c.direction.x) * pixelsPerUnit;
        EXPECT_NEAR(along, c.frames * perFrame, 0.01) << what;
        EXPECT_NEAR(across, 0, 1e-9) << what;
    }
}

}  // namespace
}  // namespace content_testing
