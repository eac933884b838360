/*
 * Plans, times and ends the named actions a character performs on the spot. conductSpecialAction
 * turns a step into a plan node with a fixed duration; specialActionAINodeHandler starts it on the
 * first visit, counts the time down on later ones and completes it. The running action's state
 * lives in the performer's SpecialActionComponent, which the condition and trigger handlers read,
 * so it must be set before the start triggers and cleared after the completion ones. updateNode
 * clears what is left when the plan has moved on to something else.
 */
#include "heist/mechanics/SpecialActionSystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/Conversions.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/MechanicsSeams.h"
#include "heist/mechanics/Package.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
namespace content = runtime::content;
using components::SpecialActionComponent;
using ecs::core::Entity;
using runtime::Value;

QUENDREL_DEFINE_NODE(SpecialActionNode, ai, specialAction, spriter, transform)

QUENDREL_DEFINE_CLASS(SpecialActionAINode, &ai::AINode::staticClass(), [](runtime::ClassBuilder<SpecialActionAINode>& b) {
    QUENDREL_FIELDS(b, action, name, duration, spriter);
    VESKER_FIELDS_AS(b, components::VectorOrNull, progressPosition);
    // Arguments are name, duration, action and progress position; a duration that is not a number
    // becomes 0, and a null position means none.
    b.constructor([](runtime::Args a) {
        const Value& position = runtime::argAt(a, 3);
        return runtime::make<SpecialActionAINode>(
            content::text(runtime::argAt(a, 0)), runtime::argAt(a, 1).isNumber() ? runtime::argAt(a, 1).asNumber() : 0,
            runtime::argAt(a, 2),
            position.isNull() ? std::nullopt : std::optional<geom::Vec2>(runtime::fromValue<geom::Vec2>(position)));
    });
})

QUENDREL_DEFINE_CLASS(SpecialActionSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SpecialActionSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<SpecialActionSystem>(); });
                      })

namespace {
Value actionDefinition(SpecialActionComponent& comp, const std::string& name) {
    return content::get(Value(comp.get_actions()), name);
}
}  // namespace

double randomBetween(double lo, double hi) { return lo + runtime::random() * (hi - lo); }

bool spliceSpecialAction(ecs::core::Engine* engine, const SpecialActionStep& step, ai::AIComponentNode& entry, int at,
                         const std::string& who, runtime::Array* remember) {
    // Lets other systems put a special action into a character's plan. On each failure it traces a
    // warning and returns false before touching the plan, so the caller can go on with the plan as
    // it was.
    auto* system = engine->getSystem<SpecialActionSystem>();
    ai::Plan* plan = entry.ai ? entry.ai->currentPlan.get() : nullptr;
    const std::string what = nameOf(entry.entity) + "'s special action \"" + step.name + "\"";
    if (!system || !plan) {
        runtime::trace::write("WARNING: " + who + ": no " + (system ? "plan" : "SpecialActionSystem") + " for " + what);
        return false;
    }
    const auto result = system->conductSpecialAction(step, entry.entity, nullptr);
    if (!result) {
        runtime::trace::write("WARNING: " + who + ": " + nameOf(entry.entity) + " cannot perform the special action \"" +
                              step.name + "\"");
        return false;
    }
    insertNodes(*plan, *result, at, remember);
    return true;
}

SpecialActionAINode::SpecialActionAINode(std::string n, double d, Value a, std::optional<geom::Vec2> p)
    : action(std::move(a)), name(std::move(n)), duration(d), progressPosition(p) {
    // Reads the member, since the parameter a has been moved from. Only the first animation is
    // kept; without one the name stays empty and updateNode sets no animation.
    const Value anims = content::get(action, "anims");
    if (content::length(anims) > 0) animation = content::text(content::at(anims, 0));
}

// Writes out the duration already chosen, which plannedDuration takes as it is instead of drawing
// a new one.
Value SpecialActionAINode::toStep() { return ai::toStep(SpecialActionStep{name, duration, std::nullopt}); }

