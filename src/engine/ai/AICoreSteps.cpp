// The planner's own plan steps: spawning, attaching and removing entities, speech, targets,
// flags, component edits, saved plans, chance, and a step that does nothing. Each action
// resolves its params once, when the plan is made; each node handler finishes on its first
// call and (trace apart) marks its node consumed.
#include "engine/ai/CoreSteps.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/AIValues.h"
#include "engine/ai/Speaker.h"
#include "engine/core/GarbageComponent.h"
#include "engine/services/GameServices.h"
#include "runtime/GeomValues.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::ai {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace v = values;

// --- Node classes -----------------------------------------------------------------------

namespace {
Ref<runtime::Record> stepEntry(const char* name, Value params) {
    auto s = runtime::newRecord();
    s->set("name", name);
    s->set("params", std::move(params));
    return s;
}
template <class... KV>
Value rec(KV&&... kv) {
    auto r = runtime::newRecord();
    (r->set(kv.first, kv.second), ...);
    return r;
}
using KV = std::pair<const char*, Value>;
}  // namespace

#define AI_NODE_CLASS(T, NAME)                                                            \
    QUENDREL_DEFINE_CLASS(T, "tarnwick.engine.ai." NAME, &AINode::staticClass(),         \
                          [](runtime::ClassBuilder<T>&) {})
AI_NODE_CLASS(MaybeContinueAINode, "MaybeContinueAINode")
AI_NODE_CLASS(ModifyComponentAINode, "ModifyComponentAINode")
AI_NODE_CLASS(ClearSavedPlanAINode, "ClearSavedPlanAINode")
AI_NODE_CLASS(TraceAINode, "TraceAINode")
AI_NODE_CLASS(SetTargetAINode, "SetTargetAINode")
AI_NODE_CLASS(RemoveChildEntitiesByTagAINode, "RemoveChildEntitiesByTagAINode")
AI_NODE_CLASS(RemoveEntityAINode, "RemoveEntityAINode")
AI_NODE_CLASS(SpawnSpeakAINode, "SpawnSpeakAINode")
AI_NODE_CLASS(SpawnEntityDefinitionAINode, "SpawnEntityDefinitionAINode")
AI_NODE_CLASS(AttachEntityAINode, "AttachEntityAINode")
AI_NODE_CLASS(AttachEntityDefinitionAINode, "AttachEntityDefinitionAINode")
AI_NODE_CLASS(SetFlagAINode, "SetFlagAINode")
AI_NODE_CLASS(UnsetFlagAINode, "UnsetFlagAINode")
#undef AI_NODE_CLASS

MaybeContinueAINode::MaybeContinueAINode(double p) : probability(p) { continuousExecution = true; }
Value MaybeContinueAINode::toStep() { return stepEntry("maybeContinue", rec(KV{"probability", probability})); }

ModifyComponentAINode::ModifyComponentAINode(std::string name, Value vals)
    : componentName(std::move(name)),
      componentClass(Component::getRegisteredComponentType(componentName)),
      values(std::move(vals)) {
    continuousExecution = true;
}
Value ModifyComponentAINode::toStep() {
    return stepEntry("modifyComponent", rec(KV{"component", componentName}, KV{"values", values}));
}

ClearSavedPlanAINode::ClearSavedPlanAINode(std::string n) : name(std::move(n)) { continuousExecution = true; }
Value ClearSavedPlanAINode::toStep() { return stepEntry("clearSavedPlan", rec(KV{"name", name})); }

TraceAINode::TraceAINode(Value p) : params(std::move(p)) { continuousExecution = true; }
Value TraceAINode::toStep() { return stepEntry("trace", params); }

SetTargetAINode::SetTargetAINode(Entity* t) : targetEntity(t) { continuousExecution = true; }
Value SetTargetAINode::toStep() { return stepEntry("setAsTarget", rec(KV{"target", Value(targetEntity)})); }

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
    return stepEntry("spawnSpeak", rec(KV{"definition", definition}, KV{"speaker", Value(speaker)}));
}

