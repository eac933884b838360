// The language's value semantics: the truth test, arithmetic, comparisons and the
// compound-assignment functions. Private to the interpreter.
//
// Arithmetic gives Floats ("1 + 2" is the float 3); "-" and "*" of two Ints wrap at 32
// bits before becoming a Float, while "-=" and "*=" compute in floating point. Bitwise
// operators and shifts give Ints. Comparisons are decided by the kind of the left value.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Value.h"

namespace script::ops {

using runtime::Value;

// A condition holds only for the boolean true.
inline bool truth(const Value& v) { return v.isBool() && v.asBool(); }

inline std::int32_t wrap(std::uint32_t u) { return static_cast<std::int32_t>(u); }

// "+" of anything but two numbers: the two texts joined, built in one allocation.
Value concat(const Value& l, const Value& r);

inline Value add(const Value& l, const Value& r) {
    if (l.isNumber() && r.isNumber()) [[likely]]
        return Value(l.asNumber() + r.asNumber());
    return concat(l, r);
}
// A number as toNumber reads it, without the call for the usual case.
inline double num(const Value& v) { return v.isNumber() ? v.asNumber() : runtime::toNumber(v); }

inline Value sub(const Value& l, const Value& r) {
    if (l.isInt() && r.isInt())
        return Value(static_cast<double>(
            wrap(static_cast<std::uint32_t>(l.asInt()) - static_cast<std::uint32_t>(r.asInt()))));
    return Value(num(l) - num(r));
}
inline Value mul(const Value& l, const Value& r) {
    if (l.isInt() && r.isInt())
        return Value(static_cast<double>(
            wrap(static_cast<std::uint32_t>(l.asInt()) * static_cast<std::uint32_t>(r.asInt()))));
    return Value(num(l) * num(r));
}
inline Value div(const Value& l, const Value& r) { return Value(num(l) / num(r)); }
inline Value mod(const Value& l, const Value& r) {
    return Value(std::fmod(runtime::toNumber(l), runtime::toNumber(r)));
}
inline Value bitAnd(const Value& l, const Value& r) { return Value(runtime::toInt(l) & runtime::toInt(r)); }
inline Value bitOr(const Value& l, const Value& r) { return Value(runtime::toInt(l) | runtime::toInt(r)); }
inline Value bitXor(const Value& l, const Value& r) { return Value(runtime::toInt(l) ^ runtime::toInt(r)); }
inline Value shl(const Value& l, const Value& r) {
    return Value(wrap(static_cast<std::uint32_t>(runtime::toInt(l)) << (runtime::toInt(r) & 31)));
}
inline Value shr(const Value& l, const Value& r) {
    return Value(runtime::toInt(l) >> (runtime::toInt(r) & 31));
}
inline Value ushr(const Value& l, const Value& r) {
    return Value(wrap(static_cast<std::uint32_t>(runtime::toInt(l)) >> (runtime::toInt(r) & 31)));
}

// Compound assignments that differ from their binary operator.
inline Value subF(const Value& a, const Value& b) {
    return Value(runtime::toNumber(a) - runtime::toNumber(b));
}
inline Value mulF(const Value& a, const Value& b) {
    return Value(runtime::toNumber(a) * runtime::toNumber(b));
}

enum class Order : std::uint8_t { Less, Equal, Greater, Unordered };

// Both values present. The kind of the left value decides how they compare.
Order compare(const Value& l, const Value& r);

inline Order numberOrder(double a, double b) {
    return a < b ? Order::Less : a > b ? Order::Greater : a == b ? Order::Equal : Order::Unordered;
}

inline Order compareFast(const Value& l, const Value& r) {
    if (l.isInt() && r.isInt()) {
        int a = l.asInt(), b = r.asInt();
        return a < b ? Order::Less : a > b ? Order::Greater : Order::Equal;
    }
    if (l.isNumber() && r.isNumber()) return numberOrder(l.asNumber(), r.asNumber());
    return compare(l, r);
}

// "==": both null are equal, one null is not.
inline bool equals(const Value& l, const Value& r) {
    if (l.isNull() || r.isNull()) return l.isNull() && r.isNull();
    return compareFast(l, r) == Order::Equal;
}
inline bool gte(const Value& l, const Value& r) {
    if (l.isNull() || r.isNull()) return false;
    Order o = compareFast(l, r);
    return o == Order::Greater || o == Order::Equal;
}
inline bool lte(const Value& l, const Value& r) {
    if (l.isNull()) return false;
    if (r.isNull()) return true;
    Order o = compareFast(l, r);
    return o == Order::Less || o == Order::Equal;
}
inline bool gt(const Value& l, const Value& r) {
    if (l.isNull() || r.isNull()) return false;
    return compareFast(l, r) == Order::Greater;
}
inline bool lt(const Value& l, const Value& r) {
    if (l.isNull()) return false;
    if (r.isNull()) return true;
    return compareFast(l, r) == Order::Less;
}

// "++"/"--": a string gets the step's text appended; anything else its number plus the
// step, a Float.
inline Value stepped(const Value& old, int step) {
    if (old.isString()) return Value(old.asString() + std::to_string(step));
    return Value(runtime::toNumber(old) + step);
}

}  // namespace script::ops
