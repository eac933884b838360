/*
 * Joins texts and makes the comparisons that the header's inline operators hand on. The left
 * value's type picks the rule: numbers and booleans by number, texts by byte order, objects by
 * identity, apart from enum values and functions. Enum arguments go back through equals, so nested
 * values are compared level by level.
 */
#include "script/Ops.h"

namespace script::ops {

namespace {
// Arguments are compared last, once type, index and count agree, so the loop can index both lists
// with the same i.
bool sameTagged(const runtime::EnumValue& a, const Value& r) {
    auto* b = r.as<runtime::EnumValue>();
    if (!b || &b->type != &a.type || b->index != a.index || b->args.size() != a.args.size()) return false;
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (!equals(a.args[i], b->args[i])) return false;
    return true;
}

Order textOrder(const std::string& a, const std::string& b) {
    int c = a.compare(b);
    return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
}
}  // namespace

Value concat(const Value& l, const Value& r) {
    std::string lText, rText;
    // lText and rText are declared outside so that a and b can refer to converted text until the
    // end of the call.
    const std::string& a = l.isString() ? l.asString() : (lText = runtime::toString(l));
    const std::string& b = r.isString() ? r.asString() : (rText = runtime::toString(r));
    runtime::checkStringSize(a.size() + b.size());
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return Value(std::move(out));
}

// Values that are neither numbers, booleans nor texts on the left are only ever equal or
// unordered: "<" and ">" are false for two different objects.
Order compare(const Value& l, const Value& r) {
    switch (l.type()) {
        case Value::Type::Int:
        case Value::Type::Float:
        case Value::Type::Bool:
            // If either side converts to NaN, numberOrder gives Unordered, so neither "<" nor ">="
            // holds.
            return numberOrder(runtime::toNumber(l), runtime::toNumber(r));
        case Value::Type::String:
            if (r.isString()) return textOrder(l.asString(), r.asString());
            return textOrder(l.asString(), runtime::toString(r));
        case Value::Type::Object: {
            runtime::Object* o = l.asObject();
            if (o->kind() == runtime::Kind::EnumValue)
                return sameTagged(*static_cast<runtime::EnumValue*>(o), r) ? Order::Equal : Order::Unordered;
            if (o->kind() == runtime::Kind::Function)
                return runtime::sameFunction(l, r) ? Order::Equal : Order::Unordered;
            return r.asObject() == o ? Order::Equal : Order::Unordered;
        }
        case Value::Type::Null:
            break;
    }
    return Order::Unordered;
}

}  // namespace script::ops
