// Every scene the main class registers, entered as the player enters it over the game's own
// content (a heist with the crew boarded at the hideout, as the city map leads to it): it loads
// headless, runs 120 frames without an "ERROR" trace line or a refused door, and its first and last frames are
// saved as "scene_<name>" and "scene_last_<name>" under the build folder to look at, with a
// level's whole map as "scene_whole_<name>".
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "ContentGame.h"
#include "RenderScene.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/tiled/TileMap.h"
#include "heist/scenes/LevelBase.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

// How many sprites under the entity (itself included) would be drawn.
int drawnSprites(const ecs::core::Entity& e) {
    const auto* sprite = e.get<tarnwick::engine::rendering::SpriteComponent>();
    int drawn = sprite && !sprite->shouldNotBeDrawn() ? 1 : 0;
    for (const auto& child : e.children()) drawn += drawnSprites(*child);
    return drawn;
}

// The title and the city map come first, then the 25 places in the order of registration.
std::vector<std::string> sceneNames() {
    std::vector<std::string> names{"Splash", "Map"};
    for (const auto& level : vesker::scenes::levelTable()) names.emplace_back(level.name);
    return names;
}

std::string identifier(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

class SceneLoad : public ContentGame, public ::testing::WithParamInterface<std::string> {};

TEST_P(SceneLoad, LoadsRunsOneHundredTwentyFramesAndShowsItsFirstFrame) {
    const std::string& name = GetParam();
    if (!quendrel->knownScenes->map.find(name)) GTEST_SKIP() << "no scene is registered as " << name;
    runtime::trace::Capture capture;
    ASSERT_TRUE(enterWithCrew(name)) << capture.text();
    rendering_testing::savePixels("scene_" + identifier(name), rendering_testing::readPixels(320, 240));
    // Between the pictures the frames run unseen, but for the last one.
    drawPictures(false);
    for (int frame = 1; frame < 120; ++frame) {
        if (frame == 119) drawPictures(true);
        frameAfter(16);
    }
    rendering_testing::savePixels("scene_last_" + identifier(name), rendering_testing::readPixels(320, 240));
    // A level hides the HUD's help screen once its ready prompt is answered (or under its
    // cinematic); the help button shows the picture of the controls again, and hides it.
    if (dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get())) {
        const ecs::core::Entity* help = quendrel->engine->getEntityByName("helpScreen");
        auto* hud = quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>();
        ASSERT_TRUE(help && hud);
        // The ready prompt, right-aligned at its place, is clicked anywhere on its caption. The
        // click area is asked where the pointer meets it: the body's shapes on the screen (the
        // body stands turned against its collider's own frame).
        if (hud->ready) {
            auto* body = hud->ready->get<tarnwick::engine::physics::RigidBodyComponent>();
            auto* caption = hud->ready->get<tarnwick::engine::rendering::PixelTextComponent>();
            ASSERT_TRUE(body && body->body && caption && !caption->characterEntities.empty());
            for (const auto& character : caption->characterEntities) {
                const geom::Vec2 p = character->get<tarnwick::engine::core::TransformComponent>()->get_position();
                const auto& shapes = body->body->shapes();
                EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const auto& s) { return s->contains(p); }))
                    << "a character of the ready prompt at (" << p.x << ", " << p.y << ") outside its click area";
            }
        }
        hud->readyClicked(nullptr);
        frameAfter(16);
        EXPECT_EQ(drawnSprites(*help), 0) << "the answered prompt or the cinematic hides it";
        hud->helpClicked(nullptr);
        frameAfter(16);
        EXPECT_EQ(drawnSprites(*help), 1) << "the help button shows the picture of the controls";
        rendering_testing::savePixels("scene_help_" + identifier(name), rendering_testing::readPixels(320, 240));
        hud->helpClicked(nullptr);
        frameAfter(16);
        EXPECT_EQ(drawnSprites(*help), 0) << "and hides it again";
    }
    // The small window shows a few steps of the level; zoomed out, the whole level.
    if (auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get()); level && level->map) {
        auto* rig = level->cameraRig->get<tarnwick::engine::core::TransformComponent>();
        const double zoom = std::min(320.0 / level->map->w, 240.0 / level->map->h) / 128;
        rig->localScaleFromValues(zoom, zoom);
        rig->positionFromValues(level->map->w / 2, -level->map->h / 2);
        for (int frame = 0; frame < 3; ++frame) frameAfter(16);
        rendering_testing::savePixels("scene_whole_" + identifier(name), rendering_testing::readPixels(320, 240));
    }
    EXPECT_EQ(quendrel->currentScene ? quendrel->currentScene->name : "", name) << "the scene stays";
    std::string errors;
    for (const auto& line : capture.lines())
        if (line.message.find("ERROR") != std::string::npos || line.message.find("it is not built") != std::string::npos)
            errors += line.message + "\n";
    EXPECT_EQ(errors, "") << "no error, and no piece of the level refused (a malformed door)";
    // The screen's parts the HUD and the character labels look for are all in the definitions.
    std::string missing;
    for (const auto& line : capture.lines())
        if (line.message.find("WARNING: no ") != std::string::npos || line.message.find("no entity named") != std::string::npos)
            missing += line.message + "\n";
    EXPECT_EQ(missing, "") << "every part of the HUD and the labels found";
}

INSTANTIATE_TEST_SUITE_P(RegisteredScenes, SceneLoad, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return identifier(info.param); });

}  // namespace
}  // namespace content_testing
