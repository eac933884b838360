/*
 * Runs the hotspots of a level: it keeps them in name-sorted groups, answers the planner's
 * questions about them, reports goers entering and leaving, and corrects plans that lead to one.
 * init() registers the hotspots and binds the planner's conditions, steps and triggers to the
 * methods here; removeFromEngine() undoes both. Each update of a goer first refreshes its
 * currentHotspots, which the trigger conditions read, and then looks at the start of its plan.
 * There it may splice in an approach plan, drop waypoints that are no longer needed, or abandon a
 * walk to a disabled or occupied hotspot.
 */
#include "engine/navigation/HotspotSystem.h"

#include <algorithm>
#include <cctype>

#include "ecs/core/Engine.h"
#include "engine/ai/PlannerKit.h"
#include "engine/navigation/HotspotObjective.h"
#include "engine/navigation/Package.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::navigation {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

QUENDREL_DEFINE_CLASS(SetHotspotStateAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<SetHotspotStateAINode>& b) {
                          QUENDREL_FIELDS(b, params, state);
                      })

QUENDREL_DEFINE_CLASS(AlmostAtHotspotAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<AlmostAtHotspotAINode>& b) {
                          QUENDREL_FIELD(b, params);
                      })

QUENDREL_DEFINE_CLASS(HotspotSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<HotspotSystem>& b) {
                          using T = HotspotSystem;
                          // Script callers get the hotspot components, not the nodes, and null
                          // instead of an empty array when nothing matches.
                          b.methodRaw("getMatchingHotspots", [](T& s, runtime::Args a) {
                              auto list = runtime::newArray();
                              for (HotspotNode* h :
                                   s.getMatchingHotspots(runtime::argAt(a, 0), runtime::fromValue<bool>(runtime::argAt(a, 1))))
                                  list->push(Value(h->waypoint));
                              return list->length() == 0 ? Value() : Value(list);
                          });
                          b.constructor([](runtime::Args) { return runtime::make<T>(); });
                      })

QUENDREL_DEFINE_NODE(HotspotNode, transform, waypoint, collider)

QUENDREL_DEFINE_NODE(AIDudeNode, ai, transform, collider, follower, hsGoer, steering)

Value SetHotspotStateAINode::toStep() {
    auto step = runtime::newRecord();
    // The names must agree with the steps bound in init(), as they are what turns the flag back
    // into one of the two steps.
    step->set("name", state ? "enableHotspot" : "disableHotspot");
    step->set("params", params);
    return Value(step);
}

Value AlmostAtHotspotAINode::toStep() {
    auto step = runtime::newRecord();
    step->set("name", "almostAtHotspot");
    step->set("params", params);
    return Value(step);
}

