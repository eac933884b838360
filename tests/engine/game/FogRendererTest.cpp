// The fog-of-war area renderer on the offscreen GL window: two observers' sight fans around a
// wall painted into the fog buffer, the composition of a camera's picture through the fog
// shader, relays (mutual, and entries without sight), the master switch, the GL state left
// behind, and fog shaders that are missing or do not build. The fog buffer and the
// composition are saved as PNGs under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/layers/LineCanvas.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"
#include "support/Values.h"

namespace rendering_testing {
namespace {

using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::FieldOfViewComponent;
using tarnwick::engine::game::FieldOfViewSystem;
using tarnwick::engine::game::FogOfWarAreaVisibilitySystem;
using tarnwick::engine::game::RaySourceComponent;
using tarnwick::engine::game::RayTargetComponent;
using test_support::record;
// Runs the fog renderer together with the real physics and sight systems and checks its output at
// two stages. Observers and walls enter the engine as entities, frames paint the observers' areas
// into the red channel of the fog buffer, and the camera's afterRender callback then has the fog
// system compose the camera's picture through that buffer into the window. Tests read the first
// stage back with fogAt and the second with shown, both at world points. Some tests call update,
// afterRender or the debug drawing directly, so that nothing else runs between the call and the
// check.
constexpr double kPi = std::numbers::pi;
constexpr int kZoom = 10;  // pixels per world unit: the window shows 32 × 24 units

// Window brightness (red) where an observer sees and where none does.
constexpr int kSeen = 255, kUnseen = 76;

// The systems are Ref members, so they stay alive after TearDown has taken them out of the engine
// and tests can inspect them at any point. The camera is the one through which the window is
// composed.
class FogRenderer : public RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        tarnwick::engine::physics::registerPhysicsClasses();
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(sight.get(), sight->getSystemPriority(), &game);
        // 1/32 unit per buffer pixel, that is 32 pixels per unit. fogAt inverts this factor to
        // turn world points into pixels, and the test points must stay within the ±16 units.
        fog->fboScaleFactor = 1.0 / 32;  // the buffer covers ±16 units
        engine->addSystem(fog.get(), fog->getSystemPriority(), &game);
        physics->init();
        sight->init();
        fog->init();
        camera = &addCamera({0}, 0, 0, kZoom);
        // The fog shader takes the camera's picture as its input, so the camera draws into a
        // texture and the composition puts the result in the window.
        camera->renderToTexture = true;
        camera->backgroundColor = 0xFFFFFF;
        // This callback is what connects the camera to the fog: it composes through the fixture's
        // `fog` alone, so another fog system has to have its afterRender called by hand.
        camera->afterRender = [this](tarnwick::engine::rendering::CameraComponent& c) { fog->afterRender(c); };
    }
    void TearDown() override {
        // Entities go first, while the systems that track them are still in the engine; the
        // systems then leave in the reverse of the order in which SetUp added them.
        engine->removeAllEntities();
        for (ecs::core::System* s : {static_cast<ecs::core::System*>(fog.get()), static_cast<ecs::core::System*>(sight.get()),
                                     static_cast<ecs::core::System*>(physics.get())})
            engine->removeSystem(s);
        RenderScene::TearDown();
    }
    // The entity is not added to the engine here. Callers first attach the remaining components
    // and then add it, or leave it out on purpose to get an id that the engine does not know.
    static Ref<ecs::core::Entity> placed(Vec2 at, double rotation = 0) {
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        return e;
    }
    // An observer with a 90° cone of 12 units facing `rotation` (0 along +y, π/2 along +x).
    Ref<ecs::core::Entity> observer(Vec2 at, double rotation, bool raySource = true) {
        auto e = placed(at, rotation);
        e->add(Component::create<FieldOfViewComponent>(
            record({{"fov", Value(90)}, {"radius", Value(12)}, {"nearRadius", Value(1)}})));
        // Sight alone does not get an observer drawn on its own account; the ray source component
        // does. Without it the observer's area appears only when a ray source lists it in
        // relayFrom.
        if (raySource) e->add(Component::create<RaySourceComponent>());
        // Added last, when the components are complete. Callers may drop the returned Ref, since
        // the engine keeps the entity.
        engine->addEntity(e.get());
        return e;
    }
    // A static w × h box with its four corners as ray targets.
    void wall(Vec2 at, double w, double h) {
        auto e = placed(at);
        e->add(Component::create<tarnwick::engine::physics::RigidBodyComponent>(
            record({{"isDynamic", Value(false)}, {"isSensor", Value(false)}})));
        e->add(Component::create<tarnwick::engine::physics::ColliderComponent>(
            record({{"width", Value(w)}, {"height", Value(h)}, {"collisionGroup", Value(1)},
                    {"collidesWith", test_support::ints({-1})}})));
        std::vector<Value> corners;
        // Offsets from the wall's centre, clockwise from the top left: a 2 × 6 wall gives (-1, 3),
        // (1, 3), (1, -3) and (-1, -3). They coincide with the collider's corners, so rays are
        // aimed at the places where its shadow begins.
        for (const Vec2 c : {Vec2(-w / 2, h / 2), Vec2(w / 2, h / 2), Vec2(w / 2, -h / 2), Vec2(-w / 2, -h / 2)})
            corners.push_back(Value(record({{"x", Value(c.x)}, {"y", Value(c.y)}})));
        e->add(Component::create<RayTargetComponent>(record({{"targets", Value(runtime::newArray(std::move(corners)))}})));
        engine->addEntity(e.get());
    }
    // The composed window's red at a world point.
    int shown(const Pixels& p, Vec2 world) {
        Vec2 s;
        camera->worldToScreen(s, world);
        // Screen y counts down from the top while the rows of the window picture count up from the
        // bottom, hence the flip.
        return p.at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y))[0];
    }
    // The fog buffer's red at a world point.
    int fogAt(Vec2 world) {
        const double scale = 1 / fog->fboScaleFactor;
        // World origin is the buffer's centre. With 32 pixels per unit, (-4, 3) lies 128 pixels to
        // the left of the centre and 96 above it.
        const int x = static_cast<int>(world.x * scale + fog->fboSize / 2);
        // readPixel takes its row from the top, so y is subtracted here and no further flip is
        // needed, unlike in shown.
        const int yFromTop = static_cast<int>(fog->fboSize / 2 - world.y * scale);
        return (*fog->fogFBO->readPixel(x, yFromTop))[0];
    }
    // Writes both ends of the relay, as ids: `to` is the observer that also shows what `from`
    // sees. Since ids are stored and not references, an entry can name an entity that is not in
    // the engine or has no sight.
    static void relay(const Ref<ecs::core::Entity>& from, const Ref<ecs::core::Entity>& to) {
        from->get<FieldOfViewComponent>()->relayTo.push_back(to->id);
        to->get<FieldOfViewComponent>()->relayFrom.push_back(from->id);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    Ref<tarnwick::engine::physics::PhysicsSystem> physics = runtime::make<tarnwick::engine::physics::PhysicsSystem>(128.0);
    Ref<FieldOfViewSystem> sight = runtime::make<FieldOfViewSystem>();
    Ref<FogOfWarAreaVisibilitySystem> fog = runtime::make<FogOfWarAreaVisibilitySystem>(1, 1);
    // Set by SetUp and not owned here.
    tarnwick::engine::rendering::CameraComponent* camera = nullptr;
};

