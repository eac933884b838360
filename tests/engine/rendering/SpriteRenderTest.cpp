// Sprites of the game's generated atlases drawn through the sprite batch and read back: the
// frame the animation shows, upright, in its colours, with its trimmed quad in place.
// Pictures: <build>/tests/engine/rendering/pictures/sprite-*.png.
#include <cstring>

#include "RenderingFixture.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/services/GameServices.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::rendering {
namespace {

using rendering_testing::expectColourNear;
using rendering_testing::Picture;
using runtime::Value;

class SpriteRenderTest : public rendering_testing::RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        registerSpriteClasses();
        manager = std::make_unique<SpritesheetManager>(services, *context);
        for (const char* sheet : {"characters", "tiles"}) {
            auto entry = runtime::newRecord();
            entry->set("bitmap", Value(std::string("assets/spritesheets/") + sheet + ".png"));
            entry->set("definitions", Value(std::string("assets/spritesheets/") + sheet + ".xml"));
            entry->set("pixelDensity", Value(64));
            manager->addSpriteSheet(sheet, Value(entry));
        }
        batch = std::make_unique<SpriteBatch>(*context);
        batch->resize(kWidth, kHeight);
        batch->setViewPositionAndScale({0, 0}, {1, 1});
        clearWindow(0.2f, 0.6f, 0.2f);
    }
    void TearDown() override {
        batch.reset();
        manager->destroy();
        manager.reset();
        RenderingTest::TearDown();
    }
    runtime::Ref<SpriteComponent> sprite(const char* sheet, const char* name) {
        auto r = runtime::newRecord();
        r->set("sheet", Value(sheet));
        r->set("name", Value(name));
        auto s = Component::create<SpriteComponent>(Value(r));
        s->spritesheetManager = manager.get();
        EXPECT_TRUE(s->update());
        return s;
    }
    // Draws the sprite's current frame at (x, y) pixels, as a render layer would.
    void draw(const SpriteComponent& s, double x, double y) {
        float vertices[8], uvs[8];
        s.getVertices(vertices, s.get_indice(), s.scale);
        s.getUVs(uvs, s.get_indice(), s.flipX, s.flipY, s.flipXY);
        batch->addSprite(s.texture, geom::Mat23::translation(x, y), vertices, uvs,
                         static_cast<float>(s._colorABGR));
    }

    GameServices services;
    std::unique_ptr<SpritesheetManager> manager;
    std::unique_ptr<SpriteBatch> batch;
};

TEST_F(SpriteRenderTest, AWalkingGuardShowsItsFrameUprightInItsColours) {
    auto guard = sprite("characters", "guard");
    guard->play("walk");
    guard->step(0.01);  // the first walk frame: left foot forward
    ASSERT_EQ(guard->get_indice(), manager->getSheet("characters")->getIndiceByName("guard_walk_0001.png"));
    batch->begin();
    draw(*guard, 0, 0);
    batch->end();
    Picture picture = rendering_testing::readWindow(kWidth, kHeight);
    rendering_testing::savePicture("sprite-guard-walk", picture);

    // The uniform on both sides of the head, 11 pixels out and 2 below the frame's centre
    // (window centre 32, 24, rows from the bottom); the cap above the head; the grass around.
    expectColourNear(picture.at(43, 22), {0x2F, 0x4C, 0x8F, 255});
    expectColourNear(picture.at(21, 22), {0x2F, 0x4C, 0x8F, 255});
    expectColourNear(picture.at(32, 30), {0x1F, 0x2F, 0x5F, 255});
    expectColourNear(picture.at(2, 2), {51, 153, 51, 255});
    expectColourNear(picture.at(60, 45), {51, 153, 51, 255});
}

TEST_F(SpriteRenderTest, ATileKeepsItsQuadrantsInPlaceAndTintsWithTheSprite) {
    auto tile = sprite("tiles", "floor");
    EXPECT_EQ(tile->currentAnimationName, "wood");  // the first of floor_wood, floor_tile, floor_carpet
    tile->play("tile");
    tile->scale = 0.5;  // 32 x 32 pixels
    batch->begin();
    draw(*tile, -16, 0);
    tile->set_tint(0xFF0000);
    draw(*tile, 16, 0);
    batch->end();
    Picture picture = rendering_testing::readWindow(kWidth, kHeight);
    rendering_testing::savePicture("sprite-floor-tiles", picture);

    // Light top-left and bottom-right, dark elsewhere (image rows run downwards).
    expectColourNear(picture.at(8, 32), {0xD8, 0xD8, 0xD0, 255});
    expectColourNear(picture.at(24, 32), {0x3C, 0x3C, 0x46, 255});
    expectColourNear(picture.at(8, 16), {0x3C, 0x3C, 0x46, 255});
    expectColourNear(picture.at(24, 16), {0xD8, 0xD8, 0xD0, 255});
    // The tinted copy keeps only red.
    expectColourNear(picture.at(40, 32), {0xD8, 0, 0, 255});
    expectColourNear(picture.at(56, 32), {0x3C, 0, 0, 255});
}

}  // namespace
}  // namespace tarnwick::engine::rendering
