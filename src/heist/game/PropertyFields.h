// A number property whose raw writes by name run its setter too, as its definition copy does:
// the field of the property's own name reads through the getter and writes through the setter.
#pragma once

#include <string>

#include "runtime/Bind.h"
#include "runtime/Reflect.h"

namespace vesker::game {

template <class T>
void setterField(runtime::ClassBuilder<T>& b, std::string name, double (T::*get)(), double (T::*set)(double)) {
    b.field(
        std::move(name), [get](T& c) { return runtime::Value((c.*get)()); },
        [set](T& c, const runtime::Value& v) { (c.*set)(runtime::fromValue<double>(v)); });
}

}  // namespace vesker::game
