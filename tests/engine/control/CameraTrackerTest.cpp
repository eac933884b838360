// Camera drags: the camera's own pointer tracker switched on by a press that grabs nothing and
// off at the release, over frames of synthetic mouse events.
#include <vector>

#include "ControlFixture.h"
#include "engine/control/CameraTrackerRemover.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"

using tarnwick::engine::rendering::CameraComponent;

namespace {

class CameraTrackerTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        game.stage = &stage();
        // The numbers follow the path of a press: pointer input, tracking, grabbing entities, then
        // the remover, and the reset of the pointer state last. The remover has to come after the
        // drag system, because it leaves the camera alone when the press has grabbed an entity.
        engine->addSystem(runtime::make<PointerSystem>().get(), 2, &game);
        engine->addSystem(runtime::make<PointerTrackerSystem>().get(), 8, &game);
        engine->addSystem(runtime::make<PointerDragSystem>().get(), 12, &game);
        engine->addSystem(remover.get(), 13, &game);
        engine->addSystem(runtime::make<PointerStateResetSystem>().get(), 19, &game);
        startSystems();
        // The entity that does the grabbing: what its collider lists as colliding is what a press
        // can pick up.
        dragger = Entity::construct();
        dragger->add(Component::create<TransformComponent>());
        dragger->add(Component::create<ColliderComponent>());
        dragger->add(Component::create<PointerTrackerComponent>());
        engine->addEntity(dragger.get());
        camera = addCamera(PointerTrackerComponent::PRIMARY);
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        ApplicationTest::TearDown();
    }
    // Builds a camera whose tracker starts disabled, the state between drags. The button given as
    // translateOnlyWhenDown is also the one whose press and release the remover answers to.
    Ref<Entity> addCamera(int button) {
        auto e = Entity::construct();
        e->add(Component::create<TransformComponent>());
        e->add(Component::create<CameraComponent>());
        auto tracker = Component::create<PointerTrackerComponent>();
        tracker->translateOnlyWhenDown = button;
        tracker->set_enabled(false);
        e->add(tracker);
        engine->addEntity(e.get());
        return e;
    }
    PointerTrackerComponent& cameraTracker() { return *camera->get<PointerTrackerComponent>(); }
    // One frame: the buttons are queued in the given order, pumped together and followed by a
    // single update. An empty list is a frame in which nothing is pressed or released.
    void frame(const std::vector<std::pair<Uint32, Uint8>>& buttons) {
        for (auto [type, button] : buttons) platform::testing::pushButton(type, button, 5, 5);
        app->pumpEvents();
        engine->update(0.016);
    }

    // Kept as a member because the tests read and reset its state; the other systems are reached
    // through the engine alone.
    Ref<CameraTrackerRemover> remover = runtime::make<CameraTrackerRemover>();
    Ref<Entity> dragger, camera;
};

constexpr Uint32 DOWN = SDL_MOUSEBUTTONDOWN, UP = SDL_MOUSEBUTTONUP;
constexpr Uint8 LEFT_BUTTON = SDL_BUTTON_LEFT, RIGHT_BUTTON = SDL_BUTTON_RIGHT, MIDDLE_BUTTON = SDL_BUTTON_MIDDLE;

