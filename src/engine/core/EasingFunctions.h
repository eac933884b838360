// The named easing curves: control points (x1, y1, x2, y2) of a KeySpline.
//
// The curves are shared and mutable on purpose: a tweener keeps a reference to the curve
// it was given, and a change to a named curve reaches every later user of that name.
#pragma once

#include <array>
#include <string_view>

namespace tarnwick::engine::core {

using EasingCurve = std::array<double, 4>;

class EasingFunctions {
public:
    static EasingCurve ease;         // CSS ease
    static EasingCurve linear;       // straight line
    static EasingCurve easeIn;       // CSS ease-in
    static EasingCurve easeOut;      // CSS ease-out
    static EasingCurve easeInOut;    // CSS ease-in-out; the tweener's default
    static EasingCurve easeOutOver;  // fast start, overshoots to about 1.099 near x = 0.77

    // The curve of that name ("ease", "linear", ...), or null for an unknown name.
    static EasingCurve* byName(std::string_view name) noexcept;
};

}  // namespace tarnwick::engine::core
