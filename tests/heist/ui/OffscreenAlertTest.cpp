// Off-screen alerts: where a marker stands and where it faces for targets around a camera at
// a known place (tables), hiding and showing with the click area on the transition only, the
// lifetimes, the three ways to name a target, the AI step's target rules, the click panning
// the camera rig, a target that leaves the engine, and two markers drawn on the border.
#include <cmath>
#include <numbers>

#include "UiFixture.h"
#include "engine/ai/AIComponent.h"
#include "engine/control/ClickableComponent.h"
#include "engine/rendering/cameras/CameraPannerComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/ui/OffscreenAlertSystem.h"
#include "runtime/GeomValues.h"

namespace ui_testing {
namespace {

using test_support::record;
using tarnwick::engine::rendering::SpriteComponent;
using vesker::ui::OffscreenAlertComponent;
using vesker::ui::OffscreenAlertSystem;

// The angle is read from the global matrix, so it includes the turn of every parent. A child that
// cancels its parent's turn gives 0 here, whatever its local rotation is.
double globalRotation(Entity* e) {
    const geom::Mat23& m = e->get<TransformComponent>()->get_global();
    return std::atan2(m.b, m.a);
}

// Sets a camera at the origin and measures the world rectangle it sees, so that the tests can
// place targets and markers in fractions of the view and need no knowledge of its size in world
// units.
class OffscreenAlerts : public UiScene {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the camera and the system below are put into the
        // scene it builds.
        UiScene::SetUp();
        camera = &cameraAt(0, 0);
        alerts = add(runtime::make<OffscreenAlertSystem>(), 14);
        Vec2 topLeft, bottomRight;
        camera->viewportToWorld(topLeft, Vec2{0, 0});
        camera->viewportToWorld(bottomRight, Vec2{1, 1});
        left = topLeft.x, top = topLeft.y;
        // World y grows upwards while view fractions grow downwards, so the height is top minus
        // bottom, and view() subtracts from the top. view(0.5, 0.5) is the centre, and view(1.5,
        // 0.5) lies half a width beyond the right edge.
        width = bottomRight.x - topLeft.x, height = topLeft.y - bottomRight.y;
    }
    // The world point at fractions of the view from its top-left corner.
    Vec2 view(double fx, double fy) const { return {left + fx * width, top - fy * height}; }
    // A definition-made alert at `at`, with the fields given; in the engine unless asked not.
    Ref<Entity> alert(const Vec2& at, test_support::Fields fields = {}, Entity* parent = nullptr, bool add = true) {
        auto e = Entity::construct(Value(), parent);
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t);
        auto params = record(fields);
        // A test that names no base gets the standard one, so each case lists just the fields it
        // is about.
        if (!params->has("baseDefinition")) params->set("baseDefinition", definition("offscreenAlertBase"));
        e->add(Component::create<OffscreenAlertComponent>(Value(params)));
        // The base entity is made when the alert joins the engine. Passing false for `add` leaves
        // room to change the component, or to add the parent, before that happens.
        if (add) engine->addEntity(e.get());
        return e;
    }
    static OffscreenAlertComponent& of(const Ref<Entity>& e) { return *e->get<OffscreenAlertComponent>(); }
    static Vec2 where(const Ref<Entity>& e) { return e->get<TransformComponent>()->get_position(); }
    // Shown means that the sprite is visible, the body is enabled and the body is in a physics
    // space. One of them missing makes this false, so a false result alone does not tell which
    // part was switched off.
    static bool shown(const Ref<Entity>& e) {
        auto* body = e->get<te::physics::RigidBodyComponent>();
        return of(e).baseEntity->get<SpriteComponent>()->get_visible() && body->enabled() && body->body &&
               body->body->space();
    }

    te::rendering::CameraComponent* camera = nullptr;
    OffscreenAlertSystem* alerts = nullptr;
    double left = 0, top = 0, width = 0, height = 0;
};

