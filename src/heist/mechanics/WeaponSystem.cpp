/*
 * Turns the weapon steps in characters' plans into movement, aiming and shots. Each frame the
 * cool-downs run down first; then each character's plan is scanned for its weapon step, and the
 * character closes in on its AI target or aims and fires. The plan is shared with the planner and
 * edited in place: steps are erased when an attack is dropped or comes into range, and inserted
 * when a route is needed. Target picking feeds the same path by setting the AI component's target.
 * `init` must run before any of this, because it binds the planner and fetches the systems used
 * here.
 */
#include "heist/mechanics/WeaponSystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/ArriveBehavior.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "heist/components/ItemComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/Package.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/rules/DamageComponents.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Objects.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
namespace nav = tarnwick::engine::navigation;
namespace steer = tarnwick::engine::steering;
using components::InventoryComponent;
using components::ItemComponent;
using components::WeaponComponent;
using ecs::core::Entity;
using geom::Vec2;
using rules::BodyComponent;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::TeamComponent;

// `updateNode` and its helpers use these five fields without null checks, so a component dropped
// from this list would need a check at each use.
QUENDREL_DEFINE_NODE(WeaponUserNode, transform, ai, inventory, fov, steering)
QUENDREL_DEFINE_NODE(WeaponNode, weapon)

QUENDREL_DEFINE_CLASS(PickTargetFromVisibleAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<PickTargetFromVisibleAINode>& b) {
                          QUENDREL_FIELDS(b, doesNotHaveComponents, hasComponents);
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, belongsToTeam, doesNotBelongToTeam);
                          b.constructor([](runtime::Args a) {
                              return runtime::make<PickTargetFromVisibleAINode>(runtime::argAt(a, 0));
                          });
                      })

namespace {
// A script's skip filter answers through a safe call (a failure answers false).
WeaponSystem::SkipFilter scriptFilter(const Value& fn) {
    // An empty filter makes the constructor fall back to the default class comparison. Otherwise
    // the lambda keeps its own copy of the function value, as it outlives the argument list.
    if (fn.isNull()) return {};
    return [fn](ai::AINode* step) {
        Value args[] = {step ? Value(step) : Value()};
        return runtime::Convert<bool>::from(runtime::callSafely(fn, args, "WeaponSystem.allowSkipping"));
    };
}
// Anything but a number reads as 0, and a fraction is cut off: 3.7 becomes 3.
int intArg(runtime::Args a, std::size_t i) {
    const Value& v = runtime::argAt(a, i);
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}
}  // namespace

QUENDREL_DEFINE_CLASS(WeaponSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<WeaponSystem>& b) {
                          b.constructor([](runtime::Args a) {
                              return runtime::make<WeaponSystem>(intArg(a, 0), intArg(a, 1),
                                                                 scriptFilter(runtime::argAt(a, 2)));
                          });
                          b.staticField("WEAPON", [] { return Value(WeaponSystem::WEAPON); });
                          b.staticField("MELEE", [] { return Value(WeaponSystem::MELEE); });
                      })

const WeaponSystem::Filter WeaponSystem::closeEnoughHitTestFilter = [] {
    namespace cc = vesker::categories;
    Filter f;
    f.collisionGroup = cc::CC_BULLETS;
    f.collisionMask = cc::CC_DOORS | cc::CC_DYNAMIC_OBSTACLE | cc::CC_STATIC_OBSTACLE | cc::CC_WALLS | cc::CC_CHARACTERS;
    return f;
}();

// --- The target-picking node -----------------------------------------------------------------