void SpecialActionSystem::init() {
    ListIteratingSystemOf::init();
    // Has to be found before the binding below, which registers the handlers with it.
    aiSystem = &requireSystem<ai::AISystem>();
    using S = SpecialActionSystem;
    planner.bind(*aiSystem, *this)
        .step(&S::conductSpecialAction)
        .node(&S::specialActionAINodeHandler)
        .trigger(events::kStartedSpecialAction, &S::startedSpecialActionTriggerHandler)
        .trigger(events::kOtherStartedSpecialAction, &S::otherStartedSpecialActionTriggerHandler)
        .trigger(events::kCompletedSpecialAction, &S::completedSpecialActionTriggerHandler)
        .trigger(events::kOtherCompletedSpecialAction, &S::otherCompletedSpecialActionTriggerHandler)
        .condition("isPerformingSpecialAction", &S::isPerformingSpecialActionConditionHandler)
        .triggerCondition("isPerformingSpecialAction", &S::isPerformingSpecialActionTriggerConditionHandler)
        .triggerCondition("otherIsPerformingSpecialAction", &S::otherIsPerformingSpecialActionTriggerConditionHandler);
}

void SpecialActionSystem::removeFromEngine(ecs::core::Engine& e) {
    // The handlers are released first, so that none is called once aiSystem is null.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
    specialActionComponent = nullptr;
}

// --- Planning -------------------------------------------------------------------------------

SpecialActionSystem::StepAnswer SpecialActionSystem::conductSpecialAction(const SpecialActionStep& p, Entity* entity,
                                                                          Entity*) {
    auto* comp = entity ? entity->get<SpecialActionComponent>() : nullptr;
    if (!comp) {
        // A character without the component still gets a node, with no definition and a random 5
        // to 10. If the component is still missing when the node is visited, the handler reports
        // it done at once.
        const double duration = randomBetween(5, 10);
        return ai::AISystem::stepResultForNode(
            runtime::Ref<ai::AINode>(runtime::make<SpecialActionAINode>(p.name, duration, Value(), p.progressPosition)),
            false);
    }
    const Value definition = actionDefinition(*comp, p.name);
    // An action the component does not define cannot be planned; spliceSpecialAction turns this
    // empty answer into a warning.
    if (definition.isNull()) return std::nullopt;
    const double duration = plannedDuration(definition, p, entity);
    return ai::AISystem::stepResultForNode(
        runtime::Ref<ai::AINode>(runtime::make<SpecialActionAINode>(p.name, duration, definition, p.progressPosition)),
        false);
}

SpecialActionSystem::StepAnswer SpecialActionSystem::fiddleWithLock(double duration, geom::Vec2 where, Entity* entity) {
    return conductSpecialAction(SpecialActionStep{"fiddleWithLock", duration, where}, entity, nullptr);
}

double SpecialActionSystem::plannedDuration(const Value& definition, const SpecialActionStep& p, Entity* entity) {
    // The step's own duration wins, then the definition's. With minDuration 2 and maxDuration 6, a
    // random value of 0.5 gives 4; with 3 and 0 the result is 3.
    if (p.duration) return *p.duration;
    const double lo = content::get(definition, "minDuration").asNumber();
    const double hi = content::get(definition, "maxDuration").asNumber();
    const Value anims = content::get(definition, "anims");
    auto* spriter = entity->get<tarnwick::engine::spriter::SpriterComponent>();
    // With both limits 0 the action lasts as long as its animations played one after another:
    // lengths 1.2 and 0.8 give 2.0.
    if (lo == 0 && hi == 0 && content::length(anims) > 0 && spriter) {
        // Measured without the equipment prefix, with the suffix.
        spriter->currentIgnorePrefix = true;
        double sum = 0;
        for (int i = 0; i < content::length(anims); ++i) sum += spriter->getAnimLength(content::text(content::at(anims, i)));
        return sum;
    }
    if (hi == 0) return lo;
    // Limits given the wrong way round are put in order, so 6 and 2 draw from the same range as 2
    // and 6.
    return randomBetween(std::min(lo, hi), std::max(lo, hi));
}

