// Direct control on the running test level, keys through the real event pump and key poll:
// keyboard player 1 holds the up arrow and its character walks the way it faces, turns with
// the side keys and comes to rest once the keys are up; player 2's character fires its pistol
// at the guard (Shift) and the weapon rules take the shot; the camera rig frames both
// players. A picture of that framing is saved.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "RenderScene.h"
#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/ai/AIComponent.h"
#include "engine/control/GamepadComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/control/DirectControlSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "platform/Stage.h"
#include "runtime/Trace.h"

namespace app_testing {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;
namespace hc = vesker::components;

namespace {

// Two directly controlled characters, a pistol (its armed entity fires small bullets) and
// the bullet.
constexpr const char* kDirectDefinitions = R"(package testlevel;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.steering.SteeringComponent;
import tarnwick.engine.control.GamepadComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.WeaponComponent;
import vesker.control.DirectControlComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
var directPlayer = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "crew", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS,
                       CollisionCategoryDefinitions.CC_STATIC_OBSTACLE],
        senses: [CollisionCategoryDefinitions.CC_BULLETS]}},
    {c: SteeringComponent},
    {c: AIComponent},
    {c: InventoryComponent, d: {maxSize: 4}},
    {c: DirectControlComponent},
    {c: GamepadComponent}
]};
var directBullet = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: true, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.05, collisionGroup: CollisionCategoryDefinitions.CC_BULLETS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
var directPistolInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-shoot", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: WeaponComponent, d: {projectile: directBullet, interval: 0.5, infiniteAmmo: true, maxRange: 8}}
]};
var directPistol = {components: [
    {c: ItemComponent, d: {type: "weapon", name: "pistol", equippable: true, equipSlot: "rightHand"}}
]};
)";

// The test level with direct control and the weapon rules, its world camera named
// "cameraRig", and two directly controlled characters: player 1 in the right room, player 2
// in the left one.
class DirectTestLevelScene : public TestLevelScene {
    QUENDREL_CLASS(DirectTestLevelScene)
public:
    // The players start 5 units apart across and 2.5 apart in height, so the camera has two
    // separate positions to frame.
    static constexpr Vec2 walkerStart{8.5, -2};
    static constexpr Vec2 shooterStart{3.5, -4.5};

    Systems getSystems() override {
        Systems systems = TestLevelScene::getSystems();
        // The direct control system goes after the base level's systems, and the weapon rules
        // after it.
        systems.push_back(runtime::make<vesker::control::DirectControlSystem>());
        // As the levels make it: path rays against doors, obstacles and walls.
        vesker::systems::registerHeistSystemsClasses();
        // The weapon system is looked up by its reflected name, so the registration call above has
        // to run first or the lookup has nothing to find.
        const runtime::Class* weapons =
            runtime::Registry::instance().findClass("vesker.systems.WeaponSystem");
        QUENDREL_ASSERT(weapons, "the weapon rules are registered");
        const Value args[] = {Value(256), Value(2065), Value()};
        // The Ref is built while the temporary returned by construct is still alive, as
        // temporaries last to the end of the full statement.
        systems.push_back(runtime::Ref<ecs::core::System>(
            dynamic_cast<ecs::core::System*>(weapons->construct(args).get())));
        return systems;
    }
    ComponentClasses getComponents() override {
        ComponentClasses classes = TestLevelScene::getComponents();
        for (const runtime::Class* c :
             {&vesker::control::DirectControlComponent::staticClass(),
              &te::control::GamepadComponent::staticClass(), &hc::WeaponComponent::staticClass()})
            classes.push_back(c);
        return classes;
    }
    void loadAssets() override {
        // The base assets load first, then the text above adds its definitions to the same set.
        // They have to be there before createEntities spawns "directPlayer" and before arm asks
        // for the two pistol definitions.
        TestLevelScene::loadAssets();
        te::EntityDefinitionsLoader().loadText(kDirectDefinitions, "direct control definitions",
                                               game->entityDefinitions);
    }
    // This replaces the base cameras instead of adding to them, so it has to make both the world
    // camera and the screen-space one. The test later finds the rig by the name given here.
    void createCameras() override {
        auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
        runtime::Ref<Entity> rig = cameras->createDefaultWorldCamera(*game->get_worldLayers());
        rig->name = "cameraRig";
        engine->addEntity(rig.get());
        addDefaultScreenSpaceCamera();
    }
    void createEntities() override {
        TestLevelScene::createEntities();
        // Both characters come from one definition that sets no player number, and the test
        // expects the walker to be player 1 and the shooter player 2. Keep this spawn order.
        walker = game->spawn("directPlayer", walkerStart.x, walkerStart.y);
        shooter = game->spawn("directPlayer", shooterStart.x, shooterStart.y);
    }

