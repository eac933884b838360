/*
 * Drives a game through spawning and whole frames. The logging game, scene and systems append to
 * one global string, so the order of calls in a frame can be compared as text, with and without
 * focus. Spawning is checked against two definitions the fixture registers by name, one with a
 * placed transform and one with no components. The hotspot fixture builds on that one, adds the
 * hotspot system and spawns at named places.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <optional>

#include "ecs/Ecs.h"
#include "engine/Game.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/physics/ColliderComponent.h"

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::Game;
using tarnwick::engine::Scene;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::navigation::HotspotComponent;
using tarnwick::engine::navigation::HotspotSystem;
using tarnwick::engine::physics::ColliderComponent;

namespace {

// Shared by the logging classes below. SetUp clears it for each test, and a test that runs several
// frames has to clear it between them.
std::string frameLog;

class LoggingGame : public Game {
public:
    void updateComplete() override { frameLog += "[complete]"; }
};

class LoggingScene : public Scene {
public:
    void update(double) override { frameLog += "[scene]"; }
};

// Logs its priority at its turn and adds a question mark if the engine does not count as updating
// then, so a plain number also proves that the flag was up.
class BandSystem : public ecs::core::System {
public:
    void update(double) override {
        frameLog += std::to_string(priority) + (engine->updating ? "" : "?");
        if (action) action();
    }
    std::function<void()> action;
};

// Listens to the engine's updateComplete signal, which is separate from the game's updateComplete
// method: without focus only the method runs.
struct EngineSignal {
    void on() { frameLog += "[engine signal]"; }
};

Value transformEntry(double x, double y, double rotation) {
    auto d = runtime::newRecord();
    d->set("x", Value(x));
    d->set("y", Value(y));
    d->set("localRotation", Value(rotation));
    auto entry = runtime::newRecord();
    entry->set("c", Value(runtime::ClassValue::of(TransformComponent::staticClass())));
    entry->set("d", Value(d));
    return Value(entry);
}

// An empty list is valid and describes an entity without components.
Value definitionOf(std::vector<Value> components) {
    auto d = runtime::newRecord();
    d->set("components", Value(runtime::newArray(std::move(components))));
    return Value(d);
}

class GameTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::registerGameClasses();
        frameLog.clear();
        // The first definition has position 1, 2 and rotation 1. The second has no transform, so
        // spawn has to supply one.
        game->entityDefinitions->set("placed", definitionOf({transformEntry(1, 2, 1)}));
        game->entityDefinitions->set("bare", definitionOf({}));
    }
    // Member initialisers run before SetUp, so the game already exists when the classes are
    // registered.
    Ref<LoggingGame> game = runtime::make<LoggingGame>();
};

TEST_F(GameTest, SpawningAnUnknownNameCreatesNothing) {
    EXPECT_EQ(game->spawn("nothing"), nullptr);
    EXPECT_EQ(game->engine->entityCount(), 0u);
}

// Zero stands for "not given" in the spawn arguments, so the definition's value holds unless a
// non-zero one is passed.
TEST_F(GameTest, SpawnPlacesTurnsAndScalesOnlyWhatIsGiven) {
    struct Case {
        const char* name;
        double x, y, rotation, scale;
        // The expected placement after spawning.
        double ex, ey, eRotation, eScale;
    };
    // The two coordinates count as one argument: spawning "placed" with 5, 0 gives 5, 0 and not 5,
    // 2. Rotation is added instead, so 1 and 0.5 give 1.5.
    const Case cases[] = {
        {"placed", 0, 0, 0, 0, 1, 2, 1, 1},      // as the definition says
        {"placed", 5, 0, 0, 0, 5, 0, 1, 1},      // one non-zero coordinate places it
        {"placed", 0, 0, 0.5, 0, 1, 2, 1.5, 1},  // a rotation adds to the definition's
        {"placed", 0, 0, 0, 3, 1, 2, 1, 3},      // a scale sets both axes
        {"bare", 4, -2, 0, 0, 4, -2, 0, 1},      // a transform is added when missing
        {"bare", 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The distance from the first row is the case's index, needed because several rows share a
        // definition name.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.name);
        Entity* e = game->spawn(c.name, c.x, c.y, c.rotation, c.scale);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->alive);
        auto* t = e->get<TransformComponent>();
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->get_position(), geom::Vec2(c.ex, c.ey)) << c.name << " " << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(t->get_localRotation(), c.eRotation);
        EXPECT_EQ(t->get_localScale(), geom::Vec2(c.eScale, c.eScale));
    }
    // The spawned entities all stay in one engine, so the total shows that each spawn added
    // exactly one.
    EXPECT_EQ(game->engine->entityCount(), std::size(cases));
}

TEST_F(GameTest, TheFrameRunsEverySystemWithFocusAndOnlyTheDrawingBandWithout) {
    // The drawing band is 14 to 16. Its neighbours 13 and 17 show where it begins and ends.
    for (int p : {13, 14, 15, 16, 17}) {
        auto s = runtime::make<BandSystem>();
        game->engine->addSystem(s.get(), p, game.get());
    }
    game->currentScene = runtime::make<LoggingScene>();
    EngineSignal signal;
    game->engine->updateComplete.add<&EngineSignal::on>(&signal);

    game->update(0.016);
    // With focus the systems run by rising priority, then come the game's own completion, the
    // engine's signal and last the scene.
    EXPECT_EQ(frameLog, "1314151617[complete][engine signal][scene]");

    frameLog.clear();
    game->hasFocus = false;
    game->update(0.016);
    // Without focus neither the engine's signal nor the scene has a turn, but the game's
    // completion still does.
    EXPECT_EQ(frameLog, "141516[complete]");
    // The log without question marks shows the flag was up during the drawing band; this shows
    // that it comes down afterwards.
    EXPECT_FALSE(game->engine->updating);
    // The listener is a local object, gone before the game is, so it is disconnected here.
    game->engine->updateComplete.remove<&EngineSignal::on>(&signal);
}

// Releasing removed nodes waits for the engine's updateComplete signal, which an unfocused frame
// does not send. The wait shows as one extra listener on that signal.
TEST_F(GameTest, NodesRemovedWithoutFocusAreReleasedInTheNextFocusedFrame) {
    Entity* e = game->spawn("placed");
    // Asked for only so that the engine keeps transform nodes; without such a list there would be
    // no node to release.
    game->engine->getNodeList(tarnwick::engine::core::TransformNode::nodeClass());
    auto s = runtime::make<BandSystem>();
    s->action = [this, e] {
        if (e->alive) game->engine->removeEntity(e);
    };
    // Priority 15 lies in the drawing band, so the removal also happens in the frame without
    // focus.
    game->engine->addSystem(s.get(), 15, game.get());
    const int before = game->engine->updateComplete.numListeners;
    game->hasFocus = false;
    game->update(0.016);
    EXPECT_EQ(game->engine->updateComplete.numListeners, before + 1);  // the family's release waits
    game->hasFocus = true;
    game->update(0.016);
    // The focused frame sends the signal, the pending release runs and its listener is gone again.
    EXPECT_EQ(game->engine->updateComplete.numListeners, before);
}

// Calls spawn through the runtime with a name and x only. The arguments left out take their
// defaults, so the entity lands at 2, 0.
TEST_F(GameTest, TheGameIsReachableByName) {
    Value g(game.get());
    Value spawned = runtime::callFunction(Value(), runtime::getField(g, "spawn"),
                                          std::vector<Value>{Value("bare"), Value(2)});
    ASSERT_NE(spawned.as<Entity>(), nullptr);
    EXPECT_EQ(spawned.as<Entity>()->get<TransformComponent>()->get_position(), geom::Vec2(2, 0));
    Value engine = runtime::getField(g, "engine");
    EXPECT_EQ(engine.as<ecs::core::Engine>(), game->engine.get());
    EXPECT_EQ(runtime::toInt(
                  runtime::getField(Value(runtime::ClassValue::of(Game::staticClass())), "renderPriority")),
              15);
}

// ---- spawning at hotspots ----------------------------------------------------------------

class HotspotSpawnTest : public GameTest {
protected:
    void SetUp() override {
        // Has to come first: it registers the classes and the definitions that the hotspot tests
        // spawn from.
        GameTest::SetUp();
        game->engine->addSystem(hotspots.get(), hotspots->getSystemPriority(), game.get());
        hotspots->init();
    }
    // Leaving the facing out is different from passing 0: only a hotspot with a facing can replace
    // the rotation given to a spawn.
    void hotspot(const char* name, double x, double y, std::optional<double> facing = std::nullopt) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        auto h = Component::create<HotspotComponent>();
        h->name = name;
        if (facing) h->set_facing(*facing);
        e->add(h);
        e->add(Component::create<ColliderComponent>());
        game->engine->addEntity(e.get());
    }
    Ref<HotspotSystem> hotspots = runtime::make<HotspotSystem>();
};

// When a name occurs twice, the hotspot added first is used.
TEST_F(HotspotSpawnTest, SpawnsAtTheFirstHotspotOfTheNameOffsetAndTurned) {
    hotspot("door", 3, 4, 90);
    hotspot("door", -5, -5);
    hotspot("plain", 2, 2);
    hotspot("origin", 0, 0);
    struct Case {
        const char* definition;
        const char* at;
        double x, y, rotation;
        bool useFacing;
        double ex, ey, eRotation;
    };
    // The facing of 90 degrees given to the first door, in the radians that transforms use.
    const double quarter = std::numbers::pi / 2;
    // The offset is added to the hotspot's position: 3, 4 plus 1, 0 gives 4, 4. In the last row
    // the sum is 0, 0, which spawn takes as no position, so the definition's 1, 2 stays.
    const Case cases[] = {
        {"bare", "door", 1, 0, 0, false, 4, 4, 0},              // the first "door", offset
        {"bare", "door", 0, 0, 0.25, true, 3, 4, quarter},      // its facing replaces the rotation
        {"bare", "plain", 0, 0, 0.25, true, 2, 2, 0.25},        // no facing: the rotation given
        {"placed", "origin", 0, 0, 0, false, 1, 2, 1},          // (0, 0) is "not given"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " at " + c.at);
        // The scale of 0 means not given here as well.
        Entity* e = game->spawnAtHotspot(c.definition, c.at, c.x, c.y, c.rotation, 0, c.useFacing);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->alive);
        auto* t = e->get<TransformComponent>();
        EXPECT_EQ(t->get_position(), geom::Vec2(c.ex, c.ey));
        EXPECT_DOUBLE_EQ(t->get_localRotation(), c.eRotation);
    }
}

TEST_F(HotspotSpawnTest, NothingIsSpawnedWithoutAMatchingHotspotOrDefinition) {
    hotspot("door", 3, 4);
    // Not zero, since the hotspot is itself an entity in the engine.
    const std::size_t before = game->engine->entityCount();
    EXPECT_EQ(game->spawnAtHotspot("bare", "window"), nullptr);
    EXPECT_EQ(game->spawnAtHotspot("nothing", "door"), nullptr);
    EXPECT_EQ(game->spawnAtSpecifiedHotspot("bare", nullptr), nullptr);
    // Kept for last because the calls above need the system. Definition and hotspot both still
    // exist, so only the missing system can make the next call return null.
    game->engine->removeSystem(hotspots.get());
    EXPECT_EQ(game->spawnAtHotspot("bare", "door"), nullptr) << "no hotspot system";
    EXPECT_EQ(game->engine->entityCount(), before);
}

}  // namespace
