// Pick-up, carry and drop of selected draggable entities by the primary button, over frames
// of synthetic mouse events.
#include "ControlFixture.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"

namespace {

// The systems are added at priorities 2, 8, 12 and 19, so within one update the pointer record is
// read, copied to the trackers, used by the drag system and only then reset. Dragging therefore
// sees a press in the same update it arrives in. What lies under the pointer is not worked out
// from positions: draggable() writes it into the dragger's collider by hand.
class DragTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        for (const runtime::Class* c : {&TransformComponent::staticClass(), &ColliderComponent::staticClass(),
                                        &PointerTrackerComponent::staticClass(), &SelectableComponent::staticClass(),
                                        &DraggableComponent::staticClass()})
            Component::registerComponentType(*c);
        game.stage = &stage();
        engine->addSystem(runtime::make<PointerSystem>().get(), 2, &game);
        engine->addSystem(runtime::make<PointerTrackerSystem>().get(), 8, &game);
        engine->addSystem(drag.get(), 12, &game);
        engine->addSystem(runtime::make<PointerStateResetSystem>().get(), 19, &game);
        startSystems();
        dragger = Entity::construct();
        dragger->add(Component::create<TransformComponent>());
        dragger->add(Component::create<ColliderComponent>());
        dragger->add(Component::create<PointerTrackerComponent>());
        engine->addEntity(dragger.get());
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        // The component types are registered on the class, not on the engine, so they would
        // outlast this fixture's engine if they were not cleared here.
        Component::clearRegisteredComponentTypes();
        ApplicationTest::TearDown();
    }
    Ref<Entity> draggable(bool selected, bool underPointer) {
        auto e = Entity::construct();
        e->add(Component::create<TransformComponent>());
        e->add(Component::create<ColliderComponent>());
        auto s = Component::create<SelectableComponent>();
        s->selected = selected;
        e->add(s);
        e->add(Component::create<DraggableComponent>());
        engine->addEntity(e.get());
        // Entities land in the list in the order of the draggable() calls, and that order decides
        // which selected one counts as the first.
        if (underPointer) dragger->get<ColliderComponent>()->collidingWithEntities.push_back(e.get());
        return e;
    }
    void frame(std::initializer_list<Uint32> buttons) {
        // All events are queued before the single pump, so a press and a release passed together
        // reach the same update.
        for (Uint32 type : buttons) platform::testing::pushButton(type, SDL_BUTTON_LEFT, 5, 5);
        app->pumpEvents();
        engine->update(0.016);
    }
    // Needs both signs of a carry, the flag and the added tracker. A false result can mean that
    // just one is missing, so the drop after a release is checked on each separately.
    static bool carried(const Ref<Entity>& e) {
        return e->get<DraggableComponent>()->currentlyDragged && e->get<PointerTrackerComponent>();
    }

    Ref<PointerDragSystem> drag = runtime::make<PointerDragSystem>();
    Ref<Entity> dragger;
};

TEST_F(DragTest, PressPicksUpTheFirstSelectedEntityUnderThePointerAndReleaseDropsIt) {
    auto unselected = draggable(false, true);
    auto first = draggable(true, true);
    auto second = draggable(true, true);
    frame({SDL_MOUSEBUTTONDOWN});
    EXPECT_FALSE(carried(unselected));
    EXPECT_TRUE(carried(first));
    EXPECT_FALSE(carried(second));  // one per press
    EXPECT_TRUE(first->get<PointerTrackerComponent>()->directFollow);
    // No event this time: the button is still held, and the entity has to stay carried without a
    // new press.
    frame({});
    EXPECT_TRUE(carried(first));
    frame({SDL_MOUSEBUTTONUP});
    EXPECT_FALSE(first->get<DraggableComponent>()->currentlyDragged);
    EXPECT_EQ(first->get<PointerTrackerComponent>(), nullptr);
}

TEST_F(DragTest, DeselectingTheCarriedEntityPutsItDown) {
    auto e = draggable(true, true);
    frame({SDL_MOUSEBUTTONDOWN});
    ASSERT_TRUE(carried(e));
    // The button stays down here, so the lost selection alone has to end the carry.
    e->get<SelectableComponent>()->selected = false;
    frame({});
    EXPECT_FALSE(carried(e));
}

TEST_F(DragTest, PressAndReleaseInOneFrameCarriesNothing) {
    auto e = draggable(true, true);
    // By the time the update runs the button is already up again, so nothing may be picked up, and
    // the system's own flag must not stay set either.
    frame({SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
    EXPECT_FALSE(carried(e));
    EXPECT_FALSE(drag->currentlyDragging);
}

}  // namespace
