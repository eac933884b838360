// The state displays on the offscreen GL window, with the game's reaction content
// (assets/definitions/ReactionEntityDefinitions.hx, atlas "reactions"): the rings over a
// few characters read back and saved as a picture, and the indicators' transitions.
#include <cmath>

#include "ReactionsFixture.h"
#include "RenderScene.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/game/IntimidatorVisualizationSystem.h"
#include "heist/game/NPCStateVisualizationSystem.h"
#include "heist/tables/LayerDefinitions.h"
#include "runtime/Trace.h"
#include "script/Interp.h"

namespace reactions_test {
namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::SpriteComponent;
using vesker::game::EyewitnessComponent;
using vesker::game::IntimidatedComponent;
using vesker::game::IntimidatorComponent;
namespace layers = tarnwick::engine::rendering::layers;

// Spawns characters from the reaction content, sets their levels, flags and equipment by hand and
// lets frame run the two visualization systems. The tests then read either the window's pixels or
// the indicator entities that the systems store in the components.
class StateDisplay : public rendering_testing::RenderScene {
protected:
    static constexpr double kScale = 100;  // pixels per game unit

    void SetUp() override {
        RenderScene::SetUp();
        // The definitions name component classes, so these are registered before the loader reads
        // the content.
        registerReactionTestClasses();
        (void)vesker::LayerDefinitions::staticClass();
        auto entry = runtime::newRecord();
        entry->set("bitmap", "assets/spritesheets/reactions.png");
        entry->set("definitions", "assets/spritesheets/reactions.xml");
        entry->set("pixelDensity", 64);
        entry->set("mipmap", false);
        sheets->addSpriteSheet("reactions", Value(entry));
        game.definitions = runtime::newRecord();
        {
            // The capture lives only in this block: a line traced by the loader fails the setup,
            // and a capture opened later in a test starts without it.
            runtime::trace::Capture trace;
            tarnwick::engine::EntityDefinitionsLoader loader;
            loader.load("assets/definitions/ReactionEntityDefinitions.hx", game.definitions);
            EXPECT_TRUE(trace.lines().empty()) << trace.text();
        }
        camera = &addCamera({layers::LAYER_OBJECTS, layers::LAYER_IN_GAME_UI}, 0, 0, kScale);
        for (ecs::core::System* s : {static_cast<ecs::core::System*>(display.get()),
                                     static_cast<ecs::core::System*>(armed.get())}) {
            // The priorities are given by hand, 16 for display and 14 for armed, instead of being
            // asked from the systems.
            engine->addSystem(s, s == display.get() ? 16 : 14, &game);
            s->init();
        }
    }
    void TearDown() override {
        // The entities leave while the systems are still there. The cycle collection comes last,
        // when the scene has let go of its objects.
        engine->removeAllEntities();
        RenderScene::TearDown();
        script::collectCycles();
    }
    // The name has to be a key of the loaded definitions. The position is set before the entity
    // enters the engine, so its first frame already shows it in place.
    Ref<Entity> spawn(const char* name, double x, double y) {
        auto e = Entity::create(game.definitions->get(name));
        e->get<TransformComponent>()->localPositionFromValues(x, y);
        engine->addEntity(e.get());
        return e;
    }
    // The window pixel (from the bottom) of a world point.
    std::array<int, 4> at(const rendering_testing::Pixels& p, double x, double y) {
        geom::Vec2 s;
        camera->worldToScreen(s, {x, y});
        // Screen y counts down from the top and picture rows count up from the bottom, so a screen
        // y of 0 is row kHeight - 1.
        return p.at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }
    // Its pistol, carried (the inventory system makes the definition's items in a level).
    Entity* pistolOf(const Ref<Entity>& crew) {
        auto pistol = Entity::create(game.definitions->get("crewPistol"));
        crew->get<vesker::components::InventoryComponent>()->addItem(pistol.get());
        // The local reference ends here, so the pointer relies on the inventory holding the item.
        // The pistol is not equipped yet; that is left to the test.
        return pistol.get();
    }
    static EyewitnessComponent& eye(const Ref<Entity>& e) { return *e->get<EyewitnessComponent>(); }
    static IntimidatedComponent& mood(const Ref<Entity>& e) { return *e->get<IntimidatedComponent>(); }
    static std::string childAnimation(Entity* indicator, const char* tag) {
        auto children = indicator->getChildEntitiesByTag(std::string(tag));
        // A missing child gives an empty string, so a comparison with an expected animation fails
        // instead of reading from nothing.
        return children.empty() ? "" : children.front()->get<SpriteComponent>()->currentAnimationName;
    }

