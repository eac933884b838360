/*
 * Builds walled test maps of any size and a scene that shows one whole with crew walking about in
 * it. `makeGeneratedMaps` must come first, since it turns the linked maps folder into a real one
 * with a place for new files. `writeWalledLevel` then writes a map there and returns the path by
 * which it is loaded. The scene loads the map at `mapPath`, fits the camera to it and spreads the
 * crew over its rooms. Walls, carpets and spawn points all follow the same grid of ten tiles to a
 * room.
 */
#include "GeneratedLevel.h"

#include <algorithm>
#include <fstream>

#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/tiled/TileMap.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/ai/VeskerMapHandler.h"

namespace scene_bench {

namespace fs = std::filesystem;
namespace te = tarnwick::engine;

namespace {

constexpr int kTile = 64;
// With `firstgid` 1 these ids are one above the tileset's own numbers, so brick 4 and concrete 5
// are the tiles "3" and "4" that the JSON below makes walls.
constexpr int kFloor = 1, kCarpet = 3, kBrick = 4, kConcrete = 5;  // the test level's tile ids

// Leaves a gap two tiles wide in every ten: 14 and 25 are in a door, 20 is not.
bool inDoor(int along) { return along % 10 == 4 || along % 10 == 5; }

std::string layer(const char* name, const std::string& data, int width, int height) {
    return std::string("{\"type\": \"tilelayer\", \"name\": \"") + name +
           "\", \"visible\": true, \"opacity\": 1, \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
           ", \"height\": " + std::to_string(height) + ", \"data\": [" + data + "]}";
}

}  // namespace

// The folder `maps/generated` must exist, as opening the stream does not create it. Maps of equal
// size share a file name, so a second one replaces the first.
std::string writeWalledLevel(const fs::path& root, int width, int height) {
    std::string floor, walls;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // A wall line is open where the other coordinate is in a door: (10, 4) stays free,
            // (10, 3) is wall, and so is the crossing (10, 10).
            const bool inner = (x % 10 == 0 && !inDoor(y)) || (y % 10 == 0 && !inDoor(x));
            // Chosen before `floor` grows and used for both lists; taken later, it would put a
            // comma before the first wall.
            const char* sep = floor.empty() ? "" : ",";
            floor += sep + std::to_string((x / 10 + y / 10) % 3 == 0 ? kCarpet : kFloor);
            // The border wins over inner walls, so the outer wall has no doors. 0 leaves the cell
            // empty.
            walls += sep + std::to_string(border ? kBrick : inner ? kConcrete : 0);
        }
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + ".json";
    std::ofstream out(root / "maps" / "generated" / name);
    out << "{\"version\": 1, \"orientation\": \"orthogonal\", \"renderorder\": \"right-down\", \"width\": " << width
        << ", \"height\": " << height << ", \"tilewidth\": " << kTile << ", \"tileheight\": " << kTile
        << ", \"tilesets\": [{\"firstgid\": 1, \"name\": \"testlevel_tiles\", \"image\": \"tiles.png\", "
           "\"imagewidth\": 320, \"imageheight\": 64, \"tilewidth\": 64, \"tileheight\": 64, \"margin\": 0, "
           "\"spacing\": 0, \"tilecount\": 5, \"columns\": 5, \"tileproperties\": {\"3\": {\"entityDefinition\": "
           "\"wall\"}, \"4\": {\"entityDefinition\": \"wall\"}}, \"tiles\": {\"3\": {\"objectgroup\": {\"objects\": "
           "[{\"x\": 0, \"y\": 0, \"width\": 64, \"height\": 64}]}}, \"4\": {\"objectgroup\": {\"objects\": [{\"x\": "
           "0, \"y\": 0, \"width\": 64, \"height\": 64}]}}}}], \"layers\": ["
        << layer("floor", floor, width, height) << ", " << layer("walls", walls, width, height) << "]}\n";
    return "assets/maps/generated/" + name;
}

void makeGeneratedMaps(const fs::path& root) {
    // Throws if `maps` is not a symbolic link, so this works once per root. The target has to be
    // read before the link is removed, and should be absolute, since a relative one would be
    // resolved from the new links' folders.
    const fs::path maps = fs::read_symlink(root / "maps");
    fs::remove(root / "maps");
    fs::create_directories(root / "maps" / "generated");
    fs::create_directory_symlink(maps / "testlevel", root / "maps" / "testlevel");
    // The generated JSON names its image as plain "tiles.png", so the picture must lie beside the
    // maps.
    fs::create_symlink(maps / "testlevel" / "tiles.png", root / "maps" / "generated" / "tiles.png");
}

void GeneratedLevelScene::createEntities() {
    engine->getSystem<te::tiled::TileMapSystem>()->registerMapHandler(vesker::ai::VeskerMapHandler::staticClass());
    map = loadMap(mapPath, "assets/maps/generated");
    if (!map) return;
    // The whole level in view: every tile is drawn in the first frame.
    auto* view = engine->getSystem<te::rendering::CameraSystem>()->current->transform;
    // The smaller ratio makes both sides fit: a map of 100 by 100 gets min(3.2, 2.4) = 2.4.
    const double zoom = std::min(320.0 / map->w, 240.0 / map->h);
    view->localPositionFromValues(map->w * 0.5, -map->h * 0.5);
    view->localScaleFromValues(zoom, zoom);
    // In the rooms, one after another, several to a room on a small level: free floor whatever
    // the size.
    const int roomsX = std::max(1, map->w / 10), rooms = roomsX * std::max(1, map->h / 10);
    for (int i = 0; i < walkers; ++i) {
        // On a 40 by 30 map with 12 rooms, walker 15 gets room 3 and `k` 1, and so stands at
        // (33.5, -2.5). Each room fills in rows of six.
        const int room = i % rooms, k = i / rooms;
        crew = game->spawn("crew", (room % roomsX) * 10 + 2.5 + k % 6, -((room / roomsX) * 10 + 2.5 + k / 6));
    }
}

}  // namespace scene_bench

QUENDREL_DEFINE_CLASS(scene_bench::GeneratedLevelScene, "scene_bench.GeneratedLevelScene",
                      &app_testing::TestLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<scene_bench::GeneratedLevelScene>(); });
                      })
