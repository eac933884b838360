/*
 * Holds the static state shared by the scene test classes and registers both with the runtime's
 * class system.
 */
#include "SceneFixture.h"

namespace app_testing {

// While this is null, note() records nothing; SceneTest points it at its log during SetUp.
std::vector<std::string>* NotingSystem::log = nullptr;
HookScene::Hooks HookScene::hooks;
std::vector<std::string>* HookScene::log = nullptr;

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::NotingSystem, "app_testing.NotingSystem", &ecs::core::System::staticClass(),
                      [](auto&) {})
QUENDREL_DEFINE_CLASS(app_testing::HookScene, "app_testing.HookScene", &tarnwick::engine::Scene::staticClass(),
                      [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::HookScene>(); });
                      })
