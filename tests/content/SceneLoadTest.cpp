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
#include "engine/tiled/TileMap.h"
#include "heist/scenes/LevelBase.h"
#include "heist/scenes/LevelScenes.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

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
    for (int frame = 1; frame < 120; ++frame) frameAfter(16);
    rendering_testing::savePixels("scene_last_" + identifier(name), rendering_testing::readPixels(320, 240));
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
}

INSTANTIATE_TEST_SUITE_P(RegisteredScenes, SceneLoad, ::testing::ValuesIn(sceneNames()),
                         [](const auto& info) { return identifier(info.param); });

}  // namespace
}  // namespace content_testing
