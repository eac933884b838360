/*
 * Builds values that own heap objects, compares values, and frees objects whose count has reached
 * zero. A constructor here that stores an object retains it; the release in ~Value pairs with that
 * and ends in Object::destroy when it was the last reference.
 */
#include "runtime/Value.h"

#include <vector>

#include "runtime/Class.h"

namespace runtime {

std::string Object::toString() const {
    const Class* c = getClass();
    return c ? std::string(c->shortName()) : std::string("Object");
}

// Reference counts are not atomic: values belong to the main thread. The queue is never
// destroyed, so objects freed by static destructors at exit still find it.
void Object::destroy(const Object* o) noexcept {
    static auto* pending = new std::vector<const Object*>();
    static bool destroying = false;
    // With A holding B and B holding C, deleting A queues B here; the loop below then deletes B,
    // which queues C, so these deletions never nest.
    if (destroying) {
        pending->push_back(o);
        return;
    }
    destroying = true;
    delete o;
    while (!pending->empty()) {
        const Object* next = pending->back();
        pending->pop_back();
        delete next;
    }
    destroying = false;
}

Value::Value(const char* s) : Value(std::string_view(s)) {}

Value::Value(std::string_view s) : type_(Type::String) {
    u_.o = new StringObject(std::string(s));
    u_.o->retain();
}

Value::Value(std::string&& s) : type_(Type::String) {
    u_.o = new StringObject(std::move(s));
    u_.o->retain();
}

Value::Value(Object* o) noexcept {
    if (!o) {
        type_ = Type::Null;
        u_.o = nullptr;
        return;
    }
    type_ = o->kind() == Kind::String ? Type::String : Type::Object;
    u_.o = o;
    o->retain();
}

bool operator==(const Value& a, const Value& b) noexcept {
    using T = Value::Type;
    // Comes before the type check so that Int 1 equals Float 1.0; a NaN equals nothing, itself
    // included.
    if (a.isNumber() && b.isNumber()) {
        if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
        return a.asNumber() == b.asNumber();
    }
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case T::Null: return true;
        case T::Bool: return a.u_.b == b.u_.b;
        case T::String: return a.u_.o == b.u_.o || a.asString() == b.asString();
        case T::Object: return a.u_.o == b.u_.o;
        default: return false;
    }
}

}  // namespace runtime
