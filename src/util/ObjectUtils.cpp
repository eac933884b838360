/*
 * Copies and merges runtime values by listing their field names through the reflection layer. The
 * shallow copy is the base of merge, which calls itself for each overriding field, while the deep
 * copy walks containers and instances by kind. Filling an existing target goes through its
 * property setters, whereas deep copies and merges write fields directly.
 */
#include "util/ObjectUtils.h"

#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::util {

using runtime::Kind;
using runtime::Value;

namespace {
// Objects in the reflection layer's sense: heap values, strings included.
bool isObject(const Value& v) { return v.heap() != nullptr; }

// Whether a listed field of the target takes a value by name: a read-only one (a property
// with a getter only, a computed field) is passed over instead of failing the whole copy.
bool takesValue(const Value& target, const std::string& name) {
    runtime::Object* o = target.asObject();
    // Records accept any name, and objects without a class have no slots to consult, so both count
    // as writable. Otherwise a setter is enough, and failing that the slot must be a plain field
    // with a write function.
    if (!o || o->kind() == Kind::Record || !o->getClass()) return true;
    const runtime::Class::PropertySlot& slot = o->getClass()->property(name);
    if (slot.setter) return true;
    return slot.field && slot.field->kind == runtime::Member::Kind::Field && slot.field->write;
}
}  // namespace

std::string ObjectUtils::getClassNameWithoutPackage(std::string_view fullName) {
    auto dot = fullName.rfind('.');
    return std::string(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
}

std::string ObjectUtils::getClassNameWithoutPackage(const runtime::Class& c) {
    return getClassNameWithoutPackage(c.name());
}

void ObjectUtils::setPropertiesFromObject(const Value& target, const Value& source) {
    if (target.isNull() || source.isNull()) return;
    // The target's own list drives the loop, so extra fields in the source are ignored and none
    // are added to the target.
    for (const std::string& name : runtime::fieldNames(target))
        if (runtime::hasField(source, name) && takesValue(target, name))
            runtime::setProperty(target, name, runtime::getField(source, name));
}

Value ObjectUtils::copy(const Value& v) {
    // Only the outer array is new; changing an object held in it shows through both arrays.
    // Anything else with fields ends up as a plain record, so a class instance loses its class
    // here.
    if (auto* a = v.as<runtime::Array>()) return Value(runtime::newArray(a->items));
    if (!v.isObject()) return v;
    auto out = runtime::newRecord();
    for (const std::string& name : runtime::fieldNames(v)) out->set(name, runtime::getField(v, name));
    return Value(out);
}

// Recurses without remembering what it has visited: an object reached by two paths is copied
// twice, and the source must not contain itself.
Value ObjectUtils::deepCopy(const Value& v) {
    if (!v.isObject()) return v;
    runtime::Object* o = v.asObject();
    switch (o->kind()) {
        case Kind::Array: {
            auto out = runtime::newArray();
            for (const Value& e : static_cast<runtime::Array*>(o)->items) out->push(deepCopy(e));
            return Value(out);
        }
        case Kind::StringMap: {
            auto out = runtime::make<runtime::StringMap>();
            for (const auto& [k, e] : static_cast<runtime::StringMap*>(o)->map.entries())
                out->map.set(k, deepCopy(e));
            return Value(out);
        }
        case Kind::IntMap: {
            auto out = runtime::make<runtime::IntMap>();
            for (const auto& [k, e] : static_cast<runtime::IntMap*>(o)->map.entries())
                out->map.set(k, deepCopy(e));
            return Value(out);
        }
        case Kind::ObjectMap: {
            auto out = runtime::make<runtime::ObjectMap>();
            // Keys are carried over as they are; only the mapped values are copied.
            for (const auto& [k, e] : static_cast<runtime::ObjectMap*>(o)->map.entries())
                out->map.set(k, deepCopy(e));
            return Value(out);
        }
        case Kind::List: {
            auto out = runtime::make<runtime::List>();
            for (const Value& e : static_cast<runtime::List*>(o)->items) out->items.push_back(deepCopy(e));
            return Value(out);
        }
        case Kind::Record: {
            auto out = runtime::newRecord();
            for (const auto& [k, e] : static_cast<runtime::Record*>(o)->fields.entries())
                out->set(k, deepCopy(e));
            return Value(out);
        }
        case Kind::Instance: {
            Value out(runtime::createEmptyInstance(*o->getClass()));
            if (out.isNull()) return v;  // a class that can't be built is shared, not lost
            for (const std::string& name : runtime::fieldNames(v)) {
                // Fields without a write function are skipped, so computed ones are not stored.
                // setField is used instead of setProperty so that no setter runs on a half-filled
                // instance.
                const runtime::Member* m = o->getClass()->findMember(name);
                if (m && m->kind == runtime::Member::Kind::Field && m->write)
                    runtime::setField(out, name, deepCopy(runtime::getField(v, name)));
            }
            return out;
        }
        default:
            return v;  // class values, enumeration values, functions: immutable or identity
    }
}

Value ObjectUtils::merge(const Value& base, const Value& overrides) {
    if (base.isNull()) return copy(overrides);
    // A null override means no override, so it can't be used to clear a value of the base.
    if (overrides.isNull()) return copy(base);
    // Strings and plain values have no fields to merge, so if either side is one, the override
    // replaces the base whole.
    if (overrides.isString() || !isObject(base) || !isObject(overrides) || base.isString())
        return copy(overrides);
    // The base is copied one level deep, and each overridden field then gets a freshly merged
    // value, so the base itself is not written to. Merging {b: {c: 3}} into {a: 1, b: {c: 2, e:
    // 5}} gives {a: 1, b: {c: 3, e: 5}}; fields that are not overridden stay shared with the base.
    Value out = copy(base);
    for (const std::string& name : runtime::fieldNames(overrides)) {
        Value merged = merge(runtime::getField(base, name), runtime::getField(overrides, name));
        // A record can gain new names. Any other result, such as the copy of an array, takes only
        // the fields it already has.
        if (out.is(Kind::Record) || runtime::hasField(out, name)) runtime::setField(out, name, merged);
    }
    return out;
}

}  // namespace tarnwick::util
