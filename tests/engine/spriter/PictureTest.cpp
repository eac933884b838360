// The generated character (tests/engine/spriter/fixtures, from scripts/make-spriter-character.py)
// drawn through the render system on the offscreen window: three poses and a character map,
// the images layered in the mainline's order. Picture: <build>/tests/engine/spriter/pictures/spriter-hero.png.
#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterSystem.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"

namespace spriter_testing {
namespace {

using namespace tarnwick::engine;
using namespace tarnwick::engine::spriter;
using rendering_testing::Pixels;
using runtime::Ref;
using runtime::Value;

constexpr int OBJECTS = 3;  // a layer of the game's table that keeps creation order

class SpriterPictureTest : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        registerSpriterClasses();
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_TEST_DIR) / "fixtures");
        auto entry = runtime::newRecord();
        entry->set("bitmap", "hero.png");
        entry->set("definitions", "hero.xml");
        entry->set("pixelDensity", 128);
        entry->set("mipmap", false);
        sheets->addSpriteSheet("hero", Value(entry));
        spriter = runtime::make<SpriterSystem>();
        engine->addSystem(spriter.get(), 14, &game);
        spriter->addScml("hero.scml");
        addCamera({OBJECTS}, 0, 0, 128);
    }
    // A character at (x, 0) game units playing `animation` at `time` ms.
    SpriterComponent& hero(double x, const char* animation, int time) {
        auto fields = runtime::newRecord();
        fields->set("spriterEntityName", "hero");
        fields->set("sheet", "hero");
        fields->set("layer", OBJECTS);
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<core::TransformComponent>();
        t->localPositionFromValues(x, 0);
        e->add(t);
        e->add(Component::create<SpriterComponent>(Value(fields)));
        engine->addEntity(e.get());
        SpriterComponent& c = *e->get<SpriterComponent>();
        c.playAnim(animation, true);
        c.timeMS = time;
        return c;
    }
    // The window pixel of a point given in the character's own pixels (x right, y forward).
    static std::array<int, 4> at(const Pixels& p, double heroX, int dx, int dy) {
        return p.at(static_cast<int>(kWidth / 2 + heroX * 128) + dx, kHeight / 2 + dy);
    }
    static void expectColour(const std::array<int, 4>& got, int rgb, const char* what) {
        const int want[3] = {(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[i], 3) << what << ", channel " << i;
    }

    Ref<SpriterSystem> spriter;
};

TEST_F(SpriterPictureTest, DrawsTheCharacterInThreePosesAndUnderACharacterMap) {
    hero(-0.9, "idle", 0);
    hero(-0.3, "walk", 0);
    hero(0.3, "aim", 300);
    hero(0.9, "idle", 0).applyCharacterMap("guard", false);
    frame(0);
    const Pixels p = window();
    rendering_testing::savePixels("spriter-hero", p);

    // The cap, drawn after the torso, covers it at the centre; the torso shows beside it.
    expectColour(at(p, -0.9, 0, 0), 0x3A3A3A, "idle cap over the torso");
    expectColour(at(p, -0.9, 20, 0), 0x8A1E1E, "idle torso");
    // Walking: the left foot a stride ahead, the right one behind; standing: neither.
    expectColour(at(p, -0.3, -9, 18), 0x3B2A1E, "walk: left foot ahead");
    expectColour(at(p, -0.3, 9, -18), 0x3B2A1E, "walk: right foot behind");
    EXPECT_EQ(at(p, -0.9, -9, 18), (std::array<int, 4>{0, 0, 0, 255})) << "idle: nothing ahead of the torso";
    // Aiming: both hands come in toward the middle, in front.
    expectColour(at(p, 0.3, -16, 26), 0xE0B088, "aim: left hand");
    expectColour(at(p, 0.3, 16, 26), 0xE0B088, "aim: right hand");
    // The guard map swaps jacket and cap.
    expectColour(at(p, 0.9, 20, 0), 0x2F4C8F, "guard jacket");
    expectColour(at(p, 0.9, 0, 0), 0x1F2F5F, "guard cap");
}

}  // namespace
}  // namespace spriter_testing
