// Hover, click resolution, the selection rule and the rubber band, over frames of synthetic
// SDL events through the real event pump: the pointer system, the trackers, the physics
// contacts between the selector and the clickables, then the selection system.
#include <map>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/core/TransformSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/ScrollViewSystem.h"
#include "platform/KeyPoll.h"
#include "runtime/Reflect.h"
#include "support/Values.h"

using geom::Vec2;
using runtime::Value;
using tarnwick::engine::physics::RigidBodyComponent;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::CameraSystem;
using tarnwick::engine::rendering::SpriteComponent;

namespace {

using test_support::ints;
using test_support::record;

// The camera shows the world at 10 pixels per unit, (0, 0) at the centre of the 64 x 48
// window: pixel (32 + 10x, 24 - 10y) is world point (x, y).
int px(double x) { return static_cast<int>(32 + 10 * x); }
int py(double y) { return static_cast<int>(24 - 10 * y); }

class ClickAndSelectTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        keys = std::make_unique<platform::KeyPoll>(stage());
        game.w = 64;
        game.h = 48;
        // Layers 0, 3 and 8 are world layers: the click layer of a body is its layer number.
        // Layer 7 is drawn on the screen (its bodies sit in the world's space here, so the one
        // pointer touches both kinds).
        game.layers = test_support::physicsLayers({{0, "world"}, {3, "world"}, {8, "world"}, {7, "screen"}});
        game.engine = engine.get();
        game.stage = &stage();
        game.keys = keys.get();
        engine->addSystem(runtime::make<PointerSystem>().get(), 2, &game);
        engine->addSystem(runtime::make<PointerTrackerSystem>().get(), 8, &game);
        engine->addSystem(runtime::make<tarnwick::engine::physics::PhysicsSystem>(1.0).get(), 9, &game);
        engine->addSystem(selection.get(), 11, &game);
        engine->addSystem(cameras.get(), 14, &game);
        engine->addSystem(runtime::make<tarnwick::engine::core::TransformSystem>().get(), 19, &game);
        engine->addSystem(runtime::make<PointerStateResetSystem>().get(), 19, &game);

        rig = Entity::construct();
        rig->add(Component::create<TransformComponent>());
        auto camera = Entity::construct();
        auto view = Component::create<TransformComponent>();
        view->localScaleFromValues(10, 10);
        camera->add(view);
        camera->add(Component::create<CameraComponent>());
        rig->addChild(camera.get());
        engine->addEntity(rig.get());

        startSystems();

