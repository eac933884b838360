// Publishing C++ classes to the registry.
//
//   // engine/lights/Package.h: the folder's package, from which its classes' names derive
//   namespace tarnwick::engine::lights { inline constexpr char kPackage[] = "tarnwick.engine.lights"; }
//
//   class Lamp : public Component {
//       QUENDREL_CLASS(Lamp)
//   public:
//       double radius = 1;
//       runtime::Value onLit;
//       virtual void toggle();
//       virtual double get_power();
//       virtual double set_power(double v);
//   };
//   // Lamp.cpp: registered as "tarnwick.engine.lights.Lamp"
//   QUENDREL_DEFINE_CLASS(Lamp, &Component::staticClass(), [](auto& b) {
//       QUENDREL_FIELDS(b, radius, onLit);   // b.field("radius", &Lamp::radius) ...
//       QUENDREL_METHODS(b, toggle);         // b.method("toggle", &Lamp::toggle)
//       QUENDREL_PROPERTIES(b, power);       // get_power, then set_power
//       b.constructor(componentConstructor<Lamp>());
//   })
//
// Each member is named once: the list forms take C++ member names and register each under
// the same name (GETTERS/SETTERS/PROPERTIES under get_x / set_x, PROPERTIES getter first),
// in list order, so a name can't be misspelled on one side. Write a name out only where
// the registered name differs from the C++ one (custom storage, raw methods, statics, an
// overloaded method). QUENDREL_FIELD / METHOD / GETTER / SETTER / PROPERTY are the one-member
// spellings of the same; QUENDREL_FIELDS_AS(b, Conv, ...) converts its fields with Conv (a
// text that reads null while empty is runtime::TextOrNull).
//
// The class's full name is `kPackage` of its namespace (found by ordinary look-up from the
// class, so a nested namespace needs its own), a ".", and the C++ class name.
// QUENDREL_DEFINE_CLASS(T, "full.Name", BASE, INIT) writes it out where it differs. The
// registry's golden test (tests/registry) lists every registered class and member, so a
// forgotten or misnamed registration shows up in review.
//
// A field from a `Value` or `Ref` member is a held value of the class for the cycle
// collector (runtime/Cycles.h); register each such member under one name only, so the
// collector counts its reference once.
//
// Member function pointers to virtual methods dispatch virtually, so a subclass override
// runs when the base's member is called by name.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/Assert.h"
#include "runtime/Class.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Value.h"

namespace runtime {

// Conversion between C++ types and Value. `from` gives the type's default for a missing
// (null) value; `fits` says whether a value is one of the type at all, and `expected` names
// the type for a trace line. Values that come from content (definitions, AI files, scripts)
// are checked with `fits` first: a value of another type (a text for a number, a record for
// an entity) is traced with its key and changes nothing, instead of turning into 0 or null
// without a word. Null fits every type (it reads as the default).
template <class T, class = void>
struct Convert;

template <>
struct Convert<Value> {
    static Value to(const Value& v) { return v; }
    static Value from(const Value& v) { return v; }
    static bool fits(const Value&) { return true; }
    static std::string expected() { return "a value"; }
};
template <>
struct Convert<bool> {
    static Value to(bool b) { return b; }
    static bool from(const Value& v) { return v.isBool() ? v.asBool() : v.isNumber() ? v.asNumber() != 0 : false; }
    static bool fits(const Value& v) { return v.isNull() || v.isBool() || v.isNumber(); }
    static std::string expected() { return "a Bool"; }
};
template <>
struct Convert<int> {
    static Value to(int i) { return i; }
    static int from(const Value& v) { return v.isInt() ? v.asInt() : v.isFloat() ? truncToInt(v.asFloat()) : v.isBool() ? v.asBool() : 0; }
    static bool fits(const Value& v) { return v.isNull() || v.isBool() || v.isNumber(); }
    static std::string expected() { return "a number"; }
};
template <>
struct Convert<double> {
    static Value to(double f) { return f; }
    static double from(const Value& v) { return v.isNumber() ? v.asNumber() : v.isBool() ? v.asBool() : 0.0; }
    static bool fits(const Value& v) { return v.isNull() || v.isBool() || v.isNumber(); }
    static std::string expected() { return "a number"; }
};
template <>
struct Convert<float> {
    static Value to(float f) { return static_cast<double>(f); }
    static float from(const Value& v) { return static_cast<float>(Convert<double>::from(v)); }
    static bool fits(const Value& v) { return Convert<double>::fits(v); }
    static std::string expected() { return "a number"; }
};
// Numbers and booleans read as their text; an object does not.
template <>
struct Convert<std::string> {
    static Value to(const std::string& s) { return s; }
    static std::string from(const Value& v) { return v.isString() ? v.asString() : v.isNull() ? std::string() : toString(v); }
    static bool fits(const Value& v) { return !v.isObject(); }
    static std::string expected() { return "a String"; }
};
// "a Shape", "an Entity".
inline std::string withArticle(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}
// The short class name of a registered class, "an object" of a built-in kind.
template <class T>
std::string expectedObject() {
    if constexpr (requires { T::staticClass(); })
        return withArticle(T::staticClass().shortName());
    else
        return "an object";
}
template <class T>
struct Convert<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static Value to(const Ref<T>& r) { return Value(r); }
    static Ref<T> from(const Value& v) { return Ref<T>(v.as<T>()); }
    static bool fits(const Value& v) { return v.isNull() || v.as<T>(); }
    static std::string expected() { return expectedObject<T>(); }
};
// Raw pointers are non-owning back-links (parent entity, owner); the holder keeps the object.
template <class T>
struct Convert<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static Value to(T* p) { return Value(static_cast<Object*>(const_cast<std::remove_const_t<T>*>(p))); }
    static T* from(const Value& v) { return v.as<std::remove_const_t<T>>(); }
    static bool fits(const Value& v) { return v.isNull() || v.as<std::remove_const_t<T>>(); }
    static std::string expected() { return expectedObject<std::remove_const_t<T>>(); }
};