namespace {

bool contains(const std::vector<Entity*>& entities, const Entity* e) {
    return std::find(entities.begin(), entities.end(), e) != entities.end();
}

// An empty wanted text matches every hotspot.
bool keeps(const std::string& wanted, const std::string& value) { return wanted.empty() || wanted == value; }

// True when the array under `key` holds `value` as one of its texts.
bool listed(const Value& params, std::string_view key, const std::string& value) {
    // A key that is missing or holds something other than an array counts as no match.
    auto* list = runtime::content::array(runtime::content::get(params, key));
    if (!list) return false;
    return std::any_of(list->items.begin(), list->items.end(),
                       [&](const Value& v) { return v.isString() && v.asString() == value; });
}

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The group in the order a stable sort by sortHotspotGroup gives it, each name lowered once
// rather than twice a comparison. A group whose members before the newcomer at its end are in
// order (as they are unless a name changed meanwhile) takes the newcomer after the last of
// them that does not sort after it, which is where the stable sort puts it.
void sortByLoweredName(std::vector<tarnwick::engine::navigation::HotspotNode*>& group) {
    if (group.size() < 2) return;
    std::vector<std::string> keys;
    keys.reserve(group.size());
    for (const auto* h : group) keys.push_back(lowered(h->waypoint->name));
    const auto last = static_cast<std::ptrdiff_t>(group.size() - 1);
    // The range leaves out the last key, the newcomer's. With "post1" and "post3" in place and
    // "Post2" added, the upper bound is index 1 and the rotation moves the newcomer there while
    // "post3" shifts back by one. A newcomer with an equal name lands behind its equals.
    if (std::is_sorted(keys.begin(), keys.begin() + last)) {
        const std::ptrdiff_t at = std::upper_bound(keys.begin(), keys.begin() + last, keys.back()) - keys.begin();
        std::rotate(group.begin() + at, group.begin() + last, group.end());
        return;
    }
    // Indices are sorted rather than the nodes, so that each node stays paired with its lowered
    // key until the new order is known.
    std::vector<std::size_t> order(group.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<tarnwick::engine::navigation::HotspotNode*> sorted;
    sorted.reserve(group.size());
    for (std::size_t k : order) sorted.push_back(group[k]);
    group = std::move(sorted);
}

}  // namespace

HotspotSystem::HotspotSystem() { setUpdateFrequency(2); }

void HotspotSystem::init() {
    ListIteratingSystemOf::init();
    hotspotList = engine->getNodeList(HotspotNode::nodeClass());
    // Hotspots that were in the list before this system came are registered by hand, since the
    // signal below reports later arrivals only.
    for (ecs::core::Node* n = hotspotList->head; n; n = n->next) hotspotNodeAdded(n);
    hotspotList->nodeAdded.add<&HotspotSystem::hotspotNodeAdded>(this);
    hotspotList->nodeRemoved.add<&HotspotSystem::hotspotNodeRemoved>(this);
    ais = engine->getSystem<ai::AISystem>();
    // Without an AI system the groups are still kept, but nothing is bound and updateNode returns
    // at once.
    if (!ais) return;
    ais->registerWaypointNodeType(HotspotNode::nodeClass());
    using S = HotspotSystem;
    planner.bind(*ais, *this)
        .condition("canGotoHotspot", &S::canGotoHotspot)
        .condition("canNotGotoHotspot", &S::canNotGotoHotspot)
        .step(&S::gotoHotspot)
        .node<HotspotAINode>(&S::hotspotAINodeHandler)
        .step("almostAtHotspot", &S::almostAtHotspot)
        .node<AlmostAtHotspotAINode>(&S::almostAtHotspotAINodeHandler)
        .step("enableHotspot", &S::enableHotspot)
        .step("disableHotspot", &S::disableHotspot)
        .node<SetHotspotStateAINode>(&S::setHotspotStateAINodeHandler)
        .condition("atHotspot", &S::atHotspot)
        .triggerCondition("atHotspot", &S::atHotspotTriggerConditionHandler)
        .triggerCondition("otherAtHotspot", &S::otherAtHotspotTriggerConditionHandler)
        .condition("notAtHotspot", &S::notAtHotspot)
        .triggerCondition("notAtHotspot", &S::notAtHotspotTriggerConditionHandler)
        .triggerCondition("otherNotAtHotspot", &S::otherNotAtHotspotTriggerConditionHandler)
        .trigger(events::kEnteredHotspot, &S::enteredHotspotTriggerHandler)
        .trigger(events::kOtherEnteredHotspot, &S::otherEnteredHotspotTriggerHandler)
        .trigger(events::kLeftHotspot, &S::leftHotspotTriggerHandler)
        .trigger(events::kOtherLeftHotspot, &S::otherLeftHotspotTriggerHandler);
}

void HotspotSystem::removeFromEngine(ecs::core::Engine& e) {
    // The bindings refer to this system and the AI system, so they are released while both
    // pointers are still set.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    if (hotspotList) {
        // The handlers are bound to this object and must go before it can be destroyed, or the
        // list would call into freed memory.
        hotspotList->nodeAdded.remove<&HotspotSystem::hotspotNodeAdded>(this);
        hotspotList->nodeRemoved.remove<&HotspotSystem::hotspotNodeRemoved>(this);
    }
    hotspotList = nullptr;
    ais = nullptr;
    // The groups hold plain node pointers, which must not outlive the connection to the list that
    // reports their removal.
    hsGroups.clear();
    firstHotspot = nullptr;
}

// --- Registry --------------------------------------------------------------------------------

