// The planner's own plan steps: spawning, attaching and removing entities, speech, targets,
// flags, component edits, saved plans, chance, and a step that does nothing. Each action
// resolves its params once, when the plan is made; each node handler finishes on its first
// call and (trace apart) marks its node consumed.
#include "engine/ai/CoreSteps.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/Package.h"
#include "engine/ai/Speaker.h"
#include "engine/core/GarbageComponent.h"
#include "engine/services/GameServices.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::ai {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace v = runtime::content;

// --- Node classes -----------------------------------------------------------------------

namespace {
// Builds a new record from key and value pairs. The fold sets the fields in argument order, so a
// key given twice would end with the later value.
template <class... KV>
Value rec(KV&&... kv) {
    auto r = runtime::newRecord();
    (r->set(kv.first, kv.second), ...);
    return r;
}
using KV = std::pair<const char*, Value>;
}  // namespace

#define AI_NODE_CLASS(T) QUENDREL_DEFINE_CLASS(T, &AINode::staticClass(), [](runtime::ClassBuilder<T>&) {})
// A node holding values: the cycle collector follows them (a step may hold its own executor).
#define AI_NODE_CLASS_HOLDING(T, M) QUENDREL_DEFINE_CLASS(T, &AINode::staticClass(), [](runtime::ClassBuilder<T>& b) { b.held<&T::M>(); })
// Names two members for the collector. A node that gains another field able to hold an entity or a
// record needs that field named in its class line too, or a cycle through it would go unseen.
#define AI_NODE_CLASS_HOLDING2(T, M, N) \
    QUENDREL_DEFINE_CLASS(T, &AINode::staticClass(), [](runtime::ClassBuilder<T>& b) { b.held<&T::M>().held<&T::N>(); })
// Plain numbers, strings and flags need no tracing, so such classes use the short form; nodes with
// entities, definitions or raw params name the fields to follow.
AI_NODE_CLASS(MaybeContinueAINode)
AI_NODE_CLASS_HOLDING(ModifyComponentAINode, values)
AI_NODE_CLASS(ClearSavedPlanAINode)
AI_NODE_CLASS_HOLDING(TraceAINode, params)
AI_NODE_CLASS_HOLDING(SetTargetAINode, targetEntity)
AI_NODE_CLASS_HOLDING(RemoveChildEntitiesByTagAINode, params)
AI_NODE_CLASS_HOLDING(RemoveEntityAINode, params)
AI_NODE_CLASS_HOLDING2(SpawnSpeakAINode, definition, speaker)
AI_NODE_CLASS_HOLDING2(SpawnEntityDefinitionAINode, definition, replaceEntity)
AI_NODE_CLASS_HOLDING(AttachEntityAINode, entityToAttach)
AI_NODE_CLASS_HOLDING(AttachEntityDefinitionAINode, definition)
AI_NODE_CLASS(SetFlagAINode)
AI_NODE_CLASS(UnsetFlagAINode)
#undef AI_NODE_CLASS
#undef AI_NODE_CLASS_HOLDING
#undef AI_NODE_CLASS_HOLDING2

MaybeContinueAINode::MaybeContinueAINode(double p) : probability(p) { continuousExecution = true; }
// The `ai::` prefix is needed: inside the member, an unqualified `toStep` would find the member
// itself and not the free function that turns a step struct into a value.
Value MaybeContinueAINode::toStep() { return ai::toStep(MaybeContinueStep{probability}); }

// The class is looked up from the member `componentName`, because the argument `name` has already
// been moved from. Members are initialised in declaration order, so `componentName` must stay
// declared before `componentClass`.
ModifyComponentAINode::ModifyComponentAINode(std::string name, Value vals)
    : componentName(std::move(name)),
      componentClass(Component::getRegisteredComponentType(componentName)),
      values(std::move(vals)) {
    continuousExecution = true;
}
Value ModifyComponentAINode::toStep() { return ai::toStep(ModifyComponentStep{componentName, values}); }