SpawnEntityDefinitionAINode::SpawnEntityDefinitionAINode(Value d, std::optional<geom::Vec2> p, Entity* r)
    : definition(std::move(d)), spawnPosition(p), replaceEntity(r) {
    continuousExecution = true;
}
Value SpawnEntityDefinitionAINode::toStep() {
    return stepEntry("spawnEntityDefinition",
                     rec(KV{"definition", definition},
                         KV{"spawnPosition", spawnPosition ? runtime::toValue(*spawnPosition) : Value()},
                         KV{"replaceEntity", Value(replaceEntity)}));
}

AttachEntityAINode::AttachEntityAINode(Entity* e) : entityToAttach(e) { continuousExecution = true; }
Value AttachEntityAINode::toStep() { return stepEntry("attachEntity", rec(KV{"entityToAttach", Value(entityToAttach)})); }

AttachEntityDefinitionAINode::AttachEntityDefinitionAINode(Value d) : definition(std::move(d)) {
    continuousExecution = true;
}
Value AttachEntityDefinitionAINode::toStep() { return stepEntry("attachEntityDefinition", rec(KV{"definition", definition})); }

SetFlagAINode::SetFlagAINode(std::string n, bool g, double t) : flagName(std::move(n)), global(g), timer(t) {
    continuousExecution = true;
}
Value SetFlagAINode::toStep() {
    return stepEntry("setFlag", rec(KV{"name", flagName}, KV{"global", global}, KV{"timer", timer}));
}

UnsetFlagAINode::UnsetFlagAINode(std::string n, bool g, bool t) : flagName(std::move(n)), global(g), timer(t) {
    continuousExecution = true;
}
Value UnsetFlagAINode::toStep() {
    return stepEntry("unsetFlag", rec(KV{"name", flagName}, KV{"global", global}, KV{"timer", timer}));
}

// --- Helpers ----------------------------------------------------------------------------

Value AISystem::definitionNamed(const Value& name) const {
    runtime::Record* defs = game ? game->get_entityDefinitions() : nullptr;
    if (!defs) return Value();
    return defs->get(v::text(name));
}

Value AISystem::pickDefinition(const Value& names) const {
    runtime::Array* list = v::array(names);
    if (!list || list->length() == 0) return Value();
    const int count = list->length();
    const Value pick = count < 2 ? list->get(0) : list->get(static_cast<int>(runtime::random() * count));
    return definitionNamed(pick);
}

void AISystem::markForRemoval(Entity* e) {
    if (e) e->add(core::GarbageComponent::reusableInstance());
}

namespace {
core::TransformComponent& ensureTransform(Entity& e) {
    if (auto* t = e.get<core::TransformComponent>()) return *t;
    auto t = Component::create<core::TransformComponent>();
    e.add(t.get());
    return *t;
}
std::string where(const AIComponentNode& node) {
    return node.entity && node.entity->name ? " (entity " + *node.entity->name + ")" : std::string();
}
}  // namespace

// --- spawnEntityDefinition --------------------------------------------------------------

std::optional<StepResult> AISystem::spawnEntityDefinitionAction(const Value& params, Entity*, Entity*) {
    Value definition = pickDefinition(v::get(params, "definitions"));
    Entity* replace = v::entity(v::get(params, "replaceEntity"));
    std::optional<geom::Vec2> at;
    const Value p = v::get(params, "spawnPosition");
    if (p.as<runtime::Record>() && v::get(p, "x").isNumber() && v::get(p, "y").isNumber())
        at = runtime::fromValue<geom::Vec2>(p);
    return stepResultForNode(runtime::make<SpawnEntityDefinitionAINode>(std::move(definition), at, replace), false);
}

