// The sprite layer's own rules (incremental sorting, duplicates, clipped quads, the height-map
// list) and layers that are systems of the scene.
#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"

using namespace rendering_testing;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::GameServices;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::Layer;
using tarnwick::engine::rendering::LayerSettings;
using tarnwick::engine::rendering::RenderLayer;
using tarnwick::engine::rendering::RenderNode;
using tarnwick::engine::rendering::SpriteBatch;
using tarnwick::engine::rendering::SpriteComponent;

namespace render_layer_test {

namespace {

// A system that draws a layer itself and records what the renderer asked of it.
class RecordingLayerSystem : public ecs::core::System, public RenderLayer {
    QUENDREL_CLASS(RecordingLayerSystem)
public:
    void renderColor(double, SpriteBatch& batch, double, double, double, double, bool ySort_, bool zSort_,
                     bool cameraChanged, bool culling_, GameServices* game_, int) override {
        ++colorPasses;
        batchWasDrawing = batch.drawing;
        ySort = ySort_;
        zSort = zSort_;
        culling = culling_;
        moved = cameraChanged;
        sawGame = game_ != nullptr;
    }
    void destroy() override { ++destroyed; }
    void renderHeightmap(SpriteBatch&) override { ++heightmapPasses; }
    void addTile(RenderNode*) override { ++tiles; }
    void removeTile(RenderNode*) override { --tiles; }

    int colorPasses = 0, heightmapPasses = 0, destroyed = 0, tiles = 0;
    bool batchWasDrawing = true, ySort = false, zSort = true, culling = true, moved = false, sawGame = false;
};

}  // namespace

QUENDREL_DEFINE_CLASS(RecordingLayerSystem, "test.RecordingLayerSystem", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<RecordingLayerSystem>&) {})

namespace {

constexpr int FLOOR = 1, OBJECTS = 3, LOS = 100;

class RenderLayerTest : public RenderScene {
protected:
    // A render node over an entity's components (outside any engine).
    RenderNode* node(const Ref<Entity>& e) {
        auto n = std::make_unique<RenderNode>();
        n->sprite = e->get<SpriteComponent>();
        n->transform = e->get<TransformComponent>();
        nodes_.push_back(std::move(n));
        keep_.push_back(e);
        return nodes_.back().get();
    }
    RenderNode* at(double y, int z = 0) {
        RenderNode* n = node(sprite("tiles", 0, OBJECTS, 0, y, 1, z));
        n->transform->transformChangedDuringCurrentFrame = false;
        return n;
    }
    static std::vector<RenderNode*> order(const Layer& l) {
        std::vector<RenderNode*> out;
        for (const auto& e : l.entries()) out.push_back(e.node);
        return out;
    }

    std::vector<std::unique_ptr<RenderNode>> nodes_;
    std::vector<Ref<Entity>> keep_;
};

TEST_F(RenderLayerTest, TheSortOnlyMovesNodesNextToAMove) {
    Layer l(OBJECTS);
    RenderNode *a = at(3), *b = at(1), *c = at(2);
    for (RenderNode* n : {a, b, c}) l.addTile(n);
    l.sort(&Layer::sortByYPosition);
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{a, b, c}));  // nobody moved
    b->transform->translateWithValues(0, 0);
    l.sort(&Layer::sortByYPosition);
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{b, a, c}));  // c and a did not move
    c->transform->translateWithValues(0, 0);
    l.sort(&Layer::sortByYPosition);
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{b, c, a}));
}

