// Reading the parameters of the movement steps; internal to the navigation sources.
#pragma once

#include <string_view>

#include "engine/ai/AIValues.h"
#include "runtime/Bind.h"

namespace tarnwick::engine::navigation {

// A number parameter; `fallback` when the params have no field of the name.
inline double stepNumber(const runtime::Value& params, std::string_view key, double fallback = 0) {
    return ai::values::has(params, key) ? runtime::Convert<double>::from(ai::values::get(params, key)) : fallback;
}

}  // namespace tarnwick::engine::navigation
