// Reading the untyped tree of a parsed map: fields by name, numbers and texts with the
// map format's fallbacks (a missing number reads as 0, text holding a number as that number).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::tiled::map {

using runtime::Value;

// A field of a record (or string map); null for anything else or a missing field.
inline Value get(const Value& o, std::string_view key) {
    if (auto* r = o.as<runtime::Record>()) return r->get(key);
    if (auto* m = o.as<runtime::StringMap>()) {
        const Value* v = m->map.find(key);
        return v ? *v : Value();
    }
    return {};
}
inline bool has(const Value& o, std::string_view key) {
    if (auto* r = o.as<runtime::Record>()) return r->has(key);
    if (auto* m = o.as<runtime::StringMap>()) return m->map.contains(key);
    return false;
}
inline runtime::Array* array(const Value& v) { return v.as<runtime::Array>(); }
inline bool isTrue(const Value& v) { return v.isBool() && v.asBool(); }
inline double number(const Value& v) { return v.isNull() ? 0.0 : runtime::toNumber(v); }
inline int integer(const Value& v) { return v.isNull() ? 0 : runtime::toInt(v); }
inline std::string text(const Value& v) { return runtime::toString(v); }
// The length of an array value, 0 for anything else (loops over it are then empty).
inline int length(const Value& v) {
    auto* a = array(v);
    return a ? a->length() : 0;
}
inline Value at(const Value& arr, int i) {
    auto* a = array(arr);
    return a ? a->get(i) : Value();
}
inline bool contains(const std::vector<std::string>* list, std::string_view s) {
    if (!list) return false;
    for (const std::string& e : *list)
        if (e == s) return true;
    return false;
}

}  // namespace tarnwick::engine::tiled::map
