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
// - Held values: a registered class declares the storage of its instances that holds
//   values (value fields, function listeners of its signals); the collector walks it and
//   clears it in garbage. An instance of a class that declares nothing counts as a holder
//   from outside: the collection stays conservative and never frees a live value.
//
//   QUENDREL_DEFINE_CLASS(Door, "game.Door", &Component::staticClass(), [](auto& b) {
//       runtime::holdValues<&Door::onOpen, &Door::userData>(b.cls());
//       b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
//           static_cast<Door&>(o).opened.forEachFunctionValue([&](runtime::Value& v) { visit(v, cx); });
//       });
//   })
#pragma once

#include <cstdint>

#include "runtime/Class.h"
#include "runtime/Value.h"

namespace runtime {

class TrackedLink {
public:
    explicit TrackedLink(Object* self) noexcept;
    ~TrackedLink();
    TrackedLink(const TrackedLink&) = delete;
    TrackedLink& operator=(const TrackedLink&) = delete;

    Object* object() const noexcept { return self_; }
    TrackedLink* next() const noexcept { return reveal(next_); }
    // The most recently made tracked object, or null.
    static TrackedLink* first() noexcept;

private:
    static constexpr std::uintptr_t kDisguise = 0xA5A5A5A5A5A5A5A5u;
    static std::uintptr_t disguise(TrackedLink* l) noexcept { return reinterpret_cast<std::uintptr_t>(l) ^ kDisguise; }
    static TrackedLink* reveal(std::uintptr_t v) noexcept { return reinterpret_cast<TrackedLink*>(v ^ kDisguise); }
    Object* const self_;  // points into the object this link is a member of
    std::uintptr_t prev_;
    std::uintptr_t next_;
};

// Calls f(Object&) on every tracked object. f must not make or free tracked objects.
template <class F>
void forEachTracked(F&& f) {
    for (TrackedLink* l = TrackedLink::first(); l; l = l->next()) f(*l->object());
}

namespace detail {
template <class M>
struct MemberOwner;
template <class T, class V>
struct MemberOwner<V T::*> {
    using type = T;
};
}  // namespace detail

// Declares value fields (pointers to `runtime::Value` members) of a class's instances as
// held values. Members of a base class may be named too.
template <auto First, auto... Rest>
void holdValues(Class& c) {
    using T = typename detail::MemberOwner<decltype(First)>::type;
    c.addHeldValues([](Object& o, ValueVisitor visit, void* context) {
        T& t = static_cast<T&>(o);
        visit(t.*First, context);
        (visit(t.*Rest, context), ...);
    });
}

}  // namespace runtime
