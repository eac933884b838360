// The script boundary on the running test level: a script function that raises, put into each
// function-valued place the engine calls (the camera's afterRender, the clickable callbacks,
// the path follower's skipping rule, a tween's target setter, an animation's completion
// listener, a planner handler), leaves every frame running to its end and writes one trace
// line per failing call, naming the place.
#include <functional>
#include <string>

#include "TestLevelFixture.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/CoreSteps.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "script/Parser.h"
#include "support/Values.h"

namespace app_testing {

// A component whose property setter runs a script function, as a component with script
// behaviour does; a tween writes its `level` through that setter.
class ScriptedComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(ScriptedComponent)
public:
    virtual double set_level(double v) {
        runtime::callFunction(runtime::Value(), onSet, {});
        level = v;
        return v;
    }
    double level = 0;
    runtime::Value onSet;
};

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::ScriptedComponent, "app_testing.ScriptedComponent",
                      &tarnwick::engine::Component::staticClass(), [](auto& b) {
                          QUENDREL_FIELD(b, level);
                          QUENDREL_METHOD(b, set_level);
                          b.constructor(tarnwick::engine::componentConstructor<app_testing::ScriptedComponent>());
                      })

namespace app_testing {
namespace {

namespace te = tarnwick::engine;
using runtime::Value;
using test_support::record;

class ScriptBoundaryTest;

struct BoundaryCase {
    const char* name;
    std::string what;  // the trace line reads "WARNING: <what>: boom"
    // Puts the raising function in its place (and may step frames to get there).
    std::function<void(ScriptBoundaryTest&, const Value& raising)> arm;
    // Input that makes the engine call it (pushed before the frames); may be empty.
    std::function<void(ScriptBoundaryTest&)> act;
    bool once;  // called once by the first frame that calls it at all
};

class ScriptBoundaryTest : public TestLevelTest, public testing::WithParamInterface<BoundaryCase> {
public:
    // For the cases' functions.
    using TestLevelTest::game;
    using TestLevelTest::level;
    using TestLevelTest::moveMouseTo;
    using TestLevelTest::pointAt;
    using TestLevelTest::pressAt;