        selector = Entity::construct();
        selector->add(Component::create<TransformComponent>());
        selector->add(Component::create<RigidBodyComponent>());
        selector->add(Component::create<ColliderComponent>(ball(0.05)));
        auto tracker = Component::create<PointerTrackerComponent>();
        tracker->directFollow = true;
        selector->add(tracker);
        engine->addEntity(selector.get());
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        keys.reset();
        Entity::clearEntityPools();
        Component::clearRegisteredComponentTypes();
        ApplicationTest::TearDown();
    }

    static Value ball(double radius) {
        return record({{"radius", Value(radius)},
                       {"collisionGroup", Value(1)},
                       {"collidesWith", ints({1})},
                       {"senses", ints({1})}});
    }
    // A clickable sensor disc named `name`, in the engine; its callbacks log into `log`.
    Ref<Entity> clickable(const std::string& name, Vec2 at, bool selectable = false, double radius = 0.5,
                          int bodyLayer = 0, int zIndex = 0) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->zIndex = zIndex;
        e->add(t);
        e->add(Component::create<RigidBodyComponent>(record({{"layer", Value(bodyLayer)}})));
        e->add(Component::create<ColliderComponent>(ball(radius)));
        auto c = Component::create<ClickableComponent>();
        c->callback = logger("click " + name);
        c->secondaryCallback = logger("secondary " + name);
        c->enterCallback = logger("enter " + name);
        c->leaveCallback = logger("leave " + name);
        e->add(c);
        if (selectable) e->add(Component::create<SelectableComponent>());
        engine->addEntity(e.get());
        names[e.get()] = name;
        return e;
    }
    Value logger(std::string line) {
        return Value(runtime::newFunction([this, line](runtime::Args a) {
            log.push_back(line);
            EXPECT_TRUE(!a.empty() && a[0].as<Entity>() && names[a[0].as<Entity>()] == line.substr(line.find(' ') + 1))
                << "called with its own entity";
            return Value();
        }));
    }

    // The events, then one engine update of `dt` seconds.
    void frame(double dt = 1.0 / 60) {
        app->pumpEvents();
        engine->update(dt);
    }
    void moveTo(Vec2 at) {
        pushMotion(px(at.x), py(at.y));
        frame();
    }
    void click(Vec2 at, Uint8 button = SDL_BUTTON_LEFT, double dt = 1.0 / 60) {
        pushMotion(px(at.x), py(at.y));
        platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, button, px(at.x), py(at.y));
        platform::testing::pushButton(SDL_MOUSEBUTTONUP, button, px(at.x), py(at.y));
        frame(dt);
    }
    void holdShift(bool down) {
        platform::testing::pushKey(down ? SDL_KEYDOWN : SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
        frame();
    }
    // The names of the selection, in its order.
    std::vector<std::string> selected() {
        std::vector<std::string> out;
        for (const SelectableNode* n : selection->selectedNodes) out.push_back(names[n->entity]);
        return out;
    }
    PointerTrackerComponent& tracker() { return *selector->get<PointerTrackerComponent>(); }
    Vec2 rigPosition() { return rig->get<TransformComponent>()->get_position(); }

    std::unique_ptr<platform::KeyPoll> keys;
    Ref<ClickAndSelectSystem> selection = runtime::make<ClickAndSelectSystem>();
    Ref<CameraSystem> cameras = runtime::make<CameraSystem>();
    Ref<Entity> rig;
    Ref<Entity> selector;
    std::map<const Entity*, std::string> names;
    std::vector<std::string> log;
};

TEST_F(ClickAndSelectTest, HoverFollowsTheContactsAndCallsBackInReverseListOrder) {
    auto a = clickable("a", {0, 0});
    auto b = clickable("b", {0.4, 0});
    auto far = clickable("far", {2, 0});
    moveTo({0.2, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "enter a"}));
    EXPECT_TRUE(a->get<ClickableComponent>()->over && b->get<ClickableComponent>()->over);
    EXPECT_FALSE(far->get<ClickableComponent>()->over);
    log.clear();
    moveTo({0.2, 0.05});
    EXPECT_TRUE(log.empty()) << "still over both";

    a->get<ClickableComponent>()->set_enabled(false);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"leave a"}));
    a->get<ClickableComponent>()->set_enabled(true);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"leave a", "enter a"}));
    log.clear();
    moveTo({-2, 2});
    EXPECT_EQ(log, (std::vector<std::string>{"leave b", "leave a"}));
}