// A text that reads as null while it is empty (a string field that may be unset); for
// ClassBuilder::fieldAs and QUENDREL_FIELDS_AS.
struct TextOrNull {
    static Value to(const std::string& s) { return s.empty() ? Value() : Value(s); }
    static std::string from(const Value& v) { return Convert<std::string>::from(v); }
};

// A class travels as its class value (what an import or `Type.resolveClass` gives).
template <>
struct Convert<const Class*> {
    static Value to(const Class* c) { return c ? Value(ClassValue::of(*c)) : Value(); }
    static const Class* from(const Value& v) {
        auto* cv = v.as<ClassValue>();
        return cv ? &cv->cls : nullptr;
    }
    static bool fits(const Value& v) { return v.isNull() || v.as<ClassValue>(); }
    static std::string expected() { return "a class"; }
};

// Whether the value is one of T (types whose conversion has no `fits` take every value).
template <class T>
bool fits(const Value& v) {
    if constexpr (requires { Convert<T>::fits(v); })
        return Convert<T>::fits(v);
    else
        return true;
}
// Traces "WARNING: <where>: <key> should be <expected>, not <the value>" (a text quoted, an
// object by its class).
void traceMisfit(std::string_view where, std::string_view key, const Value& got, std::string_view expected);
// Whether the value fits T; a value that does not is traced under `where` and `key`.
template <class T>
bool fitsOrTrace(const Value& v, std::string_view where, std::string_view key) {
    if (fits<T>(v)) return true;
    if constexpr (requires { Convert<T>::expected(); }) traceMisfit(where, key, v, Convert<T>::expected());
    return false;
}

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
Value toValue(T&& x) {
    return Convert<Bare<T>>::to(std::forward<T>(x));
}
template <class T>
Bare<T> fromValue(const Value& v) {
    return Convert<Bare<T>>::from(v);
}

