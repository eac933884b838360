// Going to hotspots: the step "gotoHotspot" with its queue, patrol and random behaviours.
#include "engine/navigation/HotspotSystem.h"
#include "util/ArrayUtils.h"

namespace tarnwick::engine::navigation {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

namespace {

Value field(const Value& v, std::string_view key) {
    auto* r = v.as<runtime::Record>();
    return r ? r->get(key) : Value();
}

bool standsIn(const HotspotNode& hotspot, const Entity* entity) {
    const auto& contacts = hotspot.collider->collidingWithEntities;
    return std::find(contacts.begin(), contacts.end(), entity) != contacts.end();
}

// The index of the first member of the group the entity stands in, or -1.
int placeIn(const HotspotSystem::HotspotNodes& group, const Entity* entity) {
    for (std::size_t i = 0; i < group.size(); ++i)
        if (standsIn(*group[i], entity)) return static_cast<int>(i);
    return -1;
}

ai::StepResult nodeOf(const HotspotNode* hotspot) {
    return ai::AISystem::stepResultForNode(hotspot->waypoint->aiNode.get());
}

}  // namespace

std::optional<ai::StepResult> HotspotSystem::gotoHotspot(const Value& params, Entity* entity, Entity*) {
    const HotspotNodes hotspots = getMatchingHotspots(params, true);
    // Only a goer keeps the state a walk to a hotspot needs.
    auto* goer = entity ? entity->get<HotspotGoerComponent>() : nullptr;
    if (hotspots.empty() || !goer) return std::nullopt;
    const Value flag = field(params, "hasToBeEmpty");
    bool hasToBeEmpty = flag.isBool() && flag.asBool();
    goer->checkForOccupancy = hasToBeEmpty;
    goer->patrolling = false;

    const Value name = field(params, "name");
    if (!name.isNull() && !runtime::toString(name).empty() &&
        (!hasToBeEmpty || !occupiedBySomeoneElse(*hotspots.front(), entity)))
        return nodeOf(hotspots.front());

    const std::string behavior = field(params, "behavior").isString() ? field(params, "behavior").asString() : "";
    const auto candidates = [&]() -> ai::StepResult {
        std::vector<Ref<ai::AINode>> nodes;
        for (const HotspotNode* h : hotspots)
            if (!hasToBeEmpty || !occupiedBySomeoneElse(*h, entity)) nodes.emplace_back(h->waypoint->aiNode);
        if (behavior == "random" && !nodes.empty()) nodes = {util::ArrayUtils::pickAtRandom(nodes)};
        return ai::AISystem::stepResultForNodes(std::move(nodes));
    };

    if (behavior == "queue") {
        hasToBeEmpty = true;
        goer->checkForOccupancy = true;
        const auto in = std::find_if(hotspots.begin(), hotspots.end(),
                                     [&](const HotspotNode* h) { return standsIn(*h, entity); });
        if (in == hotspots.end()) return candidates();
        const HotspotNodes& group = groupOf(*(*in)->waypoint);
        const int place = placeIn(group, entity);
        if (place == 0) return std::nullopt;  // at the head of the queue
        if (!occupiedBySomeoneElse(*group[place - 1], entity)) return nodeOf(group[place - 1]);
        return candidates();
    }
    if (behavior == "patrol" || behavior == "patrolBackAndForth") {
        goer->patrolling = true;
        HotspotComponent* previous = goer->previousHotspot.get();
        if (!previous || std::none_of(hotspots.begin(), hotspots.end(),
                                      [&](const HotspotNode* h) { return h->waypoint == previous; }))
            return candidates();
        const HotspotNodes& route = groupOf(*previous);
        const int k = placeIn(route, entity);
        const int last = static_cast<int>(route.size()) - 1;
        if (behavior == "patrolBackAndForth" && goer->patrolReturning) {
            if (k == 0) {
                goer->patrolReturning = false;
                if (last < 1) return std::nullopt;  // a route of one post has nowhere to turn to
                return nodeOf(route[1]);
            }
            if (k < 1) return std::nullopt;
            return nodeOf(route[k - 1]);
        }
        if (k < 0) return candidates();
        if (k == last) {
            if (behavior == "patrol") return nodeOf(route[0]);
            goer->patrolReturning = true;
            if (k < 1) return std::nullopt;
            return nodeOf(route[k - 1]);
        }
        return nodeOf(route[k + 1]);
    }
    return candidates();
}

}  // namespace tarnwick::engine::navigation
