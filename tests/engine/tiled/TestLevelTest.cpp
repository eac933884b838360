// The game's test level: it loads into the expected entities and draws through the render
// system and a camera; the frame is saved under the build folder to look at.
#include "RenderScene.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "TiledFixture.h"

namespace tiled_test {
namespace {

// The render scene's shell, plus the definitions table the map passes read.
struct LevelGame : tarnwick::engine::GameServices {
    rendering_testing::TestGame* inner = nullptr;
    Ref<runtime::Record> definitions;
    runtime::Record* get_entityDefinitions() const override { return definitions.get(); }
    ecs::core::Engine* get_engine() const override { return inner->engine; }
    tarnwick::engine::rendering::SpritesheetManager* get_spritesheetManager() const override { return inner->sheets; }
    tarnwick::engine::rendering::RenderingContext* get_context() const override { return inner->context; }
};

class TestLevel : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        registerStandIns();
        level.inner = &game;
        level.definitions = runtime::newRecord();
        level.definitions->set("wall", def({entry(RigidBodyComponent::staticClass(), "{}"),
                                            entry(ColliderComponent::staticClass(), "{}")}));
        level.definitions->set("guardSpot", def({entry(HotspotComponent::staticClass(), "{}")}));
        level.definitions->set("loot", def({entry(ItemComponent::staticClass(), R"({"lootable": true})")}));
        engine->addSystem(system.get(), 17, &level);
    }
    LevelGame level;
    Ref<TileMapSystem> system = runtime::make<TileMapSystem>();
};

TEST_F(TestLevel, LoadsIntoItsEntitiesAndDraws) {
    runtime::trace::Capture capture;
    auto map = system->loadMap(parse(R"({"mapPath": "assets/maps/testlevel/testlevel.json",
                                         "tilesheetPath": "assets/maps/testlevel"})"));
    ASSERT_TRUE(map) << capture.text();
    EXPECT_EQ(map->w, 12);
    EXPECT_EQ(map->h, 9);
    ASSERT_EQ(map->entities.size(), 108u);
    int floors = 0, walls = 0;
    for (const auto& cell : map->entities)
        for (const auto& tile : cell->children()) {
            const int z = tile->get<TransformComponent>()->zIndex;
            (z == 1 ? floors : walls) += 1;
            EXPECT_FALSE(tile->has<ColliderComponent>());
        }
    EXPECT_EQ(floors, 108);
    EXPECT_EQ(walls, 43);
    EXPECT_TRUE(map->get(6, 4)->children().size() == 1 && map->get(6, 5)->children().size() == 1);  // the door
    ASSERT_TRUE(map->combinedWallCollider);
    const auto shapes = map->combinedWallCollider->get<ColliderComponent>()->shapes.size();
    EXPECT_LT(shapes, 43u);
    EXPECT_EQ(shapes, 7u);  // two rows, three columns (one split by the door), two row pieces
    ASSERT_EQ(map->objects.size(), 10u);  // every object: nothing here knows the items of the game
    EXPECT_EQ(map->objects[8]->name, "keyCard");
    EXPECT_EQ(map->objects[9]->name, "cashBag");
    // Topdown: reversed, the patrol's hotspots first.
    for (const auto& [i, name] : {std::pair{0, "patrolC"}, {1, "patrolB"}, {2, "patrolA"}}) {
        SCOPED_TRACE(name);
        auto* hotspot = static_cast<HotspotComponent*>(map->objects[i]->get(HotspotComponent::staticClass()));
        ASSERT_TRUE(hotspot) << name;
        EXPECT_EQ(hotspot->name, name);
        EXPECT_EQ(hotspot->group, "guardPatrol");
    }
    EXPECT_EQ(map->objects[3]->name, "crate");
    EXPECT_TRUE(map->objects[3]->has<SpriteComponent>());
    auto* post = static_cast<HotspotComponent*>(map->objects[7]->get(HotspotComponent::staticClass()));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->category, "guard");
    EXPECT_EQ(post->facing, 90);
    EXPECT_EQ(map->objects[5]->get<ColliderComponent>()->get_radius(), 0.25);  // the pillar
    ASSERT_EQ(map->images.size(), 1u);
    ASSERT_TRUE(sheets->getSheet("testlevel_tiles"));
    ASSERT_TRUE(sheets->getSheet("testlevel_overlay"));

    addCamera({0, 1}, 6, -4.5, 26);
    frame();
    const auto pixels = window();
    const auto file = rendering_testing::savePixels("testlevel", pixels);
    EXPECT_TRUE(std::filesystem::exists(file));
    // Something other than the clear colour is drawn at the centre.
    const auto centre = pixels.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
}

}  // namespace
}  // namespace tiled_test
