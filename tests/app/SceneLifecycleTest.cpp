// The scene's way up and down on the live shell: the order of start's steps and of cleanup,
// the physics hook-up, the pointer trackers, and what the map, sheet and AI helpers pass on.
#include "SceneFixture.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AISystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/tiled/TileMapSystem.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

using app_testing::HookScene;
using app_testing::NotingSystem;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using Log = std::vector<std::string>;

Value json(const std::string& text) { return runtime::json::parse(text).value(); }

class SceneLifecycleTest : public app_testing::SceneTest {
protected:
    // The cast is unchecked and the scene pointer is dereferenced, so this may be called only
    // while a scene registered with registerHookScene is current; after a switch to a recording
    // scene it would read the wrong type.
    HookScene& current() { return static_cast<HookScene&>(*game->currentScene); }
    // The system lookup is dereferenced without a check, so a scene must have added its core
    // systems first. The loadAssets hook can already use it, because the systems are added before
    // the assets load.
    rendering::CameraSystem& cameras() { return *game->engine->getSystem<rendering::CameraSystem>(); }
};

// The hooks sample the engine's state from inside start and cleanup, while sceneLog records the
// order of the steps. One scene is brought up, then a switch to a second one takes it down again.
TEST_F(SceneLifecycleTest, StartAndCleanupRunTheirStepsInOrder) {
    Log registeredAtAssets, camerasAtAssets;
    // The two systems are listed against their priorities, 20 before 1, so that the order of
    // adding (Late, Early) differs from the order of init (Early, Late). With both orders alike,
    // the log could not tell which one start and cleanup follow.
    HookScene::hooks.systems = [] {
        return Scene::Systems{runtime::make<NotingSystem>("Late", 20), runtime::make<NotingSystem>("Early", 1)};
    };
    HookScene::hooks.components = [] { return Scene::ComponentClasses{&physics::ColliderComponent::staticClass()}; };
    HookScene::hooks.loadAssets = [&](HookScene&) {
        // The names are pushed in the order of this list, so the log equals the list when all four
        // are registered and a missing type shows as a gap. ColliderComponent comes from the
        // components hook above, the other three without the scene naming them.
        for (const char* n : {"CameraComponent", "SpriteComponent", "TransformComponent", "ColliderComponent"})
            if (Component::isRegisteredComponentType(n)) registeredAtAssets.push_back(n);
        // An entry is written when there is no camera, so that a hook that never ran leaves an
        // empty log and fails the check as well.
        if (!cameras().current) camerasAtAssets.push_back("no camera yet");
    };
    // Starts as false, so the test also fails if the unload hook is never reached.
    bool emptyAtUnload = false;
    HookScene::hooks.unloadAssets = [&](HookScene&) {
        emptyAtUnload = !Component::isRegisteredComponentType("TransformComponent") &&
                        !game->engine->systems().head && game->engine->entityCount() == 0;
    };
    registerHookScene("Life");
    registerRecordingScene("Next");
    game->start("Life");

    EXPECT_EQ(sceneLog, (Log{"Life.getComponents", "Life.getSystems", "Life.addSystem Render", "Life.addSystem Camera",
                             "Life.addSystem Transform", "Life.addSystem Late", "Life.addSystem Early",
                             "Life.loadAssets", "Life.createCameras",
                             // every init after all systems, the assets and the cameras, in update order
                             "Life.initSystem Early", "Early init", "Life.initSystem Camera", "Life.initSystem Render",
                             "Life.initSystem Transform", "Life.initSystem Late", "Late init",
                             "Life.preCreateEntities", "Life.createEntities", "Life.postCreateEntities"}));
    EXPECT_EQ(registeredAtAssets, (Log{"CameraComponent", "SpriteComponent", "TransformComponent", "ColliderComponent"}));
    EXPECT_EQ(camerasAtAssets, Log{"no camera yet"});
    ASSERT_TRUE(cameras().current && cameras().screen) << "the two default cameras";
    // The entities hook is not set here, so the two entities are those of the default cameras.
    EXPECT_EQ(game->engine->entityCount(), 2u);
    EXPECT_TRUE(game->tick->playing);

    // Drops the lines written by start, so that the next comparison holds the switch alone.
    sceneLog.clear();
    game->loadScene("Next");
    // loadScene just files the request; the switch is carried out by this frame. One frame
    // therefore covers the old scene's cleanup and the new scene's start and first update.
    frameAfter(16);
    // Entities first, then the systems in the order they were added (not in update order).
    EXPECT_EQ(sceneLog, (Log{"Life.cleanup", "Late removed with 0 entities", "Early removed with 0 entities",
                             "Life.unloadAssets", "Next.start", "Next.update"}));
    EXPECT_TRUE(emptyAtUnload) << "registry emptied and every system and entity gone before unloadAssets";
}

