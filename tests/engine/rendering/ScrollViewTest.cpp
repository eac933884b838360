// Scroll views: elements entering and leaving the engine as the window moves, and scrolling
// gated by the hover (arrow keys and the wheel), within the content.
#include <gtest/gtest.h>

#include "ecs/Ecs.h"
#include "engine/core/ComponentViews.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/ScrollViewSystem.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "support/TestServices.h"

namespace scroll_testing {

using tarnwick::engine::Component;

// Stand-ins of the physics and pointer components, with the views the system finds them by.
struct Collider : Component, tarnwick::engine::core::ColliderView {
    QUENDREL_CLASS(Collider)
public:
    double minY = 0, maxY = 0;
    Bounds colliderBounds() const override { return {0, 0, minY, maxY}; }
};
struct Body : Component, tarnwick::engine::core::RigidBodyView {
    QUENDREL_CLASS(Body)
};
struct Clickable : Component, tarnwick::engine::core::ClickableView {
    QUENDREL_CLASS(Clickable)
public:
    void setHoverCallbacks(runtime::Value enter, runtime::Value leave) override {
        enterCallback = std::move(enter);
        leaveCallback = std::move(leave);
    }
    runtime::Value enterCallback, leaveCallback;
};
QUENDREL_DEFINE_CLASS(Collider, "scroll_testing.Collider", &Component::staticClass(), [](auto&) {})
QUENDREL_DEFINE_CLASS(Body, "scroll_testing.Body", &Component::staticClass(), [](auto&) {})
QUENDREL_DEFINE_CLASS(Clickable, "scroll_testing.Clickable", &Component::staticClass(), [](auto&) {})

}  // namespace scroll_testing

namespace tarnwick::engine::rendering {
namespace {

using namespace scroll_testing;
using runtime::Ref;
using runtime::Value;

Ref<Collider> collider(double height) {
    auto c = Component::create<Collider>();
    c->minY = -height / 2;
    c->maxY = height / 2;
    return c;
}

class ScrollViewTest : public testing::Test {
protected:
    void SetUp() override {
        core::registerCoreClasses();
        registerTextClasses();
        game.stage = &stage;
        engine = runtime::make<ecs::core::Engine>();
        scroll = runtime::make<ScrollViewSystem>();
        engine->addSystem(scroll.get(), 14, &game);
        // A window 10 high with 5 elements 4 high; one child without a collider is no element.
        window = ecs::core::Entity::construct();
        window->add(Component::create<core::TransformComponent>());
        window->add(Component::create<ScrollViewParentComponent>());
        window->add(collider(10));
        window->add(Component::create<Body>());
        window->add(Component::create<Clickable>());
        for (int k = 0; k < 5; ++k) {
            auto element = ecs::core::Entity::construct({}, window.get());
            element->add(Component::create<core::TransformComponent>());
            element->add(collider(4));
            elements.push_back(element.get());
        }
        ecs::core::Entity::construct({}, window.get())->add(Component::create<core::TransformComponent>());
        engine->addEntity(window.get());
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
    }
    ScrollViewParentComponent& view() { return *window->get<ScrollViewParentComponent>(); }
    void hover(bool in) {
        const Value cb = in ? window->get<Clickable>()->enterCallback : window->get<Clickable>()->leaveCallback;
        runtime::callFunction(Value(), cb, {});
    }
    std::vector<bool> shown() {
        std::vector<bool> out;
        for (auto* e : elements) out.push_back(e->alive);
        return out;
    }
    void key(int code) {
        platform::StageEvent ev(platform::events::KEY_DOWN);
        ev.keyCode = code;
        stage.dispatchEvent(ev);
    }
    void wheel(int delta) {
        platform::StageEvent ev(platform::events::MOUSE_WHEEL);
        ev.delta = delta;
        stage.dispatchEvent(ev);
    }

    platform::Stage stage;
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine;
    Ref<ScrollViewSystem> scroll;
    Ref<ecs::core::Entity> window;
    std::vector<ecs::core::Entity*> elements;
};

TEST_F(ScrollViewTest, ElementsInsideTheWindowAreInTheEngine) {
    EXPECT_EQ(view().height, 10);
    EXPECT_EQ(view().offset, -5);
    engine->update(0.01);
    EXPECT_EQ(view().childHeight, 4);
    EXPECT_EQ(view().children.size(), 5u);
    EXPECT_EQ(view().contentHeight, 20);
    // Local y = offset + 4k: -5, -1, 3, 7, 11; inside is [-5, 5], the edge included.
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, false}));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(elements[static_cast<std::size_t>(k)]->get<core::TransformComponent>()->get_localPosition().y,
                  -5 + 4 * k);

    // The window moves down the list: the first elements leave, later ones come in.
    view().offset = -13;  // -13, -9, -5, -1, 3
    engine->update(0.01);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(elements[0]->parent(), nullptr) << "left with its parent link";
    view().offset = -5;
    engine->update(0.01);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(elements[0]->parent(), window.get()) << "back under the window";
}