void HotspotSystem::hotspotNodeAdded(ecs::core::Node* n) {
    auto* hotspot = static_cast<HotspotNode*>(n);
    HotspotComponent& h = *hotspot->waypoint;
    // The name is written to the component itself, so a query for the group "undefined" finds the
    // hotspots that were given none.
    if (h.group.empty()) h.group = "undefined";
    HotspotNodes& group = groupOf(h);
    group.push_back(hotspot);
    sortByLoweredName(group);
    // Nodes get a cost function rather than a number, so enabling or disabling a hotspot later
    // needs no update here. Removal takes it off again.
    h.set_dynamicCost(&HotspotSystem::hotSpotDynamicCost);
}

void HotspotSystem::hotspotNodeRemoved(ecs::core::Node* n) {
    auto* hotspot = static_cast<HotspotNode*>(n);
    HotspotNodes& group = groupOf(*hotspot->waypoint);
    std::erase(group, hotspot);  // the remaining order stays sorted
    hotspot->waypoint->set_dynamicCost({});
}

int HotspotSystem::sortHotspotGroup(const HotspotNode& a, const HotspotNode& b) {
    // Names that differ only in case compare equal. The sign is reduced to -1, 0 or 1 because
    // compare() may return other magnitudes.
    const int c = lowered(a.waypoint->name).compare(lowered(b.waypoint->name));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::optional<double> HotspotSystem::hotSpotDynamicCost(Entity*, ai::AINode*, ai::AINode* to) {
    Entity* e = to ? to->getEntity() : nullptr;
    auto* h = e ? e->get<HotspotComponent>() : nullptr;
    // The answer depends on the destination alone: 1 for an enabled hotspot, -1 for a disabled one
    // and also when there is no destination, no entity or no hotspot component on it.
    return h && h->enabled() ? 1.0 : -1.0;
}

// --- Matching --------------------------------------------------------------------------------

HotspotSystem::HotspotNodes HotspotSystem::getMatchingHotspots(const HotspotQuery& query, bool onlyEnabled) {
    HotspotNodes found;
    if (!hotspotList) return found;
    const Value& id = query.id;
    // Results come in the order of the node list, not in the name order of the groups. gotoHotspot
    // takes the first one for a named hotspot, so among equal names the list order decides.
    for (ecs::core::Node* n = hotspotList->head; n; n = n->next) {
        auto* hotspot = static_cast<HotspotNode*>(n);
        const HotspotComponent& h = *hotspot->waypoint;
        if (onlyEnabled && !h.enabled()) continue;
        // A null id places no condition. An id that is not a number matches nothing, rather than
        // being ignored.
        if (!id.isNull() && !(id.isNumber() && id.asNumber() == hotspot->entity->id)) continue;
        // The three texts must hold together: category "bar" with group "a" leaves out a "bar" of
        // group "b". A query with no condition set returns every hotspot, or every enabled one
        // with onlyEnabled.
        if (keeps(query.category, h.category) && keeps(query.group, h.group) && keeps(query.name, h.name))
            found.push_back(hotspot);
    }
    return found;
}

HotspotSystem::HotspotNodes HotspotSystem::getMatchingHotspots(const Value& params, bool onlyEnabled) {
    return getMatchingHotspots(runtime::content::read<HotspotQuery>(params, "hotspot query"), onlyEnabled);
}

bool HotspotSystem::hotspotMatches(const HotspotComponent& hotspot, const Value& params) {
    // Unlike getMatchingHotspots, one hit in any of the three lists is enough, and params without
    // these lists match no hotspot.
    return listed(params, "categories", hotspot.category) || listed(params, "groups", hotspot.group) ||
           listed(params, "names", hotspot.name);
}

// Contacts are listed once per touching pair of shapes, so one entity can stand in the list
// more than once.
bool HotspotSystem::occupiedBySomeoneElse(const HotspotNode& hotspot, Entity* entity) {
    const auto& contacts = hotspot.collider->collidingWithEntities;
    // Whatever touches the hotspot counts here, goer or not. The watch in updateNode is milder
    // once the goer stands inside, where it counts other goers only.
    return std::any_of(contacts.begin(), contacts.end(), [entity](const Entity* e) { return e != entity; });
}

// --- Enabling and disabling ------------------------------------------------------------------

std::optional<ai::StepResult> HotspotSystem::enableHotspot(const Value& params, Entity*, Entity*) {
    // Planning the step changes nothing yet; the hotspots switch when the node is carried out, by
    // setHotspotStateAINodeHandler.
    return ai::AISystem::stepResultForNode(runtime::make<SetHotspotStateAINode>(params, true), false);
}

std::optional<ai::StepResult> HotspotSystem::disableHotspot(const Value& params, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::make<SetHotspotStateAINode>(params, false), false);
}