// A removal leaves a hole where the node was, found without a search; the holes go before
// the next pass or sort, or once they make up half the list, and the others keep their order.
TEST_F(RenderLayerTest, RemovedNodesLeaveTheOthersInTheirOrder) {
    Layer l(OBJECTS);
    std::vector<RenderNode*> n;
    for (int i = 0; i < 8; ++i) n.push_back(at(i));
    for (RenderNode* node : n) l.addTile(node);
    auto live = [&] {
        std::vector<RenderNode*> out;
        for (RenderNode* node : order(l))
            if (node) out.push_back(node);
        return out;
    };
    l.removeTile(n[2]);
    l.removeTile(n[5]);
    l.removeTile(n[5]);  // gone already: nothing
    EXPECT_EQ(l.size(), 6);
    EXPECT_EQ(live(), (std::vector<RenderNode*>{n[0], n[1], n[3], n[4], n[6], n[7]}));
    EXPECT_EQ(order(l).size(), 8u) << "holes wait";
    l.removeTile(n[0]);
    l.removeTile(n[7]);
    l.removeTile(n[3]);  // five of eight: compacted
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{n[1], n[4], n[6]}));
    l.addTile(n[2]);
    l.removeTile(n[4]);
    n[2]->transform->translateWithValues(0, 0);  // y 2 sorts before y 6
    l.sort(&Layer::sortByYPosition);
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{n[1], n[2], n[6]}));
    l.removeTile(n[2]);  // found at the place the sort moved it to
    EXPECT_EQ(live(), (std::vector<RenderNode*>{n[1], n[6]}));
}

TEST_F(RenderLayerTest, EqualYKeepsTheOrderOrFallsBackToTheZIndex) {
    Layer l(OBJECTS);
    RenderNode *high = at(1, 7), *low = at(1, 2);
    l.addTile(high);
    l.addTile(low);
    for (RenderNode* n : {high, low}) n->transform->transformChangedDuringCurrentFrame = true;
    l.sort(&Layer::sortByYPosition);
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{high, low}));  // stable
    l.sort(&Layer::sortByZIndexAndYPosition);
    EXPECT_EQ(order(l), (std::vector<RenderNode*>{low, high}));
    EXPECT_LT(Layer::sortByZIndex(*low, *high), 0);
}

TEST_F(RenderLayerTest, ANodeAddedTwiceIsDrawnTwiceAndRemovedOnce) {
    Layer l(OBJECTS);
    RenderNode* n = node(sprite("tiles", 0, OBJECTS, 0, 0));
    l.addTile(n);
    l.addTile(n);
    EXPECT_EQ(l.size(), 2);
    l.removeTile(n);
    EXPECT_EQ(l.size(), 0);
    l.removeTile(n);  // not there: nothing
    SpriteBatch& batch = *renderer->defaultSpriteBatch;
    batch.resize(kWidth, kHeight);
    batch.setViewPositionAndScale({0, 0}, {1, 1});
    l.renderHeightmap(batch);  // before any colour pass: nothing to draw
    EXPECT_EQ(l.nodesForHeightMapLength, 0);
}