TEST_F(ScrollViewTest, ScrollingNeedsTheHoverAndStaysWithinTheContent) {
    engine->update(0.01);
    // Not hovered: keys and the wheel do nothing, and the key is dropped.
    key(40);
    engine->update(0.01);
    EXPECT_EQ(view().offset, -5);
    EXPECT_EQ(scroll->currentDelta, 0);

    hover(true);
    EXPECT_TRUE(view().isActive);
    key(40);  // Down: offset −1000 × dt
    engine->update(0.001);
    EXPECT_NEAR(view().offset, -6, 1e-9);
    key(38);  // Up: back
    engine->update(0.001);
    EXPECT_NEAR(view().offset, -5, 1e-9);
    wheel(-2);  // 2 notches × 700 × dt
    key(38);    // the latest event of the frame counts
    engine->update(0.001);
    EXPECT_NEAR(view().offset, -4, 1e-9);
    wheel(-2);
    engine->update(0.001);
    EXPECT_NEAR(view().offset, -5.4, 1e-9);

    // Down to the end: the offset stops once the last element is in (one step may overshoot).
    for (int i = 0; i < 100; ++i) {
        key(40);
        engine->update(0.01);
    }
    EXPECT_LT(view().offset, -12);
    EXPECT_GT(view().offset, -25);
    EXPECT_TRUE(elements[4]->alive);
    hover(false);
    EXPECT_FALSE(view().isActive);

    engine->removeEntity(window.get());
    EXPECT_TRUE(window->get<Clickable>()->enterCallback.isNull());
    EXPECT_TRUE(window->get<Clickable>()->leaveCallback.isNull());
}

// What data and scripts reach by name: the view's element list (null until collected, and
// collected again once written null), an element's `setParent`, and the element node.
TEST_F(ScrollViewTest, TheListAndItsElementsAreReachedByName) {
    const Value v(&view());
    EXPECT_TRUE(runtime::getField(v, "children").isNull());
    engine->update(0.01);
    const Value children = runtime::getField(v, "children");
    ASSERT_TRUE(children.as<runtime::Array>());
    ASSERT_EQ(children.as<runtime::Array>()->length(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(children.as<runtime::Array>()->get(k).as<ecs::core::Entity>(), elements[static_cast<std::size_t>(k)]);

    // A list of its own: the next placement stacks those two, in that order.
    runtime::setField(v, "children", Value(runtime::newArray({Value(elements[4]), Value(elements[1])})));
    engine->update(0.01);
    EXPECT_EQ(view().contentHeight, 8);
    EXPECT_EQ(elements[4]->get<core::TransformComponent>()->get_localPosition().y, -5);
    EXPECT_EQ(elements[1]->get<core::TransformComponent>()->get_localPosition().y, -1);
    runtime::setField(v, "children", Value());
    engine->update(0.01);
    // Collected again from the window's children: the element that left the window with its
    // parent link (the fourth) is no longer one of them.
    EXPECT_EQ(view().contentHeight, 16);

    // An element marked for data, and its node.
    auto mark = Component::create<ScrollViewElementComponent>();
    elements[0]->add(mark.get());
    const Value args[] = {v};
    runtime::callFunction(Value(mark), runtime::getProperty(Value(mark), "setParent"), args);
    EXPECT_EQ(runtime::getField(Value(mark), "parent").as<ScrollViewParentComponent>(), &view());
    EXPECT_EQ(mark->toString(), "ScrollViewElement - ScrollViewParent");
    EXPECT_EQ(ScrollElementNode::nodeClass().name(), "tarnwick.engine.rendering.ScrollElementNode");
    std::vector<std::string> fields;
    for (const auto& f : ScrollElementNode::nodeClass().fields()) fields.push_back(f.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"transform", "scrollElement"}));
    auto& nodes = engine->getNodeList<ScrollElementNode>();
    ASSERT_TRUE(nodes.head);
    EXPECT_EQ(nodes.head->entity, elements[0]);
    EXPECT_EQ(nodes.head->next, nullptr);
    // The mark and the view now hold each other through the view's list: the game's cycle
    // collector frees such a pair (tests/engine/navigation/HeldCyclesTest.cpp), which this
    // binary does not run.
    mark->setParent(nullptr);
}

TEST(ScrollViewSystem, RemovingTheSystemStopsListening) {
    platform::Stage stage;
    test_support::TestServices game;
    game.stage = &stage;
    auto engine = runtime::make<ecs::core::Engine>();
    auto scroll = runtime::make<ScrollViewSystem>();
    engine->addSystem(scroll.get(), 14, &game);
    EXPECT_EQ(stage.listenerCount(platform::events::KEY_DOWN), 1u);
    EXPECT_EQ(stage.listenerCount(platform::events::MOUSE_WHEEL), 1u);
    engine->removeAllSystems();
    EXPECT_EQ(stage.listenerCount(platform::events::KEY_DOWN), 0u);
    EXPECT_EQ(stage.listenerCount(platform::events::MOUSE_WHEEL), 0u);
}

}  // namespace
}  // namespace tarnwick::engine::rendering
