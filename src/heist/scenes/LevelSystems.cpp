// The level's fixed lists: the 80 systems (in the order that breaks ties inside a priority
// band) and the 77 component classes an entity definition in a level may name.
#include "heist/scenes/LevelBase.h"

#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/AIWaypointComponent.h"
#include "engine/ai/AudioAIListenerComponent.h"
#include "engine/ai/AudioAISystem.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/CameraControlComponent.h"
#include "engine/control/CameraControlSystem.h"
#include "engine/control/CameraTrackerRemover.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/DraggableComponent.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/CinematicSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/game/TeamComponent.h"
#include "engine/game/TeamSystem.h"
#include "engine/movement/CameraShakeSystem.h"
#include "engine/movement/PositionLimiterComponent.h"
#include "engine/movement/PositionLimiterSystem.h"
#include "engine/movement/ShakeComponent.h"
#include "engine/movement/ShakeSystem.h"
#include "engine/movement/SimpleMoverComponent.h"
#include "engine/movement/SimpleMoverSystem.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraPannerComponent.h"
#include "engine/rendering/cameras/CameraPannerSystem.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/sprites/SpriteClipComponent.h"
#include "engine/rendering/sprites/SpriteClipSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/rendering/text/ScrollViewParentComponent.h"
#include "engine/rendering/text/ScrollViewSystem.h"
#include "engine/rendering/text/TextSystem.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/spriter/AnimationPrioritySystem.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/spriter/SpriterSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/CircuitComponent.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LOSVisualizationComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/SpeakerComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/game/CharacterMovementAnimationSystem.h"
#include "heist/game/IntimidatedSystem.h"
#include "heist/game/IntimidationComponents.h"
#include "heist/game/IntimidatorSystem.h"
#include "heist/game/IntimidatorVisualizationSystem.h"
#include "heist/game/NPCStateVisualizationSystem.h"
#include "heist/game/SceneLoadSystem.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/game/SuspicionSystem.h"
#include "heist/game/UnconsciousSystem.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/CircuitSystem.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/mechanics/UnlockTargetSystem.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceOpenCloseSystem.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/presentation/AIPlanVisualizationSystem.h"
#include "heist/presentation/ClickableHoverAnimationSystem.h"
#include "heist/presentation/LOSRenderSystem2.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/presentation/SpeakingSystem.h"
#include "heist/presentation/SpecialActionVisualizationSystem.h"
#include "heist/presentation/UserCommandVisualizationSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthBarSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/IndicatorSystem.h"
#include "heist/scenes/PathSkipping.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/ui/CharacterInfoSystem.h"
#include "heist/ui/CharacterMenuSystem.h"
#include "heist/ui/OffscreenAlertSystem.h"
#include "heist/ui/OffscreenAlerts.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace vesker::scenes {

namespace te = tarnwick::engine;
namespace cc = vesker::categories;

