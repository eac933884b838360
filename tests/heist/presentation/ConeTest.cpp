// The sight cones: the wedges of the visibility polygon among the walls of the physics space,
// the state and its "losConeChanged" events, and the cones drawn on the offscreen window.
#include <unistd.h>

#include <cmath>
#include <numbers>

#include "OverlaysFixture.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"

namespace overlays_test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kR = 2 * kMeter;  // the sight radius of the geometry cases, physics units

struct Wedge {
    Vec2 begin, end;  // the far edge, physics units
};

class Cones : public Overlays {
protected:
    // The wedges of a cone around (0, 0) of radius kR through the filter.
    std::vector<Wedge> wedges(const kit::InteractionFilter& filter = {}) {
        std::vector<Wedge> out;
        los->sweepCone(0, 0, kR, &filter, [&](double x1, double y1, double x2, double y2) {
            out.push_back({{x1, y1}, {x2, y2}});
        });
        return out;
    }
    // How far the cone reaches along the direction: where the ray meets the far edge of the
    // wedge it runs through (physics units).
    static double reachAlong(const std::vector<Wedge>& ws, double angle) {
        const Vec2 dir(std::cos(angle), std::sin(angle));
        auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
        for (const Wedge& w : ws) {
            const Vec2 edge = w.end - w.begin;
            if (cross(w.begin, dir) < 0 || cross(dir, w.end) < 0 || cross(dir, edge) == 0) continue;
            return cross(w.begin, edge) / cross(dir, edge);
        }
        return -1;
    }
    static bool allOpen(const std::vector<Wedge>& ws) {
        for (const Wedge& w : ws)
            for (const Vec2& p : {w.begin, w.end})
                if (std::abs(std::hypot(p.x, p.y) - 1000) > 1e-6) return false;
        return !ws.empty();
    }
};

TEST_F(Cones, WithoutWallsAFanSplitAtTheDiagonals) {
    const auto ws = wedges();
    ASSERT_TRUE(allOpen(ws));
    double covered = 0, widest = 0;
    std::vector<double> edges;
    for (const Wedge& w : ws) {
        const double a1 = std::atan2(w.begin.y, w.begin.x), a2 = std::atan2(w.end.y, w.end.x);
        const double span = std::remainder(a2 - a1, 2 * kPi);
        EXPECT_GE(span, -1e-9);
        covered += span;
        widest = std::max(widest, span);
        edges.push_back(a1);
    }
    EXPECT_NEAR(covered, 2 * kPi, 1e-9);
    EXPECT_LE(widest, kPi / 2 + 1e-9);
    for (double diagonal : {-3 * kPi / 4, -kPi / 4, kPi / 4, 3 * kPi / 4})
        EXPECT_TRUE(std::any_of(edges.begin(), edges.end(), [&](double a) { return std::abs(a - diagonal) < 1e-9; }))
            << diagonal;
}

TEST_F(Cones, WallsAreFoundInEveryDirectionWithinTheWiderSquare) {
    // Near faces at 1.15 R (found) and, turned a quarter, at 1.25 R (outside the 1.2 R square).
    const double found = 1.15 * kR / kMeter, missed = 1.25 * kR / kMeter, depth = 0.1;
    for (int side = 0; side < 4; ++side) {
        const double a = side * kPi / 2;
        const Vec2 dir(std::cos(a), std::sin(a));
        box(dir * (found + depth / 2), side % 2 ? 1.0 : depth, side % 2 ? depth : 1.0);
    }
    auto ws = wedges();
    for (int side = 0; side < 4; ++side) EXPECT_NEAR(reachAlong(ws, side * kPi / 2), 1.15 * kR, 1e-6) << side;
    bodies.clear();
    physics->worldSpace->clear();
    box({missed + depth / 2, 0}, depth, 1.0);
    EXPECT_TRUE(allOpen(wedges()));
}

TEST_F(Cones, CirclesNeverClipAndMovingPolygonsDo) {
    disc({1, 0}, 0.3);
    EXPECT_TRUE(allOpen(wedges()));
    box({0, 1}, 1, 0.2, {}, kit::BodyType::DYNAMIC);
    EXPECT_NEAR(reachAlong(wedges(), kPi / 2), 0.9 * kMeter, 1e-6);
}