namespace {
// The registered component classes the names of `list` resolve to; other names are dropped.
runtime::Ref<runtime::Array> componentClasses(const Value& list) {
    // Gives an empty array, never null, when `list` is not an array; the target filter
    // dereferences both lists without checking.
    auto out = runtime::newArray();
    if (auto* names = list.as<runtime::Array>())
        for (const Value& name : names->items)
            if (name.isString())
                if (const runtime::Class* c = Component::getRegisteredComponentType(name.asString()))
                    out->push(runtime::Convert<const runtime::Class*>::to(c));
    return out;
}
// A missing or non-string entry becomes the empty text, which the picking handler takes as no team
// filter.
std::string textOf(runtime::Record* params, const char* key) {
    const Value v = params ? params->get(key) : Value();
    return v.isString() ? v.asString() : std::string();
}
// An empty list answers false here and true in `hasAll`, so a step without component filters
// rejects nobody.
bool hasAny(Entity* e, const runtime::Array& classes) {
    for (const Value& c : classes.items)
        if (e->get(*runtime::Convert<const runtime::Class*>::from(c))) return true;
    return false;
}
bool hasAll(Entity* e, const runtime::Array& classes) {
    for (const Value& c : classes.items)
        if (!e->get(*runtime::Convert<const runtime::Class*>::from(c))) return false;
    return true;
}
// `has` tells an entity without a team component from one whose team name is empty; the two team
// filters treat the first case differently.
std::string teamOf(Entity* e, bool& has) {
    auto* team = e->get<TeamComponent>();
    has = team != nullptr;
    return team ? team->name : std::string();
}
}  // namespace

PickTargetFromVisibleAINode::PickTargetFromVisibleAINode(const Value& params) : AINode(nullptr, std::nullopt) {
    auto* record = params.as<runtime::Record>();
    doesNotHaveComponents = componentClasses(record ? record->get("doesNotHaveComponents") : Value());
    hasComponents = componentClasses(record ? record->get("hasComponents") : Value());
    belongsToTeam = textOf(record, "belongsToTeam");
    doesNotBelongToTeam = textOf(record, "doesNotBelongToTeam");
}

Value PickTargetFromVisibleAINode::toStep() {
    auto step = runtime::newRecord();
    step->set("name", "pickTargetFromVisible");
    return Value(step);
}

// --- Life in the engine ----------------------------------------------------------------------

WeaponSystem::WeaponSystem(int collisionGroup, int collisionMask, SkipFilter skip)
    : defaultSkippableNodes{&ai::AINode::staticClass(), &nav::TurnInPlaceAINode::staticClass(),
                            &nav::FollowTargetAINode::staticClass()} {
    canWalkTowardsFilter.collisionGroup = collisionGroup;
    canWalkTowardsFilter.collisionMask = collisionMask;
    // Must be read before `skip` is moved from on the next line. The default lambda captures
    // `this`, so it is valid only while this very object lives, and it reads the list at each
    // call, so later changes to `defaultSkippableNodes` count.
    usesDefaultFilter_ = !skip;
    allowSkipping = skip ? std::move(skip) : [this](ai::AINode* step) { return isDefaultSkippable(step->getClass()); };
}

// Compares exact classes: the base `AINode` in the list lets plain nodes pass, not every class
// derived from it.
bool WeaponSystem::isDefaultSkippable(const runtime::Class* c) const {
    return std::find(defaultSkippableNodes.begin(), defaultSkippableNodes.end(), c) != defaultSkippableNodes.end();
}

void WeaponSystem::init() {
    ListIteratingSystemOf::init();
    weaponList = engine->getNodeList(WeaponNode::nodeClass());
    // Comes before the planner binding, which dereferences it.
    ais = &requireSystem<ai::AISystem>();
    using S = WeaponSystem;
    // The two conditions are registered both for plans and for triggers with the same functions,
    // so a change to either function affects both uses.
    planner.bind(*ais, *this)
        .step("useWeaponOnTarget", &S::useWeaponOnTargetAction)
        .step("pickTargetFromVisible", &S::pickTargetFromVisibleAction)
        .node(&S::handlePickTargetFromVisibleNode)
        .condition("canEngageTarget", &S::canEngageTarget)
        .triggerCondition("canEngageTarget", &S::canEngageTarget)
        .condition("targetWithinWeaponRange", &S::targetWithinWeaponRange)
        .triggerCondition("targetWithinWeaponRange", &S::targetWithinWeaponRange)
        .trigger(events::kTargetBecameWithinWeaponRange)
        .trigger(events::kAttack);
    physicsSystem = &requireSystem<tarnwick::engine::physics::PhysicsSystem>();
    // Fetched without being required: it may be null, and then `closeIn` can only walk straight to
    // the target.
    pathFollowerSystem = engine->getSystem<nav::PathFollowerSystem>();
}