TEST_F(CameraTrackerTest, TheModeButtonStartsAndEndsACameraDrag) {
    using Frame = std::vector<std::pair<Uint32, Uint8>>;
    struct Case {
        const char* name;
        int mode;
        // A press and release within one frame leave the drag on, and it stays on through the
        // empty frame after it. In the middle-button case the left button's release changes
        // nothing, and the drag ends with the middle button's own.
        std::vector<Frame> frames;
        std::vector<bool> dragging;  // after each frame; the tracker is enabled alike
    } cases[] = {
        {"press, hold, release", PointerTrackerComponent::PRIMARY, {{{DOWN, LEFT_BUTTON}}, {}, {{UP, LEFT_BUTTON}}}, {true, true, false}},
        {"press and release in one frame start a drag", PointerTrackerComponent::PRIMARY,
         {{{DOWN, LEFT_BUTTON}, {UP, LEFT_BUTTON}}, {}}, {true, true}},
        {"secondary", PointerTrackerComponent::SECONDARY, {{{DOWN, LEFT_BUTTON}}, {{DOWN, RIGHT_BUTTON}}, {{UP, RIGHT_BUTTON}}},
         {false, true, false}},
        {"middle", PointerTrackerComponent::MIDDLE, {{{DOWN, MIDDLE_BUTTON}}, {{UP, LEFT_BUTTON}}, {{UP, MIDDLE_BUTTON}}},
         {true, true, false}},
        {"no button never switches", PointerTrackerComponent::NONE, {{{DOWN, LEFT_BUTTON}}, {{UP, LEFT_BUTTON}}}, {false, false}},
    };
    for (const Case& c : cases) {
        // A case may end with its drag still on, so both halves of the state, the remover's flag
        // and the tracker, are set back by hand.
        remover->currentlyDragging = false;
        cameraTracker().set_enabled(false);
        cameraTracker().translateOnlyWhenDown = c.mode;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            frame(c.frames[i]);
            EXPECT_EQ(remover->currentlyDragging, c.dragging[i]) << c.name << ", frame " << i;
            EXPECT_EQ(cameraTracker().enabled(), c.dragging[i]) << c.name << ", frame " << i;
        }
    }
}

// The carried entity is selected, draggable and listed in the dragger's collisions, which together
// let the press grab it.
TEST_F(CameraTrackerTest, APressThatGrabsAnEntityLeavesTheCameraAlone) {
    auto carried = Entity::construct();
    carried->add(Component::create<TransformComponent>());
    carried->add(Component::create<ColliderComponent>());
    auto selectable = Component::create<SelectableComponent>();
    selectable->selected = true;
    carried->add(selectable);
    carried->add(Component::create<DraggableComponent>());
    engine->addEntity(carried.get());
    dragger->get<ColliderComponent>()->collidingWithEntities.push_back(carried.get());

    frame({{DOWN, LEFT_BUTTON}});
    // Checks the premise first: without a grab, the expectations on the camera below would say
    // nothing.
    ASSERT_TRUE(carried->get<DraggableComponent>()->currentlyDragged);
    EXPECT_FALSE(remover->currentlyDragging);
    EXPECT_FALSE(cameraTracker().enabled());
    // The release that drops the entity must not switch the camera's tracker on either.
    frame({{UP, LEFT_BUTTON}});
    EXPECT_FALSE(cameraTracker().enabled());
}

// Adding a second camera makes it the remover's current one, so the press enables its tracker and
// not the first camera's.
TEST_F(CameraTrackerTest, TheLatestCameraIsSwitchedAndLetGoOfWhenItLeaves) {
    auto second = addCamera(PointerTrackerComponent::PRIMARY);
    ASSERT_EQ(remover->cameraNode->entity, second.get());
    frame({{DOWN, LEFT_BUTTON}});
    EXPECT_TRUE(second->get<PointerTrackerComponent>()->enabled());
    EXPECT_FALSE(cameraTracker().enabled());

    engine->removeEntity(second.get());
    second = nullptr;  // gone for good
    // The remover doesn't fall back to the first camera, although that one is still in the engine.
    EXPECT_EQ(remover->cameraNode, nullptr);
    // With no camera node, neither the release nor a new press reaches a tracker, so the flag set
    // by the first press is still true at the end.
    frame({{UP, LEFT_BUTTON}});
    frame({{DOWN, LEFT_BUTTON}});
    EXPECT_FALSE(cameraTracker().enabled());
    EXPECT_TRUE(remover->currentlyDragging);  // the drag state stays as it was
}

}  // namespace