// Builds a new instance of each system on every call, so two scenes that call it do not share
// system objects or the state inside them. The list mixes engine systems and the game's own under
// one element type, te::Scene::Systems. A new system's position is a decision about behaviour, not
// about tidiness: when it shares a priority band with others, its place in this list settles the
// order among them, so sorting or grouping the entries can change how a level runs. A system that
// only one place needs is better appended in that place's getSystems, as Score does.
te::Scene::Systems levelSystems() {
    // A braced list is evaluated from left to right, so the systems are also constructed in the
    // order written. The entries are default-constructed except for four: PhysicsSystem,
    // ClickAndSelectSystem and WeaponSystem take arguments, and the path follower comes from
    // createPathFollower, which keeps its setup out of this list. WeaponSystem receives one
    // category, then a mask joining three categories with bitwise or (were their bits 2, 4 and 8,
    // the mask would be 14), then the address of allowAttackSkipping. That is an address, not a
    // call, so nothing is decided about skipping while the list is built.
    return {
        runtime::make<systems::LOSRenderSystem2>(),
        runtime::make<systems::AIPlanVisualizationSystem>(),
        runtime::make<te::rendering::TextSystem>(),
        runtime::make<te::movement::PositionLimiterSystem>(),
        runtime::make<te::movement::ShakeSystem>(),
        runtime::make<te::movement::SimpleMoverSystem>(),
        runtime::make<te::ai::AISystem>(),
        runtime::make<te::game::SpawnerSystem>(),
        runtime::make<te::physics::PhysicsSystem>(128.0),
        runtime::make<game::CharacterMovementAnimationSystem>(),
        createPathFollower(),
        runtime::make<te::steering::SteeringSystem>(),
        runtime::make<te::core::GarbageCollectorSystem>(),
        runtime::make<te::navigation::HotspotSystem>(),
        runtime::make<navigation::EntranceSystem>(),
        runtime::make<navigation::EntranceOpenCloseSystem>(),
        runtime::make<systems::SpecialActionSystem>(),
        runtime::make<systems::SpecialActionVisualizationSystem>(),
        runtime::make<te::control::PointerSystem>(),
        runtime::make<te::control::PointerStateResetSystem>(),
        runtime::make<te::control::PointerTrackerSystem>(),
        runtime::make<te::control::ClickAndSelectSystem>(true),
        runtime::make<te::game::FieldOfViewSystem>(),
        runtime::make<te::control::CameraTrackerRemover>(),
        runtime::make<te::control::PointerDragSystem>(),
        runtime::make<te::game::PauseSystem>(),
        runtime::make<te::audio::AudioSystem>(),
        runtime::make<te::ai::AudioAISystem>(),
        runtime::make<rules::DamageSystem>(),
        runtime::make<rules::HealthBarSystem>(),
        runtime::make<te::game::TimerDestroyerSystem>(),
        runtime::make<systems::WeaponSystem>(cc::CC_AI_PATH_GENERATION_RAY, cc::CC_DOORS | cc::CC_STATIC_OBSTACLE | cc::CC_WALLS, &allowAttackSkipping),
        runtime::make<te::game::FogOfWarSystem>(),
        runtime::make<te::core::TweenerSystem>(),
        runtime::make<control::UserCommandSystem>(),
        runtime::make<systems::UserCommandVisualizationSystem>(),
        runtime::make<systems::LootingSystem>(),
        runtime::make<te::rendering::PixelTextSystem>(),
        runtime::make<ui::OffscreenAlertSystem>(),
        runtime::make<ui::VeskerHUDSystem>(),
        runtime::make<ui::CharacterInfoSystem>(),
        runtime::make<ui::CharacterMenuSystem>(),
        runtime::make<systems::InventorySystem>(),
        runtime::make<te::rendering::CameraPannerSystem>(),
        runtime::make<te::tiled::TileMapSystem>(),
        runtime::make<te::rendering::LightmapLightingSystem>(),
        runtime::make<systems::AlarmSystem>(),
        runtime::make<te::control::KeyboardSelectionSystem>(),
        runtime::make<systems::VehicleSystem>(),
        runtime::make<game::SuspicionSystem>(),
        runtime::make<game::NPCStateVisualizationSystem>(),
        runtime::make<te::game::TeamSystem>(),
        runtime::make<game::IntimidatorSystem>(),
        runtime::make<game::IntimidatorVisualizationSystem>(),
        runtime::make<game::IntimidatedSystem>(),
        runtime::make<systems::CircuitSystem>(),
        runtime::make<systems::MusicDirectorSystem>(),
        runtime::make<te::control::CameraControlSystem>(),
        runtime::make<ui::VeskerEscMenuSystem>(),
        runtime::make<te::game::FieldOfViewMarkerVisibilitySystem>(),
        runtime::make<te::game::DistanceDestroyerSystem>(),
        runtime::make<te::rendering::SpriteClipSystem>(),
        runtime::make<te::movement::CameraShakeSystem>(),
        runtime::make<game::SuspicionIncreaserSystem>(),
        runtime::make<rules::IndicatorSystem>(),
        runtime::make<systems::UnlockTargetSystem>(),
        runtime::make<systems::MemoInventorySystem>(),
        runtime::make<systems::SaveSystem>(),
        runtime::make<systems::GoonManagementSystem>(),
        runtime::make<systems::StoreSystem>(),
        runtime::make<systems::ClickableHoverAnimationSystem>(),
        runtime::make<te::rendering::ScrollViewSystem>(),
        runtime::make<game::UnconsciousSystem>(),
        runtime::make<systems::SpeakingSystem>(),
        runtime::make<te::spriter::SpriterSystem>(),
        runtime::make<te::rendering::AnimationPrioritySystem>(),
        runtime::make<te::game::CinematicSystem>(),
        runtime::make<systems::ObjectiveSystem>(),
        runtime::make<game::SceneLoadSystem>(),
        runtime::make<systems::AchievementSystem>()};
}

// Only forwards to levelSystems, but it is the hook that places extend. An override has to call
// LevelBase::getSystems by its qualified name and add to the result, as ScoreScene does; one that
// returned a list of its own would drop the whole level set, and an unqualified call would call
// itself. A place that does not override it, which is the case for the other 24, gets exactly the
// list above. Because the list is returned by value, changes an override makes stay in that
// scene's copy.
LevelBase::Systems LevelBase::getSystems() { return levelSystems(); }

