// What scripts reach of the standard library: the maths object the definition loader binds
// as "Math", and the static class "Std" (registered by registerScriptClasses).
#pragma once

#include "runtime/Class.h"
#include "runtime/Objects.h"

namespace script {

// A new object of the maths constants and functions, by field: PI, NEGATIVE_INFINITY,
// POSITIVE_INFINITY, NaN; abs, sin, cos, tan, asin, acos, atan, exp, log, sqrt, atan2, pow
// (Floats); min, max (NaN when either is NaN); floor, ceil, round (Ints; round is the floor
// of x + 0.5); ffloor, fceil, fround (Floats); random (the game's random source, [0, 1));
// isFinite, isNaN.
runtime::Ref<runtime::Record> makeMathObject();

// "Std": string(v), int(v) (toward zero), parseInt(s) and parseFloat(s) (null and NaN when
// the text holds no number), random(n) (an Int in [0, n)).
const runtime::Class& stdClass();

}  // namespace script
