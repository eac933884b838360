// Which keys are held, from the stage's key events, for systems that poll once per frame.
// Key codes as in KeyCodes.h. Activation changes forget every key: a key released while the
// window was in the background never sends its key-up here.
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
    void clear() { down_.reset(); }

private:
    void set(int keyCode, bool down);

    Stage& stage_;
    std::bitset<KEY_CODE_COUNT> down_;
    ListenerId keyDown_, keyUp_, activate_, deactivate_;
};

}  // namespace platform
