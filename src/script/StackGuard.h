// Bounds the C++ stack that parsing and evaluating may use, so deeply nested or runaway
// scripts fail in order ("Stack overflow", a plain string value) instead of crashing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace script {

inline constexpr const char* kStackOverflow = "Stack overflow";
// Well inside the 8 MiB main-thread stack, also with sanitizer-sized frames.
inline constexpr std::uintptr_t kStackBudget = std::uintptr_t{2} << 20;

inline std::uintptr_t stackAddress() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

inline bool stackExhausted(std::uintptr_t base) {
    std::uintptr_t here = stackAddress();
    return base != 0 && (base > here ? base - here : here - base) > kStackBudget;
}

// The outermost guard records where the stack stood; inner ones leave it alone.
class StackGuard {
public:
    explicit StackGuard(std::uintptr_t& base) : base_(base), outer_(base == 0) {
        if (outer_) base_ = stackAddress();
    }
    ~StackGuard() {
        if (outer_) base_ = 0;
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    std::uintptr_t& base_;
    bool outer_;
};

}  // namespace script