TEST_F(Cones, TheSightFilterMustAcceptAWallBothWays) {
    const kit::InteractionFilter sight{2, 4, 1, -1};
    box({1, 0}, 0.2, 1, {4, 2, 1, -1});   // accepted both ways
    box({0, 1}, 1, 0.2, {4, 1, 1, -1});   // refuses the observer's group
    box({-1, 0}, 0.2, 1, {8, 2, 1, -1});  // not in the observer's mask
    const auto ws = wedges(sight);
    EXPECT_NEAR(reachAlong(ws, 0), 0.9 * kMeter, 1e-6);
    EXPECT_GT(reachAlong(ws, kPi / 2), 1.2 * kR);  // the open sky's chord
    EXPECT_GT(reachAlong(ws, kPi), 1.2 * kR);
}

// --- State and events -----------------------------------------------------------------

struct StateCase {
    const char* name;
    const char* interestedIn;  // "" = null
    const char* seenTeam;      // nullptr: nobody seen; "" an entity without a team
    bool relayed;
    int colorSeeing;
    bool hidden;
    bool enabled;
    int passes;
    bool seeing;               // currentlySeeing afterwards
    std::vector<std::string> events;
};

TEST_F(Cones, StateAndEvents) {
    const std::vector<StateCase> cases = {
        {"a crew member", "goons", "goons", false, 0xEE0000, false, true, 1, true, {"losConeChanged o o true"}},
        {"a guard", "goons", "guards", false, 0xEE0000, false, true, 1, false, {}},
        {"anyone when null", "", "", false, 0xEE0000, false, true, 1, true, {"losConeChanged o o true"}},
        {"relayed only", "goons", "goons", true, 0xEE0000, false, true, 1, false, {}},
        {"relayed only, null", "", "goons", true, 0xEE0000, false, true, 1, false, {}},
        {"colour -1", "goons", "goons", false, -1, false, true, 1, true, {"losConeChanged o o true"}},
        {"hidden by the fog", "goons", "goons", false, 0xEE0000, true, true, 1, true, {"losConeChanged o o true"}},
        {"two cameras", "goons", "goons", false, 0xEE0000, false, true, 2, true, {"losConeChanged o o true"}},
        {"disabled", "goons", "goons", false, 0xEE0000, false, false, 1, false, {}},
    };
    addCamera({layers::LAYER_LOS}, 0, 0, kZoom);
    for (const StateCase& c : cases) {
        auto o = observer({0, 0});
        if (c.hidden) {
            auto sprite = Component::create<tarnwick::engine::rendering::SpriteComponent>();
            sprite->set_visible(false);
            o->add(sprite);
        }
        LOSVisualizationComponent& los_ = losOf(o);
        los_.interestedInTeam = c.interestedIn;
        los_.colorSeeing = c.colorSeeing;
        los_.set_enabled(c.enabled);
        if (c.seenTeam) seenBy(o, c.seenTeam, c.relayed);
        for (int i = 0; i < c.passes; ++i) los->renderPass(1.0 / 60);
        EXPECT_EQ(los_.currentlySeeing, c.seeing) << c.name;
        EXPECT_EQ(events({o}, {"o"}), c.events) << c.name;
        // Losing sight reports false once.
        fovOf(o).visibleEntities = {};
        los->renderPass(1.0 / 60);
        EXPECT_EQ(events({o}, {"o"}).size(), c.seeing ? 1u : 0u) << c.name;
        engine->removeEntity(o.get());
    }
}

