/*
 * Gives the plan nodes their class descriptions, with fields reachable by name, and turns each
 * node back into a step entry. Most toStep methods fill the matching params struct from
 * NavigationNodes.h and pass it to ai::toStep. Turning and remembering pair their stepName with
 * params put together separately, because what they write differs from their struct. Optional
 * positions pass through vec and vecFrom, which use a null value for a missing position.
 */
#include "engine/navigation/NavigationNodes.h"

#include <numbers>

#include "engine/navigation/Package.h"
#include "runtime/GeomValues.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::navigation {

using runtime::Value;

namespace {
Value vec(const std::optional<geom::Vec2>& v) { return v ? runtime::Convert<geom::Vec2>::to(*v) : Value(); }
// Inverse of vec: null becomes nullopt, so a position that was never set survives a round trip and
// is not confused with the point (0, 0).
std::optional<geom::Vec2> vecFrom(const Value& v) {
    return v.isNull() ? std::nullopt : std::optional(runtime::Convert<geom::Vec2>::from(v));
}
}  // namespace

QUENDREL_DEFINE_CLASS(GotoCoordinatesAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<GotoCoordinatesAINode>&) {})

QUENDREL_DEFINE_CLASS(FollowTargetAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<FollowTargetAINode>& b) {
                          QUENDREL_FIELDS(b, closeEnoughDistance, maxDistance, pathingDelay);
                      })

QUENDREL_DEFINE_CLASS(TurnInPlaceAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<TurnInPlaceAINode>& b) {
                          using T = TurnInPlaceAINode;
                          QUENDREL_FIELD(b, radAngle);
                          // Bound through an accessor pair so that the optional maps to null;
                          // writing null clears the point.
                          b.field(
                              "lookAtPosition", [](T& n) { return vec(n.lookAtPosition); },
                              [](T& n, const Value& v) { n.lookAtPosition = vecFrom(v); });
                          QUENDREL_FIELDS(b, random, keepLookingAtTransform);
                      })

QUENDREL_DEFINE_CLASS(WanderAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<WanderAINode>& b) {
                          QUENDREL_FIELDS(b, strength, rate, theta);
                      })

QUENDREL_DEFINE_CLASS(RememberWaypointAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<RememberWaypointAINode>& b) {
                          using T = RememberWaypointAINode;
                          QUENDREL_FIELD(b, name);
                          b.field(
                              "targetPosition", [](T& n) { return vec(n.targetPosition); },
                              [](T& n, const Value& v) { n.targetPosition = vecFrom(v); });
                      })

QUENDREL_DEFINE_CLASS(ClearRememberedWaypointAINode,
                      &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<ClearRememberedWaypointAINode>& b) { QUENDREL_FIELD(b, name); })

GotoCoordinatesAINode::GotoCoordinatesAINode(double x, double y) : AINode(nullptr, geom::Vec2{x, y}) {}

Value GotoCoordinatesAINode::toStep() {
    // A node without a position is written as (0, 0), since x and y are plain numbers in the step.
    const geom::Vec2 p = _position.value_or(geom::Vec2{});
    // The name stays empty because the node holds only coordinates, not the remembered place they
    // may have come from.
    return ai::toStep(GotoCoordinatesStep{p.x, p.y, std::nullopt});
}

FollowTargetAINode::FollowTargetAINode(double closeEnough, double max, double delay)
    : closeEnoughDistance(closeEnough), maxDistance(max), pathingDelay(delay) {}

Value FollowTargetAINode::toStep() {
    return ai::toStep(FollowTargetStep{closeEnoughDistance, maxDistance, pathingDelay});
}

// Takes degrees but stores radians: 90 becomes about 1.571, and toStep multiplies back to 90. Code
// that sets radAngle directly must use radians.
TurnInPlaceAINode::TurnInPlaceAINode(double angle, bool random_, std::optional<geom::Vec2> lookAt,
                                     core::TransformComponent* keepLooking)
    : radAngle(angle * std::numbers::pi / 180),
      lookAtPosition(lookAt),
      random(random_),
      keepLookingAtTransform(keepLooking) {}

Value TurnInPlaceAINode::toStep() {
    // Built by hand because TurnInPlaceStep has no lookAtPosition member; the keys here must match
    // the names in that struct where the two overlap.
    auto params = runtime::newRecord();
    params->set("angle", radAngle * 180 / std::numbers::pi);
    params->set("random", random);
    params->set("lookAtPosition", vec(lookAtPosition));
    // Only the fact that a transform is being watched is written; the transform itself belongs to
    // a live entity and has no form in the step.
    params->set("keepLooking", keepLookingAtTransform != nullptr);
    return ai::stepEntry(TurnInPlaceStep::stepName, Value(params));
}

WanderAINode::WanderAINode(double strength_, double rate_) : strength(strength_), rate(rate_) {}

Value WanderAINode::toStep() { return ai::toStep(WanderStep{strength, rate}); }

RememberWaypointAINode::RememberWaypointAINode(std::string name_, std::optional<geom::Vec2> position)
    : name(std::move(name_)), targetPosition(position) {
    continuousExecution = true;
}

Value RememberWaypointAINode::toStep() {
    // PlaceName is used for the params so that just the name is written; targetPosition is not
    // part of the entry.
    return ai::stepEntry(RememberWaypointStep::stepName, Value(runtime::content::write(PlaceName{name})));
}

ClearRememberedWaypointAINode::ClearRememberedWaypointAINode(std::string name_) : name(std::move(name_)) {}

Value ClearRememberedWaypointAINode::toStep() { return ai::toStep(ClearRememberedWaypointStep{name}); }

}  // namespace tarnwick::engine::navigation
