// Reads a Tiled JSON map from the asset store into an untyped tree (objects become records in
// the file's field order, arrays arrays). Nothing is validated here.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/Value.h"

namespace tarnwick::engine::tiled {

class TMXParser {
public:
    // The document, or nullopt (with a trace line naming the path) when the asset cannot be
    // read, leaves the asset root, or is not valid JSON.
    static std::optional<runtime::Value> parse(std::string_view path);
};

}  // namespace tarnwick::engine::tiled
