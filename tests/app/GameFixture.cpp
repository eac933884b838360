/*
 * Sets aside the one log pointer that the recording scenes share, null until a fixture sets it,
 * and registers their class with its constructor.
 */
#include "GameFixture.h"

namespace app_testing {

std::vector<std::string>* RecordingScene::log = nullptr;

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::RecordingScene, "app_testing.RecordingScene",
                      &tarnwick::engine::Scene::staticClass(), [](auto& b) {
                          b.constructor(
                              [](runtime::Args) { return runtime::make<app_testing::RecordingScene>(); });
                      })