namespace detail {
template <class F>
struct IsHeld : std::false_type {};
template <>
struct IsHeld<Value> : std::true_type {};
template <class U>
struct IsHeld<Ref<U>> : std::true_type {};

inline void visitHeld(Value& v, ValueVisitor visit, void* cx) { visit(v, cx); }
// The collector takes a value by leaving null where it was; the member then lets go too. The
// visit borrows the member's own count, so a walk that only reads writes no count: a value
// taken carries the member's count away, and the member lets go without giving one back.
template <class U>
void visitHeld(Ref<U>& r, ValueVisitor visit, void* cx) {
    if (!r) return;
    struct Lent {
        Value v;
        ~Lent() { v.unlend(); }  // what the visit left is the member's still
    } lent{Value::lent(r.get())};
    visit(lent.v, cx);
    if (lent.v.isNull()) static_cast<void>(r.detach());
}
// A list of references: what the collector takes leaves the list.
template <class U>
void visitHeld(std::vector<Ref<U>>& list, ValueVisitor visit, void* cx) {
    for (Ref<U>& r : list) visitHeld(r, visit, cx);
    std::erase(list, nullptr);
}

template <class A>
bool argumentFits(Args args, std::size_t i, const Object& self, std::string_view method) {
    return fits<A>(argAt(args, i)) || fitsOrTrace<A>(argAt(args, i), self.getClass()->name() + "." + std::string(method),
                                                     "argument " + std::to_string(i + 1));
}
// Calls f with the arguments converted; an argument of the wrong type is traced (by the
// class of `self`, the method and its position) and the call is not made.
template <class R, class Tuple, class F, std::size_t... I>
Value invokeWith(F&& f, Args args, std::index_sequence<I...>, [[maybe_unused]] const Object& self,
                 [[maybe_unused]] std::string_view method) {
    if (!(argumentFits<Bare<std::tuple_element_t<I, Tuple>>>(args, I, self, method) && ...)) return Value();
    if constexpr (std::is_void_v<R>) {
        f(fromValue<std::tuple_element_t<I, Tuple>>(argAt(args, I))...);
        return Value();
    } else {
        return toValue(f(fromValue<std::tuple_element_t<I, Tuple>>(argAt(args, I))...));
    }
}
}  // namespace detail

template <class T>
class ClassBuilder {
public:
    using Self = T;  // the class being described (the member macros name members through it)

    explicit ClassBuilder(Class& c) : cls_(c) {}
    Class& cls() { return cls_; }

    // `Value` and `Ref` members that hold values but are not fields by name (a cache, a
    // value read through an accessor): the cycle collector walks them as it walks fields.
    //     b.held<&T::cachedTarget>().held<&T::definition>();
    // (one member a call inside the class macros, whose arguments a comma would split).
    template <auto... Members>
    ClassBuilder& held() {
        cls_.addHeldValues([](Object& o, ValueVisitor visit, void* cx) {
            (detail::visitHeld(static_cast<T&>(o).*Members, visit, cx), ...);
        });
        return *this;
    }

    // A data field stored in a C++ member (of the class or one of its bases). A `Value` or
    // `Ref` member is a held value.
    template <class F, class C>
    ClassBuilder& field(std::string name, F C::*member) {
        return fieldAs<Convert<std::remove_cv_t<F>>>(std::move(name), member);
    }
    // The same, converted by `Conv` (static `to(const F&)` and `from(const Value&)`) instead
    // of the member type's own conversion.
    template <class Conv, class F, class C>
    ClassBuilder& fieldAs(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        F T::*ptr = member;
        Member m;
        m.name = std::move(name);
        m.kind = Member::Kind::Field;
        m.read = [ptr](Object& o) { return Conv::to(static_cast<T&>(o).*ptr); };
        if constexpr (!std::is_const_v<F>) {
            m.write = [ptr, key = m.name](Object& o, const Value& v) {
                if (fitsOrTrace<F>(v, o.getClass()->name(), key)) static_cast<T&>(o).*ptr = Conv::from(v);
            };
            if constexpr (detail::IsHeld<F>::value)
                m.hold = [ptr](Object& o, ValueVisitor visit, void* cx) { detail::visitHeld(static_cast<T&>(o).*ptr, visit, cx); };
        }
        cls_.addMember(std::move(m));
        return *this;
    }
    // A data field with custom storage (read may not be empty; write may be).
    ClassBuilder& field(std::string name, std::function<Value(T&)> read, std::function<void(T&, const Value&)> write = {}) {
        Member m;
        m.name = std::move(name);
        m.kind = Member::Kind::Field;
        m.read = [read](Object& o) { return read(static_cast<T&>(o)); };
        if (write) m.write = [write](Object& o, const Value& v) { write(static_cast<T&>(o), v); };
        cls_.addMember(std::move(m));
        return *this;
    }
    // A method from a member function pointer (arguments converted from Values).
    template <class R, class C, class... A>
    ClassBuilder& method(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        return addMethod(name, [fn, name](Object& o, Args args) {
            T& self = static_cast<T&>(o);
            auto call = [&self, fn](A... a) -> R { return (self.*fn)(std::forward<A>(a)...); };
            return detail::invokeWith<R, std::tuple<A...>>(call, args, std::index_sequence_for<A...>{}, o, name);
        });
    }
    template <class R, class C, class... A>
    ClassBuilder& method(std::string name, R (C::*fn)(A...) const) {
        static_assert(std::is_base_of_v<C, T>);
        return addMethod(name, [fn, name](Object& o, Args args) {
            T& self = static_cast<T&>(o);
            auto call = [&self, fn](A... a) -> R { return (self.*fn)(std::forward<A>(a)...); };
            return detail::invokeWith<R, std::tuple<A...>>(call, args, std::index_sequence_for<A...>{}, o, name);
        });
    }
    // A method over the raw argument list.
    template <class F>
    ClassBuilder& methodRaw(std::string name, F fn) {
        return addMethod(std::move(name), [fn = std::move(fn)](Object& o, Args a) { return fn(static_cast<T&>(o), a); });
    }
    ClassBuilder& staticFunction(std::string name, std::function<Value(Args)> fn) {
        StaticMember s;
        s.name = std::move(name);
        s.call = std::move(fn);
        cls_.addStatic(std::move(s));
        return *this;
    }
    ClassBuilder& staticField(std::string name, std::function<Value()> read, std::function<void(const Value&)> write = {}) {
        StaticMember s;
        s.name = std::move(name);
        s.read = std::move(read);
        s.write = std::move(write);
        cls_.addStatic(std::move(s));
        return *this;
    }
    // The constructor from an argument list. Without one the class can't be constructed.
    ClassBuilder& constructor(std::function<Ref<T>(Args)> fn) {
        cls_.setConstructor([fn = std::move(fn)](Args a) { return Ref<Object>(fn(a)); });
        return *this;
    }
    // Construction without running the constructor body.
    ClassBuilder& emptyConstructor(std::function<Ref<T>()> fn) {
        cls_.setEmptyConstructor([fn = std::move(fn)]() { return Ref<Object>(fn()); });
        return *this;
    }
    ClassBuilder& implements(const Class& iface) {
        cls_.addInterface(&iface);
        return *this;
    }

private:
    ClassBuilder& addMethod(std::string name, std::function<Value(Object&, Args)> call) {
        Member m;
        m.name = std::move(name);
        m.kind = Member::Kind::Method;
        m.call = std::move(call);
        cls_.addMember(std::move(m));
        return *this;
    }
    Class& cls_;
};

