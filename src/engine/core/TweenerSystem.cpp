/*
 * Takes each enabled tweener through one frame: move on from a finished segment, clamp one whose
 * time is used up, find the target component on the entity, write the eased value, and only then
 * take the frame's time off. `val` is one record shared by the vector tweeners in turn, and a
 * target that refuses a write is dropped by clearing the tweener's class.
 */
#include "engine/core/TweenerSystem.h"

#include <algorithm>

#include "engine/core/Package.h"
#include "runtime/GeomValues.h"
#include "ecs/core/Entity.h"
#include "engine/services/GameServices.h"
#include "runtime/Random.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::core {

using runtime::Value;

QUENDREL_DEFINE_NODE(TweenerNode, tweener)

QUENDREL_DEFINE_CLASS(TweenerSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<TweenerSystem>& b) {
                          using T = TweenerSystem;
                          QUENDREL_FIELDS(b, point, easedPoint);
                          b.field("val", [](T& s) { return Value(s.val); });
                          b.field("component", [](T& s) { return Value(s.component); });
                          b.constructor([](runtime::Args) { return runtime::make<TweenerSystem>(); });
                      })

namespace {
runtime::Ref<runtime::Record> zeroVector() {
    auto v = runtime::newRecord();
    v->set("x", Value(0.0));
    v->set("y", Value(0.0));
    return v;
}
}  // namespace

void TweenerSystem::addToEngine(ecs::core::Engine& e, tarnwick::engine::GameServices* g,
                                platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    val = zeroVector();
}

void TweenerSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    val = nullptr;
}

void TweenerSystem::nodeAdded(TweenerNode* node) {
    ListIteratingSystemOf::nodeAdded(node);
    TweenerComponent& t = *node->tweener;
    if (!t.randomStartTime) return;
    // The time left is drawn anew between 0 and its present value: in a segment of 2 seconds a
    // draw of 0.25 leaves 0.5, so it starts three quarters through. `min` and `max` keep the range
    // in order if the time is already negative.
    const double lo = std::min(0.0, t._timeLeft);
    const double hi = std::max(0.0, t._timeLeft);
    t._timeLeft = lo + runtime::random() * (hi - lo);
}

double TweenerSystem::unadjustedFrameTime() const {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    return game ? game->getUnadjustedFrameTime() : 0.0;
}

void TweenerSystem::updateNode(TweenerNode* node, double time) {
    TweenerComponent& t = *node->tweener;
    if (!t._enabled) return;
    // The pause test applies to adjusted time alone, so a tweener on unadjusted time goes on while
    // the game is paused.
    if (t.useUnadjustedFrameTime)
        time = unadjustedFrameTime();
    else if (time <= 0)
        return;

    if (t._finished) {
        if (t.disableOnceFinished) {
            t.set_enabled(false);
            return;
        }
        if (!t.step()) {
            // Without values there is nothing to restart; a single value is held.
            if (!t.repeat || t.numberOfValues == 0) return;
            t.reset(0);
        }
    }
    // For a tweener that stays enabled, clamping to 0 makes the progress exactly 1 in the last
    // write. With a duration of 1 and frames of 0.4, the writes find 1, 0.6, 0.2 and 0 seconds
    // left, so progress 0, 0.4, 0.8 and 1; the next frame steps on.
    if (t._timeLeft < 0) {
        t._timeLeft = 0;
        t._finished = true;
        if (t.disableOnceFinished) {
            t.set_enabled(false);
            return;
        }
    }
    // Without a target no time is taken off either, so the segment waits until there is one.
    if (!t._componentClass) return;
    component = node->entity->get(*t._componentClass);
    if (!component) return;
    // The target's setter may drop the tweener (or its entity); it is still updated below.
    const runtime::Ref<TweenerComponent> keep(&t);
    const bool written = writeTarget(t, Value(component));
    component = nullptr;
    if (written) t._timeLeft -= time;
}

bool TweenerSystem::writeTarget(TweenerComponent& t, const Value& target) {
    const bool written = runtime::runSafely(
        [&] {
            // The change depends on the start, so it is recomputed once the start is read. The
            // flag falls last: if the read fails, it is still set when a target is named again.
            if (t._getFirstValueFromTarget) {
                t._previousValue = runtime::getProperty(target, t.field);
                t._recalculateDelta();
                t._getFirstValueFromTarget = false;
            }
            // A segment without duration is over at once: it shows its end value.
            point = t.duration != 0 ? 1 - t._timeLeft / t.duration : 1;
            easedPoint = t._keySpline.get(point);
            Value value;
            if (t._isVec2) {
                if (!val) val = zeroVector();
                const geom::Vec2 delta = runtime::fromValue<geom::Vec2>(t._delta);
                const geom::Vec2 start = runtime::fromValue<geom::Vec2>(t._previousValue);
                val->set("x", Value(delta.x * easedPoint + start.x));
                val->set("y", Value(delta.y * easedPoint + start.y));
                value = Value(val);
            } else {
                value = Value(runtime::toNumber(t._previousValue) + runtime::toNumber(t._delta) * easedPoint);
            }
            runtime::setProperty(target, t.field, value);
            t.currentValue = std::move(value);
        },
        [&] { return "Tweener could not write field \"" + t.field + "\" of " + t._component; });
    // Makes `updateNode` stop at its class test, so a failing target is reported once, not every
    // frame, until `set_component` resolves the class again.
    if (!written) t._componentClass = nullptr;
    return written;
}

void registerTweenClasses() {
    (void)easingFunctionsClass();
    (void)TweenerComponent::staticClass();
    (void)TweenerSystem::staticClass();
}

}  // namespace tarnwick::engine::core
