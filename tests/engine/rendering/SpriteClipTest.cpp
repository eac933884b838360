// Sprite clipping: corners and texture coordinates of sprites cut to a source's rectangle, in
// the clip system's first update only, with targets kept after removal and every clip
// starting from the frame's own corners.
#include <cmath>
#include <vector>

#include "GLFixture.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/ComponentViews.h"
#include "engine/core/CoreClasses.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "engine/rendering/sprites/SpriteClipSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/services/GameServices.h"
#include "runtime/Objects.h"

// The physics layer's collider, as the clip system sees it: a component with the collider
// view, giving the bounds of its shapes.
namespace clip_testing {
class Collider : public tarnwick::engine::Component, public tarnwick::engine::core::ColliderView {
    QUENDREL_CLASS(Collider)
public:
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    Bounds colliderBounds() const override { return {minX, maxX, minY, maxY}; }
};
QUENDREL_DEFINE_CLASS(Collider, "clip_testing.Collider", &tarnwick::engine::Component::staticClass(), [](auto&) {})
}  // namespace clip_testing

namespace tarnwick::engine::rendering {
namespace {

using core::TransformComponent;
using ecs::core::Entity;
using ColliderComponent = clip_testing::Collider;
using runtime::Value;

// One 256 x 128 frame over the whole 256 x 128 image: u 0..1, v 0..1.
const char* kPanelAtlas = R"(<TextureAtlas><SubTexture name="panel" x="0" y="0" width="256" height="128"/></TextureAtlas>)";

std::vector<float> floats(const std::optional<std::array<float, 8>>& a) {
    return a ? std::vector<float>(a->begin(), a->end()) : std::vector<float>{};
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "element " << i;
}

class ClipTest : public rendering_testing::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        core::registerCoreClasses();
        registerSpriteClasses();
        (void)ColliderComponent::staticClass();
        ::testing::internal::CaptureStdout();
        context = std::make_unique<RenderingContext>(64, 48);
        ::testing::internal::GetCapturedStdout();
        manager = std::make_unique<SpritesheetManager>(services, *context);
        manager->sheets.emplace("ui", runtime::make<SparrowTilesheet>(*context, std::make_shared<Image>(256, 128),
                                                                      nullptr, kPanelAtlas, 1.0 / 128));
        engine = runtime::make<ecs::core::Engine>();
        system = runtime::make<SpriteClipSystem>();
        engine->addSystem(system.get(), 14);
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        engine = nullptr;
        manager->destroy();
        context->destroy();
        GLTest::TearDown();
    }
    runtime::Ref<Entity> entity(double x, double y, double sx = 1, double sy = 1) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        t->localScaleFromValues(sx, sy);
        e->add(t);
        return e;
    }
    SpriteComponent* target(const char* group, double x, double y, double sx = 1, double sy = 1, double scale = 1) {
        auto e = entity(x, y, sx, sy);
        auto s = Component::create<SpriteComponent>();
        s->sheet = "ui";
        s->set_name("panel");
        s->scale = scale;
        s->spritesheetManager = manager.get();
        s->update();
        e->add(s);
        addClip(*e, group);
        engine->addEntity(e.get());
        return s.get();
    }
    Entity* source(const char* group, double x, double y, double width, double height, double sx = 1, double sy = 1) {
        auto e = entity(x, y, sx, sy);
        auto c = Component::create<ColliderComponent>();
        c->minX = -width / 2, c->maxX = width / 2, c->minY = -height / 2, c->maxY = height / 2;
        e->add(c);
        addClip(*e, group);
        engine->addEntity(e.get());
        return e.get();
    }
    static void addClip(Entity& e, const char* group) {
        auto clip = Component::create<SpriteClipComponent>();
        clip->group = group;
        e.add(clip);
    }

    GameServices services;
    std::unique_ptr<RenderingContext> context;
    std::unique_ptr<SpritesheetManager> manager;
    runtime::Ref<ecs::core::Engine> engine;
    runtime::Ref<SpriteClipSystem> system;
};