// Registers a class once (on first use) and returns it.
template <class T, class Init>
const Class& defineClass(std::string fullName, const Class* base, Init&& init) {
    Class& c = Registry::instance().addClass(std::move(fullName), base);
    c.setStorage([](const Object& o) {
        return std::span(reinterpret_cast<const std::byte*>(static_cast<const T*>(&o)), sizeof(T));
    });
    ClassBuilder<T> b(c);
    init(b);
    return c;
}

}  // namespace runtime

// Members named once, inside a registration's init (`b` is its ClassBuilder), each list in
// its order (see the top of this file).
#define QUENDREL_BUILDER_SELF(b) std::remove_cvref_t<decltype(b)>::Self
#define QUENDREL_FIELDS(b, ...) (b) QUENDREL_FOR_EACH(QUENDREL_FIELD_LINK_, b, __VA_ARGS__)
#define QUENDREL_METHODS(b, ...) (b) QUENDREL_FOR_EACH(QUENDREL_METHOD_LINK_, b, __VA_ARGS__)
#define QUENDREL_GETTERS(b, ...) (b) QUENDREL_FOR_EACH(QUENDREL_GETTER_LINK_, b, __VA_ARGS__)
#define QUENDREL_SETTERS(b, ...) (b) QUENDREL_FOR_EACH(QUENDREL_SETTER_LINK_, b, __VA_ARGS__)
#define QUENDREL_PROPERTIES(b, ...) (b) QUENDREL_FOR_EACH(QUENDREL_PROPERTY_LINK_, b, __VA_ARGS__)
// Fields converted by CONV (see ClassBuilder::fieldAs), e.g. QUENDREL_FIELDS_AS(b, runtime::TextOrNull, sheet).
#define QUENDREL_FIELDS_AS(b, CONV, ...) (b) QUENDREL_FOR_EACH(QUENDREL_FIELD_AS_LINK_, (b, CONV), __VA_ARGS__)
#define QUENDREL_FIELD(b, name) QUENDREL_FIELDS(b, name)
#define QUENDREL_METHOD(b, name) QUENDREL_METHODS(b, name)
#define QUENDREL_GETTER(b, name) QUENDREL_GETTERS(b, name)
#define QUENDREL_SETTER(b, name) QUENDREL_SETTERS(b, name)
#define QUENDREL_PROPERTY(b, name) QUENDREL_PROPERTIES(b, name)

