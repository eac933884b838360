// The drawn plans, the markers of waiting orders and the progress meters: the line drawer's
// calls recorded, the chains cut, and pictures of a plan and of meters read back.
#include <cmath>
#include <numbers>

#include "OverlaysFixture.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/control/SelectableComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandNodes.h"
#include "heist/presentation/AIPlanVisualizationSystem.h"
#include "heist/presentation/SpecialActionVisualizationSystem.h"
#include "heist/presentation/UserCommandVisualizationSystem.h"

namespace overlays_test {
namespace {

using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::Plan;
using vesker::components::AIPlanVisualizationComponent;
using vesker::components::SpecialActionComponent;

// The entity is not yet in the engine: callers add their remaining components first and then hand
// it to addEntity, so the systems meet it complete.
Ref<Entity> placed(Vec2 at) {
    auto e = Entity::construct();
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(at.x, at.y);
    e->add(t);
    return e;
}

// Each call builds a new record, so two calls with the same numbers give equal but distinct
// styles. The identity test below depends on that.
runtime::Value style(double thickness, int color, double opacity) {
    auto r = runtime::newRecord();
    r->set("thickness", thickness);
    r->set("color", color);
    r->set("opacity", opacity);
    return runtime::Value(r);
}

// --- Plans ------------------------------------------------------------------------------

class Plans : public Overlays {
protected:
    // The recording drawer replaces the canvas's own only after init(). It notes each call as text
    // and still paints, since the picture test reads pixels back through this same setup.
    void SetUp() override {
        Overlays::SetUp();
        engine->addSystem(plans.get(), plans->getSystemPriority(), &game);
        plans->init();
        plans->canvas->lineDrawer = std::make_unique<RecordingDrawer>(*context);
        camera = &addCamera({layers::LAYER_FLOOR}, 0, 0, kZoom);
    }
    // The cast is unchecked and holds only because SetUp put a RecordingDrawer there; a test that
    // swaps the drawer must not use this accessor.
    RecordingDrawer& drawer() { return static_cast<RecordingDrawer&>(*plans->canvas->lineDrawer); }
    // A character at `at` running the plan, drawn by the component when `shown`.
    Ref<Entity> character(Vec2 at, Ref<Plan> plan, bool shown = true) {
        // Several tests drop the returned reference and still count on the character, which by
        // then belongs to the engine. A null plan is allowed and stands for a character with
        // nothing to do.
        auto e = placed(at);
        auto ai_ = Component::create<AIComponent>();
        ai_->currentPlan = std::move(plan);
        e->add(ai_);
        if (shown) e->add(Component::create<AIPlanVisualizationComponent>());
        engine->addEntity(e.get());
        return e;
    }
    // A plain node with a position. The tests put no entry for its class in the style map, so it
    // takes the default style, while the goto step of go() is looked up under its own class name.
    static Ref<AINode> at(Vec2 p) { return runtime::make<AINode>(nullptr, p); }
    static Ref<AINode> go(Vec2 p) { return runtime::make<tarnwick::engine::navigation::GotoCoordinatesAINode>(p.x, p.y); }
    // Updates this system alone, not the whole engine, so no planner runs in between and changes
    // the plans under test.
    void draw() { plans->update(1.0 / 60); }