    // Plain pointers that own nothing. They are null until createEntities has run, so the test
    // checks both before using them.
    Entity* walker = nullptr;
    Entity* shooter = nullptr;
};

// SetUp hands the game this class and not an instance, so the scene needs a constructor that can
// be called through reflection.
QUENDREL_DEFINE_CLASS(DirectTestLevelScene, "app_testing.DirectTestLevelScene",
                      &TestLevelScene::staticClass(), [](runtime::ClassBuilder<DirectTestLevelScene>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<DirectTestLevelScene>(); });
                      })

class TestLevelDirectControlTest : public TestLevelTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because the next line already needs the game.
        TestLevelTest::SetUp();
        game->registerScene("DirectTestLevel", DirectTestLevelScene::staticClass());
    }
    // The cast is unchecked, so call this only while DirectTestLevel is the current scene. The
    // test asserts the scene's name before its first use.
    DirectTestLevelScene& scene() { return static_cast<DirectTestLevelScene&>(*game->currentScene); }
    static double rotation(Entity* e) {
        // Reads the angle that steering works from, in radians, so it can be fed to cos, sin and
        // wrapSteeringAngle directly.
        return e->get<te::steering::SteeringComponent>()->steeringInput.rotation;
    }
    static double speed(Entity* e) {
        return e->get<te::physics::RigidBodyComponent>()->get_velocity().length();
    }
    // Runs n + 1 frames in all: the last one lets the release be taken in before the caller
    // presses another key or measures.
    void hold(SDL_Keycode code, int n) {
        pushKey(code, true);
        frames(n);
        pushKey(code, false);
        frames(1);
    }
    // The pistol in the character's right hand, as equipping leaves it.
    hc::WeaponComponent& arm(Entity* e) {
        // A pistol is two entities: the item that lies in the inventory and the armed one that
        // hangs on the character and carries the weapon. The item's equippedEntity links them and
        // is set before the item is equipped.
        auto pistol = Entity::create(game->entityDefinitions->get("directPistol"));
        auto inHand = Entity::create(game->entityDefinitions->get("directPistolInHand"));
        inHand->set_parent(e);
        game->engine->addEntity(inHand.get());
        pistol->get<hc::ItemComponent>()->equippedEntity = inHand;
        auto& inventory = *e->get<hc::InventoryComponent>();
        EXPECT_TRUE(inventory.addItem(pistol.get()));
        EXPECT_TRUE(inventory.equip(pistol.get()));
        // The cool-down is on the in-hand entity, so its weapon component is returned and not the
        // item.
        return *inHand->get<hc::WeaponComponent>();
    }
};