TEST_F(OffscreenAlerts, MarkersStandOnTheRectangleNearestTheTargetAndFaceIt) {
    struct Case {
        const char* what;
        Vec2 target;  // fractions of the view
        bool hidden;
        Vec2 marker;  // fractions of the view
    };
    // The rectangle the rows imply runs from 5 % to 90 % of the width and from 5 % to 95 % of the
    // height. Each coordinate is clamped to it on its own: (0.3, 1.5) becomes (0.3, 0.95), and
    // (-0.4, -0.3) becomes the corner (0.05, 0.05).
    const Case cases[] = {
        {"on the right border: inside", {0.9, 0.5}, true, {}},
        {"on the top-left corner: inside", {0.05, 0.05}, true, {}},
        {"beyond the right edge", {1.3, 0.4}, false, {0.9, 0.4}},
        {"off to the upper left: on the corner", {-0.4, -0.3}, false, {0.05, 0.05}},
        {"at 92 % of the width: the right margin is 10 %", {0.92, 0.5}, false, {0.9, 0.5}},
        {"below the bottom", {0.3, 1.5}, false, {0.3, 0.95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 p = view(c.target.x, c.target.y);
        // A lifetime of 0 keeps the marker until it is removed. It is made at the origin, so its
        // place on the border can only come from the update.
        auto e = alert({0, 0}, {{"targetPosition", runtime::Convert<Vec2>::to(p)}, {"lifetime", Value(0)}});
        frame();
        // targetVisible means inside the rectangle, not inside the view: a target at 92 % of the
        // width is on the screen and still gets a marker.
        EXPECT_EQ(of(e).targetVisible, c.hidden);
        EXPECT_EQ(shown(e), !c.hidden) << "a pooled base of a hidden marker comes back shown";
        if (!c.hidden) {
            const Vec2 m = view(c.marker.x, c.marker.y);
            EXPECT_NEAR(where(e).x, m.x, 1e-9);
            EXPECT_NEAR(where(e).y, m.y, 1e-9);
            EXPECT_NEAR(e->get<TransformComponent>()->angleTo(p), 0, 1e-9) << "it faces the target";
        }
        // The hidden cases come first in the table and each marker is removed before the next is
        // made, so a later shown case would reveal a base that kept its hidden state.
        engine->removeEntity(e.get());
    }
}

TEST_F(OffscreenAlerts, AMarkerHidesAndShowsOnTheTransitionOnlyWithItsClickArea) {
    auto target = placed(view(1.5, 0.5).x, view(1.5, 0.5).y);
    auto* t = target->get<TransformComponent>();
    Ref<Entity> e = alert({0, 0}, {{"targetTransform", Value(t)}, {"lifetime", Value(0)}});
    frame();
    ASSERT_TRUE(shown(e));
    t->localPositionFromValues(view(0.5, 0.5).x, view(0.5, 0.5).y);
    frame();
    EXPECT_FALSE(shown(e));
    // shown() would already be false with the sprite alone switched off, so the body's absence
    // from the space is checked by itself.
    EXPECT_FALSE(e->get<te::physics::RigidBodyComponent>()->body->space()) << "the pointer cannot hit it";
    // Hidden costs one inside test: a sprite shown from outside stays as it is.
    of(e).baseEntity->get<SpriteComponent>()->set_visible(true);
    frame();
    EXPECT_TRUE(of(e).baseEntity->get<SpriteComponent>()->get_visible());
    // The sprite is switched off again by hand, so that finding it shown below proves that the
    // transition did it.
    of(e).baseEntity->get<SpriteComponent>()->set_visible(false);
    t->localPositionFromValues(view(0.5, -1).x, view(0.5, -1).y);
    frame();
    EXPECT_TRUE(shown(e));
    // The target went to a full height above the view, which clamps to the 5 % line at the top.
    EXPECT_NEAR(where(e).y, view(0.5, 0.05).y, 1e-9) << "placed in the same update";
}

TEST_F(OffscreenAlerts, LifetimesRemoveTheMarkerOrKeepIt) {
    auto timed = alert(view(2, 0.5));
    auto kept = alert(view(2, 0.5), {{"lifetime", Value(0)}});
    // The base is held here because the component drops its link on removal, and the test still
    // has to ask whether the base died.
    auto base = of(timed).baseEntity;
    // Steps of a whole second put the first check at 1 s, inside the default lifetime, and the
    // second at its end.
    frame(1.0);
    EXPECT_TRUE(timed->alive);
    frame(1.0);
    EXPECT_FALSE(timed->alive) << "2 s by default";
    EXPECT_FALSE(base->alive) << "its children go with it";
    EXPECT_FALSE(of(timed).baseEntity) << "its links are cleared";
    for (int i = 0; i < 5; ++i) frame(1.0);
    EXPECT_TRUE(kept->alive);
    // A lifetime of 0 is not a very long timer: no destroyer component is added at all.
    EXPECT_FALSE(kept->has<te::game::TimerDestroyerComponent>());
}

TEST_F(OffscreenAlerts, TargetsFromThePlaceOfMakingAndFromTheParent) {
    // No target: the marker points at where it was made, however it moves.
    const Vec2 made = view(1.4, 0.5);
    auto fixed = alert(made, {{"lifetime", Value(0)}});
    frame();
    ASSERT_TRUE(of(fixed).targetPosition);
    EXPECT_EQ(*of(fixed).targetPosition, made);
    // The update moved the marker itself to 90 % of the width while its target stayed at 140 %.
    // Were the target read from the marker's own place each time, it would now be inside the
    // rectangle and the marker would hide.
    EXPECT_NEAR(where(fixed).x, view(0.9, 0).x, 1e-9);

    // The parent as target, detached: the marker keeps pointing at the parent.
    auto parent = placed(view(0.5, 0.5).x, view(0.5, 0.5).y, false);
    auto child = alert({0, 0}, {{"useParentAsTarget", Value(true)}, {"lifetime", Value(0)}}, parent.get(), false);
    // Adding the parent brings the child in with it. The child is then detached but stays alive,
    // because as a child it would be carried along by the very entity it has to point at.
    engine->addEntity(parent.get());
    EXPECT_FALSE(child->parent());
    EXPECT_TRUE(child->alive);
    EXPECT_EQ(of(child).targetTransform.get(), parent->get<TransformComponent>());
    frame();
    EXPECT_FALSE(shown(child));
    parent->get<TransformComponent>()->localPositionFromValues(view(0.3, 2).x, view(0.3, 2).y);
    frame();
    EXPECT_TRUE(shown(child));
    EXPECT_NEAR(where(child).x, view(0.3, 0).x, 1e-9);
    // The parent now stands at (0.3, 2): the x is within the rectangle and stays, and the y is
    // clamped to 95 %.
    EXPECT_NEAR(where(child).y, view(0, 0.95).y, 1e-9);
}

TEST_F(OffscreenAlerts, TheBaseTakesTheTintAndTurnsTheIconStaysUpright) {
    // A base definition that extends the standard one and gives its sprite a tint of its own, so
    // the test can tell that tint from the alert's baseTint.
    auto tinted = runtime::newRecord();
    tinted->set("extend", definition("offscreenAlertBase"));
    auto sprite = runtime::newRecord();
    sprite->set("c", Value(runtime::ClassValue::of(SpriteComponent::staticClass())));
    sprite->set("d", Value(record({{"tint", Value(0x123456)}})));
    tinted->set("components", Value(runtime::newArray({Value(sprite)})));
    struct Case {
        int baseTint;
        int expected;
    };
    // White leaves the definition's tint alone, and another colour replaces it: 0xFFFFFF ends as
    // 0x123456, while 0xFF0000 ends as itself.
    for (const Case c : {Case{0xFFFFFF, 0x123456}, Case{0xFF0000, 0xFF0000}}) {
        SCOPED_TRACE(::testing::Message() << "baseTint " << c.baseTint);
        auto e = alert(view(-1, -1), {{"baseTint", Value(c.baseTint)}, {"iconDefinition", definition("offscreenAlertIcon")}},
                       nullptr, false);
        // This must come before addEntity, which builds the base from whatever definition the
        // component holds by then.
        of(e).baseDefinition = Value(tinted);
        engine->addEntity(e.get());
        frame();
        EXPECT_EQ(of(e).baseEntity->get<SpriteComponent>()->get_tint(), c.expected);
        EXPECT_NEAR(e->get<TransformComponent>()->angleTo(view(-1, -1)), 0, 1e-9);
        EXPECT_NEAR(globalRotation(of(e).iconEntity.get()), 0, 1e-9) << "the icon stays upright";
        // Without this check the icon's angle of 0 would also pass if nothing had turned at all.
        // The target lies up and to the left, so a marker facing it has to be rotated.
        EXPECT_NE(globalRotation(of(e).baseEntity.get()), 0) << "the base turns";
        EXPECT_EQ(of(e).mainEntity.get(), e.get());
        engine->removeEntity(e.get());
    }
}

TEST_F(OffscreenAlerts, TheStepPointsAtTheGivenTargetTheTriggeringEntityOrTheActor) {
    auto* ais = engine->getSystem<te::ai::AISystem>();
    // The alert system registers this step with the AI system, so finding it here also checks that
    // registration.
    const te::ai::StepHandler* step = ais->stepHandler("offscreenAlert");
    ASSERT_TRUE(step);
    auto crew = placed(0, 0), other = placed(1, 1), given = placed(2, 2);
    struct Case {
        const char* what;
        Value target;
        Entity* triggering;
        Entity* expected;
    };
    // A given target wins, then the triggering entity, then the actor. A given value that is no
    // entity does not fall through to the next choice: 3 yields no target even with a triggering
    // entity at hand.
    const Case cases[] = {
        {"given", Value(given.get()), other.get(), given.get()},
        {"in a reaction: the triggering entity", Value(), other.get(), other.get()},
        {"in a state: the actor", Value(), nullptr, crew.get()},
        {"not an entity: none", Value(3), other.get(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto params = record({{"baseDefinition", Value("offscreenAlertBase")}});
        // For a null case the key is left out altogether, as in a step that names no target.
        if (!c.target.isNull()) params->set("target", c.target);
        std::optional<te::ai::StepResult> result = (*step)(Value(params), crew.get(), c.triggering);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->needsPhysicalNode);
        ASSERT_EQ(result->nodes.size(), 1u);
        auto& node = static_cast<vesker::ui::OffscreenAlertAINode&>(*result->nodes[0]);
        EXPECT_EQ(node.target.get(), c.expected);
        EXPECT_TRUE(node.continuousExecution);
        EXPECT_EQ(node.baseDefinition.heap(), definition("offscreenAlertBase").heap()) << "named definitions are looked up";
    }
}

TEST_F(OffscreenAlerts, TheNodeSpawnsAMarkerOnATargetWithATransformOnly) {
    auto target = placed(view(2, 0.5).x, view(2, 0.5).y);
    auto bare = Entity::construct();
    te::ai::AIComponentNode node;
    auto* list = engine->getNodeList(vesker::ui::OffscreenAlertNode::nodeClass()).get();
    // Markers are counted by walking the engine's node list, so the test sees just those that
    // really joined the engine.
    auto count = [list] {
        std::size_t n = 0;
        for (auto* node = list->head; node; node = node->next) ++n;
        return n;
    };
    const std::size_t before = count();
    using Node = vesker::ui::OffscreenAlertAINode;
    // No base definition here, and no transform on the target in the next call. The handler spawns
    // nothing for either, yet returns true just as it does after a spawn.
    EXPECT_TRUE(alerts->handleOffscreenAlertAINode(*runtime::make<Node>(target, Value(), Value()), node, 0));
    EXPECT_TRUE(alerts->handleOffscreenAlertAINode(*runtime::make<Node>(bare, definition("offscreenAlertBase"), Value()), node, 0));
    EXPECT_EQ(count(), before) << "nothing spawned";
    EXPECT_TRUE(alerts->handleOffscreenAlertAINode(
        *runtime::make<Node>(target, definition("offscreenAlertBase"), definition("offscreenAlertIcon")), node, 0));
    ASSERT_EQ(count(), before + 1);
    // The count rose by one, and the new marker's node is taken from the end of the list.
    auto* made = static_cast<vesker::ui::OffscreenAlertNode*>(list->tail);
    EXPECT_EQ(made->alert->targetTransform.get(), target->get<TransformComponent>());
    EXPECT_EQ(made->alert->lifetime, 2.0);
    EXPECT_TRUE(made->alert->iconEntity);
    // No frame has run since the spawn, so the marker has not been moved to the border yet.
    EXPECT_EQ(made->transform->get_position(), target->get<TransformComponent>()->get_position()) << "made on the target";
}

TEST_F(OffscreenAlerts, ARemovedTargetBecomesAFixedPoint) {
    auto target = placed(view(1.5, 0.5).x, view(1.5, 0.5).y);
    auto e = alert({0, 0}, {{"targetTransform", Value(target->get<TransformComponent>())}, {"lifetime", Value(0)}});
    frame();
    // On removal the target's last position is copied into targetPosition and the link to its
    // transform is cleared.
    engine->removeEntity(target.get());
    // The entity comes back as something else somewhere in view: the marker stays put.
    target->get<TransformComponent>()->localPositionFromValues(view(0.5, 0.5).x, view(0.5, 0.5).y);
    // The same entity returns at the centre of the view. A marker still following its transform
    // would find it inside the rectangle and hide, so staying shown proves that the link is gone.
    engine->addEntity(target.get());
    frame();
    EXPECT_FALSE(of(e).targetTransform);
    ASSERT_TRUE(of(e).targetPosition);
    EXPECT_EQ(*of(e).targetPosition, view(1.5, 0.5));
    EXPECT_TRUE(shown(e));
}

TEST_F(OffscreenAlerts, AClickPansTheRigToWhereTheTargetWas) {
    Entity* rig = camera->entity;
    auto panner = Component::create<te::rendering::CameraPannerComponent>();
    // The panner starts disabled, so that finding it enabled later can only be the click's work.
    panner->set_enabled(false);
    rig->add(panner);
    auto target = placed(view(1.5, 0.5).x, view(1.5, 0.5).y);
    auto e = alert({0, 0}, {{"targetTransform", Value(target->get<TransformComponent>())}, {"lifetime", Value(0)}});
    frame();
    // The callback is taken from the clickable component and called with the entity, which covers
    // the wiring as well as the handler.
    const Value click = e->get<te::control::ClickableComponent>()->callback;
    // The second round shows that a click replaces the list of targets instead of adding to it.
    // The index is set to 3 each time, so the -1 below must come from the click restarting the
    // pan.
    for (int i = 0; i < 2; ++i) {
        panner->currentTargetIndex = 3;
        const std::array<Value, 1> args{Value(e.get())};
        runtime::callSafely(click, args);
        auto* targets = panner->targets.as<runtime::Array>();
        ASSERT_TRUE(targets);
        ASSERT_EQ(targets->items.size(), 1u);
        EXPECT_EQ(runtime::Convert<Vec2>::from(targets->items[0]), view(1.5, 0.5));
        EXPECT_EQ(panner->currentTargetIndex, -1);
        EXPECT_TRUE(panner->enabled());
        EXPECT_FALSE(panner->loop);
    }
    panner->targets = Value();
    // The target entity has no alert component, so the call has to return without touching the
    // panner, whose list was cleared just before.
    alerts->alertClicked(target.get());  // not an alert
    EXPECT_TRUE(panner->targets.isNull());
}

TEST_F(OffscreenAlerts, WithoutAnAISystemDefinitionMarkersStillWork) {
    // The system from the set-up goes first and a new one is added after the AI system has left,
    // so the new one has to start without anywhere to register its step.
    engine->removeSystem(alerts);
    engine->removeSystem(engine->getSystem<te::ai::AISystem>());
    auto again = add(runtime::make<OffscreenAlertSystem>(), 14);
    auto e = alert(view(2, 0.5), {{"lifetime", Value(0)}});
    frame();
    EXPECT_NEAR(where(e).x, view(0.9, 0).x, 1e-9);
    engine->removeSystem(again);
}

// Built without the fixture, whose set-up would bring a camera. The classes are therefore
// registered here, and the engine gets just the AI and alert systems.
TEST(OffscreenAlertsAlone, WithoutACameraSystemNothingIsUpdated) {
    vesker::ui::registerUiClasses();
    auto engine = runtime::make<ecs::core::Engine>();
    test_support::TestServices game;
    auto ais = runtime::make<te::ai::AISystem>();
    engine->addSystem(ais.get(), 5, &game);
    auto alerts = runtime::make<OffscreenAlertSystem>();
    engine->addSystem(alerts.get(), 14, &game);
    alerts->init();
    // The AI system is present, so it is the lack of a camera system that keeps the step from
    // being registered.
    EXPECT_FALSE(ais->stepHandler("offscreenAlert"));
    auto e = Entity::construct();
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(7, 7);
    e->add(t);
    e->add(Component::create<OffscreenAlertComponent>());
    engine->addEntity(e.get());
    engine->update(1.0 / 60);
    // An updated marker would have been moved or had its target found inside the rectangle; the
    // unchanged place and flag show that the update passed it by.
    EXPECT_EQ(t->get_position(), Vec2(7, 7));
    EXPECT_FALSE(e->get<OffscreenAlertComponent>()->targetVisible);
    engine->removeAllEntities();
    engine->removeAllSystems();
}

TEST_F(OffscreenAlerts, TwoMarkersOnTheBorderAsDrawn) {
    auto floor = sprite("tiles", 0, layers::LAYER_FLOOR, 0, 0, 10);
    engine->addEntity(floor.get());
    auto right = alert({0, 0}, {{"targetPosition", runtime::Convert<Vec2>::to(view(1.5, 0.5))}, {"lifetime", Value(0)},
                                {"iconDefinition", definition("offscreenAlertIcon")}});
    auto corner = alert({0, 0}, {{"targetPosition", runtime::Convert<Vec2>::to(view(-0.5, -0.5))}, {"lifetime", Value(0)},
                                 {"baseTint", Value(0xFF4040)}});
    frame();
    const std::string file = picture("offscreen_alerts");
    // The right marker's pixel at 90 % of the width and the corner's at (5 %, 5 %) are drawn.
    const rendering_testing::Pixels pixels = window();
    auto px = [&](double fx, double fy) {
        // Rows in the captured pixels count from the bottom, so the fraction from the top is
        // turned round: 0.05 reads the row at 95 % of the height.
        return pixels.at(static_cast<int>(fx * kWidth), static_cast<int>((1 - fy) * kHeight));
    };
    // No marker stands at the centre of the view, so its pixel serves as the colour that the two
    // marker pixels must differ from.
    const auto background = px(0.5, 0.5);
    EXPECT_NE(px(0.9, 0.5), background) << file;
    EXPECT_NE(px(0.05, 0.05), background) << file;
}

}  // namespace
}  // namespace ui_testing
