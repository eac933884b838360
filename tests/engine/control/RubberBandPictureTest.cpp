// The rubber band over a rendered scene: dragged with synthetic mouse events through the event
// pump, drawn by the selection system's canvas in the scene's display container over the
// frame, read back and saved as a picture.
#include <SDL.h>

#include "RenderScene.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ControlClasses.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "platform/DisplayObjectContainer.h"

namespace {

using namespace rendering_testing;
using namespace tarnwick::engine::control;
using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;

constexpr int FLOOR = 1, OBJECTS = 3;  // layers of the game's table

// The scene's stand-in shell, with the stage the pointer system listens to.
class StageGame : public tarnwick::engine::GameServices {
public:
    // Keeps a reference, not a copy. The shell is built together with the fixture, before SetUp
    // runs, and so it passes on whatever the scene holds at the time of each call.
    explicit StageGame(const TestGame& scene) : scene_(scene) {}
    ecs::core::Engine* get_engine() const override { return scene_.engine; }
    int get_w() const override { return scene_.w; }
    int get_h() const override { return scene_.h; }
    tarnwick::engine::rendering::RenderingContext* get_context() const override { return scene_.context; }
    platform::Stage* get_mainStage() const override { return stage; }
    // Null until the fixture's SetUp fills it in, which has to happen before the systems are
    // added.
    platform::Stage* stage = nullptr;

private:
    const TestGame& scene_;
};

void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so motion and button fields overlap in memory. Only those that belong
    // to the type may be written.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class RubberBandPictureTest : public RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        registerControlClasses();
        shell.stage = &app->stage();
        const Ref<ecs::core::System> added[] = {runtime::make<PointerSystem>(), runtime::make<PointerTrackerSystem>(),
                                                selection, runtime::make<PointerStateResetSystem>()};
        // Each system goes in at its own priority, whatever its place in the array. The overlay is
        // the container in which the selection system puts its canvas.
        for (const auto& s : added) engine->addSystem(s.get(), s->getSystemPriority(), &shell, &overlay);
        // A second loop, so that all four systems are in the engine before the first init() runs.
        for (const auto& s : added) s->init();
    }
    // The events, one update, then the overlay over the drawn frame.
    void step() {
        // The order matters: input first, then the update and the drawn scene, and the overlay
        // last so that the band lies on top of the picture that is read back.
        app->pumpEvents();
        frame();
        overlay.render();
    }

    StageGame shell{game};
    platform::DisplayObjectContainer overlay;
    Ref<ClickAndSelectSystem> selection = runtime::make<ClickAndSelectSystem>();
};

TEST_F(RubberBandPictureTest, TheBandIsAnOutlineOverTheScene) {
    // At 64 pixels to a world unit with the origin at stage pixel (160, 120), x becomes (x - 160)
    // / 64 and y becomes (120 - y) / 64. Pixel 60 is -100 / 64 = -1.5625 and pixel 180 is -60 / 64
    // = -0.9375.
    addCamera({FLOOR, OBJECTS}, 0, 0, 64);
    for (double x = -2; x <= 2; x += 1)
        for (double y = -1.5; y <= 1.5; y += 1) engine->addEntity(sprite("tiles", 2, FLOOR, x, y).get());
    std::vector<Ref<Entity>> crew;
    // The band will reach from -1.5625 to 0.625 in x, so the first two are inside and the one at
    // 1.5 is outside. Their y of 0.2 lies within the band's height.
    for (double x : {-1.0, 0.0, 1.5}) {
        auto e = sprite("characters", 0, OBJECTS, x, 0.2);
        e->add(Component::create<ColliderComponent>());
        e->add(Component::create<ClickableComponent>());
        e->add(Component::create<SelectableComponent>());
        engine->addEntity(e.get());
        crew.push_back(e);
    }
    auto selector = Entity::construct();
    selector->add(Component::create<TransformComponent>());
    selector->add(Component::create<ColliderComponent>());
    auto tracker = Component::create<PointerTrackerComponent>();
    tracker->directFollow = true;
    tracker->paintSelectWhenDown = PointerTrackerComponent::PRIMARY;
    // Full red and green without blue, which is what isBand looks for below.
    tracker->paintSelectColor = 0xFFFF00;
    selector->add(tracker);
    engine->addEntity(selector.get());
    step();  // the pointer listeners attach in the second update
    step();

    // From stage pixel (60, 50) to (200, 180): world (-1.5625, 1.09) to (0.625, -0.9375).
    push(SDL_MOUSEMOTION, 60, 50);
    push(SDL_MOUSEBUTTONDOWN, 60, 50);
    step();
    // The press had an update of its own, which fixes the starting corner. This move then
    // stretches the band while the button is held.
    push(SDL_MOUSEMOTION, 200, 180);
    step();
    const Pixels p = window();
    savePixels("rubber-band", p);
    // The pixels read back count rows from the bottom, stage coordinates from the top, so y is
    // flipped.
    auto at = [&](int x, int y) { return p.at(x, kHeight - 1 - y); };  // stage pixels, y down
    auto isBand = [](std::array<int, 4> c) { return c[0] > 240 && c[1] > 240 && c[2] < 16; };
    // Points on all four edges. Rows 49 and 50 must both be lit, so the line covers the pixels on
    // either side of its coordinate.
    for (auto [x, y] : {std::pair{130, 50}, {130, 49}, {130, 180}, {60, 115}, {199, 115}, {59, 51}, {200, 179}})
        EXPECT_TRUE(isBand(at(x, y))) << x << ", " << y;
    // The misses at rows 46 and 53 keep the top line within rows 47 to 52, and the one at (130,
    // 115) shows that the middle is empty.
    for (auto [x, y] : {std::pair{130, 53}, {130, 115}, {63, 115}, {130, 46}, {56, 115}, {230, 115}})
        EXPECT_FALSE(isBand(at(x, y))) << x << ", " << y << ": no fill, nothing outside";

    push(SDL_MOUSEBUTTONUP, 200, 180);
    step();
    EXPECT_TRUE(crew[0]->get<SelectableComponent>()->selected);
    EXPECT_TRUE(crew[1]->get<SelectableComponent>()->selected);
    EXPECT_FALSE(crew[2]->get<SelectableComponent>()->selected);
    step();
    // Reads the window afresh, because `at` still looks at the picture taken during the drag.
    EXPECT_FALSE(isBand(window().at(130, kHeight - 1 - 50))) << "gone the frame after the release";
    engine->removeSystem(selection.get());
    EXPECT_EQ(overlay.numChildren(), 0u) << "the canvas leaves with the system";
}

}  // namespace
