// How the geometry types travel as untyped values, for by-name access to components
// (definitions, tweens, scripts).
//
// A vector is a plain value: read by name it becomes a new record { x, y }; written by name
// it is taken from any value with numeric `x` and `y` fields (a record or a class
// instance), missing fields reading as 0. A matrix likewise, with a, b, c, d, tx and ty.
#pragma once

#include "geom/Mat23.h"
#include "geom/Vec2.h"
#include "runtime/Bind.h"

namespace runtime {

template <>
struct Convert<geom::Vec2> {
    static Value to(const geom::Vec2& v);
    static geom::Vec2 from(const Value& v);
    // Null, or anything with a number under "x" or "y" and nothing else under either.
    static bool fits(const Value& v);
    static std::string expected() { return "a 2-D vector {x, y}"; }
};

template <>
struct Convert<geom::Mat23> {
    static Value to(const geom::Mat23& m);
    static geom::Mat23 from(const Value& v);
};

}  // namespace runtime