bool HotspotSystem::setHotspotStateAINodeHandler(ai::AINode& node, ai::AIComponentNode&, double) {
    auto& step = static_cast<SetHotspotStateAINode&>(node);
    // The search includes disabled hotspots, otherwise enableHotspot could not find the ones it
    // has to enable. No match is not an error.
    for (HotspotNode* h : getMatchingHotspots(step.params, false)) h->waypoint->set_enabled(step.state);
    node.killme = true;
    return true;
}

// --- Conditions and triggers -----------------------------------------------------------------

bool HotspotSystem::atHotspot(const Value& params, Entity* entity) {
    if (!hotspotList) return false;
    for (ecs::core::Node* n = hotspotList->head; n; n = n->next) {
        auto* hotspot = static_cast<HotspotNode*>(n);
        // This reads the hotspots' live contacts, so it also works for an entity that is not a
        // goer. The trigger conditions below use the goer's own list instead, which is as recent
        // as its last update.
        if (hotspot->waypoint->enabled() && contains(hotspot->collider->collidingWithEntities, entity) &&
            hotspotMatches(*hotspot->waypoint, params))
            return true;
    }
    return false;
}

bool HotspotSystem::notAtHotspot(const Value& params, Entity* entity) { return !atHotspot(params, entity); }

bool HotspotSystem::goerAt(Entity* goer, const Value& params) {
    auto* g = goer ? goer->get<HotspotGoerComponent>() : nullptr;
    // No entity, or one without a goer component, is at no hotspot. The negated conditions built
    // on this are therefore true for it.
    if (!g) return false;
    return std::any_of(g->currentHotspots.begin(), g->currentHotspots.end(),
                       [&](const Ref<HotspotComponent>& h) { return hotspotMatches(*h, params); });
}

bool HotspotSystem::atHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity*) {
    return goerAt(entity, params);
}

bool HotspotSystem::notAtHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity* other) {
    return !atHotspotTriggerConditionHandler(params, entity, other);
}

bool HotspotSystem::otherAtHotspotTriggerConditionHandler(const Value& params, Entity*, Entity* other) {
    // Same test as for atHotspot, but asked of the other party of the trigger.
    return goerAt(other, params);
}

bool HotspotSystem::otherNotAtHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity* other) {
    return !otherAtHotspotTriggerConditionHandler(params, entity, other);
}

namespace {
bool payloadMatches(HotspotSystem& s, const Value& params, const Value& payload) {
    // The payload is the hotspot component that updateHotspotList passes with each event. Any
    // other payload, null included, fails the match.
    auto* h = payload.as<HotspotComponent>();
    return h && s.hotspotMatches(*h, params);
}
}  // namespace

bool HotspotSystem::enteredHotspotTriggerHandler(const Value& params, Entity*, Entity*, const Value& payload) {
    // The four handlers share one test because the event name already tells entering from leaving
    // and self from other; what remains to be checked is which hotspot it was.
    return payloadMatches(*this, params, payload);
}

bool HotspotSystem::otherEnteredHotspotTriggerHandler(const Value& params, Entity*, Entity*, const Value& payload) {
    return payloadMatches(*this, params, payload);
}

bool HotspotSystem::leftHotspotTriggerHandler(const Value& params, Entity*, Entity*, const Value& payload) {
    return payloadMatches(*this, params, payload);
}

bool HotspotSystem::otherLeftHotspotTriggerHandler(const Value& params, Entity*, Entity*, const Value& payload) {
    return payloadMatches(*this, params, payload);
}

// --- Presence and the watch over the plan ----------------------------------------------------