bool AISystem::handleSpawnEntityDefinitionNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<SpawnEntityDefinitionAINode&>(s);
    step.killme = true;
    if (step.definition.isNull()) {
        TRACE("spawnEntityDefinition without a definition skipped" + where(node));
        return true;
    }
    core::TransformComponent* actor = node.entity->get<core::TransformComponent>();
    core::TransformComponent* replaced =
        step.replaceEntity ? step.replaceEntity->get<core::TransformComponent>() : nullptr;
    if (!replaced && !step.spawnPosition && !actor) {
        TRACE("spawnEntityDefinition at an entity without a transform skipped" + where(node));
        return true;
    }
    Ref<Entity> spawned = Entity::create(step.definition);
    core::TransformComponent& t = ensureTransform(*spawned);
    if (replaced) {
        const geom::Vec2 at = replaced->get_position();
        const geom::Vec2 local = t.get_localPosition();
        t.localPositionFromValues(local.x + at.x, local.y + at.y);
        t.set_rotation(replaced->get_rotation());
        const geom::Vec2 scale = replaced->get_localScale();
        t.localScaleFromValues(scale.x, scale.y);
    } else {
        const geom::Vec2 at = step.spawnPosition ? *step.spawnPosition : actor->get_position();
        const geom::Vec2 local = t.get_localPosition();
        t.localPositionFromValues(local.x + at.x, local.y + at.y);
    }
    if (step.replaceEntity && engine) engine->removeEntity(step.replaceEntity.get());
    if (engine) engine->addEntity(spawned.get());
    return true;
}

// --- attachEntity -----------------------------------------------------------------------

std::optional<StepResult> AISystem::attachEntityAction(const Value& params, Entity*, Entity*) {
    return stepResultForNode(runtime::make<AttachEntityAINode>(v::entity(v::get(params, "entityToAttach"))), false);
}

bool AISystem::handleAttachEntityNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<AttachEntityAINode&>(s);
    step.killme = true;
    Entity* e = step.entityToAttach.get();
    if (!e) {
        TRACE("attachEntity without an entity skipped" + where(node));
        return true;
    }
    if (e->has<core::GarbageComponent>()) e->remove<core::GarbageComponent>();
    ensureTransform(*e);
    e->set_parent(node.entity);
    if (engine && engine->getEntityById(e->id) == nullptr) engine->addEntity(e);
    return true;
}

// --- attachEntityDefinition -------------------------------------------------------------

std::optional<StepResult> AISystem::attachEntityDefinitionAction(const Value& params, Entity*, Entity*) {
    Value d = v::get(params, "definition");
    if (d.isString()) d = definitionNamed(d);
    return stepResultForNode(runtime::make<AttachEntityDefinitionAINode>(std::move(d)), false);
}

bool AISystem::handleAttachEntityDefinitionNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<AttachEntityDefinitionAINode&>(s);
    step.killme = true;
    if (step.definition.isNull()) {
        TRACE("attachEntityDefinition without a definition skipped" + where(node));
        return true;
    }
    Ref<Entity> e = Entity::create(step.definition);
    ensureTransform(*e);
    e->set_parent(node.entity);
    if (engine) engine->addEntity(e.get());
    return true;
}

// --- spawnSpeak -------------------------------------------------------------------------

std::optional<StepResult> AISystem::spawnSpeakAction(const Value& params, Entity* entity, Entity*) {
    Value definition = pickDefinition(v::get(params, "definitions"));
    const bool spam = v::truthy(v::get(params, "allowSpamming"));
    return stepResultForNode(runtime::make<SpawnSpeakAINode>(std::move(definition), entity, spam), false);
}

// The speaker component belongs to the game; the step reaches it through its interface.
bool AISystem::handleSpawnSpeakNode(AINode& s, AIComponentNode&, double) {
    auto& step = static_cast<SpawnSpeakAINode&>(s);
    step.killme = true;
    if (Speaker* speaker = step.speaker ? step.speaker->find<Speaker>() : nullptr)
        speaker->addNewText(step.definition, step.allowSpamming);
    return true;
}

// --- setAsTarget ------------------------------------------------------------------------