TEST_F(ClickAndSelectTest, AClickLandsOnTheHigherLayerThenZIndexThenTheNearerOrigin) {
    struct Side {
        Vec2 at;
        int bodyLayer, zIndex, spriteLayer;  // spriteLayer -1: no sprite
    };
    struct Case {
        const char* what;
        Side first, second;
        const char* winner;
    } cases[] = {
        {"higher body layer", {{0, 0}, 3, 0, -1}, {{0.1, 0}, 0, 5, -1}, "first"},
        {"a sprite's layer before its body's", {{0, 0}, 3, 0, 0}, {{0.1, 0}, 0, 0, 1}, "second"},
        // 7 is the screen's layer, 8 the crew's: a button drawn over a crew member takes the click.
        {"the screen layer before every world layer", {{0, 0}, 0, 0, 7}, {{0.1, 0}, 0, 0, 8}, "first"},
        {"higher zIndex at equal layers", {{0.1, 0}, 0, 1, -1}, {{0, 0}, 0, 0, -1}, "first"},
        {"nearer origin", {{0, 0}, 0, 0, -1}, {{0.3, 0}, 0, 0, -1}, "first"},
        {"nearer origin listed later", {{0.3, 0}, 0, 0, -1}, {{0, 0}, 0, 0, -1}, "second"},
        {"exact tie: the later", {{-0.2, 0}, 0, 0, -1}, {{0.2, 0}, 0, 0, -1}, "second"},
        {"a screen sprite over a world sprite of a higher layer", {{0.3, 0}, 0, 0, 7}, {{0, 0}, 0, 5, 8}, "first"},
        {"a world sprite of a higher layer under a screen one listed later", {{0, 0}, 0, 5, 8}, {{0.3, 0}, 0, 0, 7},
         "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.what);
        std::vector<Ref<Entity>> made;
        for (const auto& [name, side] : {std::pair{"first", c.first}, std::pair{"second", c.second}}) {
            auto e = clickable(name, side.at, false, 0.5, side.bodyLayer, side.zIndex);
            if (side.spriteLayer >= 0) {
                auto sprite = Component::create<SpriteComponent>();
                sprite->layer = side.spriteLayer;
                e->add(sprite);
            }
            made.push_back(e);
        }
        moveTo({0, 0});
        log.clear();
        click({0, 0});
        EXPECT_EQ(log, (std::vector<std::string>{std::string("click ") + c.winner})) << c.what;
        EXPECT_FALSE(tracker().clicked || tracker().secondaryClicked) << "the click is consumed";
        for (auto& e : made) engine->removeEntity(e.get());
        moveTo({5, 5});
    }
}

TEST_F(ClickAndSelectTest, ClicksSelectWithShiftAddingOrRemoving) {
    struct Case {
        const char* what;
        std::vector<const char*> before;
        const char* target;  // null: empty ground
        Uint8 button;
        bool shift;
        std::vector<std::string> after;
        std::vector<std::string> calls;
    } cases[] = {
        {"plain click selects alone", {"a"}, "b", SDL_BUTTON_LEFT, false, {"b"}, {"click b"}},
        {"Shift adds", {"a"}, "b", SDL_BUTTON_LEFT, true, {"a", "b"}, {"click b"}},
        {"Shift removes a selected one", {"a", "b"}, "a", SDL_BUTTON_LEFT, true, {"b"}, {"click a"}},
        {"plain click on a selected one keeps it alone", {"a", "b"}, "a", SDL_BUTTON_LEFT, false, {"a"}, {"click a"}},
        {"empty ground clears", {"a", "b"}, nullptr, SDL_BUTTON_LEFT, false, {}, {}},
        {"Shift on empty ground keeps", {"a"}, nullptr, SDL_BUTTON_LEFT, true, {"a"}, {}},
        {"secondary on empty ground keeps", {"a"}, nullptr, SDL_BUTTON_RIGHT, false, {"a"}, {}},
        {"secondary on a crew member only calls back", {"a"}, "b", SDL_BUTTON_RIGHT, false, {"a"}, {"secondary b"}},
    };
    const std::map<std::string, Vec2> at{{"a", {-1, 0}}, {"b", {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.what);
        rig->get<TransformComponent>()->set_position({0, 0});  // a reselect centres it
        std::map<std::string, Ref<Entity>> crew;
        for (const auto& [name, where] : at) crew[name] = clickable(name, where, true, 0.3);
        for (const char* name : c.before) selection->select(crew[name].get());
        if (c.shift) holdShift(true);
        log.clear();
        click(c.target ? at.at(c.target) : Vec2(0, 2), c.button);
        if (c.shift) holdShift(false);
        std::vector<std::string> calls;
        for (const std::string& line : log)
            if (line.rfind("enter", 0) != 0 && line.rfind("leave", 0) != 0) calls.push_back(line);
        EXPECT_EQ(selected(), c.after) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        for (const auto& [name, e] : crew) EXPECT_EQ(e->get<SelectableComponent>()->selected,
                                                     std::find(c.after.begin(), c.after.end(), name) != c.after.end())
                                           << c.what << ": " << name;
        for (auto& [name, e] : crew) engine->removeEntity(e.get());
        EXPECT_TRUE(selection->selectedNodes.empty()) << "removed entities leave the selection";
    }
}

TEST_F(ClickAndSelectTest, AQuickReselectCentresTheCameraRig) {
    struct Case {
        int idleFrames;  // of 0.25 s between the two clicks
        bool centred;
    } cases[] = {{0, true}, {1, false}};  // the second click comes 0.25 s, then exactly 0.5 s later
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        rig->get<TransformComponent>()->set_position({0, 0});
        auto crew = clickable("crew", {1, 0.5}, true, 0.3);
        auto other = clickable("other", {-1, 0}, true, 0.3);
        selection->select(other.get());
        click({1, 0.5});
        ASSERT_EQ(selected(), (std::vector<std::string>{"crew"}));
        for (int i = 0; i < c.idleFrames; ++i) frame(0.25);
        click({1, 0.5}, SDL_BUTTON_LEFT, 0.25);
        EXPECT_EQ(rigPosition() == Vec2(1, 0.5), c.centred) << c.idleFrames;
        EXPECT_EQ(selected(), (std::vector<std::string>{"crew"}));
        EXPECT_EQ(crew->get<SelectableComponent>()->selectedTime, 0) << "restarted by the reselect";
        engine->removeEntity(crew.get());
        engine->removeEntity(other.get());
    }
}

TEST_F(ClickAndSelectTest, ADisabledSelectableKeepsItsPlaceButIsListedOnce) {
    auto a = clickable("a", {0, 0}, true, 0.3);
    click({0, 0});
    a->get<SelectableComponent>()->set_enabled(false);
    frame();
    EXPECT_FALSE(a->get<SelectableComponent>()->selected);
    EXPECT_EQ(selected(), (std::vector<std::string>{"a"}));
    a->get<SelectableComponent>()->set_enabled(true);
    holdShift(true);
    click({0, 0});
    EXPECT_EQ(selected(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(a->get<SelectableComponent>()->selected);
}

TEST_F(ClickAndSelectTest, IndicatorsFadeOrHideWithTheSelection) {
    auto indicator = record({{"components", Value(runtime::newArray({record({{"c", Value(runtime::ClassValue::of(SpriteComponent::staticClass()))}})}))}});
    struct Case {
        double deselectedAlpha;
        bool startSelected;
    } cases[] = {{0.25, false}, {0, false}, {0.25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto e = Entity::construct();
        e->add(Component::create<TransformComponent>());
        e->add(Component::create<ColliderComponent>());
        auto s = Component::create<SelectableComponent>();
        s->indicatorDefinition = indicator;
        s->deselectedAlpha = c.deselectedAlpha;
        s->selected = c.startSelected;
        e->add(s);
        engine->addEntity(e.get());
        // The indicator as data and scripts reach it: by name.
        Ref<Entity> shown(runtime::getField(Value(s), "indicator").as<Entity>());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown, s->indicator);
        ASSERT_TRUE(shown->get<SpriteComponent>());
        EXPECT_EQ(shown->parent(), e.get());
        EXPECT_TRUE(shown->alive);
        auto& sprite = *shown->get<SpriteComponent>();
        auto look = [&] { return c.deselectedAlpha == 0 ? (sprite.get_visible() ? 1.0 : 0.0) : sprite.get_alpha(); };
        EXPECT_EQ(look(), c.startSelected ? 1.0 : c.deselectedAlpha);
        EXPECT_EQ(selection->selectedNodes.size(), c.startSelected ? 1u : 0u);
        selection->toggleSelection(e.get());
        EXPECT_EQ(look(), 1.0) << "selected, or reselected";
        selection->clear();
        EXPECT_EQ(look(), c.deselectedAlpha);
        engine->removeEntity(e.get());
        EXPECT_FALSE(shown->alive);
        EXPECT_TRUE(runtime::getField(Value(s), "indicator").isNull());
    }
}

TEST_F(ClickAndSelectTest, SelectNextStepsAndWraps) {
    auto a = clickable("a", {-2, 0}, true);
    auto b = clickable("b", {0, 0}, true);
    auto c = clickable("c", {2, 0}, true);
    std::vector<std::vector<std::string>> steps;
    for (int i = 0; i < 4; ++i) {
        selection->selectNext();
        steps.push_back(selected());
    }
    EXPECT_EQ(steps, (std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c"}, {"a"}}));
    engine->removeEntity(b.get());
    engine->removeEntity(c.get());
    selection->selectNext();
    EXPECT_EQ(selected(), (std::vector<std::string>{"a"})) << "a single selected one stays";
}

// The scroll views reach the collider, the body and the clickable through the views they
// implement.
TEST(ClickableComponentTest, TheScrollViewsReachTheComponentsThroughTheirViews) {
    auto window = ecs::core::Entity::construct();
    auto collider = Component::create<ColliderComponent>();
    collider->addBox(3, 5);
    window->add(collider);
    window->add(Component::create<RigidBodyComponent>());
    auto clickable = Component::create<ClickableComponent>();
    window->add(clickable);
    EXPECT_EQ(tarnwick::engine::rendering::ScrollViewSystem::colliderHeight(*window), 5);
    EXPECT_TRUE(window->find<tarnwick::engine::core::RigidBodyView>());
    window->find<tarnwick::engine::core::ClickableView>()->setHoverCallbacks(Value(1), Value(2));
    EXPECT_EQ(clickable->enterCallback, Value(1));
    EXPECT_EQ(clickable->leaveCallback, Value(2));
}

// --- Rubber band --------------------------------------------------------------------------

TEST_F(ClickAndSelectTest, TheRubberBandSelectsTheSelectableClickablesInItsBox) {
    struct Case {
        const char* what;
        Vec2 from, to;
        bool shift;
        std::vector<std::string> after;
        int paintButton = PointerTrackerComponent::PRIMARY;
        Uint8 button = SDL_BUTTON_LEFT;
    } cases[] = {
        {"replaces the selection", {-1.5, 1.5}, {1.5, -0.5}, false, {"a", "edge"}},
        {"Shift keeps it", {-1.5, 1.5}, {1.5, -0.5}, true, {"old", "a", "edge"}},
        {"dragged up and left, the same box", {1.5, -0.5}, {-1.5, 1.5}, false, {"a", "edge"}},
        {"without moving it is a click on the ground", {-1.5, 1.5}, {-1.5, 1.5}, false, {}},
        {"the secondary button", {-1.5, 1.5}, {1.5, -0.5}, false, {"a", "edge"}, PointerTrackerComponent::SECONDARY,
         SDL_BUTTON_RIGHT},
        {"the middle button", {-1.5, 1.5}, {1.5, -0.5}, false, {"a", "edge"}, PointerTrackerComponent::MIDDLE,
         SDL_BUTTON_MIDDLE},
        {"another button than the tracker's", {-1.5, 1.5}, {1.5, -0.5}, false, {"old"},
         PointerTrackerComponent::PRIMARY, SDL_BUTTON_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.what);
        tracker().paintSelectWhenDown = c.paintButton;
        const bool paints = c.paintButton == PointerTrackerComponent::PRIMARY ? c.button == SDL_BUTTON_LEFT
                            : c.paintButton == PointerTrackerComponent::SECONDARY ? c.button == SDL_BUTTON_RIGHT
                                                                                    : c.button == SDL_BUTTON_MIDDLE;
        auto a = clickable("a", {0, 0}, true, 0.2);
        auto edge = clickable("edge", {1.5, 1}, true, 0.2);  // on the box's right edge
        auto plain = clickable("plain", {0.5, 0.5}, false, 0.2);  // not selectable
        auto outside = clickable("outside", {2, 0}, true, 0.2);
        auto old = clickable("old", {-2, -2}, true, 0.2);
        auto notClickable = Entity::construct();
        notClickable->add(Component::create<TransformComponent>());
        notClickable->add(Component::create<ColliderComponent>());
        notClickable->add(Component::create<SelectableComponent>());
        engine->addEntity(notClickable.get());
        selection->select(old.get());

        if (c.shift) holdShift(true);
        pushMotion(px(c.from.x), py(c.from.y));
        platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, c.button, px(c.from.x), py(c.from.y));
        frame();
        EXPECT_EQ(tracker().hasPaintStart, paints) << c.what;
        EXPECT_TRUE(selection->canvas->outlines.empty()) << c.what << ": pending, nothing drawn";
        const Vec2 mid = (c.from + c.to) * 0.5;
        moveTo(mid);
        const bool moved = paints && c.from != c.to;
        ASSERT_EQ(selection->canvas->outlines.size(), moved ? 1u : 0u) << c.what;
        if (moved) {
            const auto& o = selection->canvas->outlines[0];
            EXPECT_EQ(o.color, 0xFFFFFF);
            EXPECT_EQ(o.thickness, 2.0);
            EXPECT_NEAR(o.x, px(c.from.x), 1e-9);
            EXPECT_NEAR(o.y, py(c.from.y), 1e-9);
            EXPECT_NEAR(o.width, px(mid.x) - px(c.from.x), 1e-9) << "negative when dragged leftwards";
            EXPECT_NEAR(o.height, py(mid.y) - py(c.from.y), 1e-9);
        }
        pushMotion(px(c.to.x), py(c.to.y));
        platform::testing::pushButton(SDL_MOUSEBUTTONUP, c.button, px(c.to.x), py(c.to.y));
        frame();
        EXPECT_EQ(selection->canvas->outlines.size(), moved ? 1u : 0u) << c.what << ": drawn in the release frame";
        EXPECT_FALSE(tracker().hasPaintStart || tracker()._paintingStarted) << c.what;
        if (c.shift) holdShift(false);
        EXPECT_EQ(selected(), c.after) << c.what;
        EXPECT_FALSE(notClickable->get<SelectableComponent>()->selected) << c.what;
        frame();
        EXPECT_TRUE(selection->canvas->outlines.empty()) << c.what << ": cleared the frame after";
        for (auto* e : {a.get(), edge.get(), plain.get(), outside.get(), old.get(), notClickable.get()})
            engine->removeEntity(e);
    }
}

TEST_F(ClickAndSelectTest, ABandThatCrossedTheThresholdStaysStartedBackAtItsStart) {
    tracker().paintSelectWhenDown = PointerTrackerComponent::PRIMARY;
    auto a = clickable("a", {0, 0}, true, 0.2);
    moveTo({0, 0});
    platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, px(0), py(0));
    frame();
    moveTo({1, 1});
    EXPECT_TRUE(tracker()._paintingStarted);
    moveTo({0, 0});
    EXPECT_EQ(selection->canvas->outlines.size(), 1u) << "still drawn";
    platform::testing::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, px(0), py(0));
    frame();
    EXPECT_EQ(selected(), (std::vector<std::string>{"a"})) << "the box of one point holds a's origin";
}

TEST_F(ClickAndSelectTest, WithoutAPaintButtonNoBandStarts) {
    auto a = clickable("a", {0, 0}, true, 0.2);
    moveTo({-1, 1});
    platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, px(-1), py(1));
    frame();
    moveTo({1, -1});
    EXPECT_FALSE(tracker().hasPaintStart);
    EXPECT_TRUE(selection->canvas->outlines.empty());
}

// --- Callbacks that change the lists ------------------------------------------------------

TEST_F(ClickAndSelectTest, AHoverCallbackMayRemoveAClickableStillWaitingForItsCallback) {
    auto a = clickable("a", {0, 0});
    auto b = clickable("b", {0.2, 0});
    // b's enter callback runs first and takes a out of the engine.
    b->get<ClickableComponent>()->enterCallback = Value(runtime::newFunction([&](runtime::Args) {
        log.push_back("enter b");
        engine->removeEntity(a.get());
        return Value();
    }));
    moveTo({0.1, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"enter b"}));

    // The same outside an engine update, where a removed node is recycled at once: d leaves
    // and c enters in one pass, d's callback first.
    moveTo({-3, -3});
    auto c = clickable("c", {3, 3});
    auto d = clickable("d", {5, 3});
    d->get<ClickableComponent>()->over = true;
    d->get<ClickableComponent>()->leaveCallback = Value(runtime::newFunction([&](runtime::Args) {
        log.push_back("leave d");
        engine->removeEntity(c.get());
        c = nullptr;
        return Value();
    }));
    c->get<ColliderComponent>()->collidingWithEntities.push_back(selector.get());
    log.clear();
    selection->handleEnterAndLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"leave d"}));
}