void HotspotSystem::updateHotspotList(AIDudeNode& goer) {
    Entity* self = goer.entity;
    // The old list is moved aside and compared with the new contacts. If the goer stood in A and B
    // and now touches B, C and C again, C is entered once, A is left, and B raises nothing.
    std::vector<Ref<HotspotComponent>> old = std::move(goer.hsGoer->currentHotspots);
    std::vector<Ref<HotspotComponent>> now;
    const auto holds = [](const std::vector<Ref<HotspotComponent>>& list, const HotspotComponent* h) {
        return std::any_of(list.begin(), list.end(), [h](const Ref<HotspotComponent>& x) { return x.get() == h; });
    };
    for (Entity* e : goer.collider->collidingWithEntities) {
        auto* h = e->get<HotspotComponent>();
        // Skipping disabled hotspots means that disabling one under a goer's feet counts as
        // leaving it, and enabling it again as entering. The holds() test drops repeated contacts.
        if (!h || !h->enabled() || holds(now, h)) continue;
        now.emplace_back(h);
        if (holds(old, h)) continue;
        ais->trigger(events::kEnteredHotspot, ai::EntityRefs{Ref<Entity>(self)}, nullptr, Value(h));
        ais->trigger(events::kOtherEnteredHotspot, std::nullopt, self, Value(h));
        if (auto* objective = e->find<HotspotObjective>()) objective->hotspotEnteredBy(*self);
    }
    // The new list is stored before the leaving pass, which compares against it.
    goer.hsGoer->currentHotspots = std::move(now);
    for (const Ref<HotspotComponent>& h : old) {
        if (holds(goer.hsGoer->currentHotspots, h.get())) continue;
        ais->trigger(events::kLeftHotspot, ai::EntityRefs{Ref<Entity>(self)}, nullptr, Value(h));
        ais->trigger(events::kOtherLeftHotspot, std::nullopt, self, Value(h));
    }
}

void HotspotSystem::abandon(AIDudeNode& goer) {
    goer.steering->stop();
    goer.ai->currentNode = nullptr;
    // The plan is emptied in place, so after this call updateNode has to return without using its
    // steps.
    if (goer.ai->currentPlan) goer.ai->currentPlan->clear();
    goer.ai->checkState = true;
    // The watch belongs to the walk just given up; gotoHotspot sets it anew for the next one.
    goer.hsGoer->checkForOccupancy = false;
}

