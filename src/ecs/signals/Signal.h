// Typed signals: synchronous multicast callbacks with a fixed argument list.
//
//   ecs::signals::Signal1<Entity*> entityAdded;
//   entityAdded.add<&MySystem::onEntityAdded>(this);        // a method of this object
//   entityAdded.add(Signal1<Entity*>::Callback::value(fn)); // a script function value
//   entityAdded.dispatch(entity);
//   entityAdded.remove<&MySystem::onEntityAdded>(this);
//
// `Signal0`, `Signal1` and `Signal2` are the framework's; a signal of any other number of
// arguments is the same template (the AI planner's four-argument signal is one).
#pragma once

#include <memory>

#include "ecs/signals/SignalBase.h"

namespace ecs::signals {

template <class... A>
class Signal : public SignalBase {
public:
    using Callback = Delegate<A...>;

    void add(const Callback& listener) { subscribe(listener, false); }
    void addOnce(const Callback& listener) { subscribe(listener, true); }
    void remove(const Callback& listener) { unsubscribe(listener); }

    template <auto Method, class T>
    void add(T* target) {
        add(Callback::template method<Method>(target));
    }
    template <auto Method, class T>
    void addOnce(T* target) {
        addOnce(Callback::template method<Method>(target));
    }
    template <auto Method, class T>
    void remove(T* target) {
        remove(Callback::template method<Method>(target));
    }
    template <auto Method, class T>
    bool has(T* target) const {
        return nodeExists(Callback::template method<Method>(target));
    }

    // Calls every listener subscribed before this dispatch began, in subscription order.
    void dispatch(A... args) {
        if (!head) return;  // nothing to call, nothing to apply afterwards
        DispatchScope scope(*this);
        for (ListenerNode* node = head; node; node = node->next) {
            if (node->listener.empty()) continue;  // removed during this dispatch
            node->listener.call<A...>(Listener::kSignalListener, args...);
            // A one-shot listener that removed itself has an empty node now.
            if (node->once && !node->listener.empty()) removeNode(node);
        }
    }
};

// A signal whose listener list is made on its first subscription, for objects of which few
// instances are listened to (a transform carries two): until then it is one pointer, and a
// dispatch is one test. Same rules and interface as Signal.
template <class... A>
class LazySignal {
public:
    using Callback = Delegate<A...>;

    void add(const Callback& listener) { signal().add(listener); }
    void addOnce(const Callback& listener) { signal().addOnce(listener); }
    void remove(const Callback& listener) {
        if (signal_) signal_->remove(listener);
    }
    template <auto Method, class T>
    void add(T* target) {
        signal().template add<Method>(target);
    }
    template <auto Method, class T>
    void addOnce(T* target) {
        signal().template addOnce<Method>(target);
    }
    template <auto Method, class T>
    void remove(T* target) {
        if (signal_) signal_->template remove<Method>(target);
    }
    template <auto Method, class T>
    bool has(T* target) const {
        return signal_ && signal_->template has<Method>(target);
    }
    void dispatch(A... args) {
        if (signal_) signal_->dispatch(args...);
    }
    void removeAll() {
        if (signal_) signal_->removeAll();
    }
    int numListeners() const noexcept { return signal_ ? signal_->numListeners : 0; }
    // The signal itself, made on first use. Its held values belong to the object this
    // member is inside of.
    Signal<A...>& signal() {
        if (!signal_) {
            signal_ = std::make_unique<Signal<A...>>();
            signal_->anchorAt(this);
        }
        return *signal_;
    }

private:
    std::unique_ptr<Signal<A...>> signal_;
};

using Signal0 = Signal<>;
template <class T>
using Signal1 = Signal<T>;
template <class T1, class T2>
using Signal2 = Signal<T1, T2>;

}  // namespace ecs::signals