// --- Execution ------------------------------------------------------------------------------

bool SpecialActionSystem::specialActionAINodeHandler(SpecialActionAINode& node, ai::AIComponentNode& entry, double dt) {
    Entity* performer = entry.entity;
    auto* comp = performer ? performer->get<SpecialActionComponent>() : nullptr;
    if (!comp) return true;
    // The name tells a running action from one yet to start. The starting visit uses up no time:
    // with duration 1.0 and steps of 0.4, later visits leave 0.6, 0.2 and -0.2, so the fourth
    // visit completes it. Since complete clears the name, a following node of the same name starts
    // afresh.
    if (!comp->currentAction.empty() && comp->currentAction == node.name) {
        comp->timeLeft -= dt;
        if (comp->timeLeft > 0) return false;
        complete(node, performer, *comp);
        return true;
    }
    start(node, performer, *comp);
    return false;
}

void SpecialActionSystem::start(SpecialActionAINode& node, Entity* performer, SpecialActionComponent& comp) {
    comp.currentAction = node.name;
    const Value definition = actionDefinition(comp, node.name);
    comp.showProgress = content::truthy(content::get(definition, "showProgress"));
    comp.progressPosition = node.progressPosition;
    double duration = node.duration;
    auto* goer = performer->get<tarnwick::engine::navigation::HotspotGoerComponent>();
    // A patrolling character looks around for its patrol time instead of the planned duration: 8
    // planned and a patrolTime of 3 give 3. A negative patrolTime leaves the planned one.
    if (node.name == "lookAroundWhilePatrolling" && goer && goer->patrolling && goer->patrolTime >= 0)
        duration = goer->patrolTime;
    // duration keeps the total while timeLeft counts down.
    comp.timeLeft = comp.duration = duration;
    const Value suspiciousness = content::get(definition, "suspiciousness");
    comp.currentSuspiciousness = suspiciousness.isNumber() ? suspiciousness.asNumber() : 0;
    if (auto* steering = performer->get<tarnwick::engine::steering::SteeringComponent>()) steering->stop();
    // Raised last, because the trigger handlers compare against the currentAction and
    // currentSuspiciousness set above.
    raisePair(events::kStartedSpecialAction, events::kOtherStartedSpecialAction, performer);
}

void SpecialActionSystem::complete(SpecialActionAINode& node, Entity* performer, SpecialActionComponent& comp) {
    node.killme = true;
    // Raised while the component still holds the action's name and suspiciousness; cleared
    // earlier, a trigger asking for either would not match.
    raisePair(events::kCompletedSpecialAction, events::kOtherCompletedSpecialAction, performer);
    comp.currentSuspiciousness = 0;
    if (comp.showProgress) {
        // Turned off before the redraw, so the meters find the action no longer showing progress.
        comp.showProgress = false;
        redrawProgress();
    }
    auto* team = performer->get<tarnwick::engine::game::TeamComponent>();
    if (comp.currentAction == "call" && team && team->name == "goons")
        requireSystem<AchievementReports>().setAchievement("SNITCH");
    // Cleared only now, as the triggers and the "call" test need the name. With timeLeft at or
    // below 0 as well, stopLingeringSpecialAction finds nothing left to stop.
    comp.currentAction.clear();
}

void SpecialActionSystem::raisePair(const char* own, const char* other, Entity* performer) {
    // The first trigger is addressed to the performer itself. The second names no receivers and
    // passes the performer as the other entity, which is the one the "other" handlers test.
    aiSystem->trigger(own, ai::EntityRefs{runtime::Ref<Entity>(performer)});
    aiSystem->trigger(other, std::nullopt, performer);
}

// --- Maintenance ----------------------------------------------------------------------------

