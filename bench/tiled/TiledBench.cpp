// Loading a level map: the test level, and a generated 200 × 200 map with a floor layer, a
// wall layer of rooms and a few hundred objects. Counters: entities made per load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "engine/tiled/TileMapSystem.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace {

using runtime::Value;
using namespace tarnwick::engine;

// Stands in for the game: it answers the request for entity definitions from a record that setUp
// fills.
struct BenchGame : GameServices {
    runtime::Ref<runtime::Record> definitions = runtime::newRecord();
    runtime::Record* get_entityDefinitions() const override { return definitions.get(); }
};

// Registers the classes the loader needs, then defines "wall" as an entity with a rigid body and a
// collider. The name has to match the entityDefinition that generatedMap gives its wall tile.
void setUp(BenchGame& game) {
    ecs::registerEcsClasses();
    core::registerCoreClasses();
    physics::registerPhysicsClasses();
    rendering::registerSpriteClasses();
    tiled::registerTiledClasses();
    auto wall = runtime::newRecord();
    auto entries = runtime::newArray();
    for (const runtime::Class* c : {&physics::RigidBodyComponent::staticClass(), &physics::ColliderComponent::staticClass()}) {
        auto e = runtime::newRecord();
        e->set("c", Value(runtime::ClassValue::of(*c)));
        e->set("d", Value(runtime::newRecord()));
        entries->push(Value(e));
    }
    wall->set("components", Value(entries));
    game.definitions->set("wall", Value(wall));
}

// Builds the map's JSON as text for n × n tiles. Both layers are written row by row, y outside and
// x inside, the order in which a Tiled layer lists its cells.
std::string generatedMap(int n) {
    std::string floor, walls;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Walls run along every tenth column and row, and each stretch between crossings has a
            // one-tile door in its middle: (0, 0) and (10, 3) are wall, (5, 0) and (0, 5) are
            // doors. A block of 10 × 10 has 19 wall cells less 2 doors, so n = 200 gives 400 × 17
            // = 6,800 wall tiles.
            const bool wall = x % 10 == 0 || y % 10 == 0;
            const bool door = (x % 10 == 5) || (y % 10 == 5);
            floor += (floor.empty() ? "" : ",") + std::string("1");
            walls += (walls.empty() ? "" : ",") + std::string(wall && !door ? "2" : "0");
        }
    std::string objects;
    // The multipliers spread the objects over the map and the remainder keeps their corners inside
    // its n * 32 pixels: with n = 200, object 207 has x = 6417 % 6400 = 17.
    for (int i = 0; i < 400; ++i)
        objects += (objects.empty() ? "" : ",") + std::string(R"({"visible": true, "x": )") + std::to_string(i * 31 % (n * 32)) +
                   R"(, "y": )" + std::to_string(i * 17 % (n * 32)) + R"(, "width": 16, "height": 16, "properties": {}})";
    const std::string size = std::to_string(n);
    // Tile numbers in the layers start at firstgid, while the keys under tileproperties and tiles
    // start at 0. So 2 in the wall layer is tile "1", the one with the "wall" definition and a
    // collision box filling the tile; 1 in the floor layer is tile "0", which has neither, and 0
    // is an empty cell.
    return R"({"width": )" + size + R"(, "height": )" + size + R"(, "tilewidth": 32, "tileheight": 32,
      "tilesets": [{"firstgid": 1, "name": "t", "tileproperties": {"1": {"entityDefinition": "wall"}},
                    "tiles": {"1": {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 32}]}}}}],
      "layers": [{"type": "tilelayer", "visible": true, "width": )" + size + R"(, "height": )" + size +
           R"(, "data": [)" + floor + R"(]},
                 {"type": "tilelayer", "visible": true, "width": )" + size + R"(, "height": )" + size +
           R"(, "data": [)" + walls + R"(]},
                 {"type": "objectgroup", "name": "o", "visible": true, "objects": [)" + objects + "]}]}";
}

void loadLoop(benchmark::State& state, const std::string& path, const std::string& folder) {
    BenchGame game;
    setUp(game);
    auto engine = runtime::make<ecs::core::Engine>();
    auto system = runtime::make<tiled::TileMapSystem>();
    engine->addSystem(system.get(), 17, &game);
    // The paths are pasted into JSON unescaped, so they must hold no quotes or backslashes.
    const Value options = *runtime::json::parse(R"({"mapPath": ")" + path + R"(", "tilesheetPath": ")" + folder + "\"}");
    std::size_t made = 0;
    for (auto _ : state) {
        auto map = system->loadMap(options);
        if (!map) {
            // The benchmark library wants the loop left at once after an error is reported.
            state.SkipWithError("the map did not load");
            break;
        }
        // Read before the entities are removed. Each pass overwrites it, so the counter is the
        // count of one load and not a sum.
        made = engine->entityCount();
        // Clearing up stays off the clock, and each load starts with an engine without entities
        // and with the entity pools cleared.
        state.PauseTiming();
        engine->removeAllEntities();
        ecs::core::Entity::clearEntityPools();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(made);
}

void BM_LoadTestLevel(benchmark::State& state) {
    runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
    loadLoop(state, "assets/maps/testlevel/testlevel.json", "assets/maps/testlevel");
}
BENCHMARK(BM_LoadTestLevel)->Unit(benchmark::kMillisecond);

void BM_LoadGenerated200(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "tiled_bench";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the whole map is on disk before
    // the load loop opens it.
    std::ofstream(dir / "big.json") << generatedMap(200);
    runtime::assets::setRoot(dir);
    loadLoop(state, "big.json", "tiles");
}
BENCHMARK(BM_LoadGenerated200)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
