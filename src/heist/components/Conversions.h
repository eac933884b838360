// How the game's data components take values written by name (definition copying, scripts):
// a Bool field takes the value's truth, a String field its text, an Entity field an entity or
// null, a list of String its elements' texts. These conversions take every value, so a write
// is never refused; numbers keep the registry's own, strict conversion (null reads 0).
//
//   VESKER_FIELDS_AS(b, Truth, looted, pickable);   // as QUENDREL_FIELDS_AS, without refusals
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "runtime/Bind.h"
#include "runtime/GeomValues.h"
#include "runtime/Objects.h"

namespace vesker::components {

// Null, false and 0 are false; every other value (a text, an object) is true.
struct Truth {
    static runtime::Value to(bool b) { return b; }
    static bool from(const runtime::Value& v) {
        if (v.isNull()) return false;
        if (v.isBool()) return v.asBool();
        if (v.isNumber()) return v.asNumber() != 0;
        return true;
    }
};

// Any value as its text; null is the empty text, which reads back as the empty text.
struct Text {
    static runtime::Value to(const std::string& s) { return s; }
    static std::string from(const runtime::Value& v) {
        return v.isNull() ? std::string() : v.isString() ? v.asString() : runtime::toString(v);
    }
};
// The same for a text that is null until given: the empty text reads as null.
struct TextOrNull : Text {
    static runtime::Value to(const std::string& s) { return s.empty() ? runtime::Value() : runtime::Value(s); }
};

// How a text that may be unset prints in a fixed `toString`: "null" while empty.
inline std::string printed(const std::string& s) { return s.empty() ? "null" : s; }

// An entity, or null for any other value.
struct EntityOrNull {
    static runtime::Value to(const runtime::Ref<ecs::core::Entity>& e) { return runtime::Value(e); }
    static runtime::Ref<ecs::core::Entity> from(const runtime::Value& v) {
        return runtime::Ref<ecs::core::Entity>(v.as<ecs::core::Entity>());
    }
};

// A list converted element by element to text; reading gives a new list.
struct TextList {
    static runtime::Value to(const std::vector<std::string>& list) {
        std::vector<runtime::Value> out(list.begin(), list.end());
        return runtime::Value(runtime::newArray(std::move(out)));
    }
    static std::vector<std::string> from(const runtime::Value& v) {
        std::vector<std::string> out;
        if (auto* a = v.as<runtime::Array>())
            for (const runtime::Value& e : a->items) out.push_back(e.isNull() ? "null" : Text::from(e));
        return out;
    }
};
// The same for a list that is null until given.
struct TextListOrNull {
    static runtime::Value to(const std::optional<std::vector<std::string>>& list) {
        return list ? TextList::to(*list) : runtime::Value();
    }
    static std::optional<std::vector<std::string>> from(const runtime::Value& v) {
        if (v.isNull()) return std::nullopt;
        return TextList::from(v);
    }
};

// A 2-D vector or null.
struct VectorOrNull {
    static runtime::Value to(const std::optional<geom::Vec2>& v) {
        return v ? runtime::Convert<geom::Vec2>::to(*v) : runtime::Value();
    }
    static std::optional<geom::Vec2> from(const runtime::Value& v) {
        if (v.isNull()) return std::nullopt;
        return runtime::Convert<geom::Vec2>::from(v);
    }
};

// Calls f(name, value) for each field of a record or entry of a string map, in their order;
// nothing for other values.
template <class F>
void eachField(const runtime::Value& object, F f) {
    if (auto* r = object.as<runtime::Record>())
        for (const auto& [name, value] : r->fields.entries()) f(name, value);
    else if (auto* m = object.as<runtime::StringMap>())
        for (const auto& [name, value] : m->map.entries()) f(name, value);
}

// A field of a member converted by Conv (static `to` and `from`), which takes every value:
// ClassBuilder::fieldAs without its misfit test. A `Value` or `Ref` member is a held value.
template <class Conv, class T, class F, class C>
void convertedField(runtime::ClassBuilder<T>& b, std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    F T::*ptr = member;
    runtime::Member m;
    m.name = std::move(name);
    m.read = [ptr](runtime::Object& o) { return Conv::to(static_cast<T&>(o).*ptr); };
    m.write = [ptr](runtime::Object& o, const runtime::Value& v) { static_cast<T&>(o).*ptr = Conv::from(v); };
    if constexpr (runtime::detail::IsHeld<F>::value)
        m.hold = [ptr](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
            runtime::detail::visitHeld(static_cast<T&>(o).*ptr, visit, cx);
        };
    b.cls().addMember(std::move(m));
}

}  // namespace vesker::components

#define VESKER_FIELDS_AS(b, CONV, ...) QUENDREL_FOR_EACH(VESKER_FIELD_AS_LINK_, (b, CONV), __VA_ARGS__)
#define VESKER_FIELD_AS_LINK_(bc, name) VESKER_FIELD_AS_LINK2_(QUENDREL_FIRST_ bc, QUENDREL_SECOND_ bc, name)
#define VESKER_FIELD_AS_LINK2_(b, CONV, name) \
    ::vesker::components::convertedField<CONV>(b, #name, &QUENDREL_BUILDER_SELF(b)::name);