ClearSavedPlanAINode::ClearSavedPlanAINode(std::string n) : name(std::move(n)) { continuousExecution = true; }
Value ClearSavedPlanAINode::toStep() { return ai::toStep(ClearSavedPlanStep{name}); }

TraceAINode::TraceAINode(Value p) : params(std::move(p)) { continuousExecution = true; }
// The params were never parsed into a struct, so they go back unchanged under the step's name. The
// two removal steps below do the same.
Value TraceAINode::toStep() { return stepEntry("trace", params); }

SetTargetAINode::SetTargetAINode(Entity* t) : targetEntity(t) { continuousExecution = true; }
Value SetTargetAINode::toStep() { return ai::toStep(SetAsTargetStep{targetEntity}); }

RemoveChildEntitiesByTagAINode::RemoveChildEntitiesByTagAINode(Value p) : params(std::move(p)) {
    continuousExecution = true;
}
Value RemoveChildEntitiesByTagAINode::toStep() { return stepEntry("removeChildEntitiesByTag", params); }

RemoveEntityAINode::RemoveEntityAINode(Value p) : params(std::move(p)) { continuousExecution = true; }
Value RemoveEntityAINode::toStep() { return stepEntry("removeEntity", params); }

SpawnSpeakAINode::SpawnSpeakAINode(Value d, Entity* s, bool spam)
    : definition(std::move(d)), speaker(s), allowSpamming(spam) {
    continuousExecution = true;
}
Value SpawnSpeakAINode::toStep() {
    return stepEntry(SpawnSpeakStep::stepName, rec(KV{"definition", definition}, KV{"speaker", Value(speaker)}));
}

SpawnEntityDefinitionAINode::SpawnEntityDefinitionAINode(Value d, std::optional<geom::Vec2> p, Entity* r)
    : definition(std::move(d)), spawnPosition(p), replaceEntity(r) {
    continuousExecution = true;
}
Value SpawnEntityDefinitionAINode::toStep() {
    return stepEntry(SpawnEntityDefinitionStep::stepName,
                     rec(KV{"definition", definition},
                         KV{"spawnPosition", spawnPosition ? runtime::toValue(*spawnPosition) : Value()},
                         KV{"replaceEntity", Value(replaceEntity)}));
}

AttachEntityAINode::AttachEntityAINode(Entity* e) : entityToAttach(e) { continuousExecution = true; }
Value AttachEntityAINode::toStep() { return ai::toStep(AttachEntityStep{entityToAttach}); }

AttachEntityDefinitionAINode::AttachEntityDefinitionAINode(Value d) : definition(std::move(d)) {
    continuousExecution = true;
}
Value AttachEntityDefinitionAINode::toStep() { return ai::toStep(AttachEntityDefinitionStep{definition}); }

SetFlagAINode::SetFlagAINode(std::string n, bool g, double t) : flagName(std::move(n)), global(g), timer(t) {
    continuousExecution = true;
}
Value SetFlagAINode::toStep() { return ai::toStep(SetFlagStep{flagName, global, timer}); }

UnsetFlagAINode::UnsetFlagAINode(std::string n, bool g, bool t) : flagName(std::move(n)), global(g), timer(t) {
    continuousExecution = true;
}
Value UnsetFlagAINode::toStep() { return ai::toStep(UnsetFlagStep{flagName, global, timer}); }

// --- Helpers ----------------------------------------------------------------------------

Value AISystem::definitionNamed(const Value& name) const {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    runtime::Record* defs = game ? game->get_entityDefinitions() : nullptr;
    // With no definitions at hand the result is a null value. The spawn and attach handlers test
    // for that and skip their work, so a bare engine can still run such plans.
    if (!defs) return Value();
    return defs->get(v::text(name));
}

// Picks one name from a list at random and resolves it to its definition. Anything but a non-empty
// array gives null, which the spawning handler treats as nothing to spawn.
Value AISystem::pickDefinition(const Value& names) const {
    runtime::Array* list = v::array(names);
    if (!list || list->length() == 0) return Value();
    const int count = list->length();
    // The cast cuts off the fraction: with three names a draw of 0.7 gives 2.1, so index 2, and a
    // draw of 0.2 gives 0.6, so index 0. A single name is taken without drawing a random number.
    const Value pick = count < 2 ? list->get(0) : list->get(static_cast<int>(runtime::random() * count));
    return definitionNamed(pick);
}