std::optional<StepResult> AISystem::setAsTargetAction(const Value& params, Entity*, Entity* triggering) {
    Entity* target = nullptr;
    if (Entity* given = v::entity(v::get(params, "targetEntity")); given && given->alive)
        target = given;
    else if (triggering && triggering->alive)
        target = triggering;
    StepResult r;
    r.needsPhysicalNode = false;
    r.nodes.push_back(target ? runtime::make<SetTargetAINode>(target) : Ref<SetTargetAINode>());
    return r;
}

bool AISystem::handleSetTargetNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<SetTargetAINode&>(s);
    node.ai->targetEntity = step.targetEntity;
    trigger("gotTarget", EntityRefs{Ref<Entity>(node.entity)}, step.targetEntity.get());
    step.killme = true;
    return true;
}

// --- removeEntity, removeChildEntitiesByTag ---------------------------------------------

bool AISystem::handleRemoveEntityNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<RemoveEntityAINode&>(s);
    step.killme = true;
    const Value& p = step.params;
    Entity* chosen = nullptr;
    if (p.isNull()) {
        chosen = node.entity;
    } else if (v::has(p, "entity")) {
        chosen = v::entity(v::get(p, "entity"));
    } else if (v::has(p, "name")) {
        chosen = engine ? engine->getEntityByName(v::text(v::get(p, "name"))) : nullptr;
    } else if (v::has(p, "tag")) {
        if (engine) {
            const std::vector<Entity*> tagged = engine->getEntitiesByTag(v::text(v::get(p, "tag")));
            for (Entity* e : tagged) markForRemoval(e);
        }
        return true;
    } else if (v::has(p, "id")) {
        chosen = engine ? engine->getEntityById(runtime::toInt(v::get(p, "id"))) : nullptr;
    }
    markForRemoval(chosen);
    return true;
}

bool AISystem::handleRemoveChildEntitiesByTagNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<RemoveChildEntitiesByTagAINode&>(s);
    step.killme = true;
    const Value& p = step.params;
    if (p.isNull()) return true;
    Entity* parent = v::has(p, "entity") ? v::entity(v::get(p, "entity")) : node.entity;
    if (parent && v::has(p, "tag"))
        for (Entity* child : parent->getChildEntitiesByTag(v::text(v::get(p, "tag")))) markForRemoval(child);
    return true;
}

// --- Flags ------------------------------------------------------------------------------

bool AISystem::handleSetFlagNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<SetFlagAINode&>(s);
    step.killme = true;
    if (step.global)
        setGlobalFlag(step.flagName, true);
    else
        setFlag(node.entity, *node.ai, step.flagName, step.timer);
    return true;
}

bool AISystem::handleUnsetFlagNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<UnsetFlagAINode&>(s);
    step.killme = true;
    if (step.global)
        setGlobalFlag(step.flagName, false);
    else
        unsetFlag(node.entity, *node.ai, step.flagName, step.timer);
    return true;
}

// --- clearSavedPlan, modifyComponent, maybeContinue -------------------------------------

bool AISystem::handleClearSavedPlanNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<ClearSavedPlanAINode&>(s);
    step.killme = true;
    if (Plan* plan = node.ai->getStatePlan(step.name)) plan->clear();
    return true;
}

bool AISystem::handleModifyComponentNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<ModifyComponentAINode&>(s);
    step.killme = true;
    auto* values = step.values.as<runtime::Record>();
    if (!step.componentClass || !values) return true;
    if (Component* c = node.entity->get(*step.componentClass)) {
        const Value target(c);
        for (const auto& [name, value] : values->fields.entries()) {
            try {
                runtime::setProperty(target, name, value);
            } catch (const runtime::Failure& f) {
                TRACE("modifyComponent " + step.componentName + ": " + runtime::toString(f.value));
            }
        }
    }
    return true;
}

bool AISystem::handleMaybeContinueNode(AINode& s, AIComponentNode& node, double) {
    auto& step = static_cast<MaybeContinueAINode&>(s);
    step.killme = true;
    if (runtime::random() > step.probability) node.ai->checkState = true;
    return true;
}

}  // namespace tarnwick::engine::ai
