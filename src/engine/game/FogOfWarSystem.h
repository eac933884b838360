// Fog of war (priority 14): which targets the player is shown. A target
// (FogOfWarTargetComponent) is shown while an observer (FieldOfViewComponent and
// FogOfWarObserverComponent) sees it and hidden when the last one loses it: its listed
// components are switched off and parameter sets applied, and a visual marker may be left
// where it was last seen. An unseen target that an observer hears may leave an aural marker.
//
// All the work runs in listeners: the observers' sight signals, the targets' component
// signals and the hearing system's `heardSomething`. The first update only ends the first
// frame, during which the level's own entities get no markers.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/SightComponents.h"

namespace tarnwick::engine::game {

// Makes an observer's sight (own or relayed) reveal targets and its hearing spawn aural markers.
class FogOfWarObserverComponent : public Component {
    QUENDREL_CLASS(FogOfWarObserverComponent)
public:
    FogOfWarObserverComponent() = default;
};

struct FogOfWarObserverNode : ecs::core::Node {
    FieldOfViewComponent* fov = nullptr;
    FogOfWarObserverComponent* fowo = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct FogOfWarTargetNode : ecs::core::Node {
    FogOfWarTargetComponent* fowt = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class FogOfWarSystem : public ecs::tools::ListIteratingSystemOf<FogOfWarObserverNode> {
    QUENDREL_CLASS(FogOfWarSystem)
public:
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;

    FogOfWarSystem();

    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    int getSystemPriority() override { return 14; }
    void nodeAdded(FogOfWarObserverNode* node) override;
    void nodeRemoved(FogOfWarObserverNode* node) override;

    // Switches the fog off (every target shown) or on again (every unseen target hidden).
    virtual void toggleFogOfWar();
    virtual void targetNodeAdded(ecs::core::Node* node);
    virtual void targetNodeRemoved(ecs::core::Node* node);
    virtual void componentAdded(Entity* entity, const runtime::Class* cls);
    virtual void componentRemoved(Entity* entity, const runtime::Class* cls);
    virtual void heardSomething(Entity* listener, Entity* sound);
    // Shows a hidden target / hides a target no observer sees any more.
    virtual void gainedVisibility(Entity* entity);
    virtual void lostVisibility(Entity* entity);
    // A part added under a target the fog hides now (an indicator above an unseen guard) is
    // hidden with it, and shown with it again when the target is seen.
    void hideWithUnseenOwner(Entity* part);
    // Sets `enabled` of the named components on the entity's descendants, then on it.
    virtual void toggleComponentState(const Value& names, bool state, Entity* entity);
    // Writes the parameter set's values onto the entity's components through their setters.
    virtual void setComponentParams(Entity* entity, const Value& params);
    // A marker from the definition at the entity's global place and rotation, in the engine;
    // null (traced) when the definition gives no entity.
    virtual runtime::Ref<Entity> spawnMarker(Entity* entity, const Value& definition);

    std::shared_ptr<ecs::core::NodeList> targetList;
    bool firstFrame = true;
    bool fowEnabled = true;

private:
    bool seenByAnObserver(Entity* entity);
};

}  // namespace tarnwick::engine::game