void HotspotSystem::updateNode(AIDudeNode* goer, double dt) {
    // Presence is refreshed before the plan is looked at, so a goer without a plan still raises
    // its enter and leave events.
    if (dt == 0 || !ais) return;
    updateHotspotList(*goer);
    ai::Plan* plan = goer->ai->currentPlan.get();
    if (!plan || plan->empty()) return;

    // The hotspot node among the first places of the plan, behind plain waypoints only.
    firstHotspot = nullptr;
    // When a hotspot is found, count is also its index in the plan. With a depth of 3, two
    // waypoints followed by a hotspot leave count at 2; a third waypoint brings it to 3 and ends
    // the search.
    int count = 0;
    for (const Ref<ai::AINode>& step : plan->steps) {
        const runtime::Class* cls = step->getClass();
        if (cls == &HotspotAINode::staticClass()) {
            firstHotspot = step.get();
            break;
        }
        // Classes are compared exactly, so a node of a derived class ends the search. A hotspot
        // behind some other action is not this walk's concern yet.
        if (cls != &ai::AINode::staticClass() || ++count >= goer->hsGoer->occupancyCheckDepth) break;
    }
    if (!firstHotspot) return;
    Entity* hotspotEntity = firstHotspot->getEntity();
    auto* hotspot = hotspotEntity ? hotspotEntity->get<HotspotComponent>() : nullptr;
    // The hotspot can disappear or be disabled while the goer is on its way, and then there is
    // nothing left to walk to.
    if (!hotspot || !hotspot->enabled()) {
        abandon(*goer);
        return;
    }
    const geom::Vec2 at = goer->transform->get_position();

    // An approach entry right after the hotspot node.
    const int next = count + 1;
    // Every path through this block returns, so occupancy is not checked in an update that finds
    // an approach entry here.
    if (next < plan->length() && plan->steps[next]->getClass() == &AlmostAtHotspotAINode::staticClass()) {
        auto& approach = static_cast<AlmostAtHotspotAINode&>(*plan->steps[next]);
        approach.killme = true;
        const Value distance = runtime::content::get(approach.params, "distance");
        const auto hotspotAt = firstHotspot->getPosition();
        // The negated comparison also returns when the distance is not a number. The entry stays
        // in the plan and is measured again at the next update.
        if (!distance.isNumber() || !hotspotAt || !(geom::Vec2::distance(*hotspotAt, at) < distance.asNumber()))
            return;
        // The state is copied out first, because erasing the entry may destroy the node that
        // approach refers to. Erasing before solving also makes this a single attempt, whether or
        // not a plan is found.
        const Value state = runtime::content::get(approach.params, "state");
        plan->steps.erase(plan->steps.begin() + next);
        auto* goal = state.as<runtime::Record>();
        // almostAtHotspot leaves the state's name in place of the record when it could not look it
        // up, and that text ends up here.
        if (!goal) {
            TRACE("WARNING: almostAtHotspot: no loaded AI state " + runtime::toString(state) +
                  "; walking on to the hotspot");
            return;
        }
        Ref<ai::Plan> followUp = ais->solveState(goal, firstHotspot, goer->entity, nullptr, true);
        if (!followUp || followUp->empty()) return;
        // The follow-up goes in front and the rest of the walk stays behind it: a plan of
        // waypoint, hotspot with a follow-up of a and b becomes a, b, waypoint, hotspot.
        plan->steps.insert(plan->steps.begin(), followUp->steps.begin(), followUp->steps.end());
        return;
    }

    // Occupancy.
    auto* collider = hotspotEntity->get<physics::ColliderComponent>();
    // Once the goer stands in the hotspot, the waypoints before it would only lead it away. The
    // hotspot's own node stays first, so that hotspotAINodeHandler can still carry out the
    // arrival.
    const auto dropUntilHotspot = [&] {
        while (!plan->empty() && plan->first() != firstHotspot) plan->removeFirst();
    };
    if (!goer->hsGoer->checkForOccupancy) {
        if (collider && contains(collider->collidingWithEntities, goer->entity)) dropUntilHotspot();
        return;
    }
    // An empty contact list means the hotspot is free and the walk goes on.
    if (!collider || collider->collidingWithEntities.empty()) return;
    const auto& contacts = collider->collidingWithEntities;
    // A hotspot that holds the goer's own target is not treated as taken; the walk goes on whoever
    // else is there.
    if (goer->ai->targetEntity && contains(contacts, goer->ai->targetEntity.get())) return;
    if (contains(contacts, goer->entity)) {
        // Inside the hotspot, contacts without a goer component do not dispute the place. If
        // another goer is there too, the distance rule below decides.
        const bool alone = std::none_of(contacts.begin(), contacts.end(), [&](Entity* e) {
            return e != goer->entity && e->has<HotspotGoerComponent>();
        });
        if (alone) {
            dropUntilHotspot();
            return;
        }
    }
    // With a limit of 3, a taken hotspot 5 away is still walked toward, since it may be free by
    // then, and one 2.5 away is given up. A negative limit skips the distance test.
    const double limit = goer->hsGoer->occupancyCheckDistance;
    if (limit >= 0 && geom::Vec2::distance(hotspotEntity->get<core::TransformComponent>()->get_position(), at) > limit)
        return;
    abandon(*goer);
}

// --- Approach entries ------------------------------------------------------------------------

std::optional<ai::StepResult> HotspotSystem::almostAtHotspot(const Value& params, Entity*, Entity*) {
    Value stepParams = params;
    const Value state = runtime::content::get(params, "state");
    if (state.isString()) {
        // A state that is not loaded keeps its name, so the goer can say which one it missed.
        Value loaded = state;
        if (ais && ais->allAIStates) {
            auto it = ais->allAIStates->find(state.asString());
            if (it != ais->allAIStates->end()) loaded = Value(it->second);
        }
        // A new record is built so that the caller's params keep the name. It carries distance and
        // state only, the two keys updateNode reads; a state that is not a text leaves the params
        // as they came.
        auto r = runtime::newRecord();
        r->set("distance", runtime::content::get(params, "distance"));
        r->set("state", loaded);
        stepParams = Value(r);
    }
    return ai::AISystem::stepResultForNode(runtime::make<AlmostAtHotspotAINode>(stepParams), false);
}

// The entry has its effect in updateNode, while it stands right behind the hotspot node. If its
// own turn comes, it is finished at once.
bool HotspotSystem::almostAtHotspotAINodeHandler(ai::AINode&, ai::AIComponentNode&, double) { return true; }

}  // namespace tarnwick::engine::navigation
