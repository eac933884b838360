// Knocked-out bodies (priority 16): a body whose BodyComponent holds its `aliveCharacter`
// counts `unconsciousDuration` down by the frame time, shows the time left as a ring, and
// when it is up puts the character back where the body lies, with a fresh AI and half its
// maximum health (rounded half up), removes the body and raises "wakeUp" to the character.
//
// The kept character never lives beside its body: it is taken out of the engine while the
// body counts, held only by the body. A dead body (no character) is left alone. A woken
// character without a transform, AI or health skips that step of waking. When the system
// leaves its engine every kept character is dropped.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/game/UnconsciousVisualization.h"
#include "heist/rules/DamageComponents.h"

namespace vesker::game {

struct UnconsciousNode : ecs::core::Node {
    rules::BodyComponent* body = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::rendering::SpriteComponent* sprite = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class UnconsciousSystem : public ecs::tools::ListIteratingSystemOf<UnconsciousNode> {
    QUENDREL_CLASS(UnconsciousSystem)
public:
    bool needsGame() const override { return true; }
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    void updateNode(UnconsciousNode* node, double dt) override;

    std::unique_ptr<UnconsciousVisualization> visualization;  // from init to removeFromEngine
    tarnwick::engine::ai::AISystem* aiSystem = nullptr;

private:
    void wake(UnconsciousNode& node);
};

void registerUnconsciousClasses();

}  // namespace vesker::game
