// The untyped value every data path of the engine speaks: definitions, script values,
// parameter records, tween targets and save data.
//
// A Value is null, Bool, Int (32-bit), Float (double), String, or a reference to a heap
// Object. Int and Float stay distinct. Heap objects are intrusively reference counted;
// identity is the object's address.
#pragma once

#include "runtime/fwd.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace runtime {

class Object;

// Intrusive strong reference to a heap object.
//
// Counts start at zero and an object dies when its count returns to zero, so wrapping a
// raw pointer is an explicit act: `Ref<T>(p)` (and `Value(p)`) are only sound when the
// object already lives in a Ref, or is meant to from now on (`make<T>()` does that). Wrapping
// an object nothing holds yet and letting the Ref go frees it: never wrap `this` inside a
// constructor, nor an object on the stack or inside another object. Use `Hold` below to keep
// an object alive across a call that may drop the last other reference.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : p_(p) { retain(); }
    Ref(const Ref& o) noexcept : p_(o.p_) { retain(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) { retain(); }
    ~Ref() { release(); }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
    // Gives up ownership without releasing.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

private:
    void retain() const noexcept;
    void release() noexcept;
    T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// The closed set of heap-object kinds the reflection layer distinguishes. Every class
// registered by a subsystem is an Instance.
enum class Kind : std::uint8_t {
    String,
    Array,
    StringMap,
    IntMap,
    ObjectMap,
    List,
    Record,  // anonymous object: named fields in insertion order
    Instance,
    ClassValue,
    EnumType,
    EnumValue,
    Function,
    Range,
    Iterator,
};

// Base of every heap object. Not copyable: identity matters.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual Kind kind() const noexcept { return Kind::Instance; }
    // The registered class; null only for anonymous records.
    virtual const Class* getClass() const noexcept = 0;
    // The text form; the default is the short name of the class.
    virtual std::string toString() const;

    void retain() const noexcept { ++refs_; }
    void release() const noexcept {
        if (--refs_ == 0) destroy(this);
    }
    int refCount() const noexcept { return refs_; }

private:
    // Deletes `o`; objects freed by that deletion are deleted after it, one at a time, so a
    // long chain of values (a script's linked list) never recurses once per link.
    static void destroy(const Object* o) noexcept;
    mutable int refs_ = 0;
};

template <class T>
void Ref<T>::retain() const noexcept {
    if (p_) static_cast<const Object*>(p_)->retain();
}
template <class T>
void Ref<T>::release() noexcept {
    if (p_) static_cast<const Object*>(p_)->release();
}

