/*
 * Reads a map's text and parses it as JSON in one step, with a separate warning for each of the
 * two failures.
 */
#include "engine/tiled/TMXParser.h"

#include <string>

#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::tiled {

std::optional<runtime::Value> TMXParser::parse(std::string_view path) {
    std::optional<std::string> text = runtime::assets::readText(path);
    if (!text) {
        TRACE("WARNING: Could not read map: " + std::string(path));
        return std::nullopt;
    }
    std::optional<runtime::Value> document = runtime::json::parse(*text);
    // No early return is needed: a failed parse is already the empty result.
    if (!document) TRACE("WARNING: Could not parse map: " + std::string(path));
    return document;
}

}  // namespace tarnwick::engine::tiled
