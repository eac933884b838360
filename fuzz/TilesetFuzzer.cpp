// Tilesets: any bytes as the JSON of a map's tileset object, registered through the
// spritesheet manager over the game's tile image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "runtime/Json.h"
#include "support/TestServices.h"

using namespace tarnwick::engine::rendering;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static test_support::TestServices game;
    static SpritesheetManager* manager = new SpritesheetManager(game, fuzz::glContext());
    const auto tileset = runtime::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!tileset) return 0;
    manager->addTiledTileSheet(*tileset, "assets/tiles.png");
    while (!manager->sheets.empty()) manager->removeSheet(std::string(manager->sheets.begin()->first));
    return 0;
}
