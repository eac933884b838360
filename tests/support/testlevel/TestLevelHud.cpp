/*
 * Turns the plain test level into one with a heist HUD: each override starts from its parent's
 * version and then adds or removes its own share. loadAssets fills the game's definition table and
 * loads the font sheet, and createEntities looks up two of those definitions by name, so it has to
 * run after loadAssets. The scene variants reuse all of this and differ by one flag or by the HUD
 * system taken out. The level info they hand out is a single static value, which stays set from
 * one test to the next until something changes it.
 */
#include "TestLevelHud.h"

#include "RecordingSaves.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/tiled/TileMap.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/UnlockComponents.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/HealthComponent.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Objects.h"

namespace app_testing {

namespace te = tarnwick::engine;

namespace {

// Screen elements on the screen camera (layer LAYER_UI, y down); the texts use the stroked
// screen font, which the scene maps to the test font at the design screen's size.
constexpr const char* kDefinitions = R"(package testlevel;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.navigation.PathFollowerComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.game.BodyComponent;
import vesker.components.CarComponent;
import vesker.components.InventoryComponent;
import vesker.components.ItemComponent;
import vesker.components.CharacterInfoComponent;
import vesker.components.UnlockComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import vesker.LayerDefinitions;
import vesker.CollisionCategoryDefinitions;
var veskerHUD = {components: [{c: TransformComponent}], children: [
    {name: "lootCounter", components: [
        {c: TransformComponent},
        {c: PixelTextComponent, d: {text: "$0", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}
    ]},
    {name: "pauseIndicator", components: [
        {c: TransformComponent, d: {scaleX: 3, scaleY: 3}},
        {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-use", layer: LayerDefinitions.LAYER_UI, visible: false}}
    ]},
    {name: "pauseButton", components: [
        {c: TransformComponent, d: {scaleX: 2, scaleY: 2}},
        {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-drop", layer: LayerDefinitions.LAYER_UI}},
        {c: ClickableComponent},
        {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
        {c: ColliderComponent, d: {radius: 12, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
            senses: [CollisionCategoryDefinitions.CC_MOUSE]}}
    ]},
    {name: "helpScreen", components: [
        {c: TransformComponent, d: {scaleX: 8, scaleY: 8}},
        {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-call", layer: LayerDefinitions.LAYER_UI, alpha: 0.5}}
    ], children: [
        {components: [{c: TransformComponent}]},
        {components: [{c: TransformComponent, d: {y: 20}},
            {c: PixelTextComponent, d: {text: "go on", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}]}
    ]}
]};
var ready = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "press a key to begin", align: TextAlign.right,
        fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}},
    {c: ClickableComponent}
]};
var loading = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "loading", align: TextAlign.right,
        fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}
]};
var areyousure = {components: [{c: TransformComponent}], children: [
    {tag: "textfield", components: [{c: TransformComponent}, {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}]},
    {tag: "textfieldSmall", components: [{c: TransformComponent}, {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}]},
    {tag: "yes", components: [{c: TransformComponent}, {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "no", components: [{c: TransformComponent}, {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]}
]};
var quendrelOverlayLogo = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-steal", layer: LayerDefinitions.LAYER_UI}}
]};
var escMenuBGGradientLowerZ = {components: [
    {c: TransformComponent, d: {scaleX: 40, scaleY: 25}},
    {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-call", layer: LayerDefinitions.LAYER_UI, alpha: 0.6}}
]};
var backToHideout = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "Back to hideout", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}},
    {c: ClickableComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 40, offset: {x: 60, y: 10}}}
]};
var resetButton = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "reset", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}},
    {c: ClickableComponent}
]};
var unlockShown = {components: [
    {c: TransformComponent, d: {scaleX: 3, scaleY: 3}},
    {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-steal", layer: LayerDefinitions.LAYER_UI}}
]};
var unlockMissed = {components: [
    {c: TransformComponent, d: {scaleX: 3, scaleY: 3}},
    {c: SpriteComponent, d: {sheet: "ui_screen", name: "ui-action-drop", layer: LayerDefinitions.LAYER_UI}}
]};
var bankPlans = {components: [
    {c: ItemComponent, d: {type: "plans", name: "bankPlans"}},
    {c: UnlockComponent, d: {level: "BigBank", unlockedElement: unlockShown, notFoundElement: unlockMissed}}
]};
var vanKeys = {components: [
    {c: ItemComponent, d: {type: "keys", name: "vanKeys"}},
    {c: UnlockComponent, d: {item: "van", target: "impound", unlockedElement: unlockShown, notFoundElement: unlockMissed}}
]};
var escMenu = {components: [{c: TransformComponent}], children: [
    {tag: "escMenuContinue", components: [{c: TransformComponent, d: {y: -240}}, {c: PixelTextComponent, d: {text: "Continue", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuFullscreen", components: [{c: TransformComponent, d: {y: -160}}, {c: PixelTextComponent, d: {text: "Fullscreen", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuToTitle", components: [{c: TransformComponent, d: {y: -80}}, {c: PixelTextComponent, d: {text: "To title", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuQuit", components: [{c: TransformComponent, d: {y: 0}}, {c: PixelTextComponent, d: {text: "Quit", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuMusic", components: [{c: TransformComponent, d: {y: 80}}, {c: PixelTextComponent, d: {text: "Music", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuHelp", components: [{c: TransformComponent, d: {y: 160}}, {c: PixelTextComponent, d: {text: "Help", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuReset", components: [{c: TransformComponent, d: {y: 240}}, {c: PixelTextComponent, d: {text: "Reset", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}, {c: ClickableComponent}]},
    {tag: "escMenuCheatHalloween", components: [{c: TransformComponent, d: {y: 320}}, {c: ClickableComponent}], children: [
        {tag: "escMenuCheatHalloweenText", components: [{c: TransformComponent}, {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI}}}]}
    ]}
]};
var getawayCar = {components: [
    {c: TransformComponent},
    {c: CarComponent},
    {c: InventoryComponent, d: {maxSize: 8}}
]};
var crewMate = {components: [
    {c: TransformComponent},
    {c: PathFollowerComponent},
    {c: TeamComponent, d: {name: "goons"}},
    {c: InventoryComponent, d: {maxSize: 4}},
    {c: ItemComponent, d: {type: "character", name: "crewMate"}},
    {c: HealthComponent},
    {c: CharacterInfoComponent}
]};
var crewBody = {components: [
    {c: TransformComponent},
    {c: BodyComponent},
    {c: TeamComponent, d: {name: "goons"}}
]};
var skipper = {components: [
    {c: TransformComponent},
    {c: ClickableComponent}
]};
var guardMate = {components: [
    {c: TransformComponent},
    {c: PathFollowerComponent},
    {c: TeamComponent, d: {name: "guards"}}
]};
)";

}  // namespace

// The parent's systems stay at the front of the list and these follow in the order written. The
// hideout, tutorial and final heist scenes do not override this method, so they run with the same
// list.
TestLevelHudScene::Systems TestLevelHudScene::getSystems() {
    Systems systems = TestLevelScene::getSystems();
    systems.push_back(runtime::make<te::rendering::PixelTextSystem>());
    systems.push_back(runtime::make<te::game::PauseSystem>());
    // Forwards saveGoon to SaveSystem, so a crew member is still saved as usual while goonsSaved
    // counts the calls.
    systems.push_back(runtime::make<test_support::RecordingSaves>());
    systems.push_back(runtime::make<vesker::systems::AlarmSystem>());
    // TestLevelMenuOnlyScene finds this system by its type and not by its position, so the lines
    // around it can move without a change there.
    systems.push_back(runtime::make<vesker::ui::VeskerHUDSystem>());
    systems.push_back(runtime::make<vesker::systems::GoonManagementSystem>());
    systems.push_back(runtime::make<vesker::ui::VeskerEscMenuSystem>());
    return systems;
}

// Starts from the HUD scene's full list and takes one system out, so a system added to the HUD
// scene later reaches this scene as well.
TestLevelHudScene::Systems TestLevelMenuOnlyScene::getSystems() {
    Systems systems = TestLevelHudScene::getSystems();
    // The cast gives null for a system of another type, so just the HUD, or a class derived from
    // it, is dropped and the rest keep their order. Of the seven systems the HUD scene adds, six
    // are left, the escape menu among them.
    std::erase_if(systems, [](const auto& s) { return dynamic_cast<vesker::ui::VeskerHUDSystem*>(s.get()); });
    return systems;
}

// Adds the car and the crew member after the parent's entities. Both definitions have a bare
// TransformComponent with no position, so the two start at the same place. The crew member is not
// in the car yet: a test that needs it aboard puts it into the car's inventory itself.
void TestLevelHudScene::createEntities() {
    TestLevelScene::createEntities();
    // Each pair holds the address of the member to fill and the name of the definition to build,
    // so the first pass sets getawayCar and the second sets crewMate. Another entity needs a pair
    // here, a member in the class and a definition in the text above.
    for (auto [entity, name] : {std::pair{&getawayCar, "getawayCar"}, {&crewMate, "crewMate"}}) {
        // This reference ends with each pass, while the member keeps a raw pointer that owns
        // nothing. The member is therefore good only as long as the engine holds the entity; a
        // test that removes the car or the crew member must not use the pointer afterwards.
        runtime::Ref<ecs::core::Entity> e = ecs::core::Entity::create(game->entityDefinitions->get(name));
        engine->addEntity(e.get());
        *entity = e.get();
    }
}

// Each class added here is used by a definition above: the team by crewMate, crewBody and
// guardMate, the body by crewBody, the car by getawayCar, the unlock by bankPlans and vanKeys, and
// the character info and health by crewMate. Other components in the text, such as the inventory
// and the item, are not added here, so check where a class comes from before a definition starts
// to use a new one.
TestLevelHudScene::ComponentClasses TestLevelHudScene::getComponents() {
    ComponentClasses classes = TestLevelScene::getComponents();
    classes.push_back(&te::game::TeamComponent::staticClass());
    // The definition text imports this component and HealthComponent from tarnwick.engine.game,
    // while the C++ classes stand in vesker::rules.
    classes.push_back(&vesker::rules::BodyComponent::staticClass());
    classes.push_back(&vesker::components::CarComponent::staticClass());
    classes.push_back(&vesker::components::UnlockComponent::staticClass());
    classes.push_back(&vesker::components::CharacterInfoComponent::staticClass());
    classes.push_back(&vesker::rules::HealthComponent::staticClass());
    return classes;
}

void TestLevelHudScene::loadAssets() {
    TestLevelScene::loadAssets();
    // The entries land in the table that createEntities and the fixture's spawn helper read, so a
    // name changed in the text has to change there too. The escape menu's entries are written 80
    // apart, from y -240 for Continue to 320 for the Halloween entry, which makes (320 + 240) / 80
    // + 1 = 8 of them; a new one at the end would go to 400.
    te::EntityDefinitionsLoader().loadText(kDefinitions, "testlevel HUD definitions",
                                           game->entityDefinitions);
    // Two records are nested: this one describes the font sheet, and the outer one maps the
    // sheet's name to it.
    auto sheet = runtime::newRecord();
    // The game's own screen font, a texel to the design pixel: the layout of the results and
    // the menu is seen with the metrics it was made for.
    sheet->set("bitmap", "assets/spritesheets/fontGreasyStroke.png");
    sheet->set("definitions", "assets/spritesheets/fontGreasyStroke.xml");
    sheet->set("pixelDensity", 1);
    auto sheets = runtime::newRecord();
    // Every text in the definitions gives this name in its fontDefinition, so the key and the text
    // have to change together.
    sheets->set("ui_fontGreasyStroke", runtime::Value(sheet));
    // This call passes a table with the font alone. The definitions also draw from the "ui_screen"
    // sheet, which is not in this table and has to be loaded elsewhere.
    loadSpritesheets(runtime::Value(sheets));
}

}  // namespace app_testing

// The name is the same string as kAction in the HUD fixture, where labels() keeps just the events
// whose third field equals it. Change both together, or labels() filters by a name that no longer
// belongs to this scene.
QUENDREL_DEFINE_CLASS(app_testing::TestLevelHudScene, "app_testing.TestLevelHudScene",
                      &app_testing::TestLevelScene::staticClass(), [](auto& b) {
                          // The arguments are ignored and each call makes a new scene, so no state
                          // is carried over except the static level info.
                          b.constructor(
                              [](runtime::Args) { return runtime::make<app_testing::TestLevelHudScene>(); });
                      })
QUENDREL_DEFINE_CLASS(app_testing::TestLevelTutorialCarScene, "app_testing.TestLevelTutorialCarScene",
                      &app_testing::TestLevelHudScene::staticClass(), [](auto& b) {
                          // The registered parent is the HUD scene, as in C++. The second base,
                          // ProgressLevel, with the flag that marks the car tutorial, appears only
                          // in the C++ class and not in this registration.
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::TestLevelTutorialCarScene>(); });
                      })
QUENDREL_DEFINE_CLASS(app_testing::TestLevelFinalHeistScene, "app_testing.TestLevelFinalHeistScene",
                      &app_testing::TestLevelHudScene::staticClass(), [](auto& b) {
                          // Set apart from the tutorial scene by its flag alone: isFinalHeist
                          // returns true here in place of isTutorialCarHeist.
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::TestLevelFinalHeistScene>(); });
                      })
QUENDREL_DEFINE_CLASS(app_testing::TestLevelMenuOnlyScene, "app_testing.TestLevelMenuOnlyScene",
                      &app_testing::TestLevelHudScene::staticClass(), [](auto& b) {
                          // With the HUD system taken out, the fixture's hud() finds nothing in
                          // this scene, so helpers that go through it, such as counter() and
                          // startRunningOnTheDesignScreen(), do not fit here.
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::TestLevelMenuOnlyScene>(); });
                      })
QUENDREL_DEFINE_CLASS(app_testing::TestLevelHideoutScene, "app_testing.TestLevelHideoutScene",
                      &app_testing::TestLevelHudScene::staticClass(), [](auto& b) {
                          // Inherits createEntities unchanged, so the hideout also begins with a
                          // getaway car and a crew member; isHideout is its one difference from
                          // the HUD scene.
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::TestLevelHideoutScene>(); });
                      })