    Ref<vesker::systems::AIPlanVisualizationSystem> plans = runtime::make<vesker::systems::AIPlanVisualizationSystem>();
    tarnwick::engine::rendering::CameraComponent* camera = nullptr;
};

// Steps that draw nothing do not break the line either: the stretch to (1, 0) starts at the
// character, and the one to (1, 1) goes on from there although a re-check step lies between them.
TEST_F(Plans, StretchesFromTheCharacterInTheStylesOfTheirSteps) {
    auto plan = runtime::make<Plan>();
    // A missing step, a step without a position and a re-check step draw nothing.
    plan->steps = {nullptr, runtime::make<AINode>(), go({1, 0}), runtime::make<tarnwick::engine::ai::CheckStateAINode>(),
                   go({1, 1}), at({0, 1})};
    auto c = character({0, 0}, plan);
    auto& shown = *c->get<AIPlanVisualizationComponent>();
    // set_styles comes first because the entry below goes straight into the map it leaves in
    // _styles. The key is the class name of the step, taken from the class itself so that it
    // cannot drift from the lookup.
    shown.set_styles(runtime::Value(runtime::newRecord()));
    shown._styles->map.set(tarnwick::engine::navigation::GotoCoordinatesAINode::staticClass().name(), style(0.1, 255, 0.5));
    draw();
    // A style call appears only where the style changes. Both goto steps share one record, so the
    // line to (1, 1) needs none; the last step has no entry and gets the component's default:
    // thickness 2, color 16711680 (0xFF0000), opacity 1.
    EXPECT_EQ(drawer().calls, (std::vector<std::string>{"begin", "move 0 0", "style 0.1 255 0.5", "line 1 0",
                                                         "line 1 1", "style 2 16711680 1", "line 0 1", "endLine",
                                                         "end"}));
}

// Two steps use the default and two the goto style, with the same numbers in both. Four lines come
// out, with a style call before the first and the third; a comparison by value would leave one
// call.
TEST_F(Plans, StylesAreComparedByIdentity) {
    auto plan = runtime::make<Plan>();
    plan->steps = {at({1, 0}), at({1, 1}), go({0, 1}), go({0, 2})};
    auto c = character({0, 0}, plan);
    auto& shown = *c->get<AIPlanVisualizationComponent>();
    shown.defaultStyle = style(0.1, 255, 0.5);
    shown.set_styles(runtime::Value(runtime::newRecord()));
    shown._styles->map.set(tarnwick::engine::navigation::GotoCoordinatesAINode::staticClass().name(), style(0.1, 255, 0.5));
    draw();
    EXPECT_EQ(drawer().count("style"), 2);  // equal but distinct objects: two calls
    EXPECT_EQ(drawer().count("line"), 4);
}

// Five characters drop out for different reasons: no drawable step, an empty plan, no plan, an
// unknown state name, no visualization component. Not even "begin" may be recorded, so the system
// has to find a stretch before it opens the drawing.
TEST_F(Plans, NothingToDrawLeavesTheDrawerUntouched) {
    auto only = runtime::make<Plan>();
    only->steps = {runtime::make<tarnwick::engine::ai::CheckStateAINode>(), runtime::make<AINode>()};
    character({0, 0}, only);
    character({0, 0}, runtime::make<Plan>());
    character({0, 0}, nullptr);
    auto kept = character({0, 0}, nullptr);
    kept->get<AIPlanVisualizationComponent>()->state = "userCommands";  // no such state
    auto plain = runtime::make<Plan>();
    plain->steps = {at({1, 1})};
    character({0, 0}, plain, false);  // no component
    draw();
    EXPECT_TRUE(drawer().calls.empty());
}

TEST_F(Plans, ANamedStatesPlanAndTheFallbackStyle) {
    auto queue = runtime::make<Plan>();
    queue->steps = {at({1, 0})};
    auto c = character({0, 0}, nullptr);
    auto& ai_ = *c->get<AIComponent>();
    auto state = runtime::newRecord();
    state->set("name", "userCommands");
    // The record joins the list before replaceStatePlan refers to it by name. The current plan
    // stays null, so the line expected below can only come from the queue kept under the state.
    ai_.states = {state};
    ai_.replaceStatePlan(queue, "userCommands");
    auto& shown = *c->get<AIPlanVisualizationComponent>();
    shown.state = "userCommands";
    shown.defaultStyle = runtime::Value(3);  // no object: the component's own default style
    draw();
    EXPECT_EQ(drawer().calls, (std::vector<std::string>{"begin", "move 0 0", "style 2 16711680 1", "line 1 0",
                                                         "endLine", "end"}));
}

TEST_F(Plans, WithoutACurrentCameraNothingIsDrawn) {
    auto plan = runtime::make<Plan>();
    plan->steps = {at({1, 0})};
    character({0, 0}, plan);
    // The camera from SetUp still exists but is no longer the current one. The plan itself could
    // be drawn, so the empty record is due to the camera alone.
    cameras->current = nullptr;
    draw();
    EXPECT_TRUE(drawer().calls.empty());
}

// The path runs along three sides of a square: right along the bottom in the goto style, up the
// right side in the default style, and back along the top in the goto style. The left side stays
// open.
TEST_F(Plans, APictureOfThreeStretchesInTwoStyles) {
    auto plan = runtime::make<Plan>();
    plan->steps = {go({2, -2}), at({2, 2}), go({-2, 2})};
    auto c = character({-2, -2}, plan);
    auto& shown = *c->get<AIPlanVisualizationComponent>();
    shown.defaultStyle = style(0.15, 0xFFFF00, 1);
    shown.set_styles(runtime::Value(runtime::newRecord()));
    shown._styles->map.set(tarnwick::engine::navigation::GotoCoordinatesAINode::staticClass().name(), style(0.1, 0x00FFFF, 1));
    frame();                                      // the planner, with no states, drops the plan
    // The same plan object is put back after the frame, and draw() then runs the visualization
    // alone, so it is still there when the lines are made.
    c->get<AIComponent>()->currentPlan = plan;
    draw();
    const auto pixels = window();
    rendering_testing::savePixels("plan_lines", pixels);
    // Each sample is the middle of one side, away from the corners where two colors meet. The
    // fourth is the centre of the square, which no side touches and which must stay near black.
    const auto first = pixelAt(pixels, *camera, {0, -2}), second = pixelAt(pixels, *camera, {2, 0}),
               third = pixelAt(pixels, *camera, {0, 2}), off = pixelAt(pixels, *camera, {0, 0});
    // Channels come in the order red, green, blue: cyan 0x00FFFF is low in the first and yellow
    // 0xFFFF00 low in the last. The limits of 200 and 60 leave room for blending at the edges.
    EXPECT_GT(first[1], 200) << "cyan";
    EXPECT_GT(first[2], 200);
    EXPECT_LT(first[0], 60);
    EXPECT_GT(second[0], 200) << "yellow";
    EXPECT_LT(second[2], 60);
    EXPECT_GT(third[2], 200) << "cyan";
    EXPECT_LT(off[0] + off[1] + off[2], 30);
}

// --- Order markers ----------------------------------------------------------------------

class Markers : public Overlays {
protected:
    // The crew member starts with a named state that has no plan and with an empty marker chain.
    // queueThree() fills both; the empty-chain test uses them as they are.
    void SetUp() override {
        Overlays::SetUp();
        engine->addSystem(markers.get(), markers->getSystemPriority(), &game);
        markers->init();
        crew = placed({0, 0});
        auto ai_ = Component::create<AIComponent>();
        auto state = runtime::newRecord();
        state->set("name", "userCommands");
        ai_->states = {state};
        crew->add(ai_);
        crew->add(Component::create<vesker::control::UserCommandComponent>());
        crew->add(Component::create<tarnwick::engine::control::SelectableComponent>());
        engine->addEntity(crew.get());
    }
    // Three queued orders and their markers, the second without an indicator when `gap`.
    void queueThree(bool gap = false) {
        queue = runtime::make<Plan>();
        // The link points at the slot that takes the next marker: first the component's own field,
        // then the next field of the marker just added. The first marker thus needs no special
        // case.
        runtime::Value* link = &commands().nextActionVisualization;
        for (int i = 0; i < 3; ++i) {
            // The same node goes into the queue and into its marker, so a marker can be matched to
            // its waiting order by the object. Its x is the index i, which chain() reads back.
            auto order = runtime::make<AINode>(nullptr, Vec2(i, 0));
            queue->push(order);
            Ref<Entity> indicator;
            if (!(gap && i == 1)) {
                indicator = placed({static_cast<double>(i), 0});
                engine->addEntity(indicator.get());
            }
            // An empty reference is stored too, so that position i in the list always belongs to
            // order i.
            indicators.push_back(indicator);
            auto mark = runtime::make<vesker::control::ActionVisualization>(order, nullptr, indicator);
            *link = runtime::Value(mark);
            // The slot filled above holds the marker, so this pointer into it stays valid after
            // the local reference ends with the loop pass.
            link = &mark->next;
        }
        crew->get<AIComponent>()->replaceStatePlan(queue, "userCommands");
    }
    vesker::control::UserCommandComponent& commands() { return *crew->get<vesker::control::UserCommandComponent>(); }
    // The x of each order still in the chain, in chain order.
    std::vector<int> chain() {
        std::vector<int> out;
        // The walk ends at the first link that is not a marker, which covers both an empty chain
        // and the null after the last one.
        for (runtime::Value v = commands().nextActionVisualization; auto* m = v.as<vesker::control::ActionVisualization>();
             v = m->next)
            out.push_back(static_cast<int>(m->aiNode->getPosition()->x));
        return out;
    }
    // The list keeps its own references, so the flag can still be read after an indicator has left
    // the engine. An order that never had an indicator counts as false.
    std::vector<bool> alive() {
        std::vector<bool> out;
        for (const auto& i : indicators) out.push_back(i && i->alive);
        return out;
    }
    void pass() { markers->update(1.0 / 60); }

