// What the components' tests share: lists and definition entries in a short notation.
#pragma once

#include <utility>
#include <vector>

#include "runtime/Objects.h"
#include "support/Values.h"

namespace components_testing {

inline runtime::Value list(std::vector<runtime::Value> items) {
    return runtime::Value(runtime::newArray(std::move(items)));
}

// A component entry of an entity definition: { c: the class, d: its parameters }.
inline runtime::Value entry(const runtime::Class& c, runtime::Value d = runtime::Value(test_support::record({}))) {
    return runtime::Value(test_support::record({{"c", runtime::Value(runtime::ClassValue::of(c))}, {"d", d}}));
}

}  // namespace components_testing
