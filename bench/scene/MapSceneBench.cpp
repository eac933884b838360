// The city map's start over the game's 25 map folders (50 polaroid sheets, 25 level infos,
// 25 unlocked and revealed polaroids with three objective lines each) on the offscreen shell
// of the main class, with the switch's frame, in ms.
//
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/bench_map_scene
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LevelAssets.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "heist/TheQuendrel.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/scenes/MapScene.h"
#include "support/BenchShell.h"

namespace {

constexpr const char* kDefinitions = R"(package bench;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.control.ClickableComponent;
import vesker.components.UnlockComponent;

var mapBackground = {components: [{c: TransformComponent}]};
var backToHideout = {components: [{c: TransformComponent}, {c: ClickableComponent}]};
var loading = {components: [{c: TransformComponent}, {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts"}}}]};
var mapPolaroidObjective = {tag: "objective", components: [{c: TransformComponent},
    {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts"}}}]};
var benchPhoto = {components: [
    {c: TransformComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "position", enabled: false,
        values: [{x: -5, y: -5}, {x: 2, y: 1}]}},
    {c: SpriteComponent},
    {c: UnlockComponent, d: {level: "Bar"}}
], children: [
    {tag: "levelName", components: [{c: TransformComponent}, {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts"}}}]},
    {tag: "mapObjectives", components: [{c: TransformComponent}]},
    {tag: "objectiveBG", components: [{c: TransformComponent}, {c: SpriteComponent}]}
]};
)";

// The main class over a scratch asset root whose 25 map folders hold a polaroid and an info.
struct MapShell : bench::Shell {
    MapShell() : bench::Shell("bench_map_scene", 320, 240) {
        namespace fs = std::filesystem;
        app_testing::prepareLevelAssets(assets);
        for (const vesker::scenes::LevelEntry& level : vesker::scenes::levelTable()) {
            const fs::path dir = assets / "maps" / std::string(level.folder);
            fs::remove(dir);  // a fixture link of the same name
            fs::create_directories(dir);
            fs::copy_file(fs::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets/fxUI.png", dir / "polaroid.png");
            std::ofstream(dir / "info.json") << R"({"name":")" << level.name << R"(","mapEntity":"benchPhoto",)"
                                             << R"("objectives":[{"name":"a"},{"name":"b"},{"name":"c"}]})";
        }
        vesker::registerTheQuendrelClasses();
        game = runtime::make<vesker::TheQuendrel>();
        app_testing::loadLevelDefinitions(*game);
        tarnwick::engine::EntityDefinitionsLoader().loadText(kDefinitions, "map bench definitions", game->entityDefinitions);
        game->startNewSave();
        auto& quendrel = static_cast<vesker::TheQuendrel&>(*game);
        for (const vesker::scenes::LevelEntry& level : vesker::scenes::levelTable()) {
            quendrel.unlockLevel(level.name, runtime::Value());
            quendrel.setRevealedLevel(level.name);
        }
        game->loadScene("Map");
        frame();
    }
};

void BM_MapSceneStart(benchmark::State& state) {
    MapShell s;
    for (auto _ : state) {
        s.game->loadScene("Map");  // the map ends, and starts again at the frame's end
        s.frame();
    }
    auto* map = dynamic_cast<vesker::scenes::MapScene*>(s.game->currentScene.get());
    state.counters["polaroids"] = map ? static_cast<double>(map->mapObjects.size()) : 0;
    state.counters["sheets"] = static_cast<double>(s.game->spritesheetManager->sheets.size());
}
BENCHMARK(BM_MapSceneStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
