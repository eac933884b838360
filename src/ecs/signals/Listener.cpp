#include "ecs/signals/Listener.h"

namespace ecs::signals {

bool Listener::sameAs(const Listener& other) const {
    if (kind_ != other.kind_ || kind_ == Kind::None) return false;
    switch (kind_) {
        case Kind::Method:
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

void Listener::clear() noexcept {
    kind_ = Kind::None;
    target_ = nullptr;
    key_ = nullptr;
    thunk_ = nullptr;
    function_ = runtime::Value();
}

}  // namespace ecs::signals
