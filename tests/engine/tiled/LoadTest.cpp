// Whole loads: map handlers, failures that leave the engine as it was, refused paths,
// malformed maps, real maps of other tools, and the game's test level.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "script/Interp.h"
#include "support/Corpus.h"
#include "TiledFixture.h"

namespace tiled_test {

struct HandlerLog {
    static inline std::vector<std::string> calls;
};

class FirstHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(FirstHandler)
public:
    FirstHandler(TileMap* map, ecs::core::Engine* engine) : MapHandler(map, engine) {
        HandlerLog::calls.push_back("first " + std::to_string(engine->entityCount()) + " " + std::to_string(map->w));
    }
};
class SecondHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(SecondHandler)
public:
    SecondHandler(TileMap* map, ecs::core::Engine* engine) : MapHandler(map, engine) {
        HandlerLog::calls.push_back("second");
    }
};
class FailingHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(FailingHandler)
public:
    FailingHandler(TileMap* map, ecs::core::Engine* engine) : MapHandler(map, engine) {
        runtime::raise(Value("no navigation system"));
    }
};

template <class T>
void handlerClass(runtime::ClassBuilder<T>& b) {
    b.constructor([](runtime::Args a) {
        return runtime::make<T>(runtime::argAt(a, 0).as<TileMap>(), runtime::argAt(a, 1).as<ecs::core::Engine>());
    });
}
QUENDREL_DEFINE_CLASS(FirstHandler, "tiledtest.FirstHandler", &tarnwick::engine::tiled::MapHandler::staticClass(),
                      handlerClass<FirstHandler>)
QUENDREL_DEFINE_CLASS(SecondHandler, "tiledtest.SecondHandler", &tarnwick::engine::tiled::MapHandler::staticClass(),
                      handlerClass<SecondHandler>)
QUENDREL_DEFINE_CLASS(FailingHandler, "tiledtest.FailingHandler", &tarnwick::engine::tiled::MapHandler::staticClass(),
                      handlerClass<FailingHandler>)

