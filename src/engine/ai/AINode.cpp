/*
 * Gives plan steps and graph vertices their shared behaviour and exposes them to scripts. Changes
 * to a node's cost, cost function or entity pass through one helper that tells the graph, so its
 * search copy stays current; assigning the `entity` field directly skips that. Positions prefer
 * the fixed point over the transform, while distances use transforms only and are remembered under
 * the other node's id.
 */
#include "engine/ai/AINode.h"

#include <cmath>

#include "engine/ai/DecisionGraph.h"
#include "engine/ai/Package.h"
#include "runtime/GeomValues.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::ai {

using runtime::Value;

int AINode::nodeIdCounter = 0;

QUENDREL_DEFINE_CLASS(AINode, nullptr, [](runtime::ClassBuilder<AINode>& b) {
    using T = AINode;
    // Only a getter is given, as for `id` below; code that changes the entity goes through
    // setEntity, which also informs the graph.
    b.field("entity", [](T& n) { return Value(n.entity); });
    b.held<&T::entity>();  // a plan's step holds its executor: the collector follows it
    QUENDREL_FIELDS(b, cost, position, distance, heuristic, inQueue);
    b.field(
        "killme", [](T& n) { return Value(static_cast<bool>(n.killme)); },
        [](T& n, const Value& v) {
            // The assignment goes through DeadMark, so marking from a script is counted and leads
            // to a gc like any other marking. A value that fails the check leaves the mark as it
            // was.
            if (runtime::fitsOrTrace<bool>(v, n.getClass()->name(), "killme")) n.killme = v.asBool();
        });
    QUENDREL_FIELDS(b, continuousExecution);
    b.field("id", [](T& n) { return Value(n.id); });
    QUENDREL_METHODS(b, get_transform, reset, toStep);
})

QUENDREL_DEFINE_CLASS(Plan, nullptr, [](runtime::ClassBuilder<Plan>& b) {
    b.field("length", [](Plan& p) { return Value(p.length()); });
    b.held<&Plan::steps>();  // an executor holds its plan, whose steps hold the executor
})

QUENDREL_DEFINE_CLASS(CheckStateAINode, &AINode::staticClass(),
                      [](runtime::ClassBuilder<CheckStateAINode>&) {})

AINode::AINode(ecs::core::Entity* e, std::optional<geom::Vec2> p) : entity(e), id(nextNodeId()), _position(p) {}

AINode::~AINode() = default;

// Increments before returning, so the first node gets 1. Ids must stay unique because
// distanceCache is keyed by them and never cleared.
int AINode::nextNodeId() { return ++nodeIdCounter; }

namespace {
// Does nothing for a node outside a graph. nodeChanged receives only the node, so callers must
// store the new value before calling this.
void copyToGraph(const AINode& n) {
    if (n.node && n.node->graph) n.node->graph->nodeChanged(*n.node);
}
}  // namespace

NodeCost& NodeCost::operator=(double value) {
    value_ = value;
    copyToGraph(*owner_);
    return *this;
}

NodeCostFunction& NodeCostFunction::operator=(DynamicCost fn) {
    fn_ = std::move(fn);
    copyToGraph(*owner_);
    return *this;
}

void AINode::setEntity(ecs::core::Entity* e) {
    entity = runtime::Ref<ecs::core::Entity>(e);
    copyToGraph(*this);
}

core::TransformComponent* AINode::get_transform() {
    // Once found, the transform is returned without looking at the entity again, so it outlasts
    // setEntity(nullptr). A failed lookup is not remembered and is tried again on the next call.
    if (_transform || !entity) return _transform.get();
    _transform = runtime::Ref<core::TransformComponent>(entity->get<core::TransformComponent>());
    return _transform.get();
}

std::optional<geom::Vec2> AINode::getPosition() {
    if (_position) return _position;
    if (core::TransformComponent* t = get_transform()) return t->get_position();
    return std::nullopt;
}

void AINode::reset() {
    distance = 0;
    heuristic = 0;
    inQueue = false;
}

double AINode::distanceTo(AINode& other) {
    // Tested before the cache, so this 0 is never stored and a distance can still be computed once
    // both nodes have entities.
    if (!entity || !other.entity) return 0;
    if (const double* d = distanceCache.find(other.id)) return *d;
    const double d = calculateDistanceTo(other);
    distanceCache.set(other.id, d);
    return d;
}

double AINode::calculateDistanceTo(AINode& other) {
    core::TransformComponent* a = get_transform();
    core::TransformComponent* b = other.get_transform();
    if (!a || !b) return 0;
    const geom::Vec2 pa = a->get_position();
    const geom::Vec2& pb = b->get_position();
    // From (1, 2) to (4, 6), dx is 3 and dy is 4, which gives 5.
    const double dx = pb.x - pa.x, dy = pb.y - pa.y;
    return std::sqrt(dx * dx + dy * dy);
}

int AINode::compare(const AINode& other) const {
    // The subtraction is reversed so that the smaller heuristic ranks higher: 3 against 5 gives d
    // = 2 and returns 1. With NaN both tests fail, which leaves 0.
    const double d = other.heuristic - heuristic;
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// The ai:: prefix reaches the free function; a plain toStep would find this member instead.
Value AINode::toStep() { return ai::toStep(GotoWaypointStep{runtime::Ref<AINode>(this)}); }

std::string AINode::toString() const {
    // getPosition is not const because it may fill the transform cache, hence the cast.
    auto* self = const_cast<AINode*>(this);
    std::string out(getClass()->shortName());
    out += ", ";
    std::optional<geom::Vec2> p = self->getPosition();
    out += p ? runtime::toString(runtime::toValue(*p)) : std::string("null");
    return out;
}

std::string Plan::toString() const {
    std::string out = "[";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i) out += ",";
        out += steps[i] ? steps[i]->toString() : std::string("null");
    }
    return out + "]";
}

Value CheckStateAINode::toStep() {
    // This step has no parameters, so the record carries only its name.
    auto step = runtime::newRecord();
    step->set("name", "checkState");
    return step;
}

}  // namespace tarnwick::engine::ai