// With no hooks set, the engine's list shows what a scene brings by itself. The walk gives Camera,
// Render, Transform, which is the update order, although start adds Render before Camera.
TEST_F(SceneLifecycleTest, ABareSceneHasTheCoreSystemsAndItsTwoCameras) {
    registerHookScene("Bare");
    game->start("Bare");
    std::vector<std::string> systems;
    for (ecs::core::System* s = game->engine->systems().head; s; s = s->next) systems.push_back(s->getShortName());
    EXPECT_EQ(systems, (Log{"Camera", "Render", "Transform"}));
    EXPECT_EQ(cameras().current->renderLayers, game->worldLayers);
    EXPECT_EQ(cameras().screen->renderLayers, game->screenLayers);
}

TEST_F(SceneLifecycleTest, ThePhysicsSystemGetsBodiesForEveryPhysicsEntityOfTheScene) {
    using physics::PhysicsNode;
    using physics::RigidBodyComponent;
    physics::PhysicsSystem* physicsSystem = nullptr;
    // The test holds its own reference, so the entity and its body can still be examined after the
    // engine has removed the entity.
    Ref<Entity> early;
    HookScene::hooks.systems = [&] {
        auto p = runtime::make<physics::PhysicsSystem>();
        physicsSystem = p.get();
        return Scene::Systems{p};
    };
    // Made before the physics system's hook-up: its body must exist afterwards all the same.
    HookScene::hooks.loadAssets = [&](HookScene& scene) {
        early = Entity::construct();
        early->add(Component::create<core::TransformComponent>());
        early->add(Component::create<physics::ColliderComponent>(json(R"({"radius": 1})")));
        early->add(Component::create<RigidBodyComponent>(json(R"({"layer": 1})")));
        scene.engine->addEntity(early.get());
    };
    Entity* tracker = nullptr;
    // The call returns the world's tracker, yet it makes a second one for the screen; that is why
    // three nodes are expected below.
    HookScene::hooks.createEntities = [&](HookScene& scene) { tracker = scene.createMouseTracker(); };
    registerHookScene("Physics");
    game->start("Physics");

    ASSERT_TRUE(physicsSystem && tracker);
    // Compares pointers: the system must work on the engine's own list for this node class, since
    // a list of its own would miss later changes.
    ASSERT_EQ(physicsSystem->nodeList, game->engine->getNodeList(PhysicsNode::nodeClass()));
    int nodes = 0;
    for (ecs::core::Node* n = physicsSystem->nodeList->head; n; n = n->next) ++nodes;
    EXPECT_EQ(nodes, 3) << "the early entity and the two trackers";
    auto* earlyBody = early->get<RigidBodyComponent>();
    ASSERT_TRUE(earlyBody->body);
    EXPECT_EQ(earlyBody->body->space(), physicsSystem->worldSpace.get());
    EXPECT_EQ(tracker->get<RigidBodyComponent>()->body->space(), physicsSystem->worldSpace.get());

    // Removal must take the body out of the space. The body object itself lives on through the
    // reference held in early, so its space can be read as null.
    game->engine->removeEntity(early.get());
    EXPECT_EQ(earlyBody->body->space(), nullptr) << "the system still hears removals";
}

