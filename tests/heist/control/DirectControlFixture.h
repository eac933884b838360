// A walking level (tests/engine/navigation) with direct control on a 1280 × 800 offscreen window:
// its stage gives the size and its key poll the keys, which the tests press by dispatching
// the stage's key events. Directly controlled characters carry the six components of a
// member; a probe stands in for the weapon rules and records what it is asked.
#pragma once

#include <memory>
#include <vector>

#include "WalkFixture.h"
#include "engine/control/GamepadComponent.h"
#include "engine/control/GamepadSystem.h"
#include "heist/TheQuendrel.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/mechanics/DirectControlFiring.h"
#include "heist/control/DirectControlSystem.h"
#include "heist/control/DirectInputBehavior.h"
#include "platform/Application.h"
#include "platform/KeyPoll.h"
#include "platform/StageEvent.h"
#include "script/Interp.h"

namespace direct_testing {

using namespace navtest;
using tarnwick::engine::control::Gamepad;
using tarnwick::engine::control::GamepadComponent;
using vesker::components::InventoryComponent;
using vesker::control::DirectControlComponent;
using vesker::control::DirectControlNode;
using vesker::control::DirectControlSystem;
using vesker::control::DirectInputBehavior;

// The weapon rules as direct control sees them: every request, in order; the weapon entity
// it answers is `armed`.
class FiringProbe : public ecs::core::System, public vesker::systems::WeaponFiring {
    QUENDREL_CLASS(FiringProbe)
public:
    struct Shot {
        Entity *weaponEntity, *entity;
        vesker::components::WeaponComponent* weapon;
        InventoryComponent* inventory;
        AIComponent* ai;
        tarnwick::engine::spriter::SpriterComponent* spriter;
        tarnwick::engine::audio::AudioSourceComponent* audio;
        double dt;
    };
    Entity* getWeaponEntity(InventoryComponent* inventory) override {
        asked.push_back(inventory);
        return armed;
    }
    void fireWeapon(Entity* w, Entity* e, vesker::components::WeaponComponent* weapon,
                    InventoryComponent* inventory, AIComponent* ai,
                    tarnwick::engine::spriter::SpriterComponent* spriter,
                    tarnwick::engine::audio::AudioSourceComponent* audio, double dt) override {
        shots.push_back({w, e, weapon, inventory, ai, spriter, audio, dt});
    }
    Entity* armed = nullptr;
    std::vector<InventoryComponent*> asked;
    std::vector<Shot> shots;
};

class DirectControlFixture : public WalkFixture {
protected:
    void SetUp() override {
        vesker::registerTheQuendrelClasses();
        WalkFixture::SetUp();
        platform::WindowConfig config;  // 1280 × 800
        config.frameRate = 0;
        const char* argv[] = {"heist_control_tests"};
        app = std::make_unique<platform::Application>(1, argv, config);
        app->pumpEvents();
        keys = std::make_unique<platform::KeyPoll>(app->stage());
        game.stage = &app->stage();
        game.keys = keys.get();
        engine->addSystem(direct.get(), direct->getSystemPriority(), &game);
        direct->init();
    }
    void TearDown() override {
        WalkFixture::TearDown();
        script::collectCycles();
        keys.reset();
        app.reset();
    }

    // A member at (x, y): a walker with the direct control components. `definition` is the
    // component's definition record, `entityDefinition` the entity's (null for none).
    Entity* member(double x, double y, Value definition = {}, Value entityDefinition = {}) {
        auto e = Entity::construct(entityDefinition);
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        e->add(Component::create<RigidBodyComponent>(record({{"isDynamic", Value(true)}})).get());
        e->add(Component::create<ColliderComponent>(
                   record({{"radius", Value(0.3)},
                           {"collisionGroup", Value(cc::CC_CHARACTERS)},
                           {"collidesWith", ints({cc::CC_WALLS, cc::CC_CHARACTERS})}}))
                   .get());
        e->add(Component::create<AIComponent>().get());
        e->add(SteeringComponent::create().get());
        e->add(Component::create<DirectControlComponent>(definition).get());
        e->add(Component::create<InventoryComponent>().get());
        e->add(Component::create<GamepadComponent>().get());
        entities.push_back(e);
        engine->addEntity(e.get());
        return e.get();
    }
    static DirectControlComponent& control(Entity* e) { return *e->get<DirectControlComponent>(); }
    static DirectInputBehavior& behavior(Entity* e) {
        return static_cast<DirectInputBehavior&>(*control(e).behavior);
    }
    DirectControlNode& node(Entity* e) {
        for (DirectControlNode* n : direct->nodes())
            if (n->entity == e) return *n;
        throw std::runtime_error("not a member");
    }
    void key(int code, bool down) {
        platform::StageEvent ev;
        ev.type = std::string(down ? platform::events::KEY_DOWN : platform::events::KEY_UP);
        ev.keyCode = code;
        app->stage().dispatchEvent(ev);
    }
    // A connected controller record for the member.
    static Gamepad& pad(Entity* e) {
        auto& c = *e->get<GamepadComponent>();
        if (!c.gamepad) c.gamepad = runtime::make<Gamepad>();
        return *c.gamepad;
    }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::KeyPoll> keys;
    Ref<DirectControlSystem> direct = runtime::make<DirectControlSystem>();
};

}  // namespace direct_testing
