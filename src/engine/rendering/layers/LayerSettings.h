// The settings object of a render layer number, and the game's layer table.
//
// The game's layer table (GameServices::get_layerDefinitions) maps a layer number to a
// settings record read by key; an absent key reads as null and each reader applies its own
// default:
//   "physics"                String  "world": the world physics space; anything else: the
//                                    screen space
//   "ySort", "zSort"         Bool    the layer's sprites are drawn sorted by y position, by
//                                    z-index, or (both) by y and then z-index
//   "culling"                Bool    sprites outside the camera's view are not drawn
//   "useDefaultSpriteBatch"  Bool    only false counts: the renderer's shared batch is ended
//                                    around the layer when a system draws it with a batch of
//                                    its own (a sprite layer keeps the shared batch)
//   "renderHeightmap"        Bool    only false counts: the layer stays out of the height-map
//                                    pass
//   "system"                 class   the engine's system of that class, when it is a render
//                                    layer, draws this number instead of a sprite layer
// The first three flags count only as true; the two "only false" flags only as false.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/Objects.h"

namespace tarnwick::engine::rendering {

struct LayerSettings {
    static constexpr std::string_view PHYSICS = "physics";
    static constexpr std::string_view Y_SORT = "ySort";
    static constexpr std::string_view Z_SORT = "zSort";
    static constexpr std::string_view CULLING = "culling";
    static constexpr std::string_view USE_DEFAULT_SPRITE_BATCH = "useDefaultSpriteBatch";
    static constexpr std::string_view RENDER_HEIGHTMAP = "renderHeightmap";
    static constexpr std::string_view SYSTEM = "system";

    // The settings of a layer number, or null (no table, no entry, or not a record).
    static runtime::Record* of(const runtime::IntMap* table, int layer);
    // The key holds the Bool true.
    static bool isTrue(const runtime::Record* settings, std::string_view key);
    // The key holds the Bool false (absent, null and other values do not count).
    static bool isFalse(const runtime::Record* settings, std::string_view key);

    // The game's ten layers and the two layer lists of its default cameras, in drawing
    // order. The line-of-sight layer names `lineOfSightSystem` (may be null) as its system.
    struct GameTables {
        runtime::Ref<runtime::IntMap> layerDefinitions;
        std::vector<int> worldLayers;
        std::vector<int> screenLayers;
    };
    static GameTables createGameTables(const runtime::Class* lineOfSightSystem);
};

}  // namespace tarnwick::engine::rendering