void SpecialActionSystem::updateNode(SpecialActionNode* node, double) {
    ai::Plan* plan = node->ai->currentPlan.get();
    ai::AINode* head = plan ? plan->first() : nullptr;
    // Only the plan's first node counts. The exact class comparison is also what makes the
    // static_cast below valid.
    if (!head || head->getClass() != &SpecialActionAINode::staticClass()) {
        stopLingeringSpecialAction(node);
        return;
    }
    const std::string& animation = static_cast<SpecialActionAINode*>(head)->animation;
    // A node can head the plan before its first visit; until start sets currentAction, its
    // animation is not requested. After that the request is repeated on each update.
    if (node->specialAction->currentAction.empty() || animation.empty()) return;
    if (auto* priority = node->entity->get<tarnwick::engine::rendering::AnimationPriorityComponent>())
        priority->setAction(animation);
}

void SpecialActionSystem::stopLingeringSpecialAction(SpecialActionNode* node) {
    auto& comp = *node->specialAction;
    // Runs on each update while another node heads the plan, so an idle character leaves here
    // without having the meters redrawn.
    if (comp.currentAction.empty() && comp.timeLeft <= 0) return;
    // The action was cut short, so it is cleared without the completion triggers: nothing waiting
    // for its end should take it as done.
    comp.currentAction.clear();
    comp.showProgress = false;
    comp.progressPosition.reset();
    comp.timeLeft = comp.duration = comp.currentSuspiciousness = 0;
    redrawProgress();
}

// The progress meters redraw only when told; a level without them has nothing to redraw.
void SpecialActionSystem::redrawProgress() {
    if (auto* meters = engine->getSystem<ProgressMeters>()) meters->redrawMeters();
}

// --- Matching -------------------------------------------------------------------------------

bool SpecialActionSystem::specialActionMatches(const SpecialActionMatch& p, Entity* entity) {
    // Each test overwrites this member, so it refers to the entity tested last, or is null, until
    // removeFromEngine clears it.
    specialActionComponent = entity ? entity->get<SpecialActionComponent>() : nullptr;
    if (!specialActionComponent) return false;
    if (p.name && (specialActionComponent->currentAction.empty() || specialActionComponent->currentAction != *p.name))
        return false;
    // The threshold is inclusive: a suspiciousness of 0.5 passes a minimum of 0.5 and fails 0.6. A
    // missing minimum, or one of 0 or less, is not tested.
    return !(p.minSuspiciousness && *p.minSuspiciousness > 0 &&
             *p.minSuspiciousness > specialActionComponent->currentSuspiciousness);
}

bool SpecialActionSystem::isPerformingSpecialActionConditionHandler(const SpecialActionMatch& p, Entity* e) {
    return specialActionMatches(p, e);
}
bool SpecialActionSystem::isPerformingSpecialActionTriggerConditionHandler(const SpecialActionMatch& p, Entity* e,
                                                                           Entity*) {
    return specialActionMatches(p, e);
}
// Tests the other entity, not the one whose trigger is being checked; a null other does not match.
bool SpecialActionSystem::otherIsPerformingSpecialActionTriggerConditionHandler(const SpecialActionMatch& p, Entity*,
                                                                                Entity* other) {
    return specialActionMatches(p, other);
}
bool SpecialActionSystem::startedSpecialActionTriggerHandler(const SpecialActionMatch& p, Entity* e, Entity*,
                                                             const Value&) {
    return specialActionMatches(p, e);
}
bool SpecialActionSystem::otherStartedSpecialActionTriggerHandler(const SpecialActionMatch& p, Entity*, Entity* other,
                                                                  const Value&) {
    return specialActionMatches(p, other);
}
// Matches by name only because complete raises this trigger before it clears currentAction.
bool SpecialActionSystem::completedSpecialActionTriggerHandler(const SpecialActionMatch& p, Entity* e, Entity*,
                                                               const Value&) {
    return specialActionMatches(p, e);
}
// Relies on the same order in complete, but reads the performer from the other entity, where
// raisePair puts it.
bool SpecialActionSystem::otherCompletedSpecialActionTriggerHandler(const SpecialActionMatch& p, Entity*,
                                                                    Entity* other, const Value&) {
    return specialActionMatches(p, other);
}

}  // namespace vesker::systems