// Keeps an object alive for the length of a scope that dispatches signals or drops links: a
// listener, or the dropped link, may hold the last other reference. An object nobody holds
// yet (count zero: on the stack, or being built) is not owned by anything that could free it
// and is left alone.
class Hold {
public:
    explicit Hold(const Object* o) noexcept : o_(o && o->refCount() > 0 ? o : nullptr) {
        if (o_) o_->retain();
    }
    ~Hold() {
        if (o_) o_->release();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    const Object* o_;
};

class StringObject;

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, Int, Float, String, Object };

    Value() noexcept : type_(Type::Null) { u_.o = nullptr; }
    Value(std::nullptr_t) noexcept : Value() {}
    // Exactly a bool: no pointer or other type reaches it through an implicit conversion.
    template <class B>
        requires std::is_same_v<B, bool>
    Value(B b) noexcept : type_(Type::Bool) {
        u_.b = b;
    }
    Value(int i) noexcept : type_(Type::Int) { u_.i = i; }
    Value(double f) noexcept : type_(Type::Float) { u_.f = f; }
    Value(const char* s);
    Value(std::string_view s);
    Value(const std::string& s) : Value(std::string_view(s)) {}
    Value(std::string&& s);
    // Explicit for the reason given at Ref: the value holds the object from now on.
    explicit Value(Object* o) noexcept;
    template <class T>
        requires std::is_base_of_v<Object, T>
    Value(const Ref<T>& r) noexcept : Value(static_cast<Object*>(r.get())) {}
    // Unsupported implicit conversions that would otherwise pick bool.
    template <class T>
        requires(std::is_pointer_v<T> && !std::is_convertible_v<T, const Object*> &&
                 !std::is_convertible_v<T, const char*>)
    Value(T) = delete;

    Value(const Value& o) noexcept : type_(o.type_), u_(o.u_) { retain(); }
    Value(Value&& o) noexcept : type_(o.type_), u_(o.u_) {
        o.type_ = Type::Null;
        o.u_.o = nullptr;
    }
    Value& operator=(const Value& o) noexcept {
        Value tmp(o);
        swap(tmp);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        Value tmp(std::move(o));
        swap(tmp);
        return *this;
    }
    ~Value() { release(); }
    void swap(Value& o) noexcept {
        std::swap(type_, o.type_);
        std::swap(u_, o.u_);
    }

    Type type() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == Type::Null; }
    bool isBool() const noexcept { return type_ == Type::Bool; }
    bool isInt() const noexcept { return type_ == Type::Int; }
    bool isFloat() const noexcept { return type_ == Type::Float; }
    bool isNumber() const noexcept { return type_ == Type::Int || type_ == Type::Float; }
    bool isString() const noexcept { return type_ == Type::String; }
    bool isObject() const noexcept { return type_ == Type::Object; }
    // An object of the given kind (strings are Type::String, not objects).
    bool is(Kind k) const noexcept { return type_ == Type::Object && u_.o->kind() == k; }

    bool asBool() const noexcept { return u_.b; }
    int asInt() const noexcept { return u_.i; }
    double asFloat() const noexcept { return u_.f; }
    // Int or Float as a double; anything else 0.
    double asNumber() const noexcept {
        return type_ == Type::Int ? u_.i : type_ == Type::Float ? u_.f : 0.0;
    }
    const std::string& asString() const noexcept;
    Object* asObject() const noexcept { return type_ == Type::Object ? u_.o : nullptr; }
    // The heap object behind a string or an object value, else null.
    Object* heap() const noexcept { return type_ >= Type::String ? u_.o : nullptr; }
    // The object cast to T when the value holds one of that dynamic type, else null.
    template <class T>
    T* as() const noexcept {
        return type_ == Type::Object ? dynamic_cast<T*>(u_.o) : nullptr;
    }

    // Identity: same primitive value, or the same heap object. Strings compare by content.
    friend bool operator==(const Value& a, const Value& b) noexcept;

    // A value of an object lent the count its holder owns, so that a walk over the holder's
    // members reads them without counting (see `detail::visitHeld` in runtime/Bind.h). A lent
    // value that is moved on takes that count with it; one that stays is given back uncounted
    // by `unlend`.
    static Value lent(Object* o) noexcept {
        Value v;
        if (o) {
            v.type_ = o->kind() == Kind::String ? Type::String : Type::Object;
            v.u_.o = o;
        }
        return v;
    }
    void unlend() noexcept {
        type_ = Type::Null;
        u_.o = nullptr;
    }

private:
    void retain() const noexcept;
    void release() noexcept;

    Type type_;
    union {
        bool b;
        int i;
        double f;
        Object* o;  // Type::String holds a StringObject here
    } u_;
};

// Immutable string storage shared by every Value that holds the same text.
class StringObject final : public Object {
public:
    explicit StringObject(std::string s) : text(std::move(s)) {}
    Kind kind() const noexcept override { return Kind::String; }
    const Class* getClass() const noexcept override;
    std::string toString() const override { return text; }
    const std::string text;
};

inline const std::string& Value::asString() const noexcept {
    return static_cast<const StringObject*>(u_.o)->text;
}
inline void Value::retain() const noexcept {
    if (type_ >= Type::String) u_.o->retain();
}
inline void Value::release() noexcept {
    if (type_ >= Type::String) u_.o->release();
}

}  // namespace runtime
