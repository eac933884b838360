/*
 * Decides when two listeners count as one subscription, and hashes them to match. Both functions
 * choose by kind and rely on the same members, so a change to what one compares needs the same
 * change in what the other hashes.
 */
#include "ecs/signals/Listener.h"

#include <functional>

namespace ecs::signals {

bool Listener::sameAs(const Listener& other) const {
    if (kind_ != other.kind_ || kind_ == Kind::None) return false;
    switch (kind_) {
        case Kind::Method:
            // `key_` is the address of a static that exists per bound method, so it tells apart
            // two methods of one object.
            return target_ == other.target_ && key_ == other.key_;
        case Kind::Function:
            return thunk_ == other.thunk_;
        case Kind::Value:
            return runtime::sameFunction(function_, other.function_);
        case Kind::None:
            break;
    }
    return false;
}

std::size_t Listener::identityHash() const noexcept {
    switch (kind_) {
        case Kind::Method:
            return std::hash<const void*>{}(target_) * 31 + std::hash<const void*>{}(key_);
        case Kind::Function:
            return std::hash<const void*>{}(reinterpret_cast<const void*>(thunk_));
        case Kind::Value:
            return runtime::functionHash(function_);
        case Kind::None:
            break;
    }
    return 0;
}

// Afterwards the listener is the same as no other, not even itself, and hashes to 0.
void Listener::clear() noexcept {
    kind_ = Kind::None;
    target_ = nullptr;
    key_ = nullptr;
    thunk_ = nullptr;
    function_ = runtime::Value();
}

}  // namespace ecs::signals
