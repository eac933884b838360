/*
 * Turns the view's render callback into a tick in seconds: start takes the first clock reading and
 * installs the callback, and each dispatchTick measures from the reading the previous one left.
 */
#include "engine/RenderTickProvider.h"

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/OpenGLView.h"

namespace tarnwick::engine {

RenderTickProvider::RenderTickProvider(std::shared_ptr<platform::OpenGLView> view, double maximum,
                                       const platform::Clock* clock)
    : displayObject(std::move(view)), maximumFrameTime(maximum), clock_(clock) {
    if (!clock_) {
        if (platform::Application* app = platform::Application::current()) {
            clock_ = &app->clock();
        } else {
            ownClock_ = std::make_unique<platform::SystemClock>();
            // ownClock_ only keeps this fallback alive; now reads through clock_ in every case.
            clock_ = ownClock_.get();
        }
    }
}

RenderTickProvider::~RenderTickProvider() {
    // The callback captures this, so it must leave the view before the object dies.
    if (playing) stop();
}

double RenderTickProvider::now() const { return static_cast<double>(clock_->getTimer()); }

void RenderTickProvider::start() {
    previousTime = now();
    if (displayObject) displayObject->setRender([this] { dispatchTick(); });
    playing = true;
}

void RenderTickProvider::stop() {
    playing = false;
    if (displayObject) displayObject->setRender(nullptr);
}

void RenderTickProvider::dispatchTick() {
    temp = previousTime;
    previousTime = now();
    // Readings of 1000 and 1016 ms give 0.016 s; with timeAdjustment 0.5 listeners receive 0.008.
    unadjustedFrameTime = (previousTime - temp) / 1000.0;
    if (unadjustedFrameTime > maximumFrameTime) unadjustedFrameTime = maximumFrameTime;
    signal.dispatch(timeAdjustment * unadjustedFrameTime);
}

}  // namespace tarnwick::engine
