/*
 * Builds and clears away the scene a map test runs in, and the JSON it loads. SetUp registers the
 * classes, fills the definitions table, adds the tile map system to the engine and points the
 * asset root at an emptied scratch directory. A test then hands mapJson's text to writeMap and
 * load, which goes through that system. TearDown puts back the asset root, which outlives the
 * fixture.
 */
#include "TiledFixture.h"

#include "engine/rendering/sprites/SpriteComponent.h"

namespace tiled_test {

QUENDREL_DEFINE_CLASS(HotspotComponent, "tiledtest.HotspotComponent", &Component::staticClass(), [](auto& b) {
    using T = HotspotComponent;
    QUENDREL_FIELDS(b, name, category, group, facing, hasFacing, patrolTime);
    // set_facing also raises hasFacing; a plain write to the field would leave it false.
    QUENDREL_SETTER(b, facing);
    b.constructor(tarnwick::engine::componentConstructor<T>());
})
QUENDREL_DEFINE_CLASS(ItemComponent, "tiledtest.ItemComponent", &Component::staticClass(), [](auto& b) {
    using T = ItemComponent;
    QUENDREL_FIELDS(b, lootable, respawnable);
    b.constructor(tarnwick::engine::componentConstructor<T>());
})

void registerStandIns() {
    ecs::registerEcsClasses();
    tarnwick::engine::core::registerCoreClasses();
    tarnwick::engine::physics::registerPhysicsClasses();
    tarnwick::engine::rendering::registerSpriteClasses();
    tarnwick::engine::tiled::registerTiledClasses();
    for (const runtime::Class* c :
         {&TransformComponent::staticClass(), &SpriteComponent::staticClass(), &ColliderComponent::staticClass(),
          &RigidBodyComponent::staticClass(), &HotspotComponent::staticClass(), &ItemComponent::staticClass()})
        Component::registerComponentType(*c);
}

void TiledFixture::SetUp() {
    registerStandIns();
    game.engine = engine.get();
    game.definitions = runtime::newRecord();
    engine->addSystem(system.get(), 17, &game);
    game.definitions->set("wall", def({entry(RigidBodyComponent::staticClass(), "{}"),
                                       entry(ColliderComponent::staticClass(), "{}")}));
    game.definitions->set("loot", def({entry(ItemComponent::staticClass(), R"({"lootable": true})")}));
    game.definitions->set("respawningLoot",
                          def({entry(ItemComponent::staticClass(), R"({"lootable": true, "respawnable": true})")}));
    game.definitions->set("guardSpot", def({entry(HotspotComponent::staticClass(), "{}")}));
    game.definitions->set("prop", def({entry(SpriteComponent::staticClass(), R"({"sheet": "props", "name": "crate"})")}));

    root = std::filesystem::path(QUENDREL_TILED_SCRATCH) /
           testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The old root is read before setRoot replaces it, so that TearDown can restore it.
    previousRoot = runtime::assets::root();
    runtime::assets::setRoot(root);
}

void TiledFixture::TearDown() {
    engine->removeAllEntities();
    Entity::clearEntityPools();
    runtime::assets::setRoot(previousRoot);
}

std::string TiledFixture::writeMap(const std::string& name, const std::string& json) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load reads it.
    std::ofstream(root / name) << json;
    return name;
}

Ref<TileMap> TiledFixture::load(const std::string& path, const std::string& extraOptions) {
    // extraOptions is raw JSON spliced in after the path, so unless empty it must start with a
    // comma, as in ', "key": 1'.
    return system->loadMap(parse(R"({"mapPath": ")" + path + "\"" + extraOptions + "}"));
}

// layers and tilesets are comma-separated JSON objects without the surrounding brackets, which are
// added here.
std::string mapJson(int w, int h, int tw, int th, const std::string& layers, const std::string& tilesets) {
    return "{\"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) +
           ", \"tilewidth\": " + std::to_string(tw) + ", \"tileheight\": " + std::to_string(th) + ", \"layers\": [" +
           layers + "], \"tilesets\": [" + tilesets + "]}";
}

}  // namespace tiled_test
