// The frame tick as the engine sees it: something that calls its listeners once per frame
// with the frame time in seconds, and can be stopped and started again.
#pragma once

#include "ecs/signals/Signal.h"

namespace tarnwick::engine {

class ITickProvider {
public:
    using Listener = ecs::signals::Signal1<double>::Callback;

    virtual ~ITickProvider() = default;
    // Adding a listener twice keeps one subscription.
    virtual void add(const Listener& listener) = 0;
    virtual void remove(const Listener& listener) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    bool playing = false;  // true between start and stop
};

}  // namespace tarnwick::engine
