// The getaway car (default priority 6): crew members get in through the plan step
// "getInVehicle", leaving the world into the car's inventory with their own components (and so
// their loot). While a crew member sits inside, the car takes the crew's team, turns its
// children tagged "powered" on, shows its unload button and (unless it waits for the whole
// crew) its getaway button, and opens its eyes; an empty car undoes all of it. Unloading puts
// each crew member back where it stood relative to the car; the getaway button ends the heist
// through the HUD. `enteredCar`, `carUnloaded` and `gotAway` tell the crew management and the
// saves.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "ecs/core/Node.h"
#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "heist/components/CarComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/mechanics/fwd.h"

namespace vesker::systems {

struct GetInVehicleStep {
    static constexpr const char* stepName = "getInVehicle";
    runtime::Ref<ecs::core::Entity> vehicleEntity;
    QUENDREL_PARAMS(vehicleEntity)
};

class GetInVehicleAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(GetInVehicleAINode)
public:
    explicit GetInVehicleAINode(ecs::core::Entity* vehicle = nullptr);
    runtime::Value toStep() override;  // {"name": "getInVehicle", "params": {"vehicleEntity"}}
    runtime::Ref<ecs::core::Entity> vehicleEntity;
};

struct VehicleNode : ecs::core::Node {
    components::CarComponent* vehicle = nullptr;
    components::InventoryComponent* inventory = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class VehicleSystem final : public ecs::tools::ListIteratingSystemOf<VehicleNode, VehicleSystem> {
    QUENDREL_CLASS(VehicleSystem)
public:
    using Entity = ecs::core::Entity;
    using AIComponentNode = tarnwick::engine::ai::AIComponentNode;

    VehicleSystem();

    void removeFromEngine(ecs::core::Engine& engine) override;
    // The crew got away; null once the system has left its engine.
    ecs::signals::Signal0* get_gotAway() { return gotAway.get(); }
    // The cars' requests, then each car follows whether a crew member is inside.
    void update(double time) override;
    void init() override;
    void updateNode(VehicleNode* node, double time) override;
    // Collects the children tagged "powered" that the car has now.
    void nodeAdded(VehicleNode* node) override;
    void nodeRemoved(VehicleNode* node) override;
    // The buttons' click callbacks: a request to the button's car, signalled at once.
    void unload(Entity* button);
    void getaway(Entity* button);
    std::optional<tarnwick::engine::ai::StepResult> getInVehicleAction(const GetInVehicleStep& params, Entity* entity,
                                                                       Entity* context);
    // A full car shows "UICarFull" and ends the step as done; otherwise the crew member leaves
    // the world into the car, the step marked `killme` and not done.
    bool handleGetInVehicleAINode(GetInVehicleAINode& node, AIComponentNode& entry, double time);

    // What a car secures: each member of the crew team aboard brings the "loot" it carries,
    // and a car with crew aboard brings its loose loot items too. A car without crew aboard
    // secures nothing.
    struct SecuredLoot {
        bool crewAboard = false;
        int loot = 0;
    };
    static SecuredLoot securedLoot(const VehicleNode& car, std::string_view crewTeam);

    tarnwick::engine::ai::AISystem* ais = nullptr;
    InventorySystem* inventorySystem = nullptr;
    std::unique_ptr<ecs::signals::Signal1<Entity*>> enteredCar;
    std::unique_ptr<ecs::signals::Signal0> carUnloaded;
    std::unique_ptr<ecs::signals::Signal0> gotAway;
    std::shared_ptr<ecs::core::NodeList> charNodeList;
    double dropForce = 0.0;
    double dropAngle = 0.0;     // degrees
    double dropDistance = 0.0;  // game units
    runtime::Ref<Entity> carFull;

private:
    bool crewOutside() const;
    void occupied(VehicleNode& node, bool crewIsOutside);
    void empty(VehicleNode& node);
    void unloadCrew(VehicleNode& node);
    void showCarFull();
    // The button of the definition under the car, clicking into `click`; null when the
    // definition names nothing.
    runtime::Ref<Entity> button(Entity* car, const runtime::Value& definition, void (VehicleSystem::*click)(Entity*));
    void dropButton(runtime::Ref<Entity>& button);

    tarnwick::engine::ai::PlannerLink planner;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the buttons' callbacks reach the system through it
};

}  // namespace vesker::systems
