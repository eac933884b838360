// A kit interaction filter read and written by name: a record of its four groups and masks,
// null for none. Fields missing from a written value keep the kit's defaults.
#pragma once

#include <optional>

#include "engine/physics/kit/Kit.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::physics {

inline runtime::Value filterValue(const std::optional<kit::InteractionFilter>& f) {
    if (!f) return {};
    auto r = runtime::newRecord();
    r->set("collisionGroup", runtime::Value(f->collisionGroup));
    r->set("collisionMask", runtime::Value(f->collisionMask));
    r->set("sensorGroup", runtime::Value(f->sensorGroup));
    r->set("sensorMask", runtime::Value(f->sensorMask));
    return runtime::Value(r);
}

inline std::optional<kit::InteractionFilter> filterFrom(const runtime::Value& v) {
    if (!v.isObject()) return std::nullopt;
    kit::InteractionFilter f;
    auto read = [&v](const char* name, std::int32_t& into) {
        if (runtime::hasField(v, name)) into = runtime::fromValue<int>(runtime::getField(v, name));
    };
    read("collisionGroup", f.collisionGroup);
    read("collisionMask", f.collisionMask);
    read("sensorGroup", f.sensorGroup);
    read("sensorMask", f.sensorMask);
    return f;
}

}  // namespace tarnwick::engine::physics
