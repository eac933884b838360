/*
 * Plays a list of atlas frame indices by working out the position from the elapsed time. step
 * moves the time, compares the new position with prevFrame, and then either updates indice or ends
 * the pass. The other controls change the time, prevFrame or stopped and leave indice alone, so
 * what they do becomes visible with a later step.
 */
#include "engine/rendering/sprites/SpriteAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/rendering/gpu/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

namespace {
Value framesValue(const std::vector<int>& frames) {
    auto out = runtime::newArray();
    for (int f : frames) out->push(Value(f));
    return Value(out);
}
}  // namespace

QUENDREL_DEFINE_CLASS(SpriteAnimation, nullptr,
                      [](runtime::ClassBuilder<SpriteAnimation>& b) {
                          using T = SpriteAnimation;
                          QUENDREL_FIELD(b, stopped);
                          b.field("frames", [](T& a) { return framesValue(a.frames); });
                          QUENDREL_FIELDS(b, totalFrames, lengthInSeconds, fps, time, prevFrame, indice);
                          b.field(
                              "onComplete", [](T&) { return Value(); },
                              [](T& a, const Value& v) { a.onComplete = Callback::value(v); });
                          QUENDREL_METHODS(b, step, play, stop, jumpToStart, get_currentFrame,
                                           set_currentFrame);
                          b.constructor([](runtime::Args a) {
                              std::vector<int> frames;
                              // An argument that is not an array leaves the list empty, which
                              // gives an animation that starts stopped.
                              if (auto* arr = runtime::argAt(a, 0).as<runtime::Array>())
                                  for (const Value& v : arr->items) frames.push_back(runtime::fromValue<int>(v));
                              const Value fps = runtime::argAt(a, 2);
                              return runtime::make<T>(std::move(frames), Callback::value(runtime::argAt(a, 1)),
                                                      fps.isNull() ? defaultFps : runtime::fromValue<int>(fps));
                          });
                      })

SpriteAnimation::SpriteAnimation(std::vector<int> frameList, Callback callback, int rate)
    : frames(std::move(frameList)), fps(rate), onComplete(std::move(callback)) {
    totalFrames = static_cast<int>(frames.size());
    // The cast keeps the fraction: 3 frames at 15 per second last 0.2 seconds, where integer
    // division would give 0.
    lengthInSeconds = static_cast<double>(totalFrames) / fps;
    // Set here so that there is a frame to draw before the first step.
    indice = frames.empty() ? 0 : frames.front();
    // A single frame never advances.
    stopped = totalFrames < 2;
}

double SpriteAnimation::position() const {
    // No frames or no rate: the position stays 0 (fmod by 0, or 0 times an infinite time,
    // is no position).
    if (totalFrames == 0 || fps == 0) return 0;
    // With 4 frames at 8 per second, a time of 0.6875 gives 5.5, and the remainder by 4 is 1.5, so
    // position 1 is shown.
    const double p = std::fmod(time * fps, totalFrames);
    return std::isfinite(p) ? p : 0;
}

void SpriteAnimation::step(double dt, bool loop) {
    if (stopped) return;
    time += dt;
    const int k = static_cast<int>(position());
    if (k == prevFrame) return;
    const bool wrapped = k < prevFrame;
    prevFrame = k;
    if (!wrapped) {
        indice = frameAt(k);
        return;
    }
    if (loop) {
        indice = frameAt(k);
    } else {
        // Rest on the last frame; `indice` keeps the frame shown last.
        stopped = true;
        // With 4 frames at 8 per second the time becomes 0.375, which is position 3; play
        // recognises a finished pass by that position and rewinds.
        time = static_cast<double>(totalFrames - 1) / fps;
    }
    // Called last, when the state is settled, because the callback may itself start an animation.
    if (onComplete) onComplete.callAs("SpriteAnimation.onComplete");
}

void SpriteAnimation::play() {
    if (!stopped) return;
    stopped = false;
    if (position() == totalFrames - 1) {
        prevFrame = -1;
        time = 0;
    }
}

void SpriteAnimation::stop() { stopped = true; }

void SpriteAnimation::jumpToStart() {
    time = totalFrames == 0 ? -1.0 / fps : 0.0;
    // No position from 0 up equals -1 or lies below it, so the next step refreshes indice and does
    // not take the rewind for the end of a pass.
    prevFrame = -1;
}

int SpriteAnimation::get_currentFrame() { return static_cast<int>(position()); }

int SpriteAnimation::set_currentFrame(int v) {
    const int clamped = std::min(v, totalFrames - 1);
    time = static_cast<double>(clamped) / fps;
    return clamped;
}

std::string SpriteAnimation::toString() const {
    using runtime::toString;
    // currentFrame is printed with its fraction here, unlike the truncated number from
    // get_currentFrame.
    return "frames: " + toString(framesValue(frames)) + " currentFrame: " + toString(Value(position())) +
           " stopped: " + toString(Value(stopped)) + " fps: " + toString(Value(fps)) +
           " time: " + toString(Value(time)) + " indice: " + toString(Value(indice)) +
           " prevFrame: " + toString(Value(prevFrame));
}

}  // namespace tarnwick::engine::rendering
