// Animates one property of another component of the same entity through a list of key
// values: numbers, or vectors (any value with numeric `x` and `y` fields). Each pair of
// consecutive values is one segment of `duration` seconds shaped by the `easing` curve;
// TweenerSystem advances the tween and writes the target through its property setter.
//
// States: idle (`_finished`; fewer than two values, or ended without `repeat`), running a
// segment (`_timeLeft` counting down from `duration`), and, independently, disabled.
// `reset` starts a segment; `step` moves to the next one or ends the tween; disabling with
// `resetOnDisable` rewinds to the first segment without writing anything.
//
// The target is named in data by the short class name under which it was registered with
// Component::registerComponentType, and its class is resolved once, by `set_component`.
// A segment whose end value does not exist (one value and `repeat`) holds its start value.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/core/KeySpline.h"

namespace tarnwick::engine::core {

class TweenerComponent : public Component {
    QUENDREL_CLASS(TweenerComponent)
public:
    TweenerComponent();

    // "Tweener, enabled: " and true or false.
    std::string toString() const override;

    // Rewinds to the first segment when disabled with `resetOnDisable` and two or more values.
    bool set_enabled(bool value) override;
    // A pooled entity is handed out again: back to the state construction leaves.
    void reuse() override;

    virtual std::string get_component();
    // Resolves the class registered under `name` (null when none is); a repeated name whose
    // class is already resolved changes nothing.
    virtual std::string set_component(const std::string& name);
    // Stores the list and its length; two or more values restart at the first segment.
    virtual runtime::Value set_values(const runtime::Value& v);
    // Begins the segment from values[index] to values[index + 1].
    virtual void reset(int index = 0);
    // Recomputes `_delta` from values[_currentIndex] and `_previousValue`, for callers that
    // changed either.
    virtual void _recalculateDelta();
    // Moves to the next segment: true when there was one, false (and `_finished`) at the end.
    virtual bool step();
    virtual bool isTweening();

    // values[i], or null outside the list.
    runtime::Value valueAt(int i) const;

    std::string _component;
    std::string field;    // the target's property, read and written through its accessors
    double duration = 0;  // seconds per segment
    // Control points (x1, y1, x2, y2), read once at construction; by default the shared
    // EasingFunctions.easeInOut array.
    runtime::Value easing;
    bool repeat = false;
    bool firstValueFromTarget = false;
    bool resetOnDisable = true;
    bool disableOnceFinished = false;
    bool randomStartTime = false;
    bool useUnadjustedFrameTime = false;
    int numberOfValues = 0;  // length of `values`, kept by set_values
    runtime::Value values;   // an array; a new empty one by default
    const runtime::Class* _componentClass = nullptr;
    double _timeLeft = 0;
    runtime::Value _delta;  // a number, or a record { x, y } of the changes
    bool _isVec2 = false;
    KeySpline _keySpline{0, 0, 0, 0};
    bool _finished = true;
    int _currentIndex = 0;          // index in `values` of the current segment's end value
    runtime::Value _previousValue;  // the current segment's start value
    bool _getFirstValueFromTarget = false;
    runtime::Value currentValue;  // the value last written to the target

protected:
    void constructed() override;

private:
    runtime::Value deltaTo(const runtime::Value& end) const;
};

// The easing curves as data: the class "tarnwick.engine.core.EasingFunctions" whose statics
// (`ease`, `linear`, `easeIn`, `easeOut`, `easeInOut`, `easeOutOver`) are shared arrays of
// four floats, so definitions and scripts name a curve by value (`EasingFunctions.linear`)
// and every reader of a name gets the same array object. Each array is built from the C++
// curve of EasingFunctions on first use; writing a static replaces the shared array (and,
// for an array, copies its numbers into the C++ curve).
const runtime::Class& easingFunctionsClass();
// The shared array of a named curve, or null for an unknown name.
runtime::Value sharedEasingCurve(std::string_view name);

}  // namespace tarnwick::engine::core