TEST_F(SceneLifecycleTest, TheMouseTrackersFollowThePointerInTheWorldAndOnTheScreen) {
    using control::PointerTrackerComponent;
    using physics::ColliderComponent;
    using physics::RigidBodyComponent;
    struct Case {
        std::vector<int> screenLayers;
        double radius;
        int group;
        std::vector<int> senses, collidesWith;
        int screenLayer;
    };
    // The first case expects the default arguments, the second passes its own and has two screen
    // layers, of which the first, 6, is used. The third has no screen layers, and the screen
    // tracker's layer falls back to 0.
    const Case cases[] = {{{7}, 0.5, 0, {}, {}, 7}, {{6, 7}, 2, 4, {1, 2}, {3}, 6}, {{}, 0.5, 0, {}, {}, 0}};
    registerHookScene("Trackers");
    game->start("Trackers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        // Clears the trackers of the case before, so that the search below can find no screen
        // tracker but the new one.
        game->engine->removeAllEntities();
        // Must be set before the trackers are made, as the screen tracker's layer is taken from
        // this list.
        game->screenLayers = c.screenLayers;
        // A radius of 0.5 selects the call without arguments, so a case with that radius has to
        // list the defaults: group 0 and empty lists.
        Entity* world = c.radius == 0.5 ? current().createMouseTracker()
                                        : current().createMouseTracker(c.radius, c.group, c.senses, c.collidesWith);
        ASSERT_TRUE(world && world->alive);
        Entity* screen = nullptr;
        // Only the world's tracker is returned, so the screen's is found as the other entity with
        // a PointerTrackerComponent.
        for (Entity* e = game->engine->entities().head; e; e = e->next)
            if (e != world && e->has<PointerTrackerComponent>()) screen = e;
        ASSERT_TRUE(screen && screen->alive);

        auto* worldCollider = world->get<ColliderComponent>();
        EXPECT_DOUBLE_EQ(worldCollider->get_radius(), c.radius);
        EXPECT_EQ(worldCollider->collisionGroup, c.group);
        EXPECT_EQ(worldCollider->senses, c.senses);
        EXPECT_EQ(worldCollider->collidesWith, c.collidesWith);
        auto* worldTracker = world->get<PointerTrackerComponent>();
        EXPECT_TRUE(worldTracker->directFollow);
        EXPECT_EQ(worldTracker->translateOnlyWhenDown, PointerTrackerComponent::NONE);
        EXPECT_EQ(worldTracker->paintSelectWhenDown, PointerTrackerComponent::PRIMARY);
        EXPECT_EQ(worldTracker->camera, nullptr);
        for (Entity* e : {world, screen}) {
            SCOPED_TRACE(e == world ? "the world's tracker" : "the screen's tracker");
            auto* body = e->get<RigidBodyComponent>();
            EXPECT_TRUE(body->isKinematic && body->isSensor);
            EXPECT_EQ(body->density, 0);
            EXPECT_EQ(body->dynamicFriction, 0);
            EXPECT_TRUE(e->has<core::TransformComponent>());
        }
        // The world's tracker stays on layer 0 whatever the screen layers are.
        EXPECT_EQ(world->get<RigidBodyComponent>()->layer, 0);

        auto* screenCollider = screen->get<ColliderComponent>();
        EXPECT_DOUBLE_EQ(screenCollider->get_radius(), 3) << "always 3";
        EXPECT_EQ(screenCollider->senses, c.senses);
        // The second case passes {3}, which reaches the world's collider but not this one; senses,
        // by contrast, goes to both.
        EXPECT_TRUE(screenCollider->collidesWith.empty());
        EXPECT_EQ(screen->get<RigidBodyComponent>()->layer, c.screenLayer);
        auto* screenTracker = screen->get<PointerTrackerComponent>();
        EXPECT_EQ(screenTracker->camera, cameras().screen.get());
        EXPECT_EQ(screenTracker->paintSelectWhenDown, PointerTrackerComponent::NONE);
    }
}

