// Doors on the headless navigation level: the entrance and open/close systems added, and
// helpers that build a door (a dynamic body with the collider shapes [a small box, the outer
// door, the inner door]), characters with keys, lockpicks and skills, and plans.
#pragma once

#include <initializer_list>
#include <string>

#include "NavigationFixture.h"
#include "engine/ai/AIComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/navigation/EntranceOpenCloseSystem.h"
#include "heist/navigation/EntranceSystem.h"

namespace navigation_test {

using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AIComponentNode;
using tarnwick::engine::ai::Plan;
using vesker::navigation::EntranceComponent;
using vesker::navigation::EntranceNode;
using vesker::navigation::EntranceOpenCloseSystem;
using vesker::navigation::EntranceSystem;
namespace nav = vesker::navigation;
namespace kit = tarnwick::engine::physics::kit;

// [A, the outer door (its first edge from (2, 0.5) to (2, -0.5)), the inner door].
inline constexpr const char* kDoorShapes =
    R"([[{"x": -0.1, "y": -0.1}, {"x": 0.1, "y": -0.1}, {"x": 0.1, "y": 0.1}],
        [{"x": 2, "y": 0.5}, {"x": 2, "y": -0.5}, {"x": 0, "y": -0.5}, {"x": 0, "y": 0.5}],
        [{"x": 1.5, "y": 0.2}, {"x": 1.5, "y": -0.2}, {"x": 0.5, "y": -0.2}, {"x": 0.5, "y": 0.2}]])";

class DoorFixture : public NavigationFixture {
protected:
    void SetUp() override {
        NavigationFixture::SetUp();
        vesker::navigation::registerDoorClasses();
        engine->addSystem(entrances.get(), 8, &game);
        engine->addSystem(openClose.get(), 8, &game);
        entrances->init();
        openClose->init();
    }

    // A door at `at` from the EntranceComponent params and collider vertices.
    Ref<Entity> makeDoor(Vec2 at, const std::string& params = "{}", const std::string& shapes = kDoorShapes,
                         bool add = true) {
        auto e = Entity::construct();
        e->name = "door";
        e->add(transformAt(at));
        e->add(Component::create<RigidBodyComponent>(parse(R"({"isDynamic": true, "isSensor": false})")));
        e->add(Component::create<ColliderComponent>(parse(R"({"collisionGroup": 2048, "vertices": )" + shapes + "}")));
        e->add(Component::create<EntranceComponent>(parse(params)));
        if (add) engine->addEntity(e.get());
        return e;
    }
    static EntranceComponent& entrance(Entity* door) { return *door->get<EntranceComponent>(); }
    static kit::Body& gateBody(Entity* door) {
        return *entrance(door).gateEntity->get<RigidBodyComponent>()->body;
    }

    // A character with an AI (and an empty plan), an inventory of the items and, with
    // `skilled`, a SkillComponent with "lockpicking".
    Ref<Entity> character(Vec2 at, std::initializer_list<std::pair<const char*, const char*>> items = {},
                          bool skilled = false) {
        auto e = Entity::construct();
        e->name = "character";
        e->add(transformAt(at));
        e->add(Component::create<AIComponent>());
        e->get<AIComponent>()->currentPlan = runtime::make<Plan>();
        e->add(Component::create<tarnwick::engine::steering::SteeringComponent>());
        e->add(Component::create<vesker::components::InventoryComponent>());
        for (const auto& [type, name] : items) give(e.get(), type, name);
        if (skilled)
            e->add(Component::create<vesker::components::SkillComponent>(parse(R"({"skills": [{"name": "lockpicking"}]})")));
        engine->addEntity(e.get());
        return e;
    }
    static Entity* give(Entity* who, const char* type, const char* name, int amount = 1) {
        auto item = Entity::construct();
        auto data = Component::create<vesker::components::ItemComponent>();
        data->type = type;
        data->name = name;
        data->amount = amount;
        item->add(data.get());
        who->get<vesker::components::InventoryComponent>()->addItem(item.get());
        return item.get();
    }
    static Plan& plan(Entity* who) { return *who->get<AIComponent>()->currentPlan; }
    static AIComponentNode executor(Entity* who) {
        AIComponentNode n;
        n.entity = who;
        n.ai = who->get<AIComponent>();
        return n;
    }

    Ref<EntranceSystem> entrances = runtime::make<EntranceSystem>();
    Ref<EntranceOpenCloseSystem> openClose = runtime::make<EntranceOpenCloseSystem>();
};

}  // namespace navigation_test