    static Value raising() {
        script::Parser parser;
        script::Interp interp;
        return interp.execute(parser.parseString(R"(function(?a, ?b) throw "boom")"));
    }
    Vec2 crewPlace() { return at(level().crew); }
    te::control::ClickableComponent& clickable() { return *level().crew->get<te::control::ClickableComponent>(); }
    template <class S>
    S& system() {
        return *game->engine->getSystem<S>();
    }
};

void setField(runtime::Object* o, const char* field, const Value& v) { runtime::setProperty(Value(o), field, v); }

const BoundaryCase kCases[] = {
    {"CameraAfterRender", "CameraComponent.afterRender",
     [](ScriptBoundaryTest& t, const Value& f) {
         setField(t.system<te::rendering::CameraSystem>().current.get(), "afterRender", f);
     },
     {}, true},
    {"ClickableEnter", "ClickableComponent.enterCallback",
     [](ScriptBoundaryTest& t, const Value& f) { setField(&t.clickable(), "enterCallback", f); },
     [](ScriptBoundaryTest& t) { t.moveMouseTo(t.crewPlace()); }, true},
    {"ClickableLeave", "ClickableComponent.leaveCallback",
     [](ScriptBoundaryTest& t, const Value& f) {
         t.pointAt(t.crewPlace());
         setField(&t.clickable(), "leaveCallback", f);
     },
     [](ScriptBoundaryTest& t) { t.moveMouseTo({1, -1}); }, true},
    {"ClickablePrimary", "ClickableComponent.callback",
     [](ScriptBoundaryTest& t, const Value& f) {
         t.pointAt(t.crewPlace());
         setField(&t.clickable(), "callback", f);
     },
     [](ScriptBoundaryTest& t) { t.pressAt(t.crewPlace(), SDL_BUTTON_LEFT); }, true},
    {"ClickableSecondary", "ClickableComponent.secondaryCallback",
     [](ScriptBoundaryTest& t, const Value& f) {
         t.pointAt(t.crewPlace());
         setField(&t.clickable(), "secondaryCallback", f);
     },
     [](ScriptBoundaryTest& t) { t.pressAt(t.crewPlace(), SDL_BUTTON_RIGHT); }, true},
    {"AllowSkipping", "PathFollowerSystem.allowSkipping",
     [](ScriptBoundaryTest& t, const Value& f) {
         setField(&t.system<te::navigation::PathFollowerSystem>(), "allowSkipping", f);
     },
     {}, false},
    {"TweenTarget", "Tweener could not write field \"level\" of ScriptedComponent",
     [](ScriptBoundaryTest& t, const Value& f) {
         te::Component::registerComponentType(ScriptedComponent::staticClass());
         auto tweens = runtime::make<te::core::TweenerSystem>();
         t.game->engine->addSystem(tweens.get(), tweens->getSystemPriority(), t.game.get());
         auto target = te::Component::create<ScriptedComponent>();
         target->onSet = f;
         auto e = ecs::core::Entity::construct();
         e->add(target);
         e->add(te::Component::create<te::core::TweenerComponent>(
             record({{"component", "ScriptedComponent"}, {"field", "level"}, {"duration", 1},
                     {"values", Value(runtime::newArray({Value(0), Value(1)}))}})));
         t.game->engine->addEntity(e.get());
     },
     {}, true},
    {"AnimationComplete", "SpriteAnimation.onComplete",
     [](ScriptBoundaryTest& t, const Value& f) {
         auto* sprite = t.level().guard->get<te::rendering::SpriteComponent>();
         for (const auto& [name, animation] : sprite->animations)
             if (animation->totalFrames > 1) sprite->play(name);  // a single frame never completes
         runtime::setProperty(Value(sprite->currentAnimation), "onComplete", f);
     },
     {}, false},
    {"PlannerNodeHandler", "AI node handler tarnwick.engine.ai.TraceAINode",
     [](ScriptBoundaryTest& t, const Value& f) {
         t.system<te::ai::AISystem>().registerNodeHandler(
             te::ai::TraceAINode::staticClass(), [f](te::ai::AINode&, te::ai::AIComponentNode&, double) {
                 runtime::callFunction(Value(), f, {});  // a game handler that runs script code
                 return true;
             });
         auto* ai = t.level().crew->get<te::ai::AIComponent>();
         ai->forceNewState(runtime::make<te::ai::Plan>(std::vector<runtime::Ref<te::ai::AINode>>{
                               runtime::make<te::ai::TraceAINode>(record({{"text", "scripted"}}))}),
                           "scripted");
         ai->checkState = false;
     },
     {}, true},
};

TEST_P(ScriptBoundaryTest, ARaisingScriptFunctionIsTracedOnceNamingItsPlaceAndTheFramesRunOn) {
    const BoundaryCase& c = GetParam();
    const std::string line = "WARNING: " + c.what + ": boom";
    game->start("TestLevel");
    frames(2);  // the pointer listeners attach
    runtime::trace::Capture trace;
    const auto failures = [&] {
        int n = 0;
        for (const auto& l : trace.lines()) n += l.message.find("boom") != std::string::npos;
        return n;
    };
    int seenByLastSystem = -1;  // failures written before the frame's last system ran
    addSystem(1000, [&](double) { seenByLastSystem = failures(); });

    c.arm(*this, raising());
    if (c.act) c.act(*this);
    for (int i = 0; i < 120 && failures() == 0; ++i) frameAfter(16);

    ASSERT_GT(failures(), 0) << "the engine called the function: " << trace.text();
    if (c.once) {
        EXPECT_EQ(failures(), 1) << trace.text();
    }
    for (const auto& l : trace.lines()) {
        if (l.message.find("boom") != std::string::npos) {
            EXPECT_EQ(l.message, line);
        }
    }
    EXPECT_EQ(seenByLastSystem, failures()) << "the frame ran on to its last system";
    frameAfter(16);
    EXPECT_EQ(game->currentScene->name, "TestLevel");
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, ScriptBoundaryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

}  // namespace
}  // namespace app_testing
