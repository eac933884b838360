// The JSON bridge: nlohmann ordered_json to and from Value. Object field order is kept,
// integral numbers that fit 32 bits become Int and the rest Float; writing is compact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/Value.h"

namespace runtime::json {

using Json = nlohmann::ordered_json;

Value fromJson(const Json& j);
// Records, string maps and class instances (their data fields) become objects; arrays and
// lists arrays; a whole Float becomes an integer (as the compact writer prints it);
// non-finite numbers and functions become null.
Json toJson(const Value& v);
// nullopt when the text does not parse.
std::optional<Value> parse(std::string_view text);
std::string stringify(const Value& v);

}  // namespace runtime::json