    tarnwick::engine::rendering::CameraComponent* camera = nullptr;
    Ref<vesker::game::NPCStateVisualizationSystem> display = runtime::make<vesker::game::NPCStateVisualizationSystem>();
    Ref<vesker::game::IntimidatorVisualizationSystem> armed = runtime::make<vesker::game::IntimidatorVisualizationSystem>();
};

TEST_F(StateDisplay, RingsAndIndicatorsOverAFewCharacters) {
    auto suspicious = spawn("witnessGuard", -1.1, 0.4);
    auto surrendered = spawn("witnessGuard", 0, 0.4);
    auto panicking = spawn("witnessGuard", 1.1, 0.4);
    auto crew = spawn("intimidatingCrew", 0, -0.7);
    eye(suspicious).set_currentLevel(0.5);
    mood(surrendered).set_intimidationLevel(0.7);
    // This guard gets a suspicion level as well, to show that intimidation wins over it in both
    // the ring and the indicator.
    eye(surrendered).set_currentLevel(0.5);
    eye(panicking).set_currentLevel(0.75);
    // Written straight into the flag states, so no planner is needed to raise the panic.
    panicking->get<tarnwick::engine::ai::AIComponent>()->_flagStates.set("panic", true);
    crew->get<vesker::components::InventoryComponent>()->equip(pistolOf(crew));
    frame();
    frame();  // the indicators made after the first frame's drawing
    const auto pixels = window();
    rendering_testing::savePixels("reaction_rings", pixels);
    // Distance from a character's centre to its ring in game units: about 0.21, or 21 pixels at
    // kScale.
    const double r = 27.0 / 128;
    // The suspicion ring is half full, from the top clockwise: red on the right, the black
    // track on the left; the intimidation ring is blue; a panicking witness shows none.
    const auto red = at(pixels, -1.1 + r, 0.4), track = at(pixels, -1.1 - r, 0.4);
    // Clockwise from the top, the right-hand sample lies a quarter of the way round and the
    // left-hand one three quarters. A level of 0.5 has passed the first but not the second.
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[2], 100);
    EXPECT_LT(track[0] + track[1] + track[2], red[0] + red[1] + red[2]);
    const auto blue = at(pixels, r, 0.4);
    EXPECT_GT(blue[2], 150);
    EXPECT_LT(blue[0], 150);
    const auto none = at(pixels, 1.1 + r, 0.4);
    // Only red is ruled out, since the background behind the missing ring may have another colour.
    EXPECT_FALSE(none[0] > 150 && none[2] < 100);
    // The indicators: eye, hands (no eye while intimidated), the panicking witness's eye, the crosshair.
    EXPECT_TRUE(eye(suspicious).witnessIndicator);
    EXPECT_TRUE(mood(surrendered).intimidatedIndicator);
    EXPECT_FALSE(eye(surrendered).witnessIndicator);
    EXPECT_TRUE(eye(panicking).witnessIndicator);
    EXPECT_TRUE(crew->get<IntimidatorComponent>()->intimidatorIndicator);
}

TEST_F(StateDisplay, IndicatorTransitions) {
    auto w = spawn("witnessGuard", 0, 0);
    // Going from 0 to 0.3 leaves a positive delta, which is what selects "rising" below.
    eye(w).set_currentLevel(0.3);
    frame();
    // The reference keeps the entity readable after the display has dropped it, which the later
    // check of alive needs.
    Ref<Entity> indicator = eye(w).witnessIndicator;
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->parent(), w.get());
    EXPECT_EQ(childAnimation(indicator.get(), "witnessIndicatorEye"), "rising");
    // The level is still 0.3; the change of animation comes from delta alone.
    eye(w).delta = 0;  // steady
    frame();
    EXPECT_EQ(childAnimation(indicator.get(), "witnessIndicatorEye"), "normal");
    // Intimidation replaces the eye by the hands, which shake once below the threshold.
    mood(w).set_intimidationLevel(0.5);
    frame();
    EXPECT_FALSE(eye(w).witnessIndicator);
    EXPECT_FALSE(indicator->alive);
    ASSERT_TRUE(mood(w).intimidatedIndicator);
    // One more frame gives the new hands the chance to shake, so their stillness is due to the
    // level of 0.5.
    frame();
    EXPECT_NE(childAnimation(mood(w).intimidatedIndicator.get(), "intimidatedIndicatorHands"), "active");
    mood(w).set_intimidationLevel(0.05);
    frame();
    EXPECT_EQ(childAnimation(mood(w).intimidatedIndicator.get(), "intimidatedIndicatorHands"), "active");
    // The surrender ends: the hands go, the eye comes back; a level falling to 0 removes it,
    // one that stays at 0 leaves a new one alone.
    mood(w).hasDroppedToZero = true;
    // The flag ends the display, not the level, which is still 0.05. The suspicion level has kept
    // its 0.3, so the eye returns in the same frame.
    frame();
    EXPECT_FALSE(mood(w).intimidatedIndicator);
    ASSERT_TRUE(eye(w).witnessIndicator);
    eye(w).delta = 0;
    // Set after delta is cleared, so that the fall from 0.3 to 0 is the change the display sees.
    // Clearing delta afterwards would make it look like a level that stays at 0.
    eye(w).set_currentLevel(0);
    frame();
    EXPECT_FALSE(eye(w).witnessIndicator);
    // The small icon comes with the first fully witnessed suspect and flashes by name.
    auto suspect = Entity::construct();
    eye(w).suspects->push(Value(suspect));
    // The icon depends on the list of suspects and not on the level, which is 0 by now.
    frame();
    ASSERT_TRUE(eye(w).smallWitnessIcon);
    auto* tween = eye(w).smallWitnessIcon->get<tarnwick::engine::core::TweenerComponent>();
    EXPECT_FALSE(tween->enabled());
    // The flash is only a request on the component; the display answers it in the next frame by
    // enabling the tween, which was made disabled.
    runtime::setField(Value(w->get<EyewitnessComponent>()), "flashSmallWitnessIcon", Value(true));
    frame();
    EXPECT_TRUE(tween->enabled());
}

