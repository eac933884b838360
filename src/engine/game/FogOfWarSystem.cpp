/*
 * Keeps each target's `seen` flag in step with the observers' sight and, when it changes, switches
 * components, writes parameters and spawns or removes markers. Signals from observers and targets
 * lead to gainedVisibility and lostVisibility, which return at once if the flag already has the
 * wanted value, so repeated signals are harmless. One observer's loss is not enough to hide a
 * target: the others are asked first. `dontHide`, set by a named component or by switching the fog
 * off, lets a target become unseen without being hidden. init connects the target and hearing
 * signals, and removeFromEngine disconnects them.
 */
#include "engine/game/FogOfWarSystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AudioAISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/Package.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::game {

using core::TransformComponent;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

QUENDREL_DEFINE_CLASS(FogOfWarObserverComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<FogOfWarObserverComponent>& b) {
                          b.constructor(componentConstructor<FogOfWarObserverComponent>());
                      })

QUENDREL_DEFINE_NODE(FogOfWarObserverNode, fov, fowo)
QUENDREL_DEFINE_NODE(FogOfWarTargetNode, fowt)

QUENDREL_DEFINE_CLASS(FogOfWarSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<FogOfWarSystem>& b) {
                          QUENDREL_FIELDS(b, firstFrame, fowEnabled);
                          QUENDREL_METHODS(b, toggleFogOfWar, toggleComponentState, setComponentParams, spawnMarker);
                          b.constructor([](runtime::Args) { return runtime::make<FogOfWarSystem>(); });
                      })

FogOfWarSystem::FogOfWarSystem() { nodeUpdateFunction = {}; }

void FogOfWarSystem::init() {
    ListIteratingSystemOf::init();
    if (!engine) return;
    targetList = engine->getNodeList(FogOfWarTargetNode::nodeClass());
    // Targets already in the list are handled by hand, because the signal connected below reports
    // only later ones.
    for (ecs::core::Node* n = targetList->head; n; n = n->next) targetNodeAdded(n);
    targetList->nodeAdded.add<&FogOfWarSystem::targetNodeAdded>(this);
    targetList->nodeRemoved.add<&FogOfWarSystem::targetNodeRemoved>(this);
    // The hearing system is looked up only here, so it must already be in the engine for its
    // signal to be connected.
    if (auto* hearing = engine->getSystem<ai::AudioAISystem>(); hearing && hearing->heardSomething)
        hearing->heardSomething->add<&FogOfWarSystem::heardSomething>(this);
}

void FogOfWarSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    if (targetList) {
        targetList->nodeAdded.remove<&FogOfWarSystem::targetNodeAdded>(this);
        targetList->nodeRemoved.remove<&FogOfWarSystem::targetNodeRemoved>(this);
        // A null list also makes nodeAdded and toggleFogOfWar skip their walk over the targets.
        targetList = nullptr;
    }
    if (auto* hearing = e.getSystem<ai::AudioAISystem>(); hearing && hearing->heardSomething)
        hearing->heardSomething->remove<&FogOfWarSystem::heardSomething>(this);
}

void FogOfWarSystem::update(double) { firstFrame = false; }

void FogOfWarSystem::nodeAdded(FogOfWarObserverNode* node) {
    node->fov->gainedVisibility.add<&FogOfWarSystem::gainedVisibility>(this);
    node->fov->lostVisibility.add<&FogOfWarSystem::lostVisibility>(this);
    if (!targetList) return;
    // Targets this observer saw before its signals were connected would otherwise stay hidden, so
    // they are asked for directly.
    for (ecs::core::Node* n = targetList->head; n; n = n->next)
        if (node->fov->canSee(n->entity)) gainedVisibility(n->entity);
}

void FogOfWarSystem::nodeRemoved(FogOfWarObserverNode* node) {
    // A target that another observer in the node list can see stays shown, because lostVisibility
    // checks them.
    for (const Ref<Entity>& seen : node->fov->visibleEntities.entities()) lostVisibility(seen.get());
    node->fov->gainedVisibility.remove<&FogOfWarSystem::gainedVisibility>(this);
    node->fov->lostVisibility.remove<&FogOfWarSystem::lostVisibility>(this);
}