TEST_F(ClickAndSelectTest, AClickCallbackMayRemoveItsEntityAndTheSelector) {
    auto a = clickable("a", {0, 0}, true, 0.3);
    auto other = clickable("other", {2, 2}, true, 0.3);
    selection->select(other.get());
    moveTo({0, 0});
    a->get<ClickableComponent>()->callback = Value(runtime::newFunction([&](runtime::Args) {
        log.push_back("click a");
        engine->removeEntity(a.get());
        engine->removeEntity(selector.get());
        a = nullptr;
        selector = nullptr;
        return Value();
    }));
    // Outside an engine update the removed nodes are recycled at once.
    Ref<PointerTrackerComponent> held(&tracker());
    held->clicked = true;
    log.clear();
    selection->handleClicks();
    EXPECT_EQ(log, (std::vector<std::string>{"click a"}));
    EXPECT_TRUE(selected().empty()) << "a left: the click only deselects the others";
    EXPECT_FALSE(held->clicked) << "the click is still consumed";
    frame();
}

TEST_F(ClickAndSelectTest, ACallbackMayTakeTheSystemOutOfTheEngine) {
    for (bool onClick : {false, true}) {
        SCOPED_TRACE(onClick ? "click callback" : "enter callback");
        engine->addSystem(selection.get(), 11, &game);
        selection->init();
        auto a = clickable("a", {0.1, 0}, true, 0.3);
        auto b = clickable("b", {0, 0}, true, 0.3);  // nearer the click, last in the list
        const Value leave(runtime::newFunction([&](runtime::Args) {
            log.push_back("leaves");
            engine->removeSystem(selection.get());  // a button that ends the scene
            return Value();
        }));
        (onClick ? b->get<ClickableComponent>()->callback : b->get<ClickableComponent>()->enterCallback) = leave;
        log.clear();
        click({0, 0});
        EXPECT_EQ(log, onClick ? (std::vector<std::string>{"enter b", "enter a", "leaves"})
                               : (std::vector<std::string>{"leaves"}));
        EXPECT_EQ(selection->canvas, nullptr);
        frame();
        engine->removeEntity(a.get());
        engine->removeEntity(b.get());
    }
}

}  // namespace