namespace {

const char* kObjects =
    R"({"type": "objectgroup", "name": "o", "visible": true, "objects": [{"visible": true, "x": 0, "y": 0, "properties": {}}]})";

using TiledLoad = TiledFixture;

TEST_F(TiledLoad, HandlersRunInOrderOnTheFinishedMapEachLoad) {
    HandlerLog::calls.clear();
    system->registerMapHandler(FirstHandler::staticClass());
    system->registerMapHandler(SecondHandler::staticClass());
    const std::string path = writeMap("h.json", mapJson(2, 1, 32, 32, kObjects, ""));
    ASSERT_TRUE(load(path));
    ASSERT_TRUE(load(path));
    EXPECT_EQ(HandlerLog::calls, (std::vector<std::string>{"first 3 2", "second", "first 6 2", "second"}));
    EXPECT_EQ(engine->entityCount(), 6u);
}

TEST_F(TiledLoad, AFailedLoadLeavesTheEngineAsItWas) {
    ASSERT_TRUE(loadJson(mapJson(2, 2, 32, 32, kObjects, "")));
    const std::size_t before = engine->entityCount();
    system->registerMapHandler(FailingHandler::staticClass());
    runtime::trace::Capture capture;
    const std::string path = writeMap("broken.json", mapJson(3, 3, 32, 32, kObjects, ""));
    EXPECT_FALSE(load(path));
    EXPECT_EQ(engine->entityCount(), before);
    EXPECT_TRUE(capture.contains("Could not load map broken.json: no navigation system")) << capture.text();
}

TEST_F(TiledLoad, MalformedMapsAreTracedAndRefused) {
    struct Case {
        const char* name;
        std::string json;
        const char* trace;
    } cases[] = {
        {"truncated", R"({"width": 2, "height": 2, "layers": [)", "Could not parse map: bad.json"},
        {"not an object", "[1, 2]", "\"(root)\""},
        {"no layers", R"({"width": 1, "height": 1, "tilesets": []})", "\"layers\""},
        {"no tilesets", R"({"width": 1, "height": 1, "layers": []})", "\"tilesets\""},
        {"layers of the wrong type", R"({"layers": 3, "tilesets": []})", "\"layers\""},
        {"width as text", R"({"width": "2", "layers": [], "tilesets": []})", "\"width\""},
        {"huge", R"({"width": 1000000000, "height": 1000000000, "layers": [], "tilesets": []})", "\"width\""},
        {"encoded data", mapJson(1, 1, 32, 32, R"({"type": "tilelayer", "visible": true, "width": 1, "height": 1, "data": "AAAA"})", ""),
         "\"layers[0].data\""},
        {"property list", mapJson(1, 1, 32, 32, R"({"type": "tilelayer", "properties": [], "data": []})", ""),
         "\"layers[0].properties\""},
        {"tiles list", mapJson(1, 1, 32, 32, "", R"({"firstgid": 1, "tiles": []})"), "\"tilesets[0].tiles\""},
        {"no firstgid", mapJson(1, 1, 32, 32, "", R"({"name": "x"})"), "\"tilesets[0].firstgid\""},
        {"objects missing", mapJson(1, 1, 32, 32, R"({"type": "objectgroup", "visible": true})", ""),
         "\"layers[0].objects\""},
        // Cells are placed in tile widths: without one they would all stand in one place.
        {"no tile width", R"({"width": 1, "height": 1, "tileheight": 32, "layers": [], "tilesets": []})",
         "\"tilewidth\""},
        {"zero tile height", mapJson(1, 1, 32, 0, "", ""), "\"tileheight\""},
        {"negative tile width", mapJson(1, 1, -32, 32, "", ""), "\"tilewidth\""},
        {"tile width as text", R"({"tilewidth": "32", "tileheight": 32, "layers": [], "tilesets": []})",
         "\"tilewidth\""},
        // The numbers that are converted to integers are range-checked first.
        {"spacing past 32 bits", mapJson(1, 1, 32, 32, "", R"({"firstgid": 1, "spacing": 4294967296})"),
         "\"tilesets[0].spacing\""},
        {"fractional tile size", mapJson(1, 1, 32, 32, "", R"({"firstgid": 1, "tilewidth": 0.5})"),
         "\"tilesets[0].tilewidth\""},
        {"firstgid past 32 bits", mapJson(1, 1, 32, 32, "", R"({"firstgid": 1e20})"), "\"tilesets[0].firstgid\""},
    };
    for (const Case& c : cases) {
        runtime::trace::Capture capture;
        EXPECT_FALSE(load(writeMap("bad.json", c.json))) << c.name;
        EXPECT_TRUE(capture.contains(c.trace)) << c.name << ": " << capture.text();
        EXPECT_EQ(engine->entityCount(), 0u) << c.name;
    }
}

// A map is bounded by what a level of this game can be: each cell an entity, a waypoint and a
// share of the light measurement, each layer cell perhaps a tile entity. The fixtures are
// headers of a few tiles that claim more (the first one, 600 bytes, took the game past 20 GB);
// each is refused with one line naming the file and the key, before anything is made.
TEST_F(TiledLoad, MapsLargerThanALevelAreRefusedBeforeAnythingIsMade) {
    const std::filesystem::path fixtures = std::filesystem::path(QUENDREL_TILED_FIXTURES);
    const struct {
        const char* file;
        const char* why;
    } refused[] = {
        {"long-4194304x1.json", "\"width\" x \"height\" is 4194304 x 1 cells, more than 256 a side"},
        {"square-1024.json", "\"width\" x \"height\" is 1024 x 1024 cells, more than 256 a side"},
        {"layer-100000x1.json",
         "\"layers[1].width\" x \"layers[1].height\" is 100000 x 1 cells, more than 256 a side"},
        {"three-full-layers.json",
         "the tile layers of \"layers\" have 196608 cells in all, more than 131072"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        std::filesystem::copy_file(fixtures / c.file, root / c.file);
        runtime::trace::Capture capture;
        EXPECT_FALSE(load(c.file));
        ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
        EXPECT_TRUE(capture.contains("WARNING: Could not load map " + std::string(c.file) +
                                     ": it is larger than a level can be: " + c.why))
            << capture.text();
        EXPECT_EQ(engine->entityCount(), 0u);
    }
    // At the bounds: a side of 256 cells, and two layers of 256 x 256 (over a map of one cell).
    const std::string layer =
        R"({"type": "tilelayer", "visible": true, "width": 256, "height": 256, "data": []})";
    const struct {
        std::string json;
        bool loads;
    } edges[] = {
        {mapJson(256, 1, 32, 32, "", ""), true},
        {mapJson(257, 1, 32, 32, "", ""), false},
        {mapJson(1, 256, 32, 32, "", ""), true},
        {mapJson(1, 1, 32, 32, layer + "," + layer, ""), true},
        {mapJson(1, 1, 32, 32, layer + "," + layer + "," + layer, ""), false},
    };
    for (const auto& e : edges) {
        runtime::trace::Capture capture;
        EXPECT_EQ(static_cast<bool>(loadJson(e.json)), e.loads) << e.json << ": " << capture.text();
        engine->removeAllEntities();
    }
}

// Numbers no integer can hold load as no tile, without undefined behaviour: gids far past 64
// bits (their high word would not fit) and a layer number past 32 bits written as text.
TEST_F(TiledLoad, GidsAndLayerNumbersOutOfRangeLoadAsNoTile) {
    const std::string layer =
        R"({"type": "tilelayer", "name": "t", "visible": true, "width": 4, "height": 1,
            "properties": {"layer": "99999999999999999999"}, "data": [4e28, -4e28, 1e308, 1]})";
    runtime::trace::Capture capture;
    Ref<TileMap> map = loadJson(mapJson(4, 1, 32, 32, layer, R"({"firstgid": 1, "name": "t"})"));
    ASSERT_TRUE(map) << capture.text();
    EXPECT_EQ(map->unmatchedTiles, 3) << "no tileset holds the three";
    EXPECT_EQ(tarnwick::engine::tiled::TiledEntityCreator::fromFloat(4e28), 0);
    EXPECT_EQ(tarnwick::engine::tiled::TiledEntityCreator::fromFloat(std::nan("")), 0);
}

