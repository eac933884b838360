// A walking level (tests/engine/navigation) with the command system: crew members that take orders
// (the five components of a commandable character, the states "userCommands" and
// "waitingForOrders"), marker and tooltip definitions, and action records made to measure.
#pragma once

#include "WalkFixture.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/tables/ActionDefinition.h"
#include "script/Interp.h"

namespace commands_testing {

using namespace navtest;
using tarnwick::engine::control::PointerTrackerComponent;
using tarnwick::engine::control::SelectableComponent;
using vesker::control::ActionableComponent;
using vesker::control::PossibleAction;
using vesker::control::UserCommandAINode;
using vesker::control::UserCommandComponent;
using vesker::control::UserCommandNode;
using vesker::control::UserCommandSystem;

inline Value list(std::vector<Value> items) { return Value(runtime::newArray(std::move(items))); }
inline Value entry(const runtime::Class& c, Value d = Value(record({}))) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", d}}));
}

class CommandsFixture : public WalkFixture {
protected:
    void SetUp() override {
        vesker::registerTheQuendrelClasses();
        WalkFixture::SetUp();
        engine->addSystem(commands.get(), commands->getSystemPriority(), &game);
        commands->init();
    }
    void TearDown() override {
        WalkFixture::TearDown();
        script::collectCycles();  // characters and their orders' markers hold each other
    }

    // A commandable crew member at (x, y), selected.
    Entity* crew(double x, double y) {
        Entity* e = walker(x, y);
        auto* ai = e->get<AIComponent>();
        ai->states.push_back(record({{"name", Value("userCommands")}, {"steps", list({})}, {"retainPlan", Value(true)}}));
        ai->states.push_back(record({{"name", Value("waitingForOrders")}, {"steps", list({})}}));
        auto uc = Component::create<UserCommandComponent>();
        uc->actionIndicatorDefinition = Value(record(
            {{"components", list({entry(TransformComponent::staticClass()),
                                  entry(tarnwick::engine::rendering::SpriteComponent::staticClass())})}}));
        e->add(uc.get());
        auto selectable = Component::create<SelectableComponent>();
        selectable->selected = true;
        e->add(selectable.get());
        return e;
    }
    // A wall as the levels make them: it blocks characters' cores and path rays too.
    Entity* solidWall(double x, double y, double w, double h) {
        return place({x, y}, record({{"isDynamic", Value(false)}}),
                     record({{"width", Value(w)},
                             {"height", Value(h)},
                             {"collisionGroup", Value(cc::CC_WALLS)},
                             {"collidesWith", ints({cc::CC_CHARACTERS, cc::CC_CHARACTER_CORE, cc::CC_AI_PATH_GENERATION_RAY})}}));
    }
    UserCommandNode& node(Entity* e) {
        for (auto* n = commands->nodeList->head; n; n = n->next)
            if (n->entity == e) return *static_cast<UserCommandNode*>(n);
        throw std::runtime_error("not commandable");
    }
    // An action record with the keys given (flags, name, priority …).
    static Value definition(test_support::Fields fields) { return Value(record(fields)); }
    static Ref<PossibleAction> action(const Value& d, Entity* target = nullptr, Vec2 at = {}) {
        return runtime::make<PossibleAction>(at, target, d);
    }
    static Plan* queue(Entity* e) { return aiOf(e).getStatePlan("userCommands"); }
    static int markers(Entity* e) {
        int n = 0;
        for (Value v = e->get<UserCommandComponent>()->nextActionVisualization;
             auto* m = v.as<vesker::control::ActionVisualization>(); v = m->next)
            ++n;
        return n;
    }

    Ref<UserCommandSystem> commands = runtime::make<UserCommandSystem>();
};

}  // namespace commands_testing