// A map system that keeps the options it was given and answers with a small map (or none).
class OptionsMapSystem : public tiled::TileMapSystem {
public:
    // Reads no file, so the paths in the test need not exist. Each call replaces the options seen
    // before.
    runtime::Ref<tiled::TileMap> loadMap(const Value& options) override {
        seen = options;
        return answer ? runtime::make<tiled::TileMap>(5, 3) : nullptr;
    }
    Value seen;
    // When false, loadMap returns null, which the scene's own loadMap must turn into a Failure.
    bool answer = true;
};

TEST_F(SceneLifecycleTest, LoadMapPassesItsArgumentsByNameAndRaisesWhenNoMapComes) {
    auto maps = runtime::make<OptionsMapSystem>();
    HookScene::hooks.systems = [&] { return Scene::Systems{maps}; };
    registerHookScene("Map");
    game->start("Map");

    // The sheet definition is passed as null and the last two arguments are left out, so the text
    // below also shows their defaults: loadAllObjects true and forcedLayers null.
    Ref<tiled::TileMap> map = current().loadMap("assets/maps/a.json", "assets/maps", Value(), json(R"(["x"])"));
    ASSERT_TRUE(map);
    EXPECT_EQ(runtime::json::stringify(maps->seen),
              R"({"mapPath":"assets/maps/a.json","tilesheetPath":"assets/maps","spriteSheetDefinition":null,)"
              R"("layerTags":["x"],"loadAllObjects":true,"forcedLayers":null})");
    current().loadMap("assets/maps/a.json", Value(), Value(), Value(), false);
    EXPECT_EQ(runtime::getField(maps->seen, "loadAllObjects"), Value(false));

    auto transform = Component::create<core::TransformComponent>();
    // A start away from the origin shows that the half size is added to the position, not put in
    // its place: 1 + 5 / 2 = 3.5 and 1 + 3 / 2 = 2.5. Whole-number division would give 3 and 2.
    transform->localPositionFromValues(1, 1);
    current().centerToMapMiddle(*map, *transform);
    EXPECT_EQ(transform->get_position(), geom::Vec2(3.5, 2.5)) << "half of 5 by 3, as floating-point halves";

    maps->answer = false;
    EXPECT_THROW(current().loadMap("assets/maps/missing.json"), runtime::Failure);
}

TEST_F(SceneLifecycleTest, SheetsAndAIFilesAreRegisteredInOrder) {
    auto planner = runtime::make<ai::AISystem>();
    HookScene::hooks.systems = [&] { return Scene::Systems{planner}; };
    registerHookScene("Assets");
    game->start("Assets");
    const std::string states = writeAsset("S.hx", R"([{name: "wait", steps: []}])");
    // The brain refers to the state "wait" by name, so loading it before the states would trace
    // that the state could not be found.
    const std::string brains = writeAsset("B.hx", R"([{name: "idle", states: ["wait"], reactions: []}])");
    // Has to exist before loadAI runs, or a trace made during the load would be missed.
    runtime::trace::Capture capture;
    current().loadAI({states}, {}, {brains});  // no reactions: skipped
    EXPECT_TRUE(planner->allAIStates->contains("wait"));
    EXPECT_TRUE(planner->allAIBrains->contains("idle"));
    EXPECT_FALSE(capture.contains("Could not find state")) << "the states were there before the brains";

    // Each key of this record is the name under which its sheet is later looked up; the entry
    // holds the image, the atlas definition and the pixel density.
    auto sheets = runtime::newRecord();
    for (const char* n : {"tiles", "characters"}) {
        auto entry = runtime::newRecord();
        entry->set("bitmap", std::string("assets/spritesheets/") + n + ".png");
        entry->set("definitions", std::string("assets/spritesheets/") + n + ".xml");
        entry->set("pixelDensity", 64);
        sheets->set(n, Value(entry));
    }
    current().loadSpritesheets(Value(sheets));
    EXPECT_TRUE(game->spritesheetManager->getSheet("tiles"));
    EXPECT_TRUE(game->spritesheetManager->getSheet("characters"));
}

}  // namespace
}  // namespace tarnwick::engine