namespace {

// The quick keys go through the real selection system, found by its class name.
TEST_F(ClickAndSelectTest, QuickKeysSelectThroughTheSelectionSystem) {
    auto quick = runtime::make<KeyboardSelectionSystem>();
    engine->addSystem(quick.get(), 11, &game);
    quick->init();
    auto a = clickable("a", {-1, 0}, true);
    auto b = clickable("b", {1, 0}, true);
    auto key = [&](SDL_Keycode sym, SDL_Scancode scan) {
        platform::testing::pushKey(SDL_KEYDOWN, sym, scan);
        frame();
        platform::testing::pushKey(SDL_KEYUP, sym, scan);
        frame();
    };
    key(SDLK_1, SDL_SCANCODE_1);
    EXPECT_EQ(selected(), (std::vector<std::string>{"a"}));
    key(SDLK_2, SDL_SCANCODE_2);
    EXPECT_EQ(selected(), (std::vector<std::string>{"b"}));
    platform::testing::pushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    key(SDLK_1, SDL_SCANCODE_1);
    EXPECT_EQ(selected(), (std::vector<std::string>{"b", "a"}));
    platform::testing::pushKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    key(SDLK_TAB, SDL_SCANCODE_TAB);
    EXPECT_EQ(selected().size(), 1u);
}

}  // namespace