    Ref<vesker::systems::UserCommandVisualizationSystem> markers =
        runtime::make<vesker::systems::UserCommandVisualizationSystem>();
    Ref<Entity> crew;
    Ref<Plan> queue;
    std::vector<Ref<Entity>> indicators;
};

// The first pass changes nothing, as all three orders still wait. Then the head leaves, and the
// component's own field must move on to the second marker, whose indicator lives on.
TEST_F(Markers, TheChainFollowsTheQueue) {
    queueThree();
    pass();
    EXPECT_EQ(chain(), (std::vector<int>{0, 1, 2}));
    queue->removeFirst();  // taken up by the AI
    pass();
    EXPECT_EQ(chain(), (std::vector<int>{1, 2}));
    EXPECT_EQ(alive(), (std::vector<bool>{false, true, true}));
}

// Here the field to rewrite is inside the chain: the first marker has to point past the removed
// one to the third, and only the middle indicator goes.
TEST_F(Markers, TheMiddleOrderLeaves) {
    queueThree();
    queue->steps.erase(queue->steps.begin() + 1);
    pass();
    EXPECT_EQ(chain(), (std::vector<int>{0, 2}));
    EXPECT_EQ(alive(), (std::vector<bool>{true, false, true}));
}

// Two ways to lose the queue: it is still there but empty, or the state has no plan at all. In
// both the whole chain must go in a single pass, so unlinking has to carry on from one removed
// marker to the next.
TEST_F(Markers, EveryOrderLeavesWhenTheQueueEmptiesOrGoes) {
    for (bool cleared : {true, false}) {
        // queueThree() appends, so without this the second round would compare six entries with
        // three.
        indicators.clear();
        queueThree(true);  // the middle one has no indicator: it is unlinked all the same
        if (cleared)
            queue->clear();
        else
            crew->get<AIComponent>()->replaceStatePlan(nullptr, "userCommands");
        pass();
        EXPECT_TRUE(chain().empty()) << cleared;
        EXPECT_EQ(alive(), (std::vector<bool>{false, false, false})) << cleared;
    }
}

// The state has no plan and the component no marker; the pass has to cope with both and leave the
// field null.
TEST_F(Markers, AnEmptyChain) {
    pass();
    EXPECT_TRUE(commands().nextActionVisualization.isNull());
}

// --- Progress meters ---------------------------------------------------------------------

class Meters : public Overlays {
protected:
    void SetUp() override {
        Overlays::SetUp();
        engine->addSystem(meters.get(), meters->getSystemPriority(), &game);
        meters->init();
        meters->visualization->lineDrawer = std::make_unique<RecordingDrawer>(*context);
        camera = &addCamera({layers::LAYER_FLOOR}, 0, 0, kZoom);
    }
    RecordingDrawer& drawer() { return static_cast<RecordingDrawer&>(*meters->visualization->lineDrawer); }
    // The reference points into a component of the entity, which the performers list keeps alive,
    // even after a test has taken the entity out of the engine.
    SpecialActionComponent& performer(Vec2 at, double timeLeft, double duration, bool show = true) {
        auto e = placed(at);
        e->add(Component::create<AIComponent>());
        auto action = Component::create<SpecialActionComponent>();
        action->timeLeft = timeLeft;
        action->duration = duration;
        action->showProgress = show;
        e->add(action);
        e->add(Component::create<tarnwick::engine::spriter::SpriterComponent>());
        engine->addEntity(e.get());
        performers.push_back(e);
        return *action;
    }
    void draw() { meters->update(1.0 / 60); }
    Ref<vesker::systems::SpecialActionVisualizationSystem> meters =
        runtime::make<vesker::systems::SpecialActionVisualizationSystem>();
    tarnwick::engine::rendering::CameraComponent* camera = nullptr;
    std::vector<Ref<Entity>> performers;
};

// The special-action system asks the meters to redraw when it ends an action, so a meter that
// showed progress is drawn away in the next frame; a level without the meters goes without.
TEST_F(Meters, RedrawnWhenTheSpecialActionSystemEndsAnAction) {
    auto specialActions = runtime::make<vesker::systems::SpecialActionSystem>();
    engine->addSystem(specialActions.get(), specialActions->getSystemPriority(), &game);
    auto& action = performer({1, 1}, 5, 10, false);
    action.currentAction = "pick";
    // This pass has to leave the flag down; otherwise finding it raised after the action ends
    // would prove nothing.
    draw();
    ASSERT_FALSE(meters->visualization->needsUpdate);
    drawer().calls.clear();
    auto* node = static_cast<vesker::systems::SpecialActionNode*>(specialActions->nodeList->head);
    ASSERT_NE(node, nullptr);
    specialActions->stopLingeringSpecialAction(node);
    EXPECT_TRUE(action.currentAction.empty());
    EXPECT_TRUE(meters->visualization->needsUpdate);
    draw();
    // The performer shows no progress, so the redraw is an empty begin and end: that pair alone
    // replaces what was drawn before.
    EXPECT_EQ(drawer().calls, (std::vector<std::string>{"begin", "end"}));

    // A reference of its own keeps the visualization readable after its system has left the
    // engine. The second ending must still clear the action but leave this flag down.
    const runtime::Ref<vesker::systems::SpecialActionVisualization> kept = meters->visualization;
    engine->removeSystem(meters.get());
    action.currentAction = "pick";
    specialActions->stopLingeringSpecialAction(node);
    EXPECT_TRUE(action.currentAction.empty());
    EXPECT_FALSE(kept->needsUpdate);
}

TEST_F(Meters, ArcSegments) {
    constexpr double kPi = std::numbers::pi;
    // The points lie slightly outside the radius r so that the middle of each of the 32 chords
    // touches it: a chord's middle is at drawn * cos(pi / 32) = r. With r = 0.2109 the points are
    // at about 0.2120.
    const double r = 27.0 / 128, drawn = r / std::cos(kPi / 32);
    struct Case {
        // The share done is 1 - timeLeft / duration, kept within 0 to 1, and the arc takes that
        // share of 32 segments, rounded up. With -3 of 10 left the share would be 1.3; it is cut
        // to 1 and gives 32.
        double timeLeft, duration;
        int segments;        // lineTo calls of the progress arc
        double lastAngle;    // of its last point, from the top, turning clockwise
        bool arc;            // a second style and arc at all
    };
    const std::vector<Case> cases = {
        {10, 10, 0, 0, true},                     // just started: the move and no segment
        {5, 10, 16, kPi, true},                   // half: 16 of the 32
        {6, 10, 13, 0.4 * 2 * kPi, true},         // 0.4: 12 and a part of 0.8
        {0, 10, 32, 2 * kPi, true},               // done: the ring closes
        {12, 10, 0, 0, true},                     // more left than the whole: 0
        {-3, 10, 32, 2 * kPi, true},              // overdue: 1
        {1, 0, 0, 0, false},                      // no duration: the dark ring alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        // Each case brings its own performer and removes it at the end; one left behind would add
        // a second meter to the next count.
        performer({0, 0}, c.timeLeft, c.duration);
        drawer().calls.clear();
        drawer().points.clear();
        draw();
        EXPECT_EQ(drawer().count("begin"), 1);
        EXPECT_EQ(drawer().count("style"), c.arc ? 2 : 1) << c.timeLeft;
        // The dark ring is complete in each case and accounts for 32 points; what is left over
        // belongs to the progress arc.
        EXPECT_EQ(static_cast<int>(drawer().points.size()) - 32, c.segments) << c.timeLeft;
        // Without a segment the last recorded point would be the dark ring's, which says nothing
        // about the arc.
        if (c.segments > 0) {
            const Vec2 last = drawer().points.back();
            // An arc that ends within a segment still ends on the circle of the other points, not
            // on the chord between two of them.
            EXPECT_NEAR(std::hypot(last.x, last.y), drawn, 1e-9);
            // atan2 turns counterclockwise from the right, so pi / 2 minus it is the clockwise
            // angle from the top. At half progress the last point is at the bottom: atan2 is -pi /
            // 2 and the angle pi. The remainder makes 0 and a full turn equal.
            EXPECT_NEAR(std::remainder(kPi / 2 - std::atan2(last.y, last.x) - c.lastAngle, 2 * kPi), 0, 1e-9)
                << c.timeLeft;
        }
        engine->removeEntity(performers.back().get());
    }
}

TEST_F(Meters, WhereAndWhenTheyAreDrawn) {
    auto& placedMeter = performer({1, 1}, 5, 10);
    // A position of its own replaces the one derived from the performer: this meter is centred on
    // (-1, -1) although its performer stands at (1, 1).
    placedMeter.progressPosition = Vec2(-1, -1);
    meters->visualization->progressBarOffsetY = 64;  // half a game unit, not applied there
    performer({2, 0}, 5, 10);
    performer({0, 2}, 5, 10);
    performers.back()->get<tarnwick::engine::spriter::SpriterComponent>()->alpha = 0;  // hidden by the fog
    draw();
    std::vector<std::string> moves;
    // Each visible meter moves twice, once for the dark ring and once for the arc, and both start
    // at the top. Two meters give four moves, so the hidden third one shows by its absence.
    for (const auto& c : drawer().calls)
        if (c.rfind("move", 0) == 0) moves.push_back(c);
    // The top point is one drawn radius above the centre. For the first meter y is -1 + 0.212 =
    // -0.788; the second is lifted by 64 / 128 = 0.5 and starts at 0.712.
    const double top = 27.0 / 128 / std::cos(std::numbers::pi / 32);
    const std::string y1 = RecordingDrawer::num(-1 + top), y2 = RecordingDrawer::num(0.5 + top);
    EXPECT_EQ(moves, (std::vector<std::string>{"move -1 " + y1, "move -1 " + y1, "move 2 " + y2, "move 2 " + y2}));
    EXPECT_EQ(drawer().count("begin"), 1);
    EXPECT_FALSE(meters->visualization->needsUpdate);
    // Nobody shows progress: nothing begins, unless the special-action system asks for a redraw.
    for (auto& e : performers) e->get<SpecialActionComponent>()->showProgress = false;
    drawer().calls.clear();
    draw();
    EXPECT_TRUE(drawer().calls.empty());
    // With the flag raised, the same meters that drew nothing a moment ago give an empty begin and
    // end, which clears the old picture. The pass before shows that this does not happen unasked.
    runtime::setField(runtime::Value(meters->visualization), "needsUpdate", true);
    draw();
    EXPECT_EQ(drawer().calls, (std::vector<std::string>{"begin", "end"}));
    // Without a current camera nothing is drawn.
    performers.front()->get<SpecialActionComponent>()->showProgress = true;
    // One performer shows progress again, so only the missing camera can keep the record empty.
    cameras->current = nullptr;
    drawer().calls.clear();
    draw();
    EXPECT_TRUE(drawer().calls.empty());
}

TEST_F(Meters, APictureOfTwoMeters) {
    performer({-1, 0}, 5, 10);
    performer({1, 0}, 6, 10);
    frame();
    draw();
    const auto pixels = window();
    rendering_testing::savePixels("progress_meters", pixels);
    const double r = 27.0 / 128;
    // The left-hand meter is half done, so its light arc covers the right half of the ring and
    // leaves the left half dark. The samples lie at r, about 0.001 units inside the drawn points
    // and well within the line.
    const auto right = pixelAt(pixels, *camera, {-1 + r, 0}), left = pixelAt(pixels, *camera, {-1 - r, 0});
    EXPECT_GT(right[0] + right[1] + right[2], 600);  // the light arc runs clockwise from the top
    EXPECT_LT(left[0] + left[1] + left[2], 200);     // the dark ring alone
}

}  // namespace
}  // namespace overlays_test
