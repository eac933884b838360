// The level's electric circuits (priority 16; draws nothing). Parts naming the same circuit
// form one `Circuit`: it is powered once a power source has joined and on exactly while
// powered with every switch on. Switching brings each part into line: its listed components
// (and by default its children's) are enabled or disabled, its sprite plays the on or off
// animation, and a definition may be spawned at it. Switches flip through the plan step
// "toggleCircuit"; area switches follow what stands in their area, tested every second frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/services/fwd.h"
#include "heist/components/CircuitComponent.h"

namespace vesker::systems {

struct CircuitNode : ecs::core::Node {
    components::CircuitComponent* circuit = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct ToggleCircuitStep {
    static constexpr const char* stepName = "toggleCircuit";
    runtime::Ref<ecs::core::Entity> circuitEntity;
    QUENDREL_PARAMS(circuitEntity)
};

class ToggleCircuitAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(ToggleCircuitAINode)
public:
    explicit ToggleCircuitAINode(ecs::core::Entity* circuitEntity = nullptr);
    runtime::Value toStep() override;  // {"name": "toggleCircuit", "params": {"circuitEntity"}}
    runtime::Ref<ecs::core::Entity> circuitEntity;
};

class Circuit : public runtime::Object {
    QUENDREL_CLASS(Circuit)
public:
    Circuit(ecs::core::Engine* engine = nullptr, tarnwick::engine::GameServices* game = nullptr)
        : engine(engine), game(game) {}

    virtual void toggle(bool doSpawn = true);
    virtual void toggleIfNecessary();
    virtual bool allSwitchesOn();
    virtual void addPart(CircuitNode* node);
    // A circuit whose last power source left is unpowered, whether it was on or off.
    virtual void removePart(CircuitNode* node);
    virtual void toggleIfComponentExists(ecs::core::Entity* entity, const runtime::Class& cls, bool recursive);
    virtual void togglePart(CircuitNode* node, bool doSpawn = false);
    virtual void spawn(ecs::core::Entity* entity, const runtime::Value& definition);

    bool on = false;
    bool hasPower = false;
    std::vector<CircuitNode*> parts;  // in joining order; the node list owns the nodes
    ecs::core::Engine* engine = nullptr;
    tarnwick::engine::GameServices* game = nullptr;
};

class CircuitSystem final : public ecs::tools::ListIteratingSystemOf<CircuitNode, CircuitSystem> {
    QUENDREL_CLASS(CircuitSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;

    CircuitSystem();

    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    // The area-switch test.
    void updateNode(CircuitNode* node, double time) override;
    void nodeAdded(CircuitNode* node) override;
    void nodeRemoved(CircuitNode* node) override;

    Circuit* getCircuit(const std::string& name);
    void areaCircuitSwitchOn(CircuitNode* node);
    void areaCircuitSwitchOff(CircuitNode* node);
    std::optional<tarnwick::engine::ai::StepResult> toggleCircuitAction(const ToggleCircuitStep& params, Entity* entity,
                                                                        Entity* context);
    // Finishes in the call that starts it; a step without a circuit entity changes nothing.
    bool handleToggleCircuitAINode(ToggleCircuitAINode& node, tarnwick::engine::ai::AIComponentNode& entry, double time);

    tarnwick::engine::ai::AISystem* ais = nullptr;
    std::unordered_map<std::string, runtime::Ref<Circuit>> circuits;

private:
    bool occupied(CircuitNode& node);
    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace vesker::systems