// The base removal runs too: the node lists let go of a system that is about to be freed.
void WeaponSystem::removeFromEngine(ecs::core::Engine& e) {
    // The planner link was bound to the AI system and to this object, so it is released first,
    // while both are still in place. The pointers are cleared last.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    weaponList.reset();
    ais = nullptr;
    physicsSystem = nullptr;
    pathFollowerSystem = nullptr;
}

// Every listed weapon cools down, whether or not its holder is attacking, while aim time runs only
// in `aimAndFire`. Cooling comes before the characters, so a weapon that becomes ready this frame
// can fire this frame.
void WeaponSystem::update(double time) {
    if (time == 0) return;
    if (weaponList)
        for (ecs::core::Node* n = weaponList->head; n; n = n->next) {
            WeaponComponent* weapon = static_cast<WeaponNode*>(n)->weapon;
            // Taking the smaller value stops the timer at exactly 0: 0.1 left in a frame of 0.25
            // becomes 0, not -0.15.
            if (weapon->cooldownLeft > 0) weapon->cooldownLeft -= std::min(weapon->cooldownLeft, time);
        }
    ListIteratingSystemOf::update(time);
}

// --- The plan scan ---------------------------------------------------------------------------

std::optional<std::pair<std::size_t, bool>> WeaponSystem::findWeaponStep(ai::Plan& plan) {
    // Counts the steps passed, not the index. Null entries are ignored, so a plan of a null and
    // then the weapon step answers index 1 and still counts as first.
    int passed = 0;
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        ai::AINode* step = plan.steps[i].get();
        if (!step) continue;
        const runtime::Class* c = step->getClass();
        // The weapon step is tested before the filter, so the filter never has to allow it. A step
        // that is refused, or is the 50th to be passed, ends the scan: behind 49 passable steps
        // the weapon step is found, behind 50 it is not.
        if (c == &UseWeaponOnTargetAINode::staticClass()) return std::pair{i, passed == 0};
        // The default filter is asked directly: the scan runs for every armed character every frame.
        if (!(usesDefaultFilter_ ? isDefaultSkippable(c) : allowSkipping(step)) || ++passed >= maxPassedSteps)
            return std::nullopt;
    }
    return std::nullopt;
}

void WeaponSystem::noticeRange(WeaponUserNode& node, Entity* target) {
    auto& fov = *node.fov;
    if (target && target->alive && !fov.targetWithinWeaponRange && fov.canSeeNotRelayed(target) &&
        targetWithinWeaponRange(Value(), node.entity)) {
        fov.targetWithinWeaponRange = true;
        ais->trigger(events::kTargetBecameWithinWeaponRange, ai::EntityRefs{runtime::Ref<Entity>(node.entity)}, target);
        return;
    }
    fov.targetWithinWeaponRange = false;
}

