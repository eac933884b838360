#include "runtime/Cycles.h"

namespace runtime {
namespace {
// Disguised like the links. Values belong to the main thread, and so does this list.
std::uintptr_t& head() {
    static std::uintptr_t h = 0xA5A5A5A5A5A5A5A5u;  // the disguise of null
    return h;
}
}  // namespace

TrackedLink::TrackedLink(Object* self) noexcept : self_(self), prev_(disguise(nullptr)), next_(head()) {
    if (TrackedLink* n = reveal(next_)) n->prev_ = disguise(this);
    head() = disguise(this);
}

TrackedLink::~TrackedLink() {
    TrackedLink* p = reveal(prev_);
    TrackedLink* n = reveal(next_);
    if (p)
        p->next_ = next_;
    else
        head() = next_;
    if (n) n->prev_ = prev_;
}

TrackedLink* TrackedLink::first() noexcept { return reveal(head()); }

}  // namespace runtime
