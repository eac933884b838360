// The frame tick: the OpenGL view's render callback. Each rendered frame it measures the real
// time since the previous one, clamps it to `maximumFrameTime`, scales it by
// `timeAdjustment` and calls its listeners with the result, in seconds.
//
// There is no fixed time step and no lower bound: below 1 / maximumFrameTime frames per
// second the game runs slower than real time instead of taking larger steps. Stopping the
// tick (scene loads, a lost GL context, exit) stops all game frames; `start` measures anew, so
// time spent stopped never enters a frame.
#pragma once

#include <memory>

#include "ecs/signals/Signal.h"
#include "engine/ITickProvider.h"
#include "platform/fwd.h"

namespace tarnwick::engine {

class RenderTickProvider final : public ITickProvider {
public:
    static constexpr double kNoLimit = 9999999999999998.0;

    // `clock` is not owned and must outlive the provider; null takes the live application's
    // clock (a system clock started now when there is no application).
    RenderTickProvider(std::shared_ptr<platform::OpenGLView> view, double maximumFrameTime = kNoLimit,
                       const platform::Clock* clock = nullptr);
    ~RenderTickProvider() override;
    RenderTickProvider(const RenderTickProvider&) = delete;
    RenderTickProvider& operator=(const RenderTickProvider&) = delete;

    void add(const Listener& listener) override { signal.add(listener); }
    void remove(const Listener& listener) override { signal.remove(listener); }
    // Takes the view's render callback over.
    void start() override;
    // Gives the view's render callback up (the view then draws nothing).
    void stop() override;
    // One frame; the view calls it while started.
    void dispatchTick();

    std::shared_ptr<platform::OpenGLView> displayObject;
    double previousTime = 0;  // timer reading of the previous frame, ms
    double maximumFrameTime;  // seconds
    ecs::signals::Signal1<double> signal;
    double timeAdjustment = 1.0;
    double temp = 0;
    double unadjustedFrameTime = 0;  // last frame time after the clamp, before timeAdjustment

private:
    double now() const;
    const platform::Clock* clock_;
    std::unique_ptr<platform::Clock> ownClock_;
};

}  // namespace tarnwick::engine
