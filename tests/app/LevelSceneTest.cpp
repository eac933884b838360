// The level scene base on the live shell: its system and component lists, the level classes,
// the attack test, spawning in degrees, the cameras' limits and first view, and cleanup. The
// fixture level's first frame is saved as "level_fixture_first_frame".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "LevelFixture.h"
#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/scenes/PathSkipping.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Reflect.h"

namespace app_testing {
namespace {

using ecs::core::Entity;
using geom::Vec2;
namespace te = tarnwick::engine;
namespace vs = vesker::scenes;

// The level's systems as the table lists them.
const std::vector<std::string> kLevelSystems = {
    "LOSRenderSystem2", "AIPlanVisualizationSystem", "TextSystem", "PositionLimiterSystem", "ShakeSystem",
    "SimpleMoverSystem", "AISystem", "SpawnerSystem", "PhysicsSystem", "CharacterMovementAnimationSystem",
    "PathFollowerSystem", "SteeringSystem", "GarbageCollectorSystem", "HotspotSystem", "EntranceSystem",
    "EntranceOpenCloseSystem", "SpecialActionSystem", "SpecialActionVisualizationSystem", "PointerSystem",
    "PointerStateResetSystem", "PointerTrackerSystem", "ClickAndSelectSystem", "FieldOfViewSystem",
    "CameraTrackerRemover", "PointerDragSystem", "PauseSystem", "AudioSystem", "AudioAISystem", "DamageSystem",
    "HealthBarSystem", "TimerDestroyerSystem", "WeaponSystem", "FogOfWarSystem", "TweenerSystem",
    "UserCommandSystem", "UserCommandVisualizationSystem", "LootingSystem", "PixelTextSystem",
    "OffscreenAlertSystem", "VeskerHUDSystem", "CharacterInfoSystem", "CharacterMenuSystem", "InventorySystem",
    "CameraPannerSystem", "TileMapSystem", "LightmapLightingSystem", "AlarmSystem", "KeyboardSelectionSystem",
    "VehicleSystem", "SuspicionSystem", "NPCStateVisualizationSystem", "TeamSystem", "IntimidatorSystem",
    "IntimidatorVisualizationSystem", "IntimidatedSystem", "CircuitSystem", "MusicDirectorSystem",
    "CameraControlSystem", "VeskerEscMenuSystem", "FieldOfViewMarkerVisibilitySystem", "DistanceDestroyerSystem",
    "SpriteClipSystem", "CameraShakeSystem", "SuspicionIncreaserSystem", "IndicatorSystem", "UnlockTargetSystem",
    "MemoInventorySystem", "SaveSystem", "GoonManagementSystem", "StoreSystem", "ClickableHoverAnimationSystem",
    "ScrollViewSystem", "UnconsciousSystem", "SpeakingSystem", "SpriterSystem", "AnimationPrioritySystem",
    "CinematicSystem", "ObjectiveSystem", "SceneLoadSystem", "AchievementSystem"};

// Keeps the list's order and any repeats, so comparing the result with EXPECT_EQ fails on a system
// that is missing, added, doubled or moved.
std::vector<std::string> namesOf(const te::Scene::Systems& systems) {
    std::vector<std::string> names;
    for (const auto& s : systems) names.emplace_back(s->getClass()->shortName());
    return names;
}

TEST(LevelLists, TheSystemsAreTheTablesInOrderWithTheLevelsArguments) {
    vesker::registerTheQuendrelClasses();
    const te::Scene::Systems systems = vs::levelSystems();
    EXPECT_EQ(namesOf(systems), kLevelSystems);

    // Finds a system by the position its name has in kLevelSystems, which is right only because
    // the comparison above showed both lists to run in the same order. The name must be in the
    // table: a miss would give the index one past the end.
    auto find = [&](const char* name) {
        return systems[std::find(kLevelSystems.begin(), kLevelSystems.end(), name) - kLevelSystems.begin()].get();
    };
    // The static_casts check nothing at run time. Each relies on the name passed to find belonging
    // to the class it casts to, so change the two together.
    EXPECT_EQ(static_cast<te::physics::PhysicsSystem*>(find("PhysicsSystem"))->meter, 128);
    auto* paths = static_cast<te::navigation::PathFollowerSystem*>(find("PathFollowerSystem"));
    EXPECT_EQ(paths->rayCollisionGroup, 256);
    EXPECT_EQ(paths->rayCollisionTargets, 17);
    auto* weapons = static_cast<vesker::systems::WeaponSystem*>(find("WeaponSystem"));
    EXPECT_EQ(weapons->canWalkTowardsFilter.collisionGroup, 256);
    // As bits, 2065 is 2048 + 16 + 1, so it holds both bits of the path follower's 17 and one
    // more.
    EXPECT_EQ(weapons->canWalkTowardsFilter.collisionMask, 2065);
    // ASSERT rather than EXPECT, because the next line calls it. A plain AINode is one of the
    // steps that allowAttackSkipping accepts, so a true answer shows that a working test was
    // handed to the weapon system.
    ASSERT_TRUE(weapons->allowSkipping);
    EXPECT_TRUE(weapons->allowSkipping(runtime::make<te::ai::AINode>().get()));

    // The score scene has the same list with one system more at the very end. A change to the
    // level table therefore has to reach this scene too, and the extra system must stay last.
    std::vector<std::string> score = kLevelSystems;
    score.push_back("EndScoreSystem");
    EXPECT_EQ(namesOf(runtime::make<vs::ScoreScene>()->getSystems()), score);
}

TEST(LevelLists, TheComponentClassesAreTheSeventySevenByShortName) {
    vesker::registerTheQuendrelClasses();
    std::vector<std::string> names;
    for (const runtime::Class* cls : runtime::make<vs::HideoutScene>()->getComponents()) names.emplace_back(cls->shortName());
    // The count is asserted before front(), back() and index 26 are read, since a shorter list
    // would make those reads invalid.
    ASSERT_EQ(names.size(), 77u);
    EXPECT_EQ(names.front(), "AIComponent");
    EXPECT_EQ(names[26], "PositionLimiterComponent");
    EXPECT_EQ(names.back(), "CarComponent");
    // A set keeps one copy of each name, so its size equals the list's 77 only when no name
    // repeats.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 77u) << "each class once";
}

// The attack test by exact class: the listed step classes only, never a subclass.
TEST(LevelLists, TheAttackTestTakesTheListedStepClassesExactly) {
    vesker::registerTheQuendrelClasses();
    struct Case {
        const char* what;
        runtime::Ref<te::ai::AINode> step;
        bool skippable;
    };
    // Each step is held by a Ref in the array, so the raw pointers passed on below stay valid for
    // the whole loop. The last case is the one that tells an exact class comparison from a
    // subclass test: AINode itself is accepted, while a class derived from it and not listed is
    // refused.
    const Case cases[] = {
        {"no step", nullptr, false},
        {"AINode", runtime::make<te::ai::AINode>(), true},
        {"HotspotAINode", runtime::make<te::navigation::HotspotAINode>(), true},
        {"TurnInPlaceAINode", runtime::make<te::navigation::TurnInPlaceAINode>(), true},
        {"FollowTargetAINode", runtime::make<te::navigation::FollowTargetAINode>(), true},
        {"EntranceAINode", runtime::make<vesker::navigation::EntranceAINode>(), true},
        {"GotoCoordinatesAINode", runtime::make<te::navigation::GotoCoordinatesAINode>(), false},
        {"LootAINode", runtime::make<vesker::systems::LootAINode>(), false},
        {"a subclass of AINode", runtime::make<vesker::systems::UseWeaponOnTargetAINode>(), false},
    };
    // The first case passes a null pointer, which has to give false and not be followed.
    for (const Case& c : cases) EXPECT_EQ(vs::allowAttackSkipping(c.step.get()), c.skippable) << c.what;
}

TEST(LevelLists, TheTableRegistersTheTwentyFivePlacesEachAClassOfItsOwn) {
    vesker::registerTheQuendrelClasses();
    const auto& table = vs::levelTable();
    EXPECT_EQ(table.front().name, "Bar");
    EXPECT_EQ(table.back().name, "Score");
    // Holds class pointers and not names, so two places that shared one scene class would count
    // once and bring the total below 25.
    std::set<const runtime::Class*> classes;
    for (const auto& entry : table) {
        const runtime::Class& cls = entry.sceneClass();
        classes.insert(&cls);
        // Compares with the direct base, so a place derived from another place's class would fail
        // here.
        EXPECT_EQ(cls.base(), &vs::LevelBase::staticClass()) << entry.name;
    }
    EXPECT_EQ(classes.size(), 25u);
    EXPECT_EQ(table[9].name, "Horseplay");
    // The place's name and its class's name differ here, so a scene has to be looked up through
    // the table and cannot be derived from the name.
    EXPECT_EQ(&table[9].sceneClass(), &vs::Unnamed8Scene::staticClass());
    EXPECT_EQ(table[9].folder, "horseplay");
}

// Adds nothing to LevelTest; it gives these tests a suite name of their own.
class LevelSceneTest : public LevelTest {};

TEST_F(LevelSceneTest, TheFixtureLevelComesUpWithEveryLevelSystemInItsPriorityBands) {
    ASSERT_TRUE(startLevel());
    // A light over the crew, whom the view starts on, and a guard beside them.
    Entity* light = level()->spawn("fixtureLight", 4, -4);
    // The light is scaled and the guard spawned before the frame runs, so both are in the picture
    // read afterwards.
    light->get<te::core::TransformComponent>()->localScaleFromValues(4, 4);
    level()->spawn("fixtureGuard", 5, -3);
    frameAfter(16);
    const auto pixels = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("level_fixture_first_frame", pixels);
    // Pixel (160, 120) is the middle of the 320 by 240 picture. A sum of the three colour channels
    // above zero means only that it is not black, so the check does not depend on the exact shade.
    const auto centre = pixels.at(160, 120);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0) << "the lit floor at the view's centre";

