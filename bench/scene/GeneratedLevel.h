// Walled levels of any size for the load benchmarks, written as Tiled JSON maps beside the
// test level's tile set, and the scene that plays one: the test level's systems, the map,
// and its crew (40 unless asked otherwise) standing on free floor.
//
// The maps live in an asset root of their own (the benchmark shell's, whose entries link to the
// project's assets), so the map loader's confinement holds as for any level.
#pragma once

#include <filesystem>
#include <string>

#include "TestLevelScene.h"

namespace scene_bench {

// Writes "maps/generated/<width>x<height>.json" under `root` and answers its asset path. The
// level is floor within a border of brick, split into rooms of 10 × 10 cells by concrete
// walls, each wall with a door gap of two cells.
std::string writeWalledLevel(const std::filesystem::path& root, int width, int height);

// Makes the asset root's "maps" (a link to the project's maps) a folder of its own: a link to
// the test level's folder and a "generated" folder with the test level's tile set.
void makeGeneratedMaps(const std::filesystem::path& root);

class GeneratedLevelScene : public app_testing::TestLevelScene {
    QUENDREL_CLASS(GeneratedLevelScene)
public:
    static inline int walkers = 40;     // the crew of the next scene of this class
    static inline std::string mapPath;  // the level the next scene of this class loads

    void createEntities() override;
};

}  // namespace scene_bench
