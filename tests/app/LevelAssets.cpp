/*
 * Defines the fixture level's static folder name and registers its class under LevelBase with a
 * constructor that ignores arguments.
 */
#include "LevelAssets.h"

std::string app_testing::FixtureLevelScene::folder = "fixture";

QUENDREL_DEFINE_CLASS(app_testing::FixtureLevelScene, "app_testing.FixtureLevelScene",
                      &vesker::scenes::LevelBase::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::FixtureLevelScene>(); });
                      })