TEST_F(RenderLayerTest, AClippedSpriteHandsItsCornersInAtlasOrder) {
    Layer l(OBJECTS);
    RenderNode* n = node(sprite("tiles", 0, OBJECTS, 0, 0));
    renderer->nodeAdded(n);  // initialises the sprite from its atlas
    renderer->nodeRemoved(n);
    n->sprite->clipVertices = std::array<float, 8>{0, 1, 2, 3, 4, 5, 6, 7};
    n->sprite->clipUVs = std::array<float, 8>{10, 11, 12, 13, 14, 15, 16, 17};
    l.addTile(n);
    SpriteBatch& batch = *renderer->defaultSpriteBatch;
    batch.resize(kWidth, kHeight);
    batch.setViewPositionAndScale({0, 0}, {1, 1});
    batch.begin();
    l.renderColor(0, batch, -100, 100, -100, 100, false, false, true, true, &game, 0);
    batch.end();
    EXPECT_EQ(l.tempVertices, (std::array<float, 8>{0, 1, 6, 7, 4, 5, 2, 3}));
    EXPECT_EQ(l.tempUVs, (std::array<float, 8>{10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_F(RenderLayerTest, ASystemLayerDrawsItsNumberWithItsOwnBatch) {
    auto recorder = runtime::make<RecordingLayerSystem>();
    recorder->layerIndex = LOS;  // the height-map pass reads the settings of this number
    engine->addSystem(recorder.get(), 16, &game);
    auto settings = LayerSettings::of(game.layers.get(), LOS);
    settings->set("system", Value(runtime::ClassValue::of(RecordingLayerSystem::staticClass())));
    renderer->init();
    EXPECT_EQ(renderer->findLayer(LOS), static_cast<RenderLayer*>(recorder.get()));
    auto s = sprite("tiles", 0, LOS, 0, 0);
    engine->addEntity(s.get());
    EXPECT_EQ(recorder->tiles, 1);  // a sprite of the number goes to the system
    CameraComponent& camera = addCamera({LOS}, 0, 0, 64);
    camera.renderToTexture = camera.renderHeightmap = true;
    frame();
    frame();
    EXPECT_EQ(recorder->colorPasses, 2);
    EXPECT_FALSE(recorder->batchWasDrawing);  // "useDefaultSpriteBatch" false
    EXPECT_FALSE(recorder->ySort || recorder->zSort || recorder->culling);
    EXPECT_FALSE(recorder->moved);  // the camera did not move in the second frame
    EXPECT_TRUE(recorder->sawGame);
    EXPECT_EQ(recorder->heightmapPasses, 0);  // "renderHeightmap" false
    settings->remove("renderHeightmap");
    settings->remove("useDefaultSpriteBatch");
    frame();
    EXPECT_TRUE(recorder->batchWasDrawing);
    EXPECT_EQ(recorder->heightmapPasses, 1);
    engine->removeEntity(s.get());
    EXPECT_EQ(recorder->tiles, 0);
    engine->removeSystem(renderer);
    EXPECT_EQ(recorder->destroyed, 1);
}

// The game's table asks for no shared batch on the line-of-sight layer, which its system draws;
// in a scene without that system the number is a sprite layer, drawn with the shared batch.
TEST_F(RenderLayerTest, ASpriteLayerUnderAnOwnBatchSettingDrawsWithTheSharedBatch) {
    ASSERT_TRUE(LayerSettings::isFalse(LayerSettings::of(game.layers.get(), LOS), "useDefaultSpriteBatch"));
    auto s = sprite("tiles", 0, LOS, 0, 0);
    engine->addEntity(s.get());
    addCamera({LOS}, 0, 0, 64);
    frame();
    const auto centre = window().at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0) << "the sprite is drawn";
}

TEST_F(RenderLayerTest, TheHeightmapPassDrawsWhatTheColourPassDrewWithTheHeightMap) {
    auto entry = runtime::newRecord();
    entry->set("bitmap", "assets/spritesheets/tiles.png");
    entry->set("definitions", "assets/spritesheets/tiles.xml");
    entry->set("heightmap", "assets/spritesheets/tiles.png");
    entry->set("pixelDensity", 64);
    sheets->addSpriteSheet("tall", Value(entry));
    engine->addEntity(sprite("tall", 4, FLOOR, 0, 0).get());
    engine->addEntity(sprite("tall", 4, OBJECTS, 1.5, 0).get());
    LayerSettings::of(game.layers.get(), OBJECTS)->set("renderHeightmap", false);
    CameraComponent& camera = addCamera({FLOOR, OBJECTS}, 0, 0, 64);
    camera.renderToTexture = camera.renderHeightmap = true;
    frame();
    frame();
    auto all = camera.heightmapFrameBuffer->readAllPixels();
    ASSERT_TRUE(all);
    Pixels p{camera.heightmapFrameBuffer->get_width(), camera.heightmapFrameBuffer->get_height(), *all};
    savePixels("heightmap", p);
    EXPECT_NE(p.at(kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 0, 0, 255}));       // the floor tile
    EXPECT_EQ(p.at(kWidth / 2 + 96, kHeight / 2), (std::array<int, 4>{0, 0, 0, 255}));  // objects left out
    EXPECT_EQ(p.at(5, 5), (std::array<int, 4>{0, 0, 0, 255}));
}

}  // namespace

}  // namespace render_layer_test
