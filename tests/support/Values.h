// Runtime values from a short literal notation: records, arrays of integers and layer tables.
#pragma once

#include <initializer_list>
#include <utility>

#include "runtime/Objects.h"

namespace test_support {

using Fields = std::initializer_list<std::pair<const char*, runtime::Value>>;

inline runtime::Ref<runtime::Record> record(Fields fields) {
    auto r = runtime::newRecord();
    for (const auto& [k, v] : fields) r->set(k, v);
    return r;
}

inline runtime::Value ints(std::initializer_list<int> xs) {
    auto a = runtime::newArray();
    for (int x : xs) a->push(runtime::Value(x));
    return runtime::Value(a);
}

// A render-layer table: each layer number with the physics it takes part in
// ("world", "screen" or "none").
inline runtime::Ref<runtime::IntMap> physicsLayers(std::initializer_list<std::pair<int, const char*>> layers) {
    auto table = runtime::make<runtime::IntMap>();
    for (const auto& [layer, physics] : layers) table->map.set(layer, record({{"physics", runtime::Value(physics)}}));
    return table;
}

}  // namespace test_support
