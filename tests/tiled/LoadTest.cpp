// Whole loads: map handlers, failures that leave the engine as it was, refused paths,
// malformed maps, real maps of other tools, and the game's test level.
#include <filesystem>

#include "support/Corpus.h"
#include "tiled/TiledFixture.h"

namespace tiled_test {

// The loader builds handler objects itself from their registered class, so a test holds no
// instance to ask. They report through this static list instead, which lasts for the whole
// program, so a test that compares it has to clear it first.
struct HandlerLog {
    static inline std::vector<std::string> calls;
};

// Notes at construction how many entities the engine already holds and how wide the map is. A
// count that includes the new map's entities shows that handlers run after the map is built.
class FirstHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(FirstHandler)
public:
    FirstHandler(TileMap* map, ecs::core::Engine* engine) : MapHandler(map, engine) {
        HandlerLog::calls.push_back("first " + std::to_string(engine->entityCount()) + " " + std::to_string(map->w));
    }
};
// Leaves a bare mark whose place after the first handler's entry shows the order of the calls.
class SecondHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(SecondHandler)
public:
    SecondHandler(TileMap* map, ecs::core::Engine* engine) : MapHandler(map, engine) {
        HandlerLog::calls.push_back("second");
    }
};
// Raises from its constructor, which makes a load fail late, when the map's entities are already
// in the engine and have to be taken out again.
class FailingHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(FailingHandler)
public:
    FailingHandler(TileMap* map, ecs::core::Engine* engine) : MapHandler(map, engine) {
        runtime::raise(Value("no navigation system"));
    }
};

// Registers the runtime constructor through which a handler is created from its class: argument 0
// is the map and argument 1 the engine, the same order as the C++ constructor. Swapping them here
// would unwrap each value as the wrong type.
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

// One object layer holding one object. A map built around it adds three entities per load, the
// number on which the counts below rest.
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
    // Loading adds to the engine and does not clear the previous map, so the first handler sees 3
    // entities and then 6, while the 2 is the map's width both times. Handlers stay registered, so
    // the second load runs both again.
    EXPECT_EQ(HandlerLog::calls, (std::vector<std::string>{"first 3 2", "second", "first 6 2", "second"}));
    EXPECT_EQ(engine->entityCount(), 6u);
}

TEST_F(TiledLoad, AFailedLoadLeavesTheEngineAsItWas) {
    // A good map goes in first, so that the failed load must remove its own entities and still
    // keep these. Starting from an empty engine, a rollback that wiped everything would pass too.
    ASSERT_TRUE(loadJson(mapJson(2, 2, 32, 32, kObjects, "")));
    const std::size_t before = engine->entityCount();
    system->registerMapHandler(FailingHandler::staticClass());
    runtime::trace::Capture capture;
    // This map is well formed, so the failure can only come from the handler registered above.
    const std::string path = writeMap("broken.json", mapJson(3, 3, 32, 32, kObjects, ""));
    EXPECT_FALSE(load(path));
    EXPECT_EQ(engine->entityCount(), before);
    EXPECT_TRUE(capture.contains("Could not load map broken.json: no navigation system")) << capture.text();
}

// Each case pairs a broken map with a piece of the message it must produce. Apart from the
// truncated text, which cannot be parsed at all, that piece is the quoted path of the offending
// key, such as "layers[0].data", with indices counted from 0.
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
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier case's message from satisfying this one.
        runtime::trace::Capture capture;
        EXPECT_FALSE(load(writeMap("bad.json", c.json))) << c.name;
        EXPECT_TRUE(capture.contains(c.trace)) << c.name << ": " << capture.text();
        // The engine is shared by all cases, so an entity left behind by one refusal would also
        // show up in those after it.
        EXPECT_EQ(engine->entityCount(), 0u) << c.name;
    }
}

// Covers three ways out of the root: the map's own path, a tileset image that climbs with "..",
// and an image layer with an absolute path. The refused tileset map is loaded once more at the end
// with a tilesheet folder, and then succeeds.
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

// Collects the .json and .tmj files below one group folder, as paths relative to the corpus root,
// because that root becomes the asset root in the test. A missing folder gives an empty list and
// not an exception.
std::vector<std::string> corpusMaps(const std::string& group) {
    std::vector<std::string> out;
    const auto dir = corpusDir() / group;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".json" || ext == ".tmj"))
            out.push_back(std::filesystem::relative(e.path(), corpusDir()).string());
    }
    // Directory iteration has no specified order; sorting makes runs and their failure output
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(TiledLoad, RealMapsOfOtherToolsLoadOrAreRefusedByKey) {
    runtime::assets::setRoot(corpusDir());
    const auto old = corpusMaps("old-format");
    const auto modern = corpusMaps("modern");
    // The corpus is optional: when neither group is there, the test is skipped and does not fail.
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
        // A modern map may load or be refused. Only a refusal is examined further: it has to name
        // the file and quote something, as the key messages do.
        if (load(path, R"(, "tilesheetPath": "tiles")")) continue;
        ++refused;
        const std::string file = std::filesystem::path(path).string();
        EXPECT_TRUE(capture.contains(file) && capture.contains("\"")) << path << ": " << capture.text();
    }
    // Without a single refusal, the message check in the loop would never have run.
    EXPECT_GT(refused, 0);
    engine->removeAllEntities();
}

}  // namespace
}  // namespace tiled_test
