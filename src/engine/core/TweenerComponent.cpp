/*
 * Holds the key values of a tween and keeps the state of its current segment consistent: start
 * value, change, time left and finished flag. It also publishes the six easing curves as shared
 * arrays, one of which is the default `easing` that the spline is computed from. Segments start in
 * `reset` alone; `set_values`, `reuse`, `step` and disabling all lead there. Nothing here lets
 * time pass or writes a target: that is left to the caller, which uses `step` to move on from a
 * finished segment.
 */
#include "engine/core/TweenerComponent.h"

#include <array>
#include <string_view>

#include "engine/core/Package.h"
#include "runtime/GeomValues.h"
#include "engine/core/EasingFunctions.h"

namespace tarnwick::engine::core {

using runtime::Value;

// --- Easing curves as data ----------------------------------------------------------------

namespace {

struct SharedCurve {
    std::string_view name;
    EasingCurve* curve;
    Value array;  // built on first use, then shared
};

// Each curve under the name of its member of EasingFunctions.
#define SHARED_CURVE(name) SharedCurve{#name, &EasingFunctions::name, {}}
std::array<SharedCurve, 6>& sharedCurves() {
    // Built on the first call, so a class definition that runs early still finds the table filled.
    // The elements never move, which lets the accessors below keep pointers to them.
    static std::array<SharedCurve, 6> curves{SHARED_CURVE(ease),      SHARED_CURVE(linear),
                                             SHARED_CURVE(easeIn),    SHARED_CURVE(easeOut),
                                             SHARED_CURVE(easeInOut), SHARED_CURVE(easeOutOver)};
    return curves;
}
#undef SHARED_CURVE

SharedCurve* findCurve(std::string_view name) {
    for (SharedCurve& c : sharedCurves())
        if (c.name == name) return &c;
    return nullptr;
}

// The slot is filled whenever it is null: on first use, and again after a null has been written to
// the static, which brings back the numbers of the C++ curve.
Value& arrayOf(SharedCurve& c) {
    if (c.array.isNull()) {
        auto a = runtime::newArray();
        for (double p : *c.curve) a->push(Value(p));
        c.array = Value(a);
    }
    return c.array;
}

// A value that is not an array is still handed to later readers, but leaves the C++ curve as it
// was. Tweeners already constructed keep the spline they computed.
void replaceCurve(SharedCurve& c, const Value& v) {
    c.array = v;
    if (auto* a = v.as<runtime::Array>())
        for (int i = 0; i < 4; ++i) (*c.curve)[static_cast<std::size_t>(i)] = runtime::toNumber(a->get(i));
}

// The spline of a control-point array; an element the array lacks counts as 0.
KeySpline splineOf(const Value& easing) {
    std::array<double, 4> p{};
    if (auto* a = easing.as<runtime::Array>())
        for (int i = 0; i < 4; ++i) p[static_cast<std::size_t>(i)] = runtime::toNumber(a->get(i));
    return KeySpline::fromArray(p);
}

bool isVector(const Value& v) { return !runtime::getField(v, "x").isNull(); }

}  // namespace

const runtime::Class& easingFunctionsClass() {
    static const runtime::Class& cls = runtime::defineClass<runtime::Object>(
        "tarnwick.engine.core.EasingFunctions", nullptr, [](runtime::ClassBuilder<runtime::Object>& b) {
            for (SharedCurve& c : sharedCurves()) {
                SharedCurve* curve = &c;
                b.staticField(
                    std::string(c.name), [curve] { return arrayOf(*curve); },
                    [curve](const Value& v) { replaceCurve(*curve, v); });
            }
        });
    return cls;
}

Value sharedEasingCurve(std::string_view name) {
    SharedCurve* c = findCurve(name);
    return c ? arrayOf(*c) : Value();
}

// --- TweenerComponent ---------------------------------------------------------------------

QUENDREL_DEFINE_CLASS(TweenerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<TweenerComponent>& b) {
                          using T = TweenerComponent;
                          QUENDREL_FIELD(b, _component);
                          QUENDREL_PROPERTY(b, component);
                          QUENDREL_FIELDS(b, field, duration, easing, repeat, firstValueFromTarget,
                                          resetOnDisable, disableOnceFinished, randomStartTime,
                                          useUnadjustedFrameTime, numberOfValues, values);
                          QUENDREL_SETTER(b, values);
                          QUENDREL_FIELDS(b, _componentClass, _timeLeft, _delta, _isVec2);
                          b.field("_keySpline", [](T& t) {
                              const KeySpline& s = t._keySpline;
                              return Value(runtime::newArray({s.mx1, s.my1, s.mx2, s.my2}));
                          });
                          QUENDREL_FIELDS(b, _finished, _currentIndex, _previousValue,
                                          _getFirstValueFromTarget, currentValue);
                          QUENDREL_METHODS(b, reset, _recalculateDelta, step, isTweening);
                          b.constructor(componentConstructor<T>());
                      })

