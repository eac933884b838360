// The lit level's picture: the lighting passes as they are against the reference picture
// (tests/engine/rendering/lit-level.png), the lightmap drawn at a reduced size against the full one,
// and a level whose lights went out. Every picture is saved under the build folder.
//
// After a deliberate change of the look, write the reference again with
//     QUENDREL_UPDATE_GOLDEN=1 build/default/tests/engine/rendering/engine_rendering_tests --gtest_filter='Lighting*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "LitLevel.h"
#include "RenderScene.h"
#include "RenderingFixture.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/layers/HeightmapCover.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "runtime/Assets.h"

namespace rendering_testing {
namespace {

const std::filesystem::path kReference = std::filesystem::path(QUENDREL_SOURCE_DIR) / "tests/engine/rendering/lit-level.png";

Pixels readPng(const std::filesystem::path& file) {
    Pixels p;
    const auto bytes = runtime::readFile(file.string());
    if (!bytes) return p;
    auto image = tarnwick::engine::rendering::Image::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), file.string());
    if (!image) return p;
    p.width = image->width();
    p.height = image->height();
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    p.rgba.resize(row * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y)  // the image's rows run from the top, the pixels' from the bottom
        std::copy_n(image->pixels().begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)), row,
                    p.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(p.height - 1 - y)));
    return p;
}

struct Difference {
    int largest = 0;       // the largest difference of one channel
    double mean = 0;       // over every channel of every pixel
    double beyond8 = 0;    // the share of channels that differ by more than 8
};

Difference compare(const Pixels& a, const Pixels& b) {
    Difference d;
    long long sum = 0, beyond = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int delta = std::abs(a.rgba[i] - b.rgba[i]);
        d.largest = std::max(d.largest, delta);
        sum += delta;
        beyond += delta > 8;
    }
    const auto n = static_cast<double>(std::max<std::size_t>(a.rgba.size(), 1));
    d.mean = static_cast<double>(sum) / n;
    d.beyond8 = static_cast<double>(beyond) / n;
    return d;
}

class LightingTest : public RenderScene {
protected:
    Pixels draw() {
        frame();
        frame();
        return window();
    }
    void addRaisedCharacters();
};

TEST_F(LightingTest, TheLitLevelLooksAsTheReferencePicture) {
    LitLevel level(*engine, *cameras, game, kWidth, kHeight);
    const Pixels now = draw();
    savePixels("lit-level", now);
    if (const char* update = std::getenv("QUENDREL_UPDATE_GOLDEN"); update && std::string(update) == "1")
        writePng(kReference, now);
    const Pixels before = readPng(kReference);
    ASSERT_EQ(before.width, kWidth) << "missing " << kReference << "; write it with QUENDREL_UPDATE_GOLDEN=1";
    ASSERT_EQ(before.height, kHeight);
    savePixels("lit-level-before", before);
    const Difference d = compare(now, before);
    EXPECT_LE(d.largest, 2);
    EXPECT_LE(d.mean, 0.05);
}

// Half the lightmap's size, stretched over the picture by linear filtering: the soft lights
// look the same, but for a blur of a pixel or two where a light's edge is hard.
TEST_F(LightingTest, AHalfSizeLightmapLooksTheSame) {
    LitLevel level(*engine, *cameras, game, kWidth, kHeight);
    const Pixels full = draw();
    level.lighting->lightmapScale = 0.5;
    frame();  // the lights camera takes the setting; its buffer is made again in the next frame
    const Pixels half = draw();
    savePixels("lit-level-half-lightmap", half);
    ASSERT_TRUE(level.lightsCamera->frameBuffer);
    EXPECT_EQ(level.lightsCamera->frameBuffer->get_width(), kWidth / 2);
    EXPECT_EQ(level.lightsCamera->frameBuffer->get_height(), kHeight / 2);
    const Difference d = compare(full, half);
    EXPECT_LE(d.mean, 1.0) << "largest " << d.largest;
    EXPECT_LE(d.beyond8, 0.01) << "only at the lights' hard edges";
    level.lighting->lightmapScale = 1;
    frame();
    EXPECT_EQ(compare(draw(), full).largest, 0) << "back at the default: the picture as before";
}

// Eight characters whose atlas has a height map (its own picture, as the game's characters
// have), among the lights.
void LightingTest::addRaisedCharacters() {
    auto entry = runtime::newRecord();
    entry->set("bitmap", std::string("assets/spritesheets/characters.png"));
    entry->set("definitions", std::string("assets/spritesheets/characters.xml"));
    entry->set("heightmap", std::string("assets/spritesheets/characters.png"));
    entry->set("pixelDensity", 64);
    entry->set("mipmap", false);
    sheets->addSpriteSheet("raised", Value(entry));
    for (int i = 0; i < 8; ++i)
        engine->addEntity(spriteEntity("raised", i, LitLevel::kObjects, (i % 4 - 1.5) * 2.1, (i / 4 - 0.5) * 2.7).get());
}

