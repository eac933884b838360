// Copying and merging of untyped values by field name. These rules are relied on by the
// steering parameters, the save data and the hover animation: which values are shared,
// which are copied, and how deep. (Entity definitions merge by rules of their own.)
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"
#include "runtime/fwd.h"

namespace tarnwick::util {

class ObjectUtils {
public:
    // The text after the last "." of the class's full name; a name without "." whole.
    static std::string getClassNameWithoutPackage(const runtime::Class& c);
    static std::string getClassNameWithoutPackage(std::string_view fullName);
    // For each field the target lists, takes the source's value of that name when the source
    // has one, through the target's property setter. A field the target cannot write (a
    // property with a getter only) is passed over.
    static void setPropertiesFromObject(const runtime::Value& target, const runtime::Value& source);
    // One level: arrays get a new array of the same elements, other objects (but strings) a
    // new anonymous object of the same fields; values are shared.
    static runtime::Value copy(const runtime::Value& v);
    // A full copy sharing nothing mutable with the source. Class instances are created
    // without running their constructor and filled raw.
    static runtime::Value deepCopy(const runtime::Value& v);
    // A new value: copy(base) with each field of overrides merged in, recursively.
    static runtime::Value merge(const runtime::Value& base, const runtime::Value& overrides);
};

}  // namespace tarnwick::util
