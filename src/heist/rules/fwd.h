// Forward declarations of the classes of heist/rules, for headers that only name them.
#pragma once

namespace vesker::rules {
class BodyComponent;
}  // namespace vesker::rules