TEST_F(Cones, TheHandlerComparesNewStates) {
    auto with = [](runtime::Value v) {
        auto r = runtime::newRecord();
        r->set("newState", std::move(v));
        return runtime::Value(r);
    };
    const runtime::Value none = runtime::Value(runtime::newRecord());
    struct Case {
        runtime::Value params, payload;
        bool fires;
    };
    const std::vector<Case> cases = {
        {with(true), with(true), true},   {with(false), with(false), true}, {with(true), with(false), false},
        {none, with(false), false},       {with(true), {}, false},          {none, none, true},
        {{}, {}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(vesker::systems::LOSRenderSystem2::losConeChangedHandler(cases[i].params, nullptr, nullptr,
                                                                          cases[i].payload),
                  cases[i].fires)
            << i;
}

TEST_F(Cones, JoiningAndLeavingTheRenderer) {
    auto o = observer({0, 0});
    ASSERT_TRUE(losOf(o).points);
    EXPECT_EQ(losOf(o).points->length(), 0);
    EXPECT_NE(losOf(o).colorDebug, 0);
    engine->removeEntity(o.get());
    EXPECT_FALSE(losOf(o).points);
}

// Alone in an engine, and with a shader pair that does not build: the state is kept, no event
// is raised, the cone is a full fan, nothing is drawn, and the level goes on.
TEST_F(Cones, WithoutTheOtherSystemsOrItsShaders) {
    for (bool shaders : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "shaders " << (shaders ? "true" : "false"));
        auto bare = runtime::make<ecs::core::Engine>();
        auto alone = runtime::make<vesker::systems::LOSRenderSystem2>();
        bare->addSystem(alone.get(), alone->getSystemPriority(), &game);
        runtime::trace::Capture trace;
        const auto root = runtime::assets::root();
        if (!shaders) {
            // The engine's own shaders, and no cone shaders beside them.
            const auto bareRoot = std::filesystem::temp_directory_path() /
                                  ("overlays-without-cone-shaders-" + std::to_string(::getpid()));
            std::filesystem::create_directories(bareRoot);
            std::filesystem::create_directory_symlink(root / "engine", bareRoot / "engine");
            runtime::assets::setRoot(bareRoot);
        }
        alone->init();
        if (!shaders) std::filesystem::remove_all(runtime::assets::root());
        runtime::assets::setRoot(root);
        EXPECT_EQ(trace.text().find("LOSRenderSystem2: no sight cones") != std::string::npos, !shaders) << trace.text();
        EXPECT_EQ(static_cast<bool>(alone->triangleBatch), shaders);
        auto o = observer({0, 0}, 0, 2, 90, {}, bare.get());
        seenBy(o, "goons");
        alone->renderPass(1.0 / 60);
        EXPECT_TRUE(losOf(o).currentlySeeing);
        std::vector<Wedge> ws;
        alone->sweepCone(0, 0, kR, nullptr, [&](double x1, double y1, double x2, double y2) {
            ws.push_back({{x1, y1}, {x2, y2}});
        });
        EXPECT_TRUE(allOpen(ws));
        bare->removeAllEntities();
        bare->removeAllSystems();
    }
    EXPECT_TRUE(events({}, {}).empty());
}

// --- Pixels -----------------------------------------------------------------------------

TEST_F(Cones, DrawnInAnOpenRoomAndCutByAWall) {
    auto& camera = addCamera({layers::LAYER_LOS}, 0, 0, kZoom);
    // Left: sees nobody, faces up. Right: sees a crew member, faces up, a wall across its view.
    auto calm = observer({-1.8, -1.5}, 0, 2.5, 90);
    auto alarmed = observer({1.8, -1.5}, 0, 2.5, 90);
    seenBy(alarmed, "goons");
    box({1.8, 0}, 1.2, 0.2);
    frame();
    const auto pixels = window();
    rendering_testing::savePixels("sight_cones", pixels);
    auto green = [](const std::array<int, 4>& p) { return p[1] > 40 && p[0] < p[1] / 2; };
    auto red = [](const std::array<int, 4>& p) { return p[0] > 40 && p[1] < p[0] / 2; };
    auto dark = [](const std::array<int, 4>& p) { return p[0] + p[1] + p[2] < 30; };
    EXPECT_TRUE(green(pixelAt(pixels, camera, {-1.8, -0.3})));        // inside the half-angle
    EXPECT_TRUE(green(pixelAt(pixels, camera, {-1.8 + 0.8, -0.3})));  // 34° off the facing
    EXPECT_TRUE(dark(pixelAt(pixels, camera, {-1.8 + 1.2, -1.2})));   // 76° off: outside it
    EXPECT_TRUE(dark(pixelAt(pixels, camera, {-1.8, -2.2})));         // behind
    EXPECT_TRUE(dark(pixelAt(pixels, camera, {-1.8, 1.1})));          // beyond the radius
    EXPECT_TRUE(red(pixelAt(pixels, camera, {1.8, -0.5})));           // before the wall
    EXPECT_TRUE(dark(pixelAt(pixels, camera, {1.8, 0.5})));           // behind it
    EXPECT_TRUE(red(pixelAt(pixels, camera, {1.8 + 0.9, 0.3})));      // past its end
}

TEST_F(Cones, APassLeavesBlendingAsItFoundIt) {
    addCamera({layers::LAYER_LOS}, 0, 0, kZoom);
    observer({0, 0});
    for (bool on : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "on " << (on ? "true" : "false"));
        on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        los->renderPass(1.0 / 60);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, on);
    }
}

}  // namespace
}  // namespace overlays_test