// The steps share one running scene and each starts where the last one left off, so moving a step
// changes what the later ones measure.
TEST_F(TestLevelDirectControlTest, KeyboardPlayersWalkTurnStopAndShootWhileTheCameraFramesThem) {
    runtime::trace::Capture capture;
    game->start("DirectTestLevel");
    ASSERT_EQ(game->currentScene->name, "DirectTestLevel") << capture.text();
    frames(2);
    Entity* walker = scene().walker;
    Entity* shooter = scene().shooter;
    ASSERT_TRUE(walker && shooter) << capture.text();
    ASSERT_EQ(walker->get<vesker::control::DirectControlComponent>()->playerNumber, 1);
    ASSERT_EQ(shooter->get<vesker::control::DirectControlComponent>()->playerNumber, 2);

    // Forward: along the way it faces.
    const Vec2 from = at(walker);
    // Taken before the key goes down, so the path is compared with the facing at the start of the
    // walk.
    const double facing = rotation(walker);
    hold(SDLK_UP, 30);
    const Vec2 moved = at(walker) - from;
    EXPECT_GT(moved.length(), 0.4) << "it walked";
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.95 allows
    // about 18 degrees off the facing.
    EXPECT_GT(moved.unit().dot(Vec2(std::cos(facing), std::sin(facing))), 0.95) << "straight ahead";

    // Left: toward larger angles, about its own centre.
    const Vec2 turnedAt = at(walker);
    const double before = rotation(walker);
    hold(SDLK_LEFT, 20);
    // Wrapping keeps a turn across the ±π seam small: from 3.0 to -3.0 is a turn of about 0.28,
    // not -6.
    const double turned = te::steering::wrapSteeringAngle(rotation(walker) - before);
    EXPECT_GT(turned, 0.3);
    // Half as many frames as the left turn, so the check asks only that the angle came back some
    // way, not that it returned to the start.
    hold(SDLK_RIGHT, 10);
    EXPECT_LT(te::steering::wrapSteeringAngle(rotation(walker) - before), turned) << "and back the other way";
    EXPECT_LT((at(walker) - turnedAt).length(), 0.5) << "turning is not walking";

    // Keys up: it comes to rest.
    frames(40);
    EXPECT_LT(speed(walker), 0.05);
    const Vec2 rest = at(walker);
    // A speed under the limit could still be a slow creep, so the position is compared over 20
    // more frames too.
    frames(20);
    EXPECT_LT((at(walker) - rest).length(), 0.02);

    // Player 2 fires at the guard.
    hc::WeaponComponent& pistol = arm(shooter);
    // The target is set by hand, so the shot does not depend on the character finding the guard
    // itself.
    shooter->get<te::ai::AIComponent>()->targetEntity = runtime::Ref<Entity>(level().guard);
    // Starting from zero means that a cool-down above zero after the key press can only have come
    // from the shot.
    EXPECT_EQ(pistol.cooldownLeft, 0);
    pushKey(SDLK_LSHIFT, true);
    // One frame with the key down, and the check comes before the release. The cool-down runs out
    // with time, so waiting longer could hide the shot. Its upper bound is the interval of 0.5 in
    // the pistol's definition.
    frames(1);
    EXPECT_GT(pistol.cooldownLeft, 0) << "the weapon rules took the shot: its interval is on the cool-down";
    EXPECT_LE(pistol.cooldownLeft, 0.5);
    pushKey(SDLK_LSHIFT, false);
    frames(1);

    // The rig has moved most of the way to the two players' centre, zoomed to fit them.
    frames(60);
    auto* rig = game->engine->getEntityByName("cameraRig");
    ASSERT_TRUE(rig);
    auto* view = rig->get<te::core::TransformComponent>();
    // Read after the frames have run, so the expected centre and zoom use the same positions the
    // rig has been following.
    const Vec2 a = at(walker), b = at(shooter);
    const Vec2 centre = (a + b) * 0.5;
    EXPECT_LT((view->get_position() - centre).length(), 0.05);
    const platform::Stage& stage = *game->mainStage;
    // The view must hold the distance between the players plus 8 units on each axis, and the
    // smaller scale wins so that both axes fit. For players 5 by 2.5 apart on a 320 by 240 stage,
    // 320 / 13 = 24.6 and 240 / 10.5 = 22.9, giving 22.9.
    const double zoom = std::min(stage.stageWidth() / (std::abs(a.x - b.x) + 8),
                                 stage.stageHeight() / (std::abs(a.y - b.y) + 8));
    // The tolerance is one percent of the zoom, as the rig approaches its goal gradually and need
    // not reach it exactly.
    EXPECT_NEAR(view->get_localScale().x, zoom, zoom * 0.01);
    // Draws one more frame so that the pixels read next show the settled framing.
    frameAfter(16);
    rendering_testing::savePixels("testlevel_direct_control", rendering_testing::readPixels(320, 240));
    EXPECT_FALSE(capture.contains("ERROR")) << capture.text();
}

}  // namespace
}  // namespace app_testing
