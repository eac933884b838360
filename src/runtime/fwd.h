// Forward declarations of the classes of runtime, for headers that only name them.
#pragma once

namespace runtime {
class Class;
class EnumValue;
class IntMap;
class Object;
class Record;
class StringMap;
}  // namespace runtime
