// A listener of a signal, with identity.
//
// A listener is one of three things:
//   - a C++ method bound to its object (`Delegate<A...>::method<&T::m>(obj)`): the same
//     method bound to the same object is the same listener, however often it is bound;
//   - a free function (`Delegate<A...>::function(&f)`): the same function is the same
//     listener;
//   - a function value of the runtime (a script closure or a bound method): compared with
//     runtime::sameFunction, so two bindings of one method to one object are one listener.
// A method listener does not own its object; the object unsubscribes before it dies. A
// function-value listener holds its function value; it is called through
// runtime::callSafely, so a script failure in it is traced and the dispatch goes on.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/Bind.h"
#include "runtime/Reflect.h"
#include "runtime/SafeCall.h"
#include "runtime/Value.h"

namespace ecs::signals {

// Arguments a function-value listener can receive.
template <class T>
concept ValueArgument = requires(T t) {
    runtime::Convert<runtime::Bare<T>>::to(t);
};

class Listener {
public:
    enum class Kind : std::uint8_t { None, Method, Function, Value };

    Listener() = default;

    Kind kind() const noexcept { return kind_; }
    bool empty() const noexcept { return kind_ == Kind::None; }
    explicit operator bool() const noexcept { return !empty(); }
    // The sameness rule of subscriptions. An empty listener is the same as nothing.
    bool sameAs(const Listener& other) const;
    // A hash agreeing with sameAs: listeners that are the same hash alike.
    std::size_t identityHash() const noexcept;
    void clear() noexcept;
    // The function value of a function-value listener (null for the other kinds): what the
    // cycle collector walks and, in garbage, clears.
    runtime::Value& functionValue() noexcept { return function_; }

    // Calls the listener with the arguments of a signal of these argument types. The
    // listener may be cleared or replaced during the call (it may unsubscribe itself). `what`
    // opens the trace line of a failure in a function value.
    template <class... A>
    void call(std::string_view what, A... args) const;

    static constexpr std::string_view kSignalListener = "Signal listener failed";

protected:
    Kind kind_ = Kind::None;
    void* target_ = nullptr;     // Method: the object
    const void* key_ = nullptr;  // Method: identifies the bound method
    void (*thunk_)() = nullptr;  // Method: void(void*, A...); Function: void(A...)
    runtime::Value function_;    // Value: the function value
};

// A listener typed by the arguments of the signal it serves.
template <class... A>
class Delegate : public Listener {
public:
    Delegate() = default;

    template <auto Method, class T>
    static Delegate method(T* target) {
        Delegate d;
        d.kind_ = Kind::Method;
        d.target_ = target;
        d.key_ = &MethodKey<Method>::id;
        d.thunk_ = reinterpret_cast<void (*)()>(&callMethod<Method, T>);
        return d;
    }
    static Delegate function(void (*fn)(A...)) {
        Delegate d;
        if (!fn) return d;
        d.kind_ = Kind::Function;
        d.thunk_ = reinterpret_cast<void (*)()>(fn);
        return d;
    }
    // A function value; a null value gives an empty delegate.
    static Delegate value(runtime::Value fn) requires(ValueArgument<A>&&...) {
        Delegate d;
        if (fn.isNull()) return d;
        d.kind_ = Kind::Value;
        d.function_ = std::move(fn);
        return d;
    }

    void operator()(A... args) const { call<A...>(kSignalListener, std::forward<A>(args)...); }
    // The same, naming the listener in the trace line of a failure (the field that holds it).
    void callAs(std::string_view what, A... args) const { call<A...>(what, std::forward<A>(args)...); }

private:
    template <auto Method>
    struct MethodKey {
        static constexpr char id = 0;
    };
    template <auto Method, class T>
    static void callMethod(void* target, A... args) {
        (static_cast<T*>(target)->*Method)(std::forward<A>(args)...);
    }
};

template <class... A>
void Listener::call(std::string_view what, A... args) const {
    switch (kind_) {
        case Kind::None:
            return;
        case Kind::Method:
            reinterpret_cast<void (*)(void*, A...)>(thunk_)(target_, std::forward<A>(args)...);
            return;
        case Kind::Function:
            reinterpret_cast<void (*)(A...)>(thunk_)(std::forward<A>(args)...);
            return;
        case Kind::Value:
            if constexpr ((ValueArgument<A> && ...)) {
                runtime::Value fn = function_;  // the call may unsubscribe this listener
                std::array<runtime::Value, sizeof...(A)> values{runtime::toValue(args)...};
                runtime::callSafely(fn, values, what);
            }
            return;
    }
}

}  // namespace ecs::signals