// A new target that no observer sees is hidden at once (it starts as seen).
void FogOfWarSystem::targetNodeAdded(ecs::core::Node* node) {
    lostVisibility(node->entity);
    node->entity->componentAdded.add<&FogOfWarSystem::componentAdded>(this);
    node->entity->componentRemoved.add<&FogOfWarSystem::componentRemoved>(this);
}

void FogOfWarSystem::targetNodeRemoved(ecs::core::Node* node) {
    node->entity->componentAdded.remove<&FogOfWarSystem::componentAdded>(this);
    node->entity->componentRemoved.remove<&FogOfWarSystem::componentRemoved>(this);
}

namespace {

// The target's component when `cls` is the class its dontHideIfHasComponent names.
FogOfWarTargetComponent* dontHideTrigger(Entity* entity, const runtime::Class* cls) {
    // The match is on the exact class, so a component derived from the named class does not count.
    auto* t = entity->get<FogOfWarTargetComponent>();
    if (!t || t->dontHideIfHasComponent.empty()) return nullptr;
    return Component::getRegisteredComponentType(t->dontHideIfHasComponent) == cls ? t : nullptr;
}

}  // namespace

void FogOfWarSystem::componentAdded(Entity* entity, const runtime::Class* cls) {
    if (auto* t = dontHideTrigger(entity, cls)) {
        // The flag outlasts this call: when sight is lost later, lostVisibility clears `seen` but
        // leaves the components on.
        t->dontHide = true;
        gainedVisibility(entity);
    }
}

void FogOfWarSystem::componentRemoved(Entity* entity, const runtime::Class* cls) {
    if (auto* t = dontHideTrigger(entity, cls)) {
        // The target may have become unseen while dontHide kept it shown, and lostVisibility
        // ignores a target that is already unseen. Setting `seen` gets it past that test, and
        // clearing dontHide makes it take the hiding branch. If an observer still sees the target,
        // it simply stays seen.
        t->seen = true;
        t->dontHide = false;
        lostVisibility(entity);
    }
}

void FogOfWarSystem::gainedVisibility(Entity* entity) {
    auto* t = entity ? entity->get<FogOfWarTargetComponent>() : nullptr;
    if (!t || t->seen) return;
    t->seen = true;
    // The marker may have left the engine by other means, hence the test of `alive`.
    if (t->_currentMarker && t->_currentMarker->alive && engine) engine->removeEntity(t->_currentMarker.get(), true);
    if (!t->enableComponentsWhenVisible.isNull()) toggleComponentState(t->enableComponentsWhenVisible, true, entity);
    if (!t->componentParamsWhenVisible.isNull()) setComponentParams(entity, t->componentParamsWhenVisible);
}

bool FogOfWarSystem::seenByAnObserver(Entity* entity) {
    for (FogOfWarObserverNode* o : nodes())
        if (o->fov->canSee(entity)) return true;
    return false;
}

void FogOfWarSystem::lostVisibility(Entity* entity) {
    auto* t = entity ? entity->get<FogOfWarTargetComponent>() : nullptr;
    // The flag is tested before the observers, which saves asking each of them about a target that
    // is already unseen.
    if (!t || !t->seen || seenByAnObserver(entity)) return;
    t->seen = false;
    // Spawned before the parameters below are written, so the marker takes the target's place and
    // rotation as they were when sight was lost.
    if (!firstFrame && !t->dontHide && !t->visualMarkerDefinition.isNull())
        t->_currentMarker = spawnMarker(entity, t->visualMarkerDefinition);
    // With dontHide the components stay on and at most a milder parameter set is written. With the
    // fog off even that is skipped, so losing sight then changes only `seen`.
    if (!t->dontHide) {
        if (!t->enableComponentsWhenVisible.isNull()) toggleComponentState(t->enableComponentsWhenVisible, false, entity);
        if (!t->componentParamsWhenInvisible.isNull()) setComponentParams(entity, t->componentParamsWhenInvisible);
    } else if (!t->componentParamsWhenInvisibleButNotHidden.isNull() && fowEnabled) {
        setComponentParams(entity, t->componentParamsWhenInvisibleButNotHidden);
    }
}