#define QUENDREL_FIELD_LINK_(b, name) .field(#name, &QUENDREL_BUILDER_SELF(b)::name)
#define QUENDREL_METHOD_LINK_(b, name) .method(#name, &QUENDREL_BUILDER_SELF(b)::name)
#define QUENDREL_GETTER_LINK_(b, name) .method("get_" #name, &QUENDREL_BUILDER_SELF(b)::get_##name)
#define QUENDREL_SETTER_LINK_(b, name) .method("set_" #name, &QUENDREL_BUILDER_SELF(b)::set_##name)
#define QUENDREL_PROPERTY_LINK_(b, name) QUENDREL_GETTER_LINK_(b, name) QUENDREL_SETTER_LINK_(b, name)
#define QUENDREL_FIELD_AS_LINK_(bc, name) QUENDREL_FIELD_AS_LINK2_(QUENDREL_FIRST_ bc, QUENDREL_SECOND_ bc, name)
#define QUENDREL_FIELD_AS_LINK2_(b, CONV, name) .template fieldAs<CONV>(#name, &QUENDREL_BUILDER_SELF(b)::name)
#define QUENDREL_FIRST_(a, b) a
#define QUENDREL_SECOND_(a, b) b

// QUENDREL_FOR_EACH(m, x, a, b, c) is m(x, a) m(x, b) m(x, c), for up to 256 items.
#define QUENDREL_FOR_EACH(m, x, ...) __VA_OPT__(QUENDREL_EXPAND_(QUENDREL_FOR_EACH_STEP_(m, x, __VA_ARGS__)))
#define QUENDREL_FOR_EACH_STEP_(m, x, item, ...) \
    m(x, item) __VA_OPT__(QUENDREL_FOR_EACH_AGAIN_ QUENDREL_PARENS_(m, x, __VA_ARGS__))
#define QUENDREL_FOR_EACH_AGAIN_() QUENDREL_FOR_EACH_STEP_
#define QUENDREL_PARENS_ ()
#define QUENDREL_EXPAND_(...) QUENDREL_EXPAND4_(QUENDREL_EXPAND4_(QUENDREL_EXPAND4_(QUENDREL_EXPAND4_(__VA_ARGS__))))
#define QUENDREL_EXPAND4_(...) QUENDREL_EXPAND3_(QUENDREL_EXPAND3_(QUENDREL_EXPAND3_(QUENDREL_EXPAND3_(__VA_ARGS__))))
#define QUENDREL_EXPAND3_(...) QUENDREL_EXPAND2_(QUENDREL_EXPAND2_(QUENDREL_EXPAND2_(QUENDREL_EXPAND2_(__VA_ARGS__))))
#define QUENDREL_EXPAND2_(...) QUENDREL_EXPAND1_(QUENDREL_EXPAND1_(QUENDREL_EXPAND1_(QUENDREL_EXPAND1_(__VA_ARGS__))))
#define QUENDREL_EXPAND1_(...) __VA_ARGS__

// Inside a class derived from runtime::Object: declares its registered class.
#define QUENDREL_CLASS(T)                                                            \
public:                                                                              \
    static const ::runtime::Class& staticClass();                                    \
    const ::runtime::Class* getClass() const noexcept override { return &staticClass(); } \
                                                                                     \
private:

// In the class's source file: QUENDREL_DEFINE_CLASS(T, BASE, INIT) registers T under its
// package's name, QUENDREL_DEFINE_CLASS(T, "full.Name", BASE, INIT) under the name given.
// BASE is an expression giving `const runtime::Class*` or nullptr; INIT a callable taking
// `runtime::ClassBuilder<T>&`.
#define QUENDREL_DEFINE_CLASS(...) \
    QUENDREL_DEFINE_CLASS_PICK_(__VA_ARGS__, QUENDREL_DEFINE_CLASS_NAMED_, QUENDREL_DEFINE_CLASS_PACKAGED_, )(__VA_ARGS__)
#define QUENDREL_DEFINE_CLASS_PICK_(a, b, c, d, which, ...) which
#define QUENDREL_DEFINE_CLASS_PACKAGED_(T, BASE, INIT) \
    QUENDREL_DEFINE_CLASS_NAMED_(T, ::runtime::detail::packagedName(kPackage, #T), BASE, INIT)
#define QUENDREL_DEFINE_CLASS_NAMED_(T, NAME, BASE, INIT)                             \
    const ::runtime::Class& T::staticClass() {                                       \
        static const ::runtime::Class& cls = ::runtime::defineClass<T>(NAME, BASE, INIT); \
        return cls;                                                                  \
    }