// The first observer's shadow is cut by the wall, which spans x from -1 to 1 and y from -3 to 3;
// the second has nothing in front of it. Every point is checked in the buffer and in the window,
// so a failure in the window alone points at the composition and not at the painting.
TEST_F(FogRenderer, TwoObserversFansAreSeenAndTheWallCastsAShadow) {
    wall({0, 0}, 2, 6);
    observer({-8, 0}, kPi / 2);   // looks along +x at the wall
    observer({10, -8}, kPi / 2);  // looks along +x, away from the wall
    frames(3);
    const Pixels window = this->window();
    savePixels("fog_composition", window);
    auto buffer = fog->fogFBO->readAllPixels();
    ASSERT_TRUE(buffer);
    // Copies red into green and blue and makes the pixel opaque, only for the saved picture; fogAt
    // reads the buffer on the GPU and is not affected by this.
    for (std::size_t i = 0; i < buffer->size(); i += 4)  // the red channel is the fog: shown grey
        (*buffer)[i + 1] = (*buffer)[i + 2] = (*buffer)[i], (*buffer)[i + 3] = 255;
    savePixels("fog_buffer", Pixels{fog->fboSize, fog->fboSize, *buffer});

    struct Case {
        const char* what;
        Vec2 at;
        bool seen;
    };
    // Angles are from the observer's +x direction, with a half cone of 45°. (-4, 3) is 36.9° off
    // the first observer's axis and inside, (-6, 8) is 76° off and outside. The wall's near corner
    // (-1, 3) is at 23.2°, so (3, 6) at 28.6° passes beside the wall while (3, 0) lies straight
    // behind it. (10, -3) is 90° off the second observer's axis and beyond its near radius of 1.
    const Case cases[] = {
        {"in front of the wall", {-4, 0}, true},
        {"at the first observer's side, inside the cone", {-4, 3}, true},
        {"outside the cone", {-6, 8}, false},
        {"in the wall's shadow", {3, 0}, false},
        {"beside the shadow, in view", {3, 6}, true},
        {"the second observer's cone", {13, -8}, true},
        {"beside the second observer, out of its cone", {10, -3}, false},
        {"behind both", {-12, -10}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The buffer is only asked which side of the middle it is on, while the window must match
        // its brightness within 3 levels.
        EXPECT_EQ(fogAt(k.at) > 128, k.seen);
        EXPECT_NEAR(shown(window, k.at), k.seen ? kSeen : kUnseen, 3);
    }
}

// The guard is the ray source and the other observer reaches the buffer through the guard's
// relayFrom. The two relay to each other, so following the lists without a stop would go round in
// a circle, and the list also holds two entries that have nothing to draw.
TEST_F(FogRenderer, RelaysDrawTheRelayingObserverOnceAndSkipEntriesWithoutSight) {
    wall({0, 0}, 2, 6);
    auto guard = observer({-8, 0}, kPi / 2, true);
    auto cameraEye = observer({10, -8}, kPi / 2, false);  // not a ray source: drawn only through the relay
    relay(cameraEye, guard);
    relay(guard, cameraEye);  // both ways: each is still drawn once
    // The only Ref to this entity is a temporary, so by the time the frames run the id leads to
    // nothing.
    guard->get<FieldOfViewComponent>()->relayFrom.push_back(placed({0, 0})->id);  // not in the engine
    // In the engine, but with a transform alone: the id is found and the sight component is not.
    auto plain = placed({1, 1});
    engine->addEntity(plain.get());
    guard->get<FieldOfViewComponent>()->relayFrom.push_back(plain->id);  // no sight
    frames(2);
    // This point is 3 units in front of the relayed observer and 22 from the guard, whose radius
    // is 12, so the guard's own area cannot light it.
    EXPECT_GT(fogAt({13, -8}), 128) << "the relayed observer's area is drawn";
    EXPECT_TRUE(cameraEye->get<FieldOfViewComponent>()->hasBeenUsedForFOW) << "set up at its first relayed draw";
    EXPECT_GT(fogAt({-4, 0}), 128);
}

// The debug drawings: rays from the eye to the target points (drawn ones from yellow towards
// red, the others gray) and normals whose green grows, in screen pixels on the canvas, which
// the next frame clears.
TEST_F(FogRenderer, TheDebugDrawingsLineTheCanvasUntilTheNextFrame) {
    ASSERT_TRUE(fog->debugCanvas);
    using Segment = tarnwick::engine::rendering::LineCanvas::Segment;
    // The expected segments are written in world units and the canvas holds screen pixels, so both
    // ends go through the camera that the fog draws for.
    auto screen = [&](Vec2 world) {
        Vec2 s;
        camera->worldToScreen(s, world);
        return s;
    };
    // Target points are relative to the eye: with the eye at (1, 2), the point (1, 0) must end at
    // (2, 2).
    fog->eyePosition = Vec2(1, 2);
    std::vector<tarnwick::engine::game::RayTargetPoint> points = {
        tarnwick::engine::game::RayTargetPoint(Vec2(1, 0)), tarnwick::engine::game::RayTargetPoint(Vec2(0, 1)),
        tarnwick::engine::game::RayTargetPoint(Vec2(-1, 0))};
    // A discarded point is still lined, but in gray 0x222222 at full alpha in place of the yellow
    // at 0.75.
    points[1].discard = true;
    fog->debugDrawRays(points);
    tarnwick::engine::physics::kit::RayResult hit;
    hit.normal = Vec2(0, -1);
    // Starts after the rays are drawn, so the text holds just what the two normals trace.
    runtime::trace::Capture trace;
    // The line starts at the sum of the first and last arguments, (0.5, 0) + (1, 1) = (1.5, 1),
    // and ends one normal further, at (1.5, 0). The second identical call differs only in colour:
    // green goes from 0x0A to 0x14, a step of 10.
    fog->debugDrawNormal(Vec2(0.5, 0), hit, Vec2(1, 1));
    fog->debugDrawNormal(Vec2(0.5, 0), hit, Vec2(1, 1));
    runtime::trace::reportRepeats();  // each normal traced: the log's line and its count
    EXPECT_EQ(trace.text(), hit.normal.toString() + "\n" + hit.normal.toString() + "\n");
    EXPECT_EQ(trace.lines().back().count, 2);
    // A reference to the canvas's own list, so the checks have to come before the frame at the
    // end, which empties it.
    const std::vector<Segment>& drawn = fog->debugCanvas->segments;
    // Three rays and two normals. Stopping here on another count keeps the loop below from
    // indexing past the expected cases.
    ASSERT_EQ(drawn.size(), 5u);
    struct Case {
        Vec2 from, to;
        int color;
        double alpha;
    } cases[] = {
        {{1, 2}, {2, 2}, 0xFFFB00, 0.75},   {{1, 2}, {1, 3}, 0x222222, 1.0},    {{1, 2}, {0, 2}, 0xFFF600, 0.75},
        {{1.5, 1}, {1.5, 0}, 0x000A00, 0.75}, {{1.5, 1}, {1.5, 0}, 0x001400, 0.75},
    };
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(drawn[i].from, screen(cases[i].from));
        EXPECT_EQ(drawn[i].to, screen(cases[i].to));
        EXPECT_EQ(drawn[i].color, cases[i].color);
        EXPECT_DOUBLE_EQ(drawn[i].alpha, cases[i].alpha);
        EXPECT_DOUBLE_EQ(drawn[i].thickness, 1);
    }
    frame();
    EXPECT_TRUE(fog->debugCanvas->segments.empty());
}