// The entity is not taken out of the engine here; it only receives the component that marks it.
// `handleAttachEntityNode` can therefore still rescue a marked entity by removing that component.
// Null is accepted, so callers may pass on a failed lookup.
void AISystem::markForRemoval(Entity* e) {
    if (e) e->add(core::GarbageComponent::reusableInstance());
}

namespace {
// Returns the entity's transform, adding a new one when it has none. The reference is used after
// the local Ref is gone, so it relies on the entity keeping the component it was given.
core::TransformComponent& ensureTransform(Entity& e) {
    if (auto* t = e.get<core::TransformComponent>()) return *t;
    auto t = Component::create<core::TransformComponent>();
    e.add(t.get());
    return *t;
}
// Suffix for trace messages; empty when the node has no entity or the entity has no name.
std::string where(const AIComponentNode& node) {
    return node.entity && node.entity->name ? " (entity " + *node.entity->name + ")" : std::string();
}
}  // namespace

// --- spawnEntityDefinition --------------------------------------------------------------

AISystem::StepAnswer AISystem::spawnEntityDefinitionAction(const SpawnEntityDefinitionStep& p, Entity*, Entity*) {
    // The random choice among the definitions happens here, while the plan is made. The node
    // carries the chosen definition, so its handler draws nothing and a kept plan spawns what was
    // picked at planning time.
    return stepResultForNode(runtime::make<SpawnEntityDefinitionAINode>(pickDefinition(p.definitions), p.spawnPosition,
                                                                        p.replaceEntity.get()),
                             false);
}

// Creates the entity, places it, then changes the engine's contents. The place comes from the
// first source available: the transform of the entity to replace, the given spawn position, or the
// acting entity's own transform.
bool AISystem::handleSpawnEntityDefinitionNode(SpawnEntityDefinitionAINode& step, AIComponentNode& node, double) {
    // Set before the checks, so that a node skipped for lack of data is consumed as well and
    // cannot be run again.
    step.killme = true;
    if (step.definition.isNull()) {
        TRACE("spawnEntityDefinition without a definition skipped" + where(node));
        return true;
    }
    core::TransformComponent* actor = node.entity->get<core::TransformComponent>();
    core::TransformComponent* replaced =
        step.replaceEntity ? step.replaceEntity->get<core::TransformComponent>() : nullptr;
    // Tested before anything is created: with none of the three sources there is no place to put
    // the entity, and returning now avoids building one only to drop it.
    if (!replaced && !step.spawnPosition && !actor) {
        TRACE("spawnEntityDefinition at an entity without a transform skipped" + where(node));
        return true;
    }
    Ref<Entity> spawned = Entity::create(step.definition);
    core::TransformComponent& t = ensureTransform(*spawned);
    if (replaced) {
        const geom::Vec2 at = replaced->get_position();
        // The position written in the definition serves as an offset from the chosen place. A
        // definition at (5, -10) replacing an entity at (100, 200) ends up at (105, 190).
        const geom::Vec2 local = t.get_localPosition();
        t.localPositionFromValues(local.x + at.x, local.y + at.y);
        // Rotation and scale are copied over, not combined: whatever the definition set for them
        // is lost when it takes another entity's place. A spawn without a replaced transform keeps
        // the definition's own values.
        t.set_rotation(replaced->get_rotation());
        const geom::Vec2 scale = replaced->get_localScale();
        t.localScaleFromValues(scale.x, scale.y);
    } else {
        // Also reached when the entity to replace has no transform. `actor` is read only when no
        // spawn position was given, and the check above has then made sure that it is not null.
        const geom::Vec2 at = step.spawnPosition ? *step.spawnPosition : actor->get_position();
        const geom::Vec2 local = t.get_localPosition();
        t.localPositionFromValues(local.x + at.x, local.y + at.y);
    }
    // Removal waits until the old transform has been read, since `replaced` belongs to that
    // entity. The old entity goes even if it had no transform and so had no say in the placing.
    if (step.replaceEntity && engine) engine->removeEntity(step.replaceEntity.get());
    if (engine) engine->addEntity(spawned.get());
    return true;
}