TEST_F(StateDisplay, TheIntimidatorIndicatorComesAndGoesWithTheWeapon) {
    auto crew = spawn("intimidatingCrew", 0, 0);
    auto* inventory = crew->get<vesker::components::InventoryComponent>();
    Entity* pistol = pistolOf(crew);
    auto& I = *crew->get<IntimidatorComponent>();
    // The pistol is carried but not equipped, and that is not enough for an indicator.
    frame();
    EXPECT_FALSE(I.intimidatorIndicator);
    inventory->equip(pistol);
    frame();
    // Holding on to the first indicator also keeps its address taken, so the last comparison
    // cannot mistake a new entity for the old one.
    Ref<Entity> first = I.intimidatorIndicator;
    frame();
    EXPECT_EQ(I.intimidatorIndicator, first);
    // A frame with the weapon still equipped must keep the indicator and not add a second child.
    EXPECT_EQ(crew->children().size(), 1u);
    // This empties the slot only. The pistol stays in the inventory, so the same pointer can be
    // equipped again below.
    inventory->removeEquippedItem(pistol->get<vesker::components::ItemComponent>()->equipSlot);
    frame();
    EXPECT_FALSE(I.intimidatorIndicator);
    inventory->equip(pistol);
    frame();
    EXPECT_TRUE(I.intimidatorIndicator);
    EXPECT_NE(I.intimidatorIndicator, first);
}

TEST_F(StateDisplay, BadIndicatorDefinitionsAreTracedOnceAndShowNothing) {
    auto w = spawn("witnessGuard", 0, 0);
    // A number cannot describe an entity, so no indicator can be made from it.
    eye(w).witnessIndicatorDefinition = Value(5);
    // This definition does make an entity, but one without children, so the failure comes later,
    // when the hands are looked up by tag.
    auto noHands = runtime::newRecord();
    noHands->set("definitionVarName", "noHands");
    noHands->set("components", Value(runtime::newArray()));
    mood(w).intimidatedIndicatorDefinition = Value(noHands);
    eye(w).set_currentLevel(0.4);
    runtime::trace::Capture trace;
    frame();
    // The level still asks for an indicator in the second frame, so a display that forgot its
    // failure would trace the warning again.
    frame();
    EXPECT_FALSE(eye(w).witnessIndicator);
    // Below the threshold the hands should shake, which is when the missing child matters.
    mood(w).set_intimidationLevel(0.05);
    frame();
    frame();
    frame();
    // Five frames give two lines, one for each bad definition. The test stops here on another
    // count, since the lines are read by index next.
    ASSERT_EQ(trace.lines().size(), 2u) << trace.text();
    EXPECT_EQ(trace.lines()[0].message,
              "WARNING: EyewitnessComponent.witnessIndicatorDefinition: 5 gives no indicator entity");
    EXPECT_EQ(trace.lines()[1].message, "WARNING: IntimidatedComponent.intimidatedIndicatorDefinition: noHands has no "
                                        "child tagged \"intimidatedIndicatorHands\"");
}

}  // namespace
}  // namespace reactions_test
