// What the cycle collector (src/script/Collect.cpp) needs of the value model.
//
// Reference counts never free a cycle (an array that holds itself, a record holding a
// closure that captured it, a component holding a bound method of its own). The collector
// finds such cycles by trial deletion, so it must see every heap object that can hold
// values, and what each holds:
//
// - Tracking: the built-in containers (arrays, maps, lists, records, tagged values) and
//   bound methods link themselves, while they live, into one process-wide list
//   (`TrackedLink`, a member of each). The links are stored disguised, so the leak checker
//   still reports a leaked object instead of seeing it reachable through the list.
// - Held values of registered classes, by default: every `Value` and `Ref` member registered
//   as a field (`ClassBuilder::field` from a member pointer), and the function listeners of
//   every signal inside an instance (a signal links its `HeldStorage` into a second list
//   once it has one; the collector gives it to the instance whose storage holds it). Other
//   storage that holds values (a vector of values, a map) is declared with
//   `Class::addHeldValues`. Instances themselves are not tracked (except entities, which
//   link a `TrackedLink` of their own): the walk reaches them from the tracked objects and
//   the interpreters, so a cycle runs through at least one of those or it stays. An instance
//   its class declares held from outside for the moment (`Class::setHeldOutside`: an entity
//   in an engine) is not walked. What the collector can't see into counts as holding from outside:
//   the collection stays conservative and never frees a live value.
//
// The collector walks held values and, in garbage, takes them (the visitor moves the value
// out and leaves null); a holder lets go of what was taken.
#pragma once

#include <cstdint>

#include "runtime/Class.h"
#include "runtime/Value.h"

namespace runtime {

// A link of a process-wide intrusive list whose pointers are stored disguised (see above).
// Values belong to the main thread, and so do these lists; `head` is the list's disguised
// first link, kEmpty while it has none.
class DisguisedLink {
public:
    static constexpr std::uintptr_t kEmpty = 0xA5A5A5A5A5A5A5A5u;  // the disguise of null

    DisguisedLink() noexcept = default;
    DisguisedLink(const DisguisedLink&) = delete;
    DisguisedLink& operator=(const DisguisedLink&) = delete;

    // Links this at the front of the list.
    void linkInto(std::uintptr_t& head) noexcept;
    void unlinkFrom(std::uintptr_t& head) noexcept;
    DisguisedLink* nextLink() const noexcept { return reveal(next_); }
    static DisguisedLink* reveal(std::uintptr_t v) noexcept { return reinterpret_cast<DisguisedLink*>(v ^ kEmpty); }

private:
    static std::uintptr_t disguise(DisguisedLink* l) noexcept { return reinterpret_cast<std::uintptr_t>(l) ^ kEmpty; }
    std::uintptr_t prev_ = kEmpty;
    std::uintptr_t next_ = kEmpty;
};

class TrackedLink : private DisguisedLink {
public:
    explicit TrackedLink(Object* self) noexcept;
    ~TrackedLink();

    Object* object() const noexcept { return self_; }
    TrackedLink* next() const noexcept { return static_cast<TrackedLink*>(nextLink()); }
    // The most recently made tracked object, or null.
    static TrackedLink* first() noexcept;

private:
    Object* const self_;  // points into the object this link is a member of
};

// Calls f(Object&) on every tracked object. f must not make or free tracked objects.
template <class F>
void forEachTracked(F&& f) {
    for (TrackedLink* l = TrackedLink::first(); l; l = l->next()) f(*l->object());
}

// Storage inside an instance that holds values besides its registered fields (a signal's
// function listeners). Linked once it may hold any, until it is destroyed. The collector
// counts its values as held by the instance whose storage contains `anchor()`: the storage
// itself, or the member that owns it from outside the instance (a signal made on demand).
class HeldStorage : private DisguisedLink {
public:
    void track() noexcept;  // links this, once
    void anchorAt(const void* member) noexcept { anchor_ = member; }
    const void* anchor() const noexcept { return anchor_ ? anchor_ : this; }
    // Calls visit on every value held here.
    virtual void visitHeldValues(ValueVisitor visit, void* context) = 0;

    HeldStorage* next() const noexcept { return static_cast<HeldStorage*>(nextLink()); }
    static HeldStorage* first() noexcept;

protected:
    HeldStorage() noexcept = default;
    ~HeldStorage();

private:
    const void* anchor_ = nullptr;
    bool tracked_ = false;
};

}  // namespace runtime
