// The test level with the NPC reactions: the guard takes the witness guard's reaction
// components and the crew member the intimidating crew member's (the game's content in
// assets/definitions/ReactionEntityDefinitions.hx), with sight, suspicion, intimidation, the
// state displays, the walk animation, scene exits and the least crew and save systems.
// `exitTo` makes an exit entity.
#pragma once

#include <string>

#include "TestLevelScene.h"

namespace vesker::systems {
class GoonManagementSystem;
}

namespace app_testing {

class ReactionsTestLevelScene : public TestLevelScene {
    QUENDREL_CLASS(ReactionsTestLevelScene)
public:
    Systems getSystems() override;
    void loadAssets() override;
    void createEntities() override;

    // An entity with a SceneLoadComponent for the scene, in the engine.
    ecs::core::Entity* exitTo(const std::string& scene);

    ecs::core::Entity* pistol = nullptr;  // carried by the crew member, not equipped
    vesker::systems::GoonManagementSystem* goons = nullptr;
};

}  // namespace app_testing
