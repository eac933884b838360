// Scene exits (package vesker.game). An entity with a SceneLoadComponent naming a registered
// scene makes SceneLoadSystem (priority 17, paused frames too) fade the black-out entity
// "megaUIBlackout" in over one second, then save the crew and the save file and switch to the
// scene at the end of that frame's engine update, handing on the current scene's payload.
// An exit takes its starting frame, fading frames until their times add up to 1 s, and one
// completing frame; a paused frame (time 0) holds the fade.
//
// The fader is made before the first node loop, so an exit in a scene's first frame fades
// too; one fader serves every exit of the scene. A missing "megaUIBlackout" gives an empty
// fader (the exit still takes its time) and an unregistered scene is traced by the shell.
#pragma once

#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"

namespace vesker::game {

class CrewSaving;
class SaveFileWriting;

class SceneLoadComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(SceneLoadComponent)
public:
    SceneLoadComponent() = default;
    std::string toString() const override;  // "SceneLoadComponent: <scene>"

    std::string scene;  // empty reads null
    bool initiated = false;
    bool fadeComplete = false;
    double fadeProgress = 1.0;  // seconds of fade left
};

struct SceneLoadNode : ecs::core::Node {
    SceneLoadComponent* sceneLoad = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SceneLoadSystem final : public ecs::tools::ListIteratingSystemOf<SceneLoadNode, SceneLoadSystem> {
    QUENDREL_CLASS(SceneLoadSystem)
public:
    bool needsGame() const override { return true; }
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 17; }
    void updateNode(SceneLoadNode* node, double time) override;
    virtual void initiateFadeout(SceneLoadNode* node, double time);
    virtual void fadeout(SceneLoadNode* node, double time);

    CrewSaving* goonManager = nullptr;
    SaveFileWriting* saveSystem = nullptr;
    runtime::Ref<ecs::core::Entity> fader;  // null until the first update

private:
    void makeFader();
    void switchScene();

    std::vector<std::string> pendingScenes_;  // switched to at the end of this frame's update
};

}  // namespace vesker::game