TEST_F(FogRenderer, TheSwitchKeepsTheBufferAndTheFrameRestoresGLState) {
    auto o = observer({-8, 0}, kPi / 2);
    frames(1);
    // Run with blending on and then off, so that a pass leaving one fixed state behind fails in
    // one of the rounds; the state found has to be the state left.
    for (const bool blend : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "blend " << (blend ? "true" : "false"));
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        // Called directly and not through a frame, so no other drawing can change the state
        // between setting it and checking it.
        fog->update(0);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blend);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        // The colour mask also applies to glClear, so a channel left closed here would keep its
        // old content in whatever is drawn or cleared next.
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
        fog->afterRender(*camera);
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        // Texture binds go to the active unit. If the composition left another one active, code
        // that binds without choosing a unit would bind to the wrong one.
        EXPECT_EQ(unit, GL_TEXTURE0);
    }
    // Makes sure the area is painted to begin with; otherwise the check for kept content below
    // would say nothing.
    ASSERT_GT(fogAt({-4, 0}), 128);

    fog->draw = false;
    // The observer leaves while the switch is off. A pass that still ran would find no observers
    // and clear the area, so a lit pixel shows that the buffer was left alone.
    engine->removeEntity(o.get());
    frames(1);
    EXPECT_GT(fogAt({-4, 0}), 128) << "with the switch off the buffer keeps its content";
    fog->draw = true;
    frames(1);
    EXPECT_EQ(fogAt({-4, 0}), 0) << "no observers: the red channel is cleared";
}

