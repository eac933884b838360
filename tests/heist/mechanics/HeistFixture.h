// The heist mechanics under test: the rules' engine (transforms, planner, damage, teams,
// garbage collector) with the inventory, special-action, looting, unlock, memo and achievement
// systems and the Spriter system over a scratch SCML document; helpers that make items,
// carriers and plans and run plan steps as the planner does.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RulesFixture.h"
#include "engine/ai/PlannerKit.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/spriter/SpriterSystem.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "runtime/Assets.h"
#include "script/Interp.h"

namespace heist_test {

using namespace rules_test;
namespace hs = vesker::systems;
namespace hc = vesker::components;
namespace ai = tarnwick::engine::ai;
using tarnwick::engine::spriter::SpriterComponent;

// An SCML entity "guy" whose animations last as named (milliseconds).
inline std::string guyDocument() {
    auto animation = [](int id, const char* name, int length) {
        return "<animation id=\"" + std::to_string(id) + "\" name=\"" + name + "\" length=\"" + std::to_string(length) +
               "\"><mainline><key id=\"0\"><object_ref id=\"0\" timeline=\"0\" key=\"0\"/></key></mainline>"
               "<timeline id=\"0\"><key id=\"0\"><object folder=\"0\" file=\"0\"/></key></timeline></animation>";
    };
    return "<spriter_data scml_version=\"1.0\"><folder id=\"0\"><file id=\"0\" name=\"f0.png\"/></folder>"
           "<entity id=\"0\" name=\"guy\">" +
           animation(0, "idle", 500) + animation(1, "pick", 1200) + animation(2, "wave", 800) +
           animation(3, "pick_bag", 300) + animation(4, "wave_bag", 200) + "</entity></spriter_data>";
}

class HeistFixture : public RulesFixture {
protected:
    void SetUp() override {
        tarnwick::engine::spriter::registerSpriterClasses();
        hs::registerHeistSystemsClasses();
        for (const runtime::Class* c :
             {&hc::ItemComponent::staticClass(), &hc::InventoryComponent::staticClass(),
              &hc::LootableComponent::staticClass(), &hc::SpecialActionComponent::staticClass()})
            Component::registerComponentType(*c);
        scratch_ = std::filesystem::path(QUENDREL_HEIST_SCRATCH) /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(scratch_);
        previousRoot_ = runtime::assets::root();
        runtime::assets::setRoot(scratch_);
        std::ofstream(scratch_ / "guy.scml", std::ios::binary) << guyDocument();
        if (!game.layers) game.layers = test_support::physicsLayers({{0, "world"}});
        RulesFixture::SetUp();
        spriters->addScml("guy.scml");
    }
    void TearDown() override {
        RulesFixture::TearDown();
        engine->removeAllSystems();
        script::collectCycles();  // a self-equipped item names itself as its equipped entity
        runtime::assets::setRoot(previousRoot_);
    }
    std::vector<ecs::core::System*> systems() override {
        auto list = RulesFixture::systems();
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{
                 cameras.get(), physics.get(), inventories.get(), specialActions.get(), looting.get(),
                 achievements.get(), spriters.get()})
            list.push_back(s);
        return list;
    }

    static Ref<Entity> item(Fields fields) {
        auto e = Entity::construct();
        e->add(Component::create<hc::ItemComponent>(record(fields)));
        return e;
    }
    // A character with AI, a plan and an inventory of the fields, in the engine.
    Ref<Entity> carrier(Vec2 at, Fields inventory = {}, const std::string& team = "goons") {
        auto e = placed(at);
        if (!team.empty()) e->add(Component::create<TeamComponent>(record({{"name", Value(team)}})));
        e->add(Component::create<HealthComponent>());
        auto aiComponent = Component::create<AIComponent>();
        aiComponent->currentPlan = runtime::make<ai::Plan>();
        e->add(aiComponent);
        e->add(Component::create<hc::InventoryComponent>(record(inventory)));
        engine->addEntity(e.get());
        return e;
    }
    // Gives the character a skeleton of the SCML entity "guy".
    static SpriterComponent& skeleton(const Ref<Entity>& e, Fields fields = {}) {
        auto params = record(fields);
        params->set("spriterEntityName", Value("guy"));
        e->add(Component::create<SpriterComponent>(Value(params)));
        return *e->get<SpriterComponent>();
    }
    static hc::InventoryComponent& inv(const Ref<Entity>& e) { return *e->get<hc::InventoryComponent>(); }
    // The character's plan, a new one when the planner dropped it.
    static ai::Plan& plan(const Ref<Entity>& e) {
        auto& current = e->get<AIComponent>()->currentPlan;
        if (!current) current = runtime::make<ai::Plan>();
        return *current;
    }
    // The classes of the plan's steps, short ("SpecialActionAINode" ...).
    static std::vector<std::string> steps(const Ref<Entity>& e) {
        std::vector<std::string> out;
        for (const auto& s : plan(e).steps) {
            const std::string& full = s->getClass()->name();
            out.push_back(full.substr(full.rfind('.') + 1));
        }
        return out;
    }
    // The step `name` planned for the entity with the params, its nodes put at the plan's end.
    ai::AINode* planStep(const Ref<Entity>& e, const std::string& name, Value params = Value(runtime::newRecord())) {
        const ai::StepHandler* handler = ai->stepHandler(name);
        EXPECT_TRUE(handler) << name;
        const auto result = (*handler)(params, e.get(), nullptr);
        if (!result || result->nodes.empty()) return nullptr;
        for (const auto& n : result->nodes) plan(e).push(n);
        return result->nodes.front().get();
    }
    // Runs the plan's head as the planner does (its node handler, twice the frame time); a
    // finished head leaves the plan. Returns whether it finished.
    bool runHead(const Ref<Entity>& e, double dt = 2.0 / 60) {
        ai::Plan& p = plan(e);
        if (p.empty()) return false;
        runtime::Ref<ai::AINode> head(p.first());
        ai::AIComponentNode entry;
        entry.entity = e.get();
        entry.ai = e->get<AIComponent>();
        const ai::NodeHandler* handler = ai->nodeHandler(*head);
        const bool done = !handler || (*handler)(*head, entry, dt);
        if (done && !p.empty() && p.first() == head.get()) p.removeFirst();
        return done;
    }
    // Runs plan heads until the plan is empty (at most `limit` calls); the number of calls.
    int runPlan(const Ref<Entity>& e, int limit = 1000) {
        int calls = 0;
        while (!plan(e).empty() && calls < limit) runHead(e), ++calls;
        return calls;
    }

    // Every scene has one; without camera entities it has no screen, so the screens the
    // systems place stand at the origin.
    Ref<tarnwick::engine::rendering::CameraSystem> cameras = runtime::make<tarnwick::engine::rendering::CameraSystem>();
    // Every level has one; the looters search its world for what lies near them.
    Ref<tarnwick::engine::physics::PhysicsSystem> physics = runtime::make<tarnwick::engine::physics::PhysicsSystem>(128.0);
    Ref<hs::InventorySystem> inventories = runtime::make<hs::InventorySystem>();
    Ref<hs::SpecialActionSystem> specialActions = runtime::make<hs::SpecialActionSystem>();
    Ref<hs::LootingSystem> looting = runtime::make<hs::LootingSystem>();
    Ref<hs::AchievementSystem> achievements = runtime::make<hs::AchievementSystem>();
    Ref<tarnwick::engine::spriter::SpriterSystem> spriters = runtime::make<tarnwick::engine::spriter::SpriterSystem>();

private:
    std::filesystem::path scratch_;
    std::filesystem::path previousRoot_;
};

}  // namespace heist_test