void FogOfWarSystem::hideWithUnseenOwner(Entity* part) {
    if (!part || !fowEnabled) return;
    // The search starts at the parent, so the part must already be attached. The nearest ancestor
    // that is a target decides alone, even when a target further up is hidden.
    for (Entity* owner = part->parent(); owner; owner = owner->parent()) {
        auto* t = owner->get<FogOfWarTargetComponent>();
        if (!t) continue;
        if (!t->seen && !t->dontHide && !t->enableComponentsWhenVisible.isNull())
            toggleComponentState(t->enableComponentsWhenVisible, false, part);
        return;
    }
}

void FogOfWarSystem::heardSomething(Entity* listener, Entity* sound) {
    if (!listener || !listener->has<FogOfWarObserverComponent>() || !sound) return;
    auto* t = sound->get<FogOfWarTargetComponent>();
    // The aural marker is not stored in _currentMarker, so gainedVisibility does not remove it
    // when the target comes into sight.
    if (t && !t->auralMarkerDefinition.isNull() && !t->seen) spawnMarker(sound, t->auralMarkerDefinition);
}

void FogOfWarSystem::toggleFogOfWar() {
    fowEnabled = !fowEnabled;
    if (!targetList) return;
    for (ecs::core::Node* n = targetList->head; n; n = n->next) {
        // Set before the call below, because lostVisibility reads it to choose between hiding the
        // target and leaving it shown.
        static_cast<FogOfWarTargetNode*>(n)->fowt->dontHide = !fowEnabled;
        if (fowEnabled)
            lostVisibility(n->entity);
        else
            gainedVisibility(n->entity);
    }
}

void FogOfWarSystem::toggleComponentState(const Value& names, bool state, Entity* entity) {
    if (!entity) return;
    // The loop runs over a local list, so it stays valid if a setter changes the entity's children
    // meanwhile.
    const std::vector<Ref<Entity>> children = entity->children();
    for (const Ref<Entity>& child : children) toggleComponentState(names, state, child.get());
    for (int i = 0; i < runtime::content::length(names); ++i) {
        const runtime::Class* cls = Component::getRegisteredComponentType(runtime::content::text(runtime::content::at(names, i)));
        if (Component* c = cls ? entity->get(*cls) : nullptr) c->set_enabled(state);
    }
}

// An unknown class name is bad content: traced, and the rest of the set still applies.
void FogOfWarSystem::setComponentParams(Entity* entity, const Value& params) {
    auto* set = params.as<runtime::Record>();
    if (!entity || !set) return;
    for (const auto& [name, values] : set->fields.entries()) {
        const runtime::Class* cls = Component::getRegisteredComponentType(name);
        if (!cls) {
            runtime::trace::write("WARNING: FogOfWarSystem: no component class " + name + " for its parameters");
            continue;
        }
        // Unlike toggleComponentState, this does not descend to children. A component the entity
        // lacks is passed over without a trace.
        Component* c = entity->get(*cls);
        auto* fields = values.as<runtime::Record>();
        if (!c || !fields) continue;
        // Init-captures: clang before 16 captures no structured binding.
        for (const auto& [field, value] : fields->fields.entries())
            runtime::runSafely(
                [c, &field = field, &value = value] { runtime::setProperty(Value(c), field, value); },
                [&name = name, &field = field] { return "FogOfWarSystem could not set " + name + "." + field; });
    }
}

Ref<Entity> FogOfWarSystem::spawnMarker(Entity* entity, const Value& definition) {
    if (!definition.as<runtime::Record>() || !engine || !entity) {
        runtime::trace::write("WARNING: FogOfWarSystem: the marker definition " + runtime::toString(definition) +
                              " gives no entity");
        return nullptr;
    }
    Ref<Entity> marker = Entity::create(definition);
    auto* t = marker->get<TransformComponent>();
    // A definition without a transform gets one here, so that the marker can be placed.
    if (!t) {
        auto made = Component::create<TransformComponent>();
        marker->add(made);
        t = made.get();
    }
    if (auto* source = entity->get<TransformComponent>()) {
        t->set_position(source->get_position());
        t->set_rotation(source->get_rotation());
    }
    // Added last, so that whatever reacts to the new entity finds its transform already placed.
    engine->addEntity(marker.get());
    return marker;
}

}  // namespace tarnwick::engine::game
