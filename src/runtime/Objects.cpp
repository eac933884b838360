/*
 * Holds the array growth, the text forms and the shared type values of the heap objects. The text
 * forms add their parts through append and leave their loop once the budget kept by
 * runtime::toString is spent. Nested values go back through that same function, so depth and size
 * are bounded across the whole text. ClassValue::of and EnumTypeValue::of hand out one value per
 * type.
 */
#include "runtime/Objects.h"

#include <unordered_map>

#include "runtime/Reflect.h"

namespace runtime {

void Array::set(int i, Value v) {
    if (i < 0) return;
    if (i >= length()) {
        // Checked before the resize, so a huge index raises the LimitFailure before memory is
        // requested. Casting before adding 1 keeps the largest int from overflowing.
        checkArrayLength(static_cast<std::size_t>(i) + 1);
        items.resize(static_cast<std::size_t>(i) + 1);
    }
    items[static_cast<std::size_t>(i)] = std::move(v);
}

namespace {
// Appends one part of a text form; false once the text budget is spent (the text then ends
// with "...").
bool append(std::string& out, const std::string& part) {
    // The part that spends the budget is still shown whole. The ends_with test avoids doubled dots
    // when that part already ended in "...".
    out += part;
    if (!textSpent()) return true;
    if (!out.ends_with("...")) out += "...";
    return false;
}

// Two entries give "{a => 1, b => 2}"; only the way a key is turned into text differs between the
// map types.
template <class Range, class KeyText>
std::string joinEntries(const Range& entries, KeyText keyText, const char* sep) {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, v] : entries) {
        if (!first) out += ", ";
        first = false;
        if (!append(out, keyText(k) + sep + toString(v))) break;
    }
    return out + "}";
}
}  // namespace

std::string Array::toString() const {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        if (!append(out, runtime::toString(items[i]))) break;
    }
    return out + "]";
}

std::string StringMap::toString() const {
    return joinEntries(map.entries(), [](const std::string& k) { return k; }, " => ");
}
std::string IntMap::toString() const {
    return joinEntries(map.entries(), [](int k) { return std::to_string(k); }, " => ");
}
std::string ObjectMap::toString() const {
    return joinEntries(map.entries(), [](const Ref<Object>& k) { return runtime::toString(Value(k)); }, " => ");
}

std::string List::toString() const {
    std::string out = "{";
    bool first = true;
    for (const auto& v : items) {
        if (!first) out += ", ";
        first = false;
        if (!append(out, runtime::toString(v))) break;
    }
    return out + "}";
}

std::string Record::toString() const {
    if (fields.size() == 0) return "{}";
    std::string out = "{ ";
    bool first = true;
    for (const auto& [k, v] : fields.entries()) {
        if (!first) out += ", ";
        first = false;
        if (!append(out, k + " : " + runtime::toString(v))) break;
    }
    return out + " }";
}

std::string EnumValue::toString() const {
    std::string out = type.textPrefix() + ctorName();
    if (args.empty()) return out;
    out += "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ",";
        if (!append(out, runtime::toString(args[i]))) break;
    }
    return out + ")";
}

Ref<ClassValue> ClassValue::of(const Class& c) {
    // The table holds a reference to each value, so a class keeps the same object for the whole
    // run. Maps keyed by identity depend on that.
    static std::unordered_map<const Class*, Ref<ClassValue>> values;
    auto& v = values[&c];
    if (!v) v = make<ClassValue>(c);
    return v;
}

Ref<EnumTypeValue> EnumTypeValue::of(const Enum& e) {
    static std::unordered_map<const Enum*, Ref<EnumTypeValue>> values;
    auto& v = values[&e];
    if (!v) v = make<EnumTypeValue>(e);
    return v;
}

Ref<Function> newFunction(NativeFunction::Fn fn) { return make<NativeFunction>(std::move(fn)); }

}  // namespace runtime
