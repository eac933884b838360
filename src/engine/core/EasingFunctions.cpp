/*
 * Defines the shared easing curves and finds them by exact, case-sensitive name. A lookup hands
 * out the address of the static array itself, so callers must check for null and must not free it.
 */
#include "engine/core/EasingFunctions.h"

namespace tarnwick::engine::core {

EasingCurve EasingFunctions::ease{0.25, 0.1, 0.25, 1.0};
EasingCurve EasingFunctions::linear{0.0, 0.0, 1.0, 1.0};
EasingCurve EasingFunctions::easeIn{0.42, 0.0, 1.0, 1.0};
EasingCurve EasingFunctions::easeOut{0.0, 0.0, 0.58, 1.0};
EasingCurve EasingFunctions::easeInOut{0.42, 0.0, 0.58, 1.0};
// The second y of 1.41 lies above 1, which carries the curve past its end value before it returns.
EasingCurve EasingFunctions::easeOutOver{0.22, 0.44, 0.515, 1.41};

EasingCurve* EasingFunctions::byName(std::string_view name) noexcept {
    if (name == "ease") return &ease;
    if (name == "linear") return &linear;
    if (name == "easeIn") return &easeIn;
    if (name == "easeOut") return &easeOut;
    if (name == "easeInOut") return &easeInOut;
    if (name == "easeOutOver") return &easeOutOver;
    return nullptr;
}

}  // namespace tarnwick::engine::core
