/*
 * Maintains two process-wide intrusive lists, one of tracked objects and one of held storage.
 * Links join at the front and leave in their destructors, so a walk meets the newest first.
 */
#include "runtime/Cycles.h"

namespace runtime {
namespace {
std::uintptr_t trackedHead = DisguisedLink::kEmpty;
std::uintptr_t storageHead = DisguisedLink::kEmpty;
}  // namespace

void DisguisedLink::linkInto(std::uintptr_t& head) noexcept {
    prev_ = kEmpty;
    next_ = head;
    if (DisguisedLink* n = reveal(next_)) n->prev_ = disguise(this);
    head = disguise(this);
}

void DisguisedLink::unlinkFrom(std::uintptr_t& head) noexcept {
    DisguisedLink* p = reveal(prev_);
    DisguisedLink* n = reveal(next_);
    // Without a previous link this one is the front, so the head itself moves on.
    if (p)
        p->next_ = next_;
    else
        head = next_;
    if (n) n->prev_ = prev_;
}

TrackedLink::TrackedLink(Object* self) noexcept : self_(self) { linkInto(trackedHead); }
TrackedLink::~TrackedLink() { unlinkFrom(trackedHead); }
TrackedLink* TrackedLink::first() noexcept { return static_cast<TrackedLink*>(reveal(trackedHead)); }

void HeldStorage::track() noexcept {
    if (tracked_) return;
    tracked_ = true;
    linkInto(storageHead);
}

HeldStorage::~HeldStorage() {
    // Unlinking storage that was never linked would set the head to empty and lose the whole list.
    if (tracked_) unlinkFrom(storageHead);
}

HeldStorage* HeldStorage::first() noexcept { return static_cast<HeldStorage*>(reveal(storageHead)); }

}  // namespace runtime
