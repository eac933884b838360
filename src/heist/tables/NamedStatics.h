// The by-name view of a table class's statics: each entry becomes a static of the class, read
// by name and assignable by name, an assignment seen by every later reader.
//
// - Integer constants read as an Int; an assigned value is converted to an Int (one that is no
//   number is traced and changes nothing). The game's C++ code uses the constants of its
//   headers, which never change.
// - Value statics (records, groups) take whatever is assigned; the C++ readers read the
//   current value, so an assigned record replaces the table's for them too.
#pragma once

#include <span>

#include "runtime/Bind.h"

namespace vesker::tables {

struct NamedConstant {
    const char* name;
    int value;
};

struct NamedValue {
    const char* name;
    runtime::Value value;
};

template <class T>
void addNamedConstants(runtime::ClassBuilder<T>& b, std::span<NamedConstant> constants) {
    for (NamedConstant& c : constants)
        b.staticField(
            c.name, [&c] { return runtime::Value(c.value); },
            [&c, where = b.cls().name()](const runtime::Value& v) {
                if (runtime::fitsOrTrace<int>(v, where, c.name)) c.value = runtime::fromValue<int>(v);
            });
}

template <class T>
void addNamedValues(runtime::ClassBuilder<T>& b, std::span<NamedValue> values) {
    for (NamedValue& v : values)
        b.staticField(v.name, [&v] { return v.value; }, [&v](const runtime::Value& value) { v.value = value; });
}

}  // namespace vesker::tables
