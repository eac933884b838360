/*
 * Looks up fields in untyped values and reports those of the wrong type. A value that is neither a
 * record nor a string map acts as one without fields, so callers need no check first.
 */
#include "runtime/Content.h"

#include "runtime/Trace.h"

namespace runtime {

void traceMisfit(std::string_view where, std::string_view key, const Value& got, std::string_view expected) {
    std::string value;
    // Quotes keep the text "5" distinct from the number 5 in the trace.
    if (got.isString())
        value = "\"" + got.asString() + "\"";
    else if (got.isObject())
        value = got.is(Kind::Record) ? "a record" : withArticle(classOf(got) ? classOf(got)->shortName() : "object");
    else
        value = toString(got);
    TRACE("WARNING: " + std::string(where) + ": " + std::string(key) + " should be " + std::string(expected) +
          ", not " + value);
}

namespace content {

void Reader::misfit(std::string_view key, const Value& got, std::string_view expected) {
    for (const std::string& k : traced)
        if (k == key) return;
    traced.emplace_back(key);
    traceMisfit(where, key, got, expected);
}

Value get(const Value& record, std::string_view key) {
    if (auto* r = record.as<Record>()) return r->get(key);
    if (auto* m = record.as<StringMap>()) {
        // An entry stored as null and a missing one both read as null; has() tells them apart.
        const Value* v = m->map.find(key);
        return v ? *v : Value();
    }
    return Value();
}

bool has(const Value& record, std::string_view key) {
    if (auto* r = record.as<Record>()) return r->has(key);
    if (auto* m = record.as<StringMap>()) return m->map.contains(key);
    return false;
}

}  // namespace content
}  // namespace runtime
