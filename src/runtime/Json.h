// The JSON bridge between text and Value. Object member order is kept, integral numbers
// that fit 32 bits become Int and the rest Float; writing is compact.
//
// Reading and writing take time in proportion to the text, and both stop at kMaxDepth levels
// of nested arrays and objects: deeper text does not parse, and a deeper value, or one that
// contains itself, is not written (Error).
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/Value.h"

namespace runtime::json {

using Json = nlohmann::ordered_json;

// Levels of arrays and objects a text or value may nest; the top-level container is the
// first. Far beyond any data of the game, and well inside the stack of a recursive walk.
inline constexpr int kMaxDepth = 512;

// A value that cannot be written as JSON; what() says why.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Error on a document nested deeper than kMaxDepth.
Value fromJson(const Json& j);
// Records, string maps and class instances (their data fields) become objects; arrays and
// lists arrays; a whole Float becomes an integer (as the compact writer prints it);
// non-finite numbers and functions become null. Throws Error on a value nested deeper than
// kMaxDepth or containing itself.
Json toJson(const Value& v);
// nullopt when the text does not parse or nests too deep; `error`, when given, then says why.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);
// As parse, but of a top-level object only the members whose key `keep` accepts are built;
// the others are read over (the text must still parse and nest no deeper than kMaxDepth),
// so a reader that needs a few members of a large document does not pay for the rest.
using MemberFilter = std::function<bool(std::string_view key)>;
std::optional<Value> parseMembers(std::string_view text, const MemberFilter& keep, std::string* error = nullptr);
// Throws Error as toJson does, and on text that is not valid UTF-8.
std::string stringify(const Value& v);

}  // namespace runtime::json
