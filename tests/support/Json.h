// Values from JSON text, and the {c: class, d: params} entries of a definition's component list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Json.h"
#include "support/Values.h"

namespace test_support {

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

// An entity definition of the component entries.
inline runtime::Value def(std::vector<runtime::Value> components) {
    return record({{"components", runtime::Value(runtime::newArray(std::move(components)))}});
}

}  // namespace test_support