// --- attachEntity -----------------------------------------------------------------------

AISystem::StepAnswer AISystem::attachEntityAction(const AttachEntityStep& p, Entity*, Entity*) {
    return stepResultForNode(runtime::make<AttachEntityAINode>(p.entityToAttach.get()), false);
}

// Puts an existing entity under the acting one. It may be new, already in the engine under another
// parent, or marked for removal, and the steps below cover each case.
bool AISystem::handleAttachEntityNode(AttachEntityAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    Entity* e = step.entityToAttach.get();
    if (!e) {
        TRACE("attachEntity without an entity skipped" + where(node));
        return true;
    }
    // An earlier step may have marked this entity through `markForRemoval`. Without taking the
    // mark off, it would be attached and still count as garbage.
    if (e->has<core::GarbageComponent>()) e->remove<core::GarbageComponent>();
    ensureTransform(*e);
    e->set_parent(node.entity);
    // Only an entity whose id the engine does not know is added, so re-parenting one that is
    // already there does not add it a second time. The parent is set first, so the engine receives
    // the entity already attached.
    if (engine && engine->getEntityById(e->id) == nullptr) engine->addEntity(e);
    return true;
}

// --- attachEntityDefinition -------------------------------------------------------------

AISystem::StepAnswer AISystem::attachEntityDefinitionAction(const AttachEntityDefinitionStep& p, Entity*, Entity*) {
    // A string is taken as the name of a loaded definition and looked up now; any other value is
    // used as the definition itself. Without definitions to search, the lookup gives null and the
    // handler skips the step.
    return stepResultForNode(
        runtime::make<AttachEntityDefinitionAINode>(p.definition.isString() ? definitionNamed(p.definition) : p.definition),
        false);
}

bool AISystem::handleAttachEntityDefinitionNode(AttachEntityDefinitionAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    if (step.definition.isNull()) {
        TRACE("attachEntityDefinition without a definition skipped" + where(node));
        return true;
    }
    // The entity is made anew on each run, so it needs neither the garbage check nor the id check
    // of `handleAttachEntityNode`. The order is the same: transform, parent, then engine.
    Ref<Entity> e = Entity::create(step.definition);
    ensureTransform(*e);
    e->set_parent(node.entity);
    if (engine) engine->addEntity(e.get());
    return true;
}

// --- spawnSpeak -------------------------------------------------------------------------

AISystem::StepAnswer AISystem::spawnSpeakAction(const SpawnSpeakStep& p, Entity* entity, Entity*) {
    // The speaker is the entity the plan is made for, fixed at planning time along with the
    // randomly picked text definition. The handler uses this stored entity and ignores the node it
    // is called with.
    return stepResultForNode(runtime::make<SpawnSpeakAINode>(pickDefinition(p.definitions), entity, p.allowSpamming),
                             false);
}

// The speaker component belongs to the game; the step reaches it through its interface.
bool AISystem::handleSpawnSpeakNode(SpawnSpeakAINode& step, AIComponentNode&, double) {
    step.killme = true;
    // An entity without a component that implements `Speaker` says nothing, and the step still
    // finishes, so plans with speech also work for mute entities.
    if (Speaker* speaker = step.speaker ? step.speaker->find<Speaker>() : nullptr)
        speaker->addNewText(step.definition, step.allowSpamming);
    return true;
}

// --- setAsTarget ------------------------------------------------------------------------

