// The store client's wrapper: static operations only. The least of it: no store client is
// ever active, so `shutdown` has nothing to arrange yet.
#pragma once

namespace ecs::core {
class Engine;
}

namespace vesker::systems {

class SteamWrapWrap {
public:
    // Arranges the store client's shutdown when it is active; otherwise does nothing.
    static void shutdown(ecs::core::Engine* engine);
};

}  // namespace vesker::systems
