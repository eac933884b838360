// Every level's lit frame at 1280 x 800, as the player sees it once the heist runs, composed
// both ways the lighting system can: texel by texel (the window-sized targets read one texel a
// pixel, the height map only where the height-map pass drew) and filtered over the cleared
// window. The two pictures of the same frame must agree byte for byte: the texel compose is the
// filtered one made cheap, not another look. Both are saved as "lit_<level>" and
// "lit_filtered_<level>" under the build folder.
#include <gtest/gtest.h>

#include <cctype>

#include "ContentGame.h"
#include "RenderScene.h"
#include "engine/rendering/layers/HeightmapCover.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "heist/scenes/LevelScenes.h"

namespace content_testing {
namespace {

namespace rendering = tarnwick::engine::rendering;

std::vector<std::string> levelNames() {
    std::vector<std::string> names;
    for (const auto& level : vesker::scenes::levelTable()) names.emplace_back(level.name);
    return names;
}

std::string identifierOf(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

class LitCompose : public ContentGame, public ::testing::WithParamInterface<std::string> {
protected:
    LitCompose() {
        windowWidth = 1280;
        windowHeight = 800;
    }
    // The render system's drawing of the frame as it stands (no game time passes), read back.
    rendering_testing::Pixels redraw(rendering::RenderSystem& renderer) {
        renderer.update(0);
        return rendering_testing::readPixels(windowWidth, windowHeight);
    }
};

TEST_P(LitCompose, ByTexelGivesTheFilteredPictureByteForByte) {
    const std::string& level = GetParam();
    ASSERT_TRUE(playLevel(level));
    for (int i = 0; i < 30; ++i) frameAfter(16);  // the crew and the guards on their way
    auto* lighting = quendrel->engine->getSystem<rendering::LightmapLightingSystem>();
    auto* renderer = quendrel->engine->getSystem<rendering::RenderSystem>();
    auto* cameras = quendrel->engine->getSystem<rendering::CameraSystem>();
    ASSERT_TRUE(lighting && renderer && cameras && lighting->mainCamera);
    rendering::CameraComponent* lights = nullptr;
    for (rendering::CameraComponent* c : cameras->depthSortedCameras)
        if (c != lighting->mainCamera.get() && c->afterRender) lights = c;
    ASSERT_TRUE(lights);
    EXPECT_TRUE(lighting->composesByTexel(*lights)) << "the targets match the window pixel for pixel";

    lighting->texelCompose = true;
    const rendering_testing::Pixels texel = redraw(*renderer);
    // The frame has lifted cells and cells on the floor, so both of the texel compose's shaders
    // drew into the picture compared.
    const rendering::HeightmapCover* cover = renderer->heightmapCoverOf(*lighting->mainCamera);
    ASSERT_TRUE(cover);
    int lifted = 0;
    for (int row = 0; row < cover->rows; ++row)
        for (int column = 0; column < cover->columns; ++column) lifted += cover->covered(column, row) ? 1 : 0;
    EXPECT_GT(lifted, 0) << "the crew stand above the floor";
    EXPECT_LT(lifted, cover->rows * cover->columns) << "and do not fill the view";

    lighting->texelCompose = false;
    const rendering_testing::Pixels filtered = redraw(*renderer);
    lighting->texelCompose = true;
    rendering_testing::savePixels("lit_" + identifierOf(level), texel);
    rendering_testing::savePixels("lit_filtered_" + identifierOf(level), filtered);

    ASSERT_EQ(texel.rgba.size(), filtered.rgba.size());
    int differing = 0, largest = 0, firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < texel.rgba.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(texel.rgba[i + c] - filtered.rgba[i + c]));
        if (worst == 0) continue;
        if (differing++ == 0) {
            firstX = static_cast<int>(i / 4) % windowWidth;
            firstY = static_cast<int>(i / 4) / windowWidth;
        }
        largest = std::max(largest, worst);
    }
    EXPECT_EQ(differing, 0) << "pixels differ, by up to " << largest << " in a channel; the first at (" << firstX
                            << ", " << firstY << ") from the bottom left";
}

INSTANTIATE_TEST_SUITE_P(Levels, LitCompose, ::testing::ValuesIn(levelNames()),
                         [](const auto& info) { return identifierOf(info.param); });

}  // namespace
}  // namespace content_testing