AISystem::StepAnswer AISystem::setAsTargetAction(const SetAsTargetStep& p, Entity*, Entity* triggering) {
    // A given target wins if it is alive; otherwise the entity that triggered the reaction is
    // taken, again only if alive. A dead given target thus falls back to the triggering entity
    // instead of failing at once.
    Entity* target = nullptr;
    if (Entity* given = p.targetEntity.get(); given && given->alive)
        target = given;
    else if (triggering && triggering->alive)
        target = triggering;
    StepResult r;
    r.needsPhysicalNode = false;
    // With no live candidate the result still has one entry, but it is a null Ref. The result is
    // built by hand for this case, and code that walks the nodes must expect the null.
    r.nodes.push_back(target ? runtime::make<SetTargetAINode>(target) : Ref<SetTargetAINode>());
    return r;
}

bool AISystem::handleSetTargetNode(SetTargetAINode& step, AIComponentNode& node, double) {
    // The target is stored before the event is raised, so reactions to it already see the new
    // target. `trigger` only queues the event, for this entity alone, with the new target as the
    // triggering entity.
    node.ai->targetEntity = step.targetEntity;
    trigger(events::kGotTarget, EntityRefs{Ref<Entity>(node.entity)}, step.targetEntity.get());
    step.killme = true;
    return true;
}

// --- removeEntity, removeChildEntitiesByTag ---------------------------------------------
// Their params are kept as they are: which of the keys is present decides.

AISystem::StepAnswer AISystem::removeEntityAction(const Value& params, Entity*, Entity*) {
    return stepResultForNode(runtime::make<RemoveEntityAINode>(params), false);
}

AISystem::StepAnswer AISystem::removeChildEntitiesByTagAction(const Value& params, Entity*, Entity*) {
    return stepResultForNode(runtime::make<RemoveChildEntitiesByTagAINode>(params), false);
}

// Marks entities instead of removing them on the spot. Null params mean the acting entity itself.
// Otherwise the first key present wins, in the order entity, name, tag, id: params with both
// "entity" and "tag" mark the one entity and ignore the tag.
bool AISystem::handleRemoveEntityNode(RemoveEntityAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    const Value& p = step.params;
    Entity* chosen = nullptr;
    if (p.isNull()) {
        chosen = node.entity;
    } else if (v::has(p, "entity")) {
        // Presence of the key decides, not its value: an "entity" key holding null picks nobody,
        // and the later keys are not tried. `markForRemoval` then ignores the null.
        chosen = v::get(p, "entity").as<Entity>();
    } else if (v::has(p, "name")) {
        chosen = engine->getEntityByName(v::text(v::get(p, "name")));
    } else if (v::has(p, "tag")) {
        const std::vector<Entity*> tagged = engine->getEntitiesByTag(v::text(v::get(p, "tag")));
        // A tag can match several entities, so this branch marks them all itself and returns
        // without using `chosen`.
        for (Entity* e : tagged) markForRemoval(e);
        return true;
    } else if (v::has(p, "id")) {
        chosen = engine->getEntityById(runtime::toInt(v::get(p, "id")));
    }
    // Params that hold none of the four keys leave `chosen` null, and nothing is marked.
    markForRemoval(chosen);
    return true;
}

bool AISystem::handleRemoveChildEntitiesByTagNode(RemoveChildEntitiesByTagAINode& step, AIComponentNode& node,
                                                  double) {
    step.killme = true;
    const Value& p = step.params;
    // Null params do nothing here, unlike in `removeEntity`, where they mean the acting entity:
    // without a tag there is nothing to select children by.
    if (p.isNull()) return true;
    // The acting entity is the default parent only when the "entity" key is absent. If the key is
    // present but holds no entity, the parent is null and no child is marked.
    Entity* parent = v::has(p, "entity") ? v::get(p, "entity").as<Entity>() : node.entity;
    if (parent && v::has(p, "tag"))
        for (Entity* child : parent->getChildEntitiesByTag(v::text(v::get(p, "tag")))) markForRemoval(child);
    return true;
}

// --- Flags ------------------------------------------------------------------------------

AISystem::StepAnswer AISystem::setFlagAction(const SetFlagStep& p, Entity*, Entity*) {
    return stepResultForNode(runtime::make<SetFlagAINode>(p.name, p.global, p.timer), false);
}

