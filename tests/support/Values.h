// Runtime values from a short literal notation: records, arrays of values or of integers,
// JSON text, and the {c: class, d: params} entries of a definition's component list.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "runtime/Json.h"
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

// The value of the JSON text; a failed expectation and null when it does not parse.
inline runtime::Value parse(const std::string& json) {
    auto v = runtime::json::parse(json);
    EXPECT_TRUE(v.has_value()) << json;
    return v ? *v : runtime::Value();
}

// A component entry of a definition: the class and its parameters from JSON text.
inline runtime::Value entry(const runtime::Class& c, const std::string& params) {
    return record({{"c", runtime::Value(runtime::ClassValue::of(c))}, {"d", parse(params)}});
}

}  // namespace test_support