// Runs one character's attack for this frame: find the weapon step, check target and weapon, then
// close in or fire. The range notice comes before the plan checks, so it also runs for characters
// without a plan.
void WeaponSystem::updateNode(WeaponUserNode* node, double time) {
    Entity* target = node->ai->targetEntity.get();
    noticeRange(*node, target);
    ai::Plan* plan = node->ai->currentPlan.get();
    if (!plan || plan->empty()) return;
    const auto found = findWeaponStep(*plan);
    if (!found) return;
    // Plain copies, not structured bindings: clang 14 does not let a lambda capture those.
    const std::size_t at = found->first;
    const bool first = found->second;
    // Drops the weapon step only when nothing is waiting before it. With a walking step in front
    // the attack stays in the plan, since the target may be visible again by the time that step is
    // done.
    auto giveUp = [&] {
        if (first) plan->steps.erase(plan->steps.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (!target || !target->alive || !node->fov->canSeeNotRelayed(target)) return giveUp();
    Entity* weaponEntity = getWeaponEntity(node->inventory);
    auto* targetTransform = target->get<TransformComponent>();
    if (!weaponEntity || !targetTransform) return giveUp();
    // `getWeaponEntity` returns only entities that carry a weapon component, so this needs no
    // check.
    auto& weapon = *weaponEntity->get<WeaponComponent>();
    // Out of range, only a character whose weapon step is first closes in; otherwise the steps
    // ahead carry on. When `closeIn` fails it has not touched the plan, so the index held by
    // `giveUp` is still right. The aim time is reset, so aiming starts afresh on arrival.
    if (!closeEnough(node->transform->get_position(), target, weapon.maxRange)) {
        if (first && !closeIn(*node, target, weapon)) giveUp();
        weapon.aimTimeLeft = weapon.minAimTime;
        return;
    }
    aimAndFire(*node, weaponEntity, target, weapon, at, time);
}

// Needs a current plan with the weapon step first and a target with a transform, which
// `updateNode` has checked. A clear line is walked by steering alone and leaves the plan as it is,
// so the choice is made again next frame.
bool WeaponSystem::closeIn(WeaponUserNode& node, Entity* target, const WeaponComponent& weapon) {
    ai::Plan& plan = *node.ai->currentPlan;
    const Vec2 here = node.transform->get_position();
    const Vec2 there = target->get<TransformComponent>()->get_position();
    if (physicsSystem->canSee(here, there, &canWalkTowardsFilter)) {
        node.steering->seek(there, target);
        return true;
    }
    if (pathFollowerSystem && pathFollowerSystem->canGoFromPositionToPosition(here, there, node.entity)) {
        nav::FollowTargetStep follow;
        // Following aims for half the range: with a `maxRange` of 10 it stops at 5, so a target
        // that moves off a little is still in reach.
        follow.closeEnoughDistance = weapon.maxRange * 0.5;
        if (const auto result = pathFollowerSystem->followTarget(follow, node.entity, nullptr)) {
            // Placed before the weapon step, which is then no longer first. `FollowTargetAINode`
            // is on the default skip list, so the scan can still see the attack behind it and cut
            // the walk short once in range.
            insertNodes(plan, *result, 0);
            return true;
        }
    }
    return false;
}

void WeaponSystem::aimAndFire(WeaponUserNode& node, Entity* weaponEntity, Entity* target, WeaponComponent& weapon,
                              std::size_t at, double time) {
    ai::Plan& plan = *node.ai->currentPlan;
    // The target is already in reach, so the steps before the attack are dropped: a follow step
    // and then the weapon step, with `at` 1, leaves the weapon step alone. Aiming starts over
    // because the character was busy until now. `at` no longer fits the plan after this.
    if (at > 0) {
        plan.steps.erase(plan.steps.begin(), plan.steps.begin() + static_cast<std::ptrdiff_t>(at));
        weapon.aimTimeLeft = weapon.minAimTime;
    }
    const Vec2 there = target->get<TransformComponent>()->get_position();
    node.steering->face(there, 0.001);
    // Aim time also runs while the character is still turning. With 0.5 to wait and frames of 0.25
    // it reaches 0 in the second frame, which may then fire.
    if (weapon.aimTimeLeft > 0) weapon.aimTimeLeft -= std::min(time, weapon.aimTimeLeft);
    auto* animation = node.entity->get<tarnwick::engine::rendering::AnimationPriorityComponent>();
    auto aim = [&] {
        if (animation) animation->setWeaponHandling(weapon.aimAnimation);
    };
    // A negative `radMaxAngle` switches the facing test off. Otherwise the character holds its aim
    // until the target lies within that angle to either side.
    if (weapon.radMaxAngle >= 0 && std::abs(node.transform->angleTo(there)) > weapon.radMaxAngle) return aim();
    // Each shot charges both timers, so the longer wait sets the pace: an interval of 1 with an
    // aim time of 0.5 fires about once per 1. While waiting, the aim animation is held back as
    // long as a path, seek or arrive behaviour is on, so a moving character is not put into the
    // aiming pose.
    if (weapon.cooldownLeft > 0 || weapon.aimTimeLeft > 0) {
        auto walking = [&](const runtime::Class& c) {
            auto* b = node.steering->getByType(c);
            return b && b->enabled;
        };
        if (!walking(steer::PathFollowingBehavior::staticClass()) && !walking(steer::SeekBehavior::staticClass()) &&
            !walking(steer::ArriveBehavior::staticClass()))
            aim();
        return;
    }
    // The aim is set before firing so that the attack animation chosen in `fireWeapon` is the
    // later request; the other way round the aim would replace it. The weapon step stays in the
    // plan, so the attack goes on next frame.
    aim();
    node.steering->stop();
    fireWeapon(weaponEntity, node.entity, &weapon, node.inventory, node.ai,
               node.entity->get<tarnwick::engine::spriter::SpriterComponent>(),
               node.entity->get<tarnwick::engine::audio::AudioSourceComponent>(), time);
}

// --- Reach -----------------------------------------------------------------------------------

bool WeaponSystem::closeEnough(const Vec2& position, Entity* target, double distance) {
    const Vec2 there = target->get<TransformComponent>()->get_position();
    const double d = Vec2::distance(position, there);
    // The centre test settles most calls without touching the shapes. Below it `distance` is at
    // most `d`, so the point tested never lies beyond the target's centre.
    if (distance > d) return true;
    auto* rigid = target->get<tarnwick::engine::physics::RigidBodyComponent>();
    if (!rigid || !rigid->body || d == 0) return false;
    // With the target 100 away and a distance of 90 the point lies 90 along the line; a shape
    // reaching 15 out from the centre covers it, so a wide target is in reach before its centre
    // is. The zero check above keeps this division valid.
    const Vec2 reach = position + (there - position) * (distance / d);
    // The shapes are tested in the physics world's scale, so the point is multiplied by `meter`
    // first.
    const double meter = physicsSystem->meter;
    for (const auto& shape : rigid->body->shapes())
        if (shape->filter().shouldCollide(closeEnoughHitTestFilter) && shape->contains(reach * meter)) return true;
    return false;
}

WeaponSystem::Entity* WeaponSystem::getWeaponEntity(InventoryComponent* inventory) {
    if (!inventory) return nullptr;
    for (const char* type : {WEAPON, MELEE, DRILL}) {
        Entity* item = inventory->getEquippedItemOfType(type);
        if (!item) continue;
        auto* it = item->get<ItemComponent>();
        Entity* equipped = it ? it->equippedEntity.get() : nullptr;
        // Both the entity and its weapon component are checked here, because callers dereference
        // the component directly.
        return equipped && equipped->get<WeaponComponent>() ? equipped : nullptr;
    }
    return nullptr;
}

// --- Steps and conditions --------------------------------------------------------------------

WeaponSystem::StepAnswer WeaponSystem::useWeaponOnTargetAction(const Value&, Entity*, Entity*) {
    // Answers a node without asking whether an attack is possible; `updateNode` judges that frame
    // by frame.
    ai::StepResult result;
    result.nodes.push_back(runtime::make<UseWeaponOnTargetAINode>());
    result.needsPhysicalNode = false;
    return result;
}

// Each lookup passes a null on to the next, so one test at the end covers them all. A weapon
// entity is only looked up for a target, so a non-null one proves the target is there. Neither
// sight nor the target being alive is asked.
bool WeaponSystem::targetWithinWeaponRange(const Value&, Entity* entity) {
    auto* aic = entity ? entity->get<ai::AIComponent>() : nullptr;
    Entity* target = aic ? aic->targetEntity.get() : nullptr;
    auto* inventory = entity ? entity->get<InventoryComponent>() : nullptr;
    Entity* weaponEntity = target && inventory ? getWeaponEntity(inventory) : nullptr;
    auto* transform = entity ? entity->get<TransformComponent>() : nullptr;
    if (!weaponEntity || !transform || !target->get<TransformComponent>()) return false;
    return closeEnough(transform->get_position(), target, weaponEntity->get<WeaponComponent>()->maxRange);
}

// Without sight an entity cannot engage anything.
bool WeaponSystem::canEngageTarget(const Value&, Entity* entity) {
    auto* aic = entity ? entity->get<ai::AIComponent>() : nullptr;
    if (!aic || !aic->targetEntity) return false;
    auto* fov = entity->get<tarnwick::engine::game::FieldOfViewComponent>();
    if (!fov) return false;
    // Either the range flag or the character's own sight is enough; whether it carries a weapon is
    // not asked.
    return fov->targetWithinWeaponRange || fov->canSeeNotRelayed(aic->targetEntity.get());
}

WeaponSystem::StepAnswer WeaponSystem::pickTargetFromVisibleAction(const Value& params, Entity*, Entity*) {
    ai::StepResult result;
    result.nodes.push_back(runtime::make<PickTargetFromVisibleAINode>(params));
    result.needsPhysicalNode = false;
    return result;
}

// Finishes the step in every case, also when nobody qualifies; the character then keeps the target
// it had.
bool WeaponSystem::handlePickTargetFromVisibleNode(PickTargetFromVisibleAINode& node, AIComponentNode& entry, double) {
    Entity* picker = entry.entity;
    auto* fov = picker->get<tarnwick::engine::game::FieldOfViewComponent>();
    auto* transform = picker->get<TransformComponent>();
    if (!fov || !transform) return true;
    Entity* best = nullptr;
    // Also the limit: an entity farther away than this is never picked.
    double bestDistance = 1000000;
    for (const auto& [id, record] : fov->visibleEntities) {
        Entity* e = record.entity.get();
        if (!e || record.relayed || hasAny(e, *node.doesNotHaveComponents) || !hasAll(e, *node.hasComponents)) continue;
        bool hasTeam = false;
        const std::string team = teamOf(e, hasTeam);
        // The two team filters differ for entities without a team: `belongsToTeam` "guards"
        // rejects them, `doesNotBelongToTeam` "guards" lets them through.
        if (!node.belongsToTeam.empty() && (!hasTeam || team != node.belongsToTeam)) continue;
        if (!node.doesNotBelongToTeam.empty() && hasTeam && team == node.doesNotBelongToTeam) continue;
        auto* t = e->get<TransformComponent>();
        // Entities with a `BodyComponent` are passed over whatever the step's filters say.
        if (!t || e->get<BodyComponent>()) continue;
        const double d = Vec2::distance(t->get_position(), transform->get_position());
        // At equal distance the entity visited later wins.
        if (d <= bestDistance) best = e, bestDistance = d;
    }
    // Picking the same target again sends no event. The target is stored before the trigger, so
    // whatever the event sets off already finds the new one.
    if (best && best != entry.ai->targetEntity.get()) {
        entry.ai->targetEntity = runtime::Ref<Entity>(best);
        ais->trigger(events::kGotTarget, ai::EntityRefs{runtime::Ref<Entity>(picker)}, best);
    }
    return true;
}

}  // namespace vesker::systems