TEST_F(ClipTest, SpritesAreCutToTheSourceRectangleWithTheirTexture) {
    struct Case {
        const char* what;
        double tx, ty, tsx, tsy, scale;             // target place, transform scale, sprite scale
        double sx, sy, sw, sh;                      // source place and collider size
        std::vector<float> vertices, uvs;
    };
    const Case cases[] = {
        // The 2 x 1 unit sprite cut to half its width, a quarter of the u range off each side.
        {"narrow source", 0, 0, 1, 1, 1, 0, 0, 1, 4,
         {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f},
         {0.25f, 0, 0.25f, 1, 0.75f, 1, 0.75f, 0}},
        // Wholly inside: the unclipped quad in local units and the unclipped coordinates.
        {"inside", 0, 0, 1, 1, 1, 0, 0, 10, 10,
         {-1, 0.5f, 1, 0.5f, 1, -0.5f, -1, -0.5f},
         {0, 0, 0, 1, 1, 1, 1, 0}},
        // Cut on the right and the top by a source up and to the right.
        {"corner", 0, 0, 1, 1, 1, 1, 0.5, 2, 1,
         {0, 0.5f, 1, 0.5f, 1, 0, 0, 0},
         {0.5f, 0, 0.5f, 0.5f, 1, 0.5f, 1, 0}},
        // A target scaled by its transform: local units stay unscaled.
        {"scaled transform", 2, 0, 2, 1, 1, 2, 0, 2, 4,
         {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f},
         {0.25f, 0, 0.25f, 1, 0.75f, 1, 0.75f, 0}},
        // A sprite scale doubles the frame: 4 x 2 units.
        {"sprite scale", 0, 0, 1, 1, 2, 0, 0, 2, 1,
         {-1, 0.5f, 1, 0.5f, 1, -0.5f, -1, -0.5f},
         {0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, 0.75f, 0.25f}},
        // Wholly outside: a zero-area quad on the rectangle's edge.
        {"outside", 10, 0, 1, 1, 1, 0, 0, 1, 1,
         {-9.5f, 0.5f, -9.5f, 0.5f, -9.5f, -0.5f, -9.5f, -0.5f},
         {-4.25f, 0, -4.25f, 1, -4.25f, 1, -4.25f, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string group = "g" + std::to_string(n++);
        SpriteComponent* s = target(group.c_str(), c.tx, c.ty, c.tsx, c.tsy, c.scale);
        source(group.c_str(), c.sx, c.sy, c.sw, c.sh);
        engine->update(0.016);
        SCOPED_TRACE(c.what);
        expectNear(floats(s->clipVertices), c.vertices);
        expectNear(floats(s->clipUVs), c.uvs);
        engine->removeAllEntities();
        system->spritesClipped = false;  // the next case is a new first frame
    }
}

TEST_F(ClipTest, TheLayerReadsClipCornersInAtlasOrder) {
    SpriteComponent* s = target("g", 0, 0);
    source("g", 0, 0, 1, 4);
    engine->update(0.016);
    float v[8];
    s->getVertices(v, 0, 1.0);
    EXPECT_EQ((std::vector<float>(v, v + 8)), (std::vector<float>{-0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f}));
}

TEST_F(ClipTest, ClippingRunsInTheFirstUpdateOnly) {
    SpriteComponent* early = target("g", 0, 0);
    Entity* src = source("g", 0, 0, 1, 4);
    engine->update(0.016);
    const auto clipped = early->clipVertices;
    ASSERT_TRUE(clipped);
    SpriteComponent* late = target("g", 0, 0);  // added after the first frame: never clipped
    src->get<TransformComponent>()->localPositionFromValues(0.25, 0);
    engine->update(0.016);
    EXPECT_FALSE(late->clipVertices);
    EXPECT_EQ(early->clipVertices, clipped);
    EXPECT_EQ(system->clipTargets["g"].size(), 2u);
}

TEST_F(ClipTest, GroupsWithoutSourcesOrTargetsAndSourcesWithoutColliderDoNothing) {
    SpriteComponent* lonely = target("a", 0, 0);
    source("b", 0, 0, 1, 1);
    auto bare = entity(0, 0);  // a source of group a without collider: skipped
    addClip(*bare, "a");
    engine->addEntity(bare.get());
    engine->update(0.016);
    EXPECT_FALSE(lonely->clipVertices);
    EXPECT_FALSE(lonely->clipUVs);
}

TEST_F(ClipTest, ARemovedTargetStaysInItsGroupAndIsStillClipped) {
    SpriteComponent* s = target("g", 0, 0);
    runtime::Ref<SpriteComponent> keep(s);
    Entity* e = system->clipTargets["g"][0].entity.get();
    engine->removeEntity(e);
    source("g", 0, 0, 1, 4);
    ASSERT_EQ(system->clipTargets["g"].size(), 1u);
    engine->update(0.016);
    EXPECT_TRUE(s->clipVertices);
}

TEST_F(ClipTest, ASecondSourceClipsFromTheFramesOwnCornersNotTheStoredClip) {
    SpriteComponent* s = target("g", 0, 0);
    source("g", 0, 0, 1, 4);   // half the width
    source("g", 0, 0, 4, 0.5);  // half the height
    engine->update(0.016);
    // The second clip measures the 2 x 1 frame, not the stored clip corners: the width is
    // whole again and the height cut to half, a quarter of the v range off each side.
    expectNear(floats(s->clipVertices), {-1, 0.25f, 1, 0.25f, 1, -0.25f, -1, -0.25f});
    expectNear(floats(s->clipUVs), {0, 0.25f, 0, 0.75f, 1, 0.75f, 1, 0.25f});
}

}  // namespace
}  // namespace tarnwick::engine::rendering
