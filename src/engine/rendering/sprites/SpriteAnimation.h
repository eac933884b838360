// One flip-book animation: atlas frame indices shown one after the other at a fixed rate.
//
// Time is kept in seconds and the shown position derived from it (position = fmod(time ×
// fps, totalFrames), truncated), so a variable frame time needs no accumulation of steps and
// a long step skips frames instead of lagging. A pass ends when the position falls below the
// one shown last; then a looping animation goes on from the new position, a non-looping one
// stops with its time resting on the last frame, and `onComplete` runs either way.
//
// States: playing and stopped. An animation of fewer than two frames starts stopped and never
// completes a pass. `play` after a completed pass restarts from the first frame; after
// `stop` it resumes in place. Stepping allocates nothing.
#pragma once

#include <string>
#include <vector>

#include "ecs/signals/Listener.h"
#include "runtime/Bind.h"

namespace tarnwick::engine::rendering {

class SpriteAnimation : public runtime::Object {
    QUENDREL_CLASS(SpriteAnimation)
public:
    static constexpr int defaultFps = 15;
    using Callback = ecs::signals::Delegate<>;

    explicit SpriteAnimation(std::vector<int> frames = {}, Callback onComplete = {}, int fps = defaultFps);

    // Advances by dt seconds; `loop` decides what the end of a pass does.
    virtual void step(double dt, bool loop);
    // Resumes; after a completed non-looping pass, restarts from the first frame.
    virtual void play();
    virtual void stop();
    // Rewinds to before the first frame (shown after the next step); the state and `indice`
    // stay.
    virtual void jumpToStart();
    // The position now: trunc(fmod(time × fps, totalFrames)).
    virtual int get_currentFrame();
    // Moves the time to position min(v, totalFrames − 1); the next step shows it. Returns the
    // position set.
    virtual int set_currentFrame(int v);
    std::string toString() const override;

    bool stopped = false;
    std::vector<int> frames;  // atlas frame indices in playing order; fixed at construction
    int totalFrames = 0;
    double lengthInSeconds = 0;
    int fps = defaultFps;
    double time = 0;     // seconds since the start of the current pass
    int prevFrame = -1;  // position shown last, −1 before the first step
    int indice = 0;      // the atlas frame to draw now
    Callback onComplete;  // called at the end of every pass; may be empty

private:
    double position() const;
    int frameAt(int k) const { return k >= 0 && k < totalFrames ? frames[static_cast<std::size_t>(k)] : 0; }
};

}  // namespace tarnwick::engine::rendering