// Each round builds a second fog system from a temporary asset folder in which the fog shader is
// absent or broken. The system has to name the file in the trace, stay without a buffer, and still
// take frames and compositions without failing.
TEST_F(FogRenderer, AFogShaderMissingOrNotBuildingIsTracedAndNothingIsDrawn) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "fog_shaders";
    const auto source = runtime::assets::root() / "engine" / "shaders";
    struct Case {
        const char* fogShader;  // null: missing
        const char* traced;
    };
    for (const Case& k : {Case{nullptr, "missing shader engine/shaders/fragment.fow.frag"},
                          Case{"#version 330 core\nnot a shader", "shader engine/shaders/fragment.fow.frag does not build"}}) {
        SCOPED_TRACE(k.traced);
        // The folder can survive from the previous round or an earlier run, and copy_file reports
        // an error when its target exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "engine" / "shaders");
        // The other shaders are copied intact, so the fog shader is the one that can fail.
        for (const char* name : {"vertex.vert", "fragment.browser.frag"})
            std::filesystem::copy_file(source / name, dir / "engine" / "shaders" / name);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before init reads it.
        if (k.fogShader) std::ofstream(dir / "engine" / "shaders" / "fragment.fow.frag") << k.fogShader;
        const auto root = runtime::assets::root();
        // The asset root is global. It points at the broken folder just around the construction
        // and init of the new system and is put back right after, so later loads find the real
        // files.
        runtime::assets::setRoot(dir);
        runtime::trace::Capture trace;
        auto broken = runtime::make<FogOfWarAreaVisibilitySystem>(1, 1);
        engine->addSystem(broken.get(), 17, &game);
        broken->init();
        runtime::assets::setRoot(root);
        bool named = false;
        for (const auto& line : trace.lines()) named |= line.message.find(k.traced) != std::string::npos;
        EXPECT_TRUE(named);
        EXPECT_FALSE(broken->fogFBO);
        // An observer gives the broken system something it would otherwise draw.
        auto o = observer({0, 0}, 0);
        frames(1);  // neither the frame nor the composition draws
        // The camera's callback reaches the fixture's own fog system, so the broken one is called
        // directly.
        broken->afterRender(*camera);
        // Taken out before the next round adds another system, and before the Ref ends with this
        // iteration.
        engine->removeSystem(broken.get());
        engine->removeEntity(o.get());
    }
}

}  // namespace
}  // namespace rendering_testing