TweenerComponent::TweenerComponent() : easing(sharedEasingCurve("easeInOut")), values(runtime::newArray()) {}

void TweenerComponent::constructed() {
    Component::constructed();
    _keySpline = splineOf(easing);
    if (numberOfValues >= 2) reset(0);
}

std::string TweenerComponent::toString() const {
    return std::string("Tweener, enabled: ") + (_enabled ? "true" : "false");
}

bool TweenerComponent::set_enabled(bool value) {
    _enabled = value;
    // The rewind also clears `_finished`, so a tween that had ended plays from its first segment
    // when enabled again.
    if (!value && resetOnDisable && numberOfValues > 1) reset(0);
    return value;
}

// Construction leaves a tweener of fewer than two values idle; a reused one is left the same
// way rather than started on elements that do not exist.
void TweenerComponent::reuse() {
    if (numberOfValues > 1) {
        reset(0);
        return;
    }
    _finished = true;
    _currentIndex = 0;
}

std::string TweenerComponent::get_component() { return _component; }

std::string TweenerComponent::set_component(const std::string& name) {
    // The shortcut needs a resolved class as well: after a failed lookup, or after TweenerSystem
    // has dropped the class, setting the same name looks it up again.
    if (name == _component && _componentClass) return name;
    _componentClass = Component::getRegisteredComponentType(name);
    _component = name;
    return name;
}

Value TweenerComponent::set_values(const Value& v) {
    values = v;
    if (v.isNull())
        numberOfValues = 0;
    else if (auto* a = v.as<runtime::Array>())
        numberOfValues = a->length();
    else
        numberOfValues = runtime::toInt(runtime::getField(v, "length"));
    if (numberOfValues > 1) reset(0);
    return v;
}

Value TweenerComponent::valueAt(int i) const {
    auto* a = values.as<runtime::Array>();
    return a ? a->get(i) : Value();
}

// The order matters: `_recalculateDelta` reads `_currentIndex`, `_previousValue` and `_isVec2`, so
// all three are set first. With the values 0, 10, 4, `reset(1)` starts at 10, aims at index 2 and
// gets a delta of −6.
void TweenerComponent::reset(int index) {
    _currentIndex = index + 1;
    _previousValue = valueAt(index);
    _isVec2 = isVector(_previousValue);
    _recalculateDelta();
    _timeLeft = duration;
    _finished = false;
    // Since each segment begins here, every one of them, not just the first, takes its start from
    // the target.
    if (firstValueFromTarget) _getFirstValueFromTarget = true;
}

void TweenerComponent::_recalculateDelta() { _delta = deltaTo(valueAt(_currentIndex)); }

// A missing end value (past the list's end) gives no change: the segment holds its start.
Value TweenerComponent::deltaTo(const Value& end) const {
    const Value& to = end.isNull() ? _previousValue : end;
    // The kind of the start value decides for both ends. From (2, 3) to (5, 1) the change is { x:
    // 3, y: −2 }.
    if (!_isVec2) return Value(runtime::toNumber(to) - runtime::toNumber(_previousValue));
    return runtime::toValue(runtime::fromValue<geom::Vec2>(to) - runtime::fromValue<geom::Vec2>(_previousValue));
}

bool TweenerComponent::step() {
    // `_currentIndex` is the end of the running segment, so resetting to it makes that end the
    // next start. With three values the index goes 1, then 2; at 2 no later value is left and the
    // tween ends.
    if (_currentIndex < numberOfValues - 1) {
        reset(_currentIndex);
        return true;
    }
    _finished = true;
    return false;
}

bool TweenerComponent::isTweening() { return _enabled && !_finished; }

}  // namespace tarnwick::engine::core