// Returns the addresses of class objects, not components: nothing is instantiated here, and the
// list does not own what it points to, so the class objects must outlive it. None of the places in
// LevelScenes.h overrides this method, so they share this one set, and a class added here becomes
// available to all 25. MapScene has a shorter list of its own with 22 classes, each of which also
// appears here. A class needed both on the map and in levels therefore has to be added in both
// files.
LevelBase::ComponentClasses LevelBase::getComponents() {
    // This list and levelSystems are separate, and neither is derived from the other. Adding a
    // system does not admit its component, and adding a component does not start the system that
    // works on it, so a new feature with both needs an entry in each. The two do not pair up one
    // to one: PauseSystem has no component of that name here, and TransformComponent has no system
    // of that name above. Mind the parentheses: &X::staticClass() is the address of the returned
    // class object, whereas the scene table stores &X::staticClass, the function itself.
    return {
        &te::ai::AIComponent::staticClass(),
        &te::ai::AIWaypointComponent::staticClass(),
        &te::physics::RigidBodyComponent::staticClass(),
        &te::steering::SteeringComponent::staticClass(),
        &te::physics::ColliderComponent::staticClass(),
        &te::game::FieldOfViewComponent::staticClass(),
        &te::game::FieldOfViewMarkerComponent::staticClass(),
        &te::navigation::HotspotGoerComponent::staticClass(),
        &te::navigation::HotspotComponent::staticClass(),
        &navigation::EntranceComponent::staticClass(),
        &navigation::EntranceGoerComponent::staticClass(),
        &te::control::PointerTrackerComponent::staticClass(),
        &te::navigation::PathFollowerComponent::staticClass(),
        &te::control::ClickableComponent::staticClass(),
        &te::control::SelectableComponent::staticClass(),
        &te::movement::SimpleMoverComponent::staticClass(),
        &te::game::SpawnerComponent::staticClass(),
        &components::SpecialActionComponent::staticClass(),
        &te::rendering::SpriteComponent::staticClass(),
        &te::core::TransformComponent::staticClass(),
        &te::rendering::TextComponent::staticClass(),
        &te::control::DraggableComponent::staticClass(),
        &components::SkillComponent::staticClass(),
        &components::ItemComponent::staticClass(),
        &components::InventoryComponent::staticClass(),
        &te::control::CameraControlComponent::staticClass(),
        &te::movement::PositionLimiterComponent::staticClass(),
        &te::movement::ShakeComponent::staticClass(),
        &te::audio::AudioSourceComponent::staticClass(),
        &te::audio::AudioListenerComponent::staticClass(),
        &te::ai::AudioAIListenerComponent::staticClass(),
        &rules::DamageComponent::staticClass(),
        &rules::HealthComponent::staticClass(),
        &rules::HealthBarComponent::staticClass(),
        &rules::CollisionDamageComponent::staticClass(),
        &te::game::TimerDestroyerComponent::staticClass(),
        &components::WeaponComponent::staticClass(),
        &te::game::FogOfWarObserverComponent::staticClass(),
        &te::game::FogOfWarTargetComponent::staticClass(),
        &te::core::TweenerComponent::staticClass(),
        &control::UserCommandComponent::staticClass(),
        &components::AIPlanVisualizationComponent::staticClass(),
        &components::LootableComponent::staticClass(),
        &te::rendering::PixelTextComponent::staticClass(),
        &ui::OffscreenAlertComponent::staticClass(),
        &te::rendering::CameraPannerComponent::staticClass(),
        &rules::BodyComponent::staticClass(),
        &te::rendering::LightSourceComponent::staticClass(),
        &components::LOSVisualizationComponent::staticClass(),
        &components::CharacterInfoComponent::staticClass(),
        &components::CharacterMenuComponent::staticClass(),
        &game::EyewitnessComponent::staticClass(),
        &game::SuspectComponent::staticClass(),
        &te::game::TeamComponent::staticClass(),
        &game::IntimidatorComponent::staticClass(),
        &game::IntimidatedComponent::staticClass(),
        &components::CircuitComponent::staticClass(),
        &control::DirectControlComponent::staticClass(),
        &game::SceneLoadComponent::staticClass(),
        &ui::FragCounterComponent::staticClass(),
        &te::game::DistanceDestroyerComponent::staticClass(),
        &te::rendering::SpriteClipComponent::staticClass(),
        &te::movement::CameraShakerComponent::staticClass(),
        &game::SuspicionIncreaserComponent::staticClass(),
        &rules::IndicatorComponent::staticClass(),
        &components::DisguiseComponent::staticClass(),
        &components::UnlockComponent::staticClass(),
        &components::UnlockTargetComponent::staticClass(),
        &components::MemoComponent::staticClass(),
        &components::GoonSpawnComponent::staticClass(),
        &te::rendering::ScrollViewParentComponent::staticClass(),
        &te::rendering::ScrollViewElementComponent::staticClass(),
        &components::SpeakerComponent::staticClass(),
        &te::spriter::SpriterComponent::staticClass(),
        &te::rendering::AnimationPriorityComponent::staticClass(),
        &components::ObjectiveComponent::staticClass(),
        &components::CarComponent::staticClass()};
}

}  // namespace vesker::scenes