// A property script of a map is content: one that runs for ever stops at the content step
// budget and is traced with the map and line, and the map loads on without its override.
TEST_F(TiledLoad, ARunawayPropertyScriptIsTracedWithTheMapAndTheLoadGoesOn) {
    const std::uint64_t saved = script::contentStepBudget;
    script::contentStepBudget = 20000;
    const std::string objects =
        R"({"type": "objectgroup", "name": "o", "visible": true, "objects": [{"visible": true, "x": 0, "y": 0,
            "properties": {"ItemComponent": "{lootable: (function() { while (true) {} })()}"}}]})";
    runtime::trace::Capture capture;
    Ref<TileMap> map = load(writeMap("spin.json", mapJson(1, 1, 32, 32, objects, "")));
    script::contentStepBudget = saved;
    ASSERT_TRUE(map) << capture.text();
    EXPECT_TRUE(capture.contains("Reason: Step budget exceeded (20000 steps) in spin.json on line: 1"))
        << capture.text();
    EXPECT_GT(engine->entityCount(), 0u);
}

TEST_F(TiledLoad, PathsOutsideTheAssetRootAreRefused) {
    runtime::trace::Capture capture;
    EXPECT_FALSE(load("../outside.json"));
    EXPECT_TRUE(capture.contains("the path leaves the asset root")) << capture.text();
    const std::string tileset = R"({"firstgid": 1, "name": "t", "image": "../../art/floor.png"})";
    const std::string path = writeMap("img.json", mapJson(1, 1, 32, 32, "", tileset));
    EXPECT_FALSE(load(path));
    EXPECT_TRUE(capture.contains("Map image path leaves the asset root: ../../art/floor.png")) << capture.text();
    const std::string image = R"({"type": "imagelayer", "name": "i", "visible": true, "image": "/etc/passwd"})";
    EXPECT_FALSE(load(writeMap("abs.json", mapJson(1, 1, 32, 32, image, ""))));
    EXPECT_EQ(engine->entityCount(), 0u);
    // A tilesheet folder keeps only the file name of the written path.
    EXPECT_TRUE(load(path, R"(, "tilesheetPath": "tiles")"));
}

std::filesystem::path corpusDir() { return test_support::corpusDir("tiled-json"); }

std::vector<std::string> corpusMaps(const std::string& group) {
    std::vector<std::string> out;
    const auto dir = corpusDir() / group;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".json" || ext == ".tmj"))
            out.push_back(std::filesystem::relative(e.path(), corpusDir()).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(TiledLoad, RealMapsOfOtherToolsLoadOrAreRefusedByKey) {
    runtime::assets::setRoot(corpusDir());
    const auto old = corpusMaps("old-format");
    const auto modern = corpusMaps("modern");
    if (old.empty() && modern.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();
    for (const std::string& path : old) {
        runtime::trace::Capture capture;
        const auto text = runtime::assets::readText(path);
        // A tileset file kept beside its maps is not a map: refused by key like any other.
        const bool tilesetFile = text && runtime::toString(runtime::getField(parse(*text), "type")) == "tileset";
        EXPECT_EQ(static_cast<bool>(load(path, R"(, "tilesheetPath": "tiles")")), !tilesetFile)
            << path << ": " << capture.text();
    }
    int refused = 0;
    for (const std::string& path : modern) {
        runtime::trace::Capture capture;
        if (load(path, R"(, "tilesheetPath": "tiles")")) continue;
        ++refused;
        const std::string file = std::filesystem::path(path).string();
        EXPECT_TRUE(capture.contains(file) && capture.contains("\"")) << path << ": " << capture.text();
    }
    EXPECT_GT(refused, 0);
    engine->removeAllEntities();
}

}  // namespace
}  // namespace tiled_test
