// Which keys are held, from the stage's key events, for systems that poll once per frame.
// Key codes as in KeyCodes.h. Activation changes forget every key: a key released while the
// window was in the background never sends its key-up here.
//
// Once the stage draws frames ("exitFrame"), a key pressed and released between two frames
// reads down until the end of the next frame, so a tap shorter than a frame is not lost;
// before the first frame a key-up takes effect at once.
//
// Listens to the stage from construction to destruction; the stage must outlive it.
#pragma once

#include <bitset>

#include "platform/KeyCodes.h"
#include "platform/Stage.h"

namespace platform {

class KeyPoll {
public:
    explicit KeyPoll(Stage& stage);
    ~KeyPoll();
    KeyPoll(const KeyPoll&) = delete;
    KeyPoll& operator=(const KeyPoll&) = delete;

    // Codes outside 0..KEY_CODE_COUNT-1 are never down.
    bool isDown(int keyCode) const;
    bool isUp(int keyCode) const { return !isDown(keyCode); }
    // Every key up.
    void clear();

private:
    void set(int keyCode, bool down);
    void endFrame();

    Stage& stage_;
    std::bitset<KEY_CODE_COUNT> down_;
    std::bitset<KEY_CODE_COUNT> pressedThisFrame_;  // down since the last frame ended
    std::bitset<KEY_CODE_COUNT> releaseAtFrameEnd_;  // up already, read down for this frame
    bool framed_ = false;                            // a frame has ended
    ListenerId keyDown_, keyUp_, activate_, deactivate_, exitFrame_;
};

}  // namespace platform