    // The level's systems in the engine's update order, each band in the list's order.
    std::vector<std::pair<int, std::string>> expected;
    // Takes the priorities from a fresh list and not from the running engine, so the expected
    // order does not come from the thing under test.
    for (const auto& system : vs::levelSystems())
        expected.emplace_back(system->getSystemPriority(), system->getClass()->shortName());
    // Sorts by priority alone and must be stable: systems of equal priority keep the order of the
    // list. With priorities A 1, B 0, C 1 the result is B, A, C; an unstable sort might give B, C,
    // A and fail the comparison for no reason.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<int, std::string>> running;
    // Walks the engine's linked list from its head, which is the update order, and leaves out
    // systems that are not in the level table, since the engine may run others beside them. The
    // priority read here is the one stored on the running system, while the expected one came from
    // getSystemPriority().
    for (ecs::core::System* s = game->engine->systems().head; s; s = s->next)
        if (std::find(kLevelSystems.begin(), kLevelSystems.end(), s->getClass()->shortName()) != kLevelSystems.end())
            running.emplace_back(s->priority, s->getClass()->shortName());
    EXPECT_EQ(running, expected);

    // Two samples from the level's component list, its entry 26 and its last, show that starting
    // the level registered the components by name.
    EXPECT_TRUE(te::Component::getRegisteredComponentType("PositionLimiterComponent"));
    EXPECT_TRUE(te::Component::getRegisteredComponentType("CarComponent"));
    EXPECT_EQ(level()->physicsSystem->meter, 128);
}

TEST_F(LevelSceneTest, OnlyBarJailAndScoreLoadTheIntroSheets) {
    auto* sheets = game->get_spritesheetManager();
    // All places are registered before the first is loaded, so each round below differs only in
    // the scene it loads.
    for (const auto& entry : vs::levelTable())
        game->registerScene(std::string(entry.name), entry.sceneClass(), std::string(entry.folder));
    for (const auto& entry : vs::levelTable()) {
        const std::string folder(entry.folder);
        // Every place gets a copy of the same small fixture map under its own folder and name. A
        // difference in the loaded sheets then comes from the scene class and not from the map.
        copyFolder("small", folder, R"({"name": ")" + std::string(entry.name) + R"("})");
        game->loadScene(std::string(entry.name));
        frameAfter(16);
        // Asserted because the next line follows the pointer.
        ASSERT_TRUE(level()) << entry.name;
        EXPECT_EQ(level()->getClass(), &entry.sceneClass()) << entry.name;
        const bool intro = entry.name == "Bar" || entry.name == "Jail" || entry.name == "Score";
        EXPECT_EQ(sheets->getSheet("ui_intro") != nullptr, intro) << entry.name;
        EXPECT_TRUE(sheets->getSheet("ui_map")) << entry.name << ": the splash group";
        // Takes the sheet away before the next round. Otherwise one left over from Bar could be
        // found while a later place is current and be counted as loaded by it.
        sheets->removeSheet("ui_intro");
    }
}

TEST_F(LevelSceneTest, SpawnTakesDegreesAndAZeroScaleLeavesTheDefinitionsScale) {
    ASSERT_TRUE(startLevel());
    // 90 degrees must come out as pi / 2 radians on the transform. No scale is passed, so the (1,
    // 1) checked below comes from the definition; a default of zero written to the transform would
    // make the entity vanish.
    Entity* turned = level()->spawn("fixtureMark", 3, -4, 90);
    ASSERT_TRUE(turned);
    auto* transform = turned->get<te::core::TransformComponent>();
    EXPECT_NEAR(transform->get_rotation(), std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(transform->get_position(), Vec2(3, -4));
    EXPECT_EQ(transform->get_scale(), Vec2(1, 1));
    // An unknown definition name gives a null pointer, so callers have to check the result of
    // spawn.
    EXPECT_EQ(level()->spawn("noSuchDefinition"), nullptr);
}

TEST_F(LevelSceneTest, TheLimitsFollowTheMapAndTheViewAndAnUnchangedFrameWritesNothing) {
    ASSERT_TRUE(startLevel());
    vs::LevelBase& l = *level();
    te::rendering::CameraComponent& camera = *l.worldCameraComponent;
    camera.set_width(1280);
    camera.set_height(800);
    l.update(0);
    // At 128 pixels a unit, 1280 by 800 is a view of 10 by 6.25 units, with halves of 5 and 3.125.
    // The camera's centre keeps that far from the map's edges: x runs from 5 to 40 - 5 = 35, and
    // y, which goes down from zero, from -(30 - 3.125) = -26.875 to -3.125.
    EXPECT_DOUBLE_EQ(l.pl->minX, 5);
    EXPECT_DOUBLE_EQ(l.pl->maxX, 35);
    EXPECT_DOUBLE_EQ(l.pl->minY, -26.875);
    EXPECT_DOUBLE_EQ(l.pl->maxY, -3.125);

    // 99 is a marker that no calculation here would give, so finding it after the update shows
    // that the limits were not written again.
    l.pl->minX = 99;  // an unchanged frame leaves the limits alone
    l.update(0);
    EXPECT_EQ(l.pl->minX, 99);

    l.map = runtime::make<te::tiled::TileMap>(8, 4);
    camera.set_width(1282);  // a size change recomputes
    camera.set_width(1280);
    // The width is back at 1280 with no update in between, so the remembered width is set to a
    // value that cannot match it, and the update sees a change.
    l.previousW = 0;
    l.update(0);
    // The map of 8 by 4 is smaller than the view, so the two bounds change places: half the view
    // is 5 and 8 - 5 is 3, which gives 3 to 5 and not 5 to 3. In y, 4 - 3.125 = 0.875 gives -3.125
    // to -0.875. The minimum stays below the maximum.
    EXPECT_DOUBLE_EQ(l.pl->minX, 3);
    EXPECT_DOUBLE_EQ(l.pl->maxX, 5);
    EXPECT_DOUBLE_EQ(l.pl->minY, -3.125);
    EXPECT_DOUBLE_EQ(l.pl->maxY, -0.875);
}

TEST_F(LevelSceneTest, LookingAtEntitiesTakesTheMeanOfThoseWithATransformOnly) {
    ASSERT_TRUE(startLevel());
    vs::LevelBase& l = *level();
    auto* rig = l.cameraRig->get<te::core::TransformComponent>();
    Entity* a = l.spawn("fixtureMark", 2, -3);
    Entity* b = l.spawn("fixtureMark", 6, -5);
    // Made from an empty record, so it has no transform. The test holds it in a Ref, as the level
    // did not spawn it.
    runtime::Ref<Entity> bare = Entity::create(runtime::Value(runtime::newRecord()));
    l.lookAtEntities({a, bare.get(), b});
    // The mean of (2, -3) and (6, -5) is (4, -4). Had the bare entity been counted, x would be 8 /
    // 3.
    EXPECT_EQ(rig->get_position(), Vec2(4, -4));

    // An empty list has no mean either, and dividing by its count of zero must not reach the rig.
    l.lookAtEntities({});
    EXPECT_EQ(rig->get_position(), Vec2(4, -4));
    l.lookAtEntities({bare.get()});  // no transform at all: no mean, the rig stays
    EXPECT_EQ(rig->get_position(), Vec2(4, -4));
    // Zero divided by zero gives NaN, which would then spread to the camera's position; this
    // checks the camera as well as the rig.
    EXPECT_FALSE(std::isnan(l.worldCameraComponent->transform->get_position().x));
}

TEST_F(LevelSceneTest, CleanupDropsTheSevenFieldsAndTheMusic) {
    ASSERT_TRUE(startLevel());
    // The reference keeps the old scene alive after the game has moved on, so that its fields can
    // be read once cleanup has run.
    runtime::Ref<vs::LevelBase> kept(level());
    // Shows that there was a clip to drop; without this the check for an empty list at the end
    // would prove nothing.
    EXPECT_EQ(kept->clipNames, std::vector<std::string>{"musicMap"});
    registerRecordingScene("Elsewhere");
    game->loadScene("Elsewhere");
    frameAfter(16);
    // The checks below mean something only if the level is no longer the current scene.
    ASSERT_NE(game->currentScene.get(), kept.get());
    EXPECT_FALSE(kept->physicsSystem);
    EXPECT_FALSE(kept->cameraRig);
    EXPECT_FALSE(kept->pl);
    EXPECT_FALSE(kept->worldCameraComponent);
    EXPECT_FALSE(kept->map);
    EXPECT_TRUE(kept->mapInfo.isNull());
    EXPECT_TRUE(kept->clipNames.empty());
}

// Both pointer trackers of a level (the world one and the screen one) sense the buttons, the
// characters and the planning targets: a button or character senses the pointer back only
// when the pointer senses its category, so without these no click in a level lands.
TEST_F(LevelSceneTest, ThePointerTrackersSenseButtonsCharactersAndPlanningTargets) {
    ASSERT_TRUE(startLevel());
    int trackers = 0;
    // Goes through all the engine's entities and skips those without a tracker. The collider is
    // read without a check, so an entity with a tracker must have one too.
    for (Entity* e = game->engine->entities().head; e; e = e->next) {
        if (!e->get<te::control::PointerTrackerComponent>()) continue;
        ++trackers;
        const auto& senses = e->get<te::physics::ColliderComponent>()->senses;
        for (int category : {vesker::categories::CC_UI, vesker::categories::CC_CHARACTERS, vesker::categories::CC_PLANNING_TARGET})
            EXPECT_NE(std::find(senses.begin(), senses.end(), category), senses.end()) << category;
    }
    // The count also guards the loop: with no tracker found, none of the checks inside it would
    // have run.
    EXPECT_EQ(trackers, 2);
}

}  // namespace
}  // namespace app_testing
