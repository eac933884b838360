// The planner under test: an engine with the AI system (and the garbage collector and
// transform systems a level has), a game services object with entity definitions, and
// helpers that build waypoints, AI entities and small graphs.
//
// Walking in tests: the step "goto" (params {waypoint: name}) routes to a named waypoint;
// plain waypoint nodes in a plan are carried out by a handler that puts the entity on the
// node and finishes, one waypoint per AI update.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/AudioAISystem.h"
#include "engine/ai/CoreSteps.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformSystem.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace aitest {

using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AIComponentNode;
using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::AISystem;
using tarnwick::engine::ai::AIWaypointComponent;
using tarnwick::engine::ai::AudioAIListenerComponent;
using tarnwick::engine::ai::AudioAISystem;
using tarnwick::engine::ai::EntityRefs;
using tarnwick::engine::ai::Plan;
using tarnwick::engine::ai::StepResult;
using tarnwick::engine::audio::AudioSourceComponent;
using tarnwick::engine::audio::AudioSystem;
using tarnwick::engine::core::TransformComponent;

using test_support::record;

// Arrays and step entries from a short literal notation.
inline Ref<runtime::Array> array(std::initializer_list<Value> items) { return runtime::newArray(items); }
inline Value entry(const char* name, Value params = {}) { return record({{"name", name}, {"params", params}}); }

class AITest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::ai::registerAIClasses();
        Component::registerComponentType(AIComponent::staticClass());
        Component::registerComponentType(TransformComponent::staticClass());
        runtime::setRandomSeed(1234);
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(garbage.get(), garbage->getSystemPriority(), &game);
        engine->addSystem(transforms.get(), transforms->getSystemPriority(), &game);
        ai->init();
        registerWalking();
    }
    void TearDown() override { Entity::clearEntityPools(); }

    // A waypoint at (x, y) named `name`.
    Entity* waypoint(const std::string& name, double x, double y) {
        auto e = Entity::construct({}, nullptr, false, name);
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        e->add(Component::create<AIWaypointComponent>().get());
        engine->addEntity(e.get());
        return e.get();
    }
    static AINode* nodeOf(Entity* waypoint) { return waypoint->get<AIWaypointComponent>()->aiNode.get(); }
    AINode* node(const std::string& name) { return nodeOf(engine->getEntityByName(name)); }

    // An AI entity at (x, y), optionally with a brain.
    Entity* agent(const std::string& name, double x, double y, std::optional<std::string> brain = std::nullopt) {
        auto e = Entity::construct({}, nullptr, false, name);
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        auto c = Component::create<AIComponent>();
        c->brain = std::move(brain);
        e->add(c.get());
        engine->addEntity(e.get());
        return e.get();
    }
    static AIComponent& aiOf(Entity* e) { return *e->get<AIComponent>(); }
    AIComponentNode* aiNode(Entity* e) {
        for (AIComponentNode* n : ai->nodes())
            if (n->entity == e) return n;
        return nullptr;
    }

    // Arcs given per waypoint name: the generator of plain AINodes answers them.
    void arc(const std::string& from, const std::string& to, double cost = 1, bool mutual = true) {
        arcs[from].push_back({to, cost, mutual});
    }
    void registerArcs() {
        ai->registerNodeActionGenerator(AINode::staticClass(), [this](AINode& n) {
            std::vector<tarnwick::engine::ai::AIAction> out;
            const std::string from = n.entity && n.entity->name ? *n.entity->name : "";
            for (const auto& a : arcs[from]) out.emplace_back(Ref<AINode>(node(a.to)), a.cost, from + ">" + a.to, a.mutual);
            return out;
        });
    }
    // A graph from a fixture file: "node NAME X Y", "arc A B COST" (two-way), "oneway A B COST",
    // "cost NAME C" (node cost). Returns the names in file order.
    std::vector<std::string> loadGraph(const std::string& file) {
        std::ifstream in(std::string(QUENDREL_TEST_DIR) + "/graphs/" + file);
        EXPECT_TRUE(in.good()) << file;
        std::vector<std::string> names;
        std::string line;
        registerArcs();
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            if (!(s >> kind) || kind[0] == '#') continue;
            if (kind == "node") {
                std::string n;
                double x, y;
                s >> n >> x >> y;
                waypoint(n, x, y);
                names.push_back(n);
            } else if (kind == "arc" || kind == "oneway") {
                std::string a, b;
                double c = 1;
                s >> a >> b >> c;
                arc(a, b, c, kind == "arc");
            } else if (kind == "cost") {
                std::string n;
                double c;
                s >> n >> c;
                engine->getEntityByName(n)->get<AIWaypointComponent>()->set_cost(c);
            }
        }
        frame();  // arcs are built at the start of the next update
        return names;
    }

    // The walking vocabulary of the tests.
    void registerWalking() {
        ai->registerStepHandler("goto", [this](const Value& p, Entity*, Entity*) -> std::optional<StepResult> {
            Entity* w = engine->getEntityByName(runtime::toString(runtime::getField(p, "waypoint")));
            if (!w) return std::nullopt;
            return AISystem::stepResultForNode(nodeOf(w));
        });
        ai->registerNodeHandler(AINode::staticClass(), [this](AINode& step, AIComponentNode& n, double) {
            if (auto pos = step.getPosition()) n.entity->get<TransformComponent>()->positionFromValues(pos->x, pos->y);
            n.ai->currentNode = Ref<AINode>(&step);
            walked.push_back(step.entity && step.entity->name ? *step.entity->name : "?");
            return true;
        });
    }

    void frame(double dt = 1.0 / 60) { engine->update(dt); }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    static std::string names(const Plan* plan) {
        if (!plan) return "null";
        std::string out;
        for (const auto& s : plan->steps) {
            if (!out.empty()) out += " ";
            out += s->entity && s->entity->name ? *s->entity->name : std::string(s->getClass()->shortName());
        }
        return out;
    }

    struct Arc {
        std::string to;
        double cost;
        bool mutual;
    };
    std::map<std::string, std::vector<Arc>> arcs;
    std::vector<std::string> walked;
    test_support::TestServices game;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    Ref<tarnwick::engine::core::GarbageCollectorSystem> garbage =
        runtime::make<tarnwick::engine::core::GarbageCollectorSystem>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
};

}  // namespace aitest