bool AISystem::handleSetFlagNode(SetFlagAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    // A global flag goes into the system's own map and its timer is ignored. A local one goes to
    // the entity's component, where the timer decides between a timed and a lasting flag.
    if (step.global)
        setGlobalFlag(step.flagName, true);
    else
        setFlag(node.entity, *node.ai, step.flagName, step.timer);
    return true;
}

AISystem::StepAnswer AISystem::unsetFlagAction(const UnsetFlagStep& p, Entity*, Entity*) {
    return stepResultForNode(runtime::make<UnsetFlagAINode>(p.name, p.global, p.timer), false);
}

// Here `timer` is a yes or no that says which of the entity's two maps to change, not a number of
// seconds. A flag set with a timer has to be unset with `timer` true, because the other branch
// leaves the timed entry running.
bool AISystem::handleUnsetFlagNode(UnsetFlagAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    if (step.global)
        setGlobalFlag(step.flagName, false);
    else
        unsetFlag(node.entity, *node.ai, step.flagName, step.timer);
    return true;
}

// --- trace, clearSavedPlan, checkState, modifyComponent, maybeContinue --------------------

AISystem::StepAnswer AISystem::traceAction(const Value& params, Entity*, Entity*) {
    return stepResultForNode(runtime::make<TraceAINode>(params), false);
}

// Does nothing and leaves its node as it is.
bool AISystem::handleTraceNode(TraceAINode&, AIComponentNode&, double) { return true; }

AISystem::StepAnswer AISystem::clearSavedPlanAction(const ClearSavedPlanStep& p, Entity*, Entity*) {
    return stepResultForNode(runtime::make<ClearSavedPlanAINode>(p.name), false);
}

bool AISystem::handleClearSavedPlanNode(ClearSavedPlanAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    // Empties the kept plan in place, so anyone else holding the same Plan sees it empty too. An
    // unknown state, or one with no kept plan, is ignored.
    if (Plan* plan = node.ai->getStatePlan(step.name)) plan->clear();
    return true;
}

AISystem::StepAnswer AISystem::checkStateAction(const Value&, Entity*, Entity*) {
    return stepResultForNode(runtime::make<CheckStateAINode>(), false);
}

AISystem::StepAnswer AISystem::modifyComponentAction(const ModifyComponentStep& p, Entity*, Entity*) {
    return stepResultForNode(runtime::make<ModifyComponentAINode>(p.component, p.values), false);
}

bool AISystem::handleModifyComponentNode(ModifyComponentAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    auto* values = step.values.as<runtime::Record>();
    // An unregistered component name or values that are not a record make the step do nothing. It
    // is consumed all the same, without a trace message.
    if (!step.componentClass || !values) return true;
    // Only a component the entity already has is changed; a missing one is not added.
    if (Component* c = node.entity->get(*step.componentClass)) {
        const Value target(c);
        for (const auto& [name, value] : values->fields.entries()) {
            // The catch sits inside the loop so that one bad property does not stop the rest: with
            // values for x, an unknown name and y, a failure on the second is traced and y is
            // still set.
            try {
                runtime::setProperty(target, name, value);
            } catch (const runtime::Failure& f) {
                TRACE("modifyComponent " + step.componentName + ": " + runtime::toString(f.value));
            }
        }
    }
    return true;
}

AISystem::StepAnswer AISystem::maybeContinueAction(const MaybeContinueStep& p, Entity*, Entity*) {
    return stepResultForNode(runtime::make<MaybeContinueAINode>(p.probability), false);
}

bool AISystem::handleMaybeContinueNode(MaybeContinueAINode& step, AIComponentNode& node, double) {
    step.killme = true;
    // `probability` is the chance of carrying on with the plan. At 0.3 a draw of 0.2 changes
    // nothing, while a draw of 0.8 sets `checkState`, which asks the planner to choose a state
    // again. A draw equal to the probability carries on.
    if (runtime::random() > step.probability) node.ai->checkState = true;
    return true;
}

}  // namespace tarnwick::engine::ai
