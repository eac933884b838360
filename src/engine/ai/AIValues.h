// Reading the planner's dynamic records (AI-file entries, parameters, payloads). Private to
// the planner's sources.
#pragma once

#include <string>

#include "ecs/core/Entity.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::ai::values {

inline runtime::Value get(const runtime::Value& v, std::string_view key) {
    auto* r = v.as<runtime::Record>();
    return r ? r->get(key) : runtime::Value();
}
inline bool has(const runtime::Value& v, std::string_view key) {
    auto* r = v.as<runtime::Record>();
    return r && r->has(key);
}
// true, or a non-zero number.
inline bool truthy(const runtime::Value& v) {
    return v.isBool() ? v.asBool() : v.isNumber() ? v.asNumber() != 0 : false;
}
inline bool positiveNumber(const runtime::Value& v) { return v.isNumber() && v.asNumber() > 0; }
inline runtime::Array* array(const runtime::Value& v) { return v.as<runtime::Array>(); }
inline std::string text(const runtime::Value& v) { return runtime::toString(v); }
// The value as an entity (null for anything else).
inline ecs::core::Entity* entity(const runtime::Value& v) { return v.as<ecs::core::Entity>(); }

}  // namespace tarnwick::engine::ai::values