// Characters with a height map stand among the lights: composed texel by texel, the frame is the
// filtered compose's byte for byte, the lifted light included; the height map is read in the
// cells the characters cover. The filtered compose's program is made only once a frame composes
// filtered.
TEST_F(LightingTest, TheTexelComposeGivesTheFilteredPictureByteForByte) {
    LitLevel level(*engine, *cameras, game, kWidth, kHeight);
    addRaisedCharacters();
    const Pixels texel = draw();
    ASSERT_TRUE(level.lighting->composesByTexel(*level.lightsCamera));
    savePixels("lit-level-raised", texel);
    EXPECT_EQ(level.lighting->lightingShader, nullptr) << "no filtered compose while none was drawn";
    const HeightmapCover* cover = renderer->heightmapCoverOf(*level.world);
    ASSERT_TRUE(cover);
    int covered = 0;
    for (int row = 0; row < cover->rows; ++row)
        for (int column = 0; column < cover->columns; ++column) covered += cover->covered(column, row) ? 1 : 0;
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, cover->rows * cover->columns / 2) << "eight characters cover a part of the view";
    level.lighting->texelCompose = false;
    const Pixels filtered = draw();
    savePixels("lit-level-raised-filtered", filtered);
    EXPECT_NE(level.lighting->lightingShader, nullptr);
    EXPECT_EQ(compare(texel, filtered).largest, 0);
}

// The glClear calls the spy saw while the frame buffer object was bound.
int clearsInto(const GLSpy& spy, GLuint target) {
    int clears = 0;
    long long bound = -1;
    for (const GLCall& call : spy.calls) {
        if (call.name == "glBindFramebuffer") bound = call.args[1];
        if (call.name == "glClear" && bound == static_cast<long long>(target)) ++clears;
    }
    return clears;
}

// With every light gone, the lights camera's target holds the ambient light alone: it is cleared
// in the first dark frame and kept as it is after that, while the picture stays the same; the
// lights back on, the picture is the lit one again.
TEST_F(LightingTest, TheAmbientLightIsClearedOnceWhileNoLightIsDrawn) {
    LitLevel level(*engine, *cameras, game, kWidth, kHeight);
    const Pixels lit = draw();
    ASSERT_TRUE(level.lightsCamera->frameBuffer);
    const GLuint lights = level.lightsCamera->frameBuffer->id;
    renderer->findLayer(LitLevel::kLighting)->visible = false;
    int firstDarkClears = 0;
    {
        GLSpy spy;
        frame();
        firstDarkClears = clearsInto(spy, lights);
    }
    const Pixels dark = window();
    savePixels("lit-level-lights-out", dark);
    EXPECT_EQ(firstDarkClears, 1) << "the lights of the last frame are cleared away";
    EXPECT_GT(compare(lit, dark).largest, 0) << "the lights are out";
    for (int i = 0; i < 3; ++i) {
        GLSpy spy;
        frame();
        EXPECT_EQ(clearsInto(spy, lights), 0) << "dark frame " << i + 2;
        EXPECT_EQ(compare(window(), dark).largest, 0) << "dark frame " << i + 2;
    }
    renderer->findLayer(LitLevel::kLighting)->visible = true;
    EXPECT_EQ(compare(draw(), lit).largest, 0) << "the lights back on";
}

// The compose draws the lifted cells, the few the characters cover, before the floor, which
// fills the rest of the window: the software driver waits at the change of shader for the quads
// drawn before it, so the frame goes on while the floor is still being drawn.
TEST_F(LightingTest, TheComposeDrawsTheLiftedCellsBeforeTheFloor) {
    LitLevel level(*engine, *cameras, game, kWidth, kHeight);
    addRaisedCharacters();
    frame();
    ASSERT_TRUE(level.lighting->composesByTexel(*level.lightsCamera));
    const auto lifted = static_cast<long long>(level.lighting->liftedShader->program);
    const auto floor = static_cast<long long>(level.lighting->texelShader->program);
    GLSpy spy;
    frame();
    // The compose's draws into the window, by the program each draws with.
    std::string order;
    long long target = 0, program = 0;
    for (const GLCall& call : spy.calls) {
        if (call.name == "glBindFramebuffer") target = call.args[1];
        if (call.name == "glUseProgram") program = call.args[0];
        if (call.name != "glDrawElements" || target != 0) continue;
        if (program == lifted) order += 'L';
        if (program == floor) order += 'F';
    }
    EXPECT_EQ(order, "LF") << "one draw of the lifted cells, then one of the floor";
}

}  // namespace
}  // namespace rendering_testing
