// Reflection over untyped values: the operations scripts, definitions, tweens, saves and
// by-name access are built on. Raw access (storage only) and property access (through
// get_x/set_x) are two modes and stay two.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Objects.h"
#include "runtime/Value.h"

namespace runtime {

// Any value raised as a failure. Caught by kind (`catch (const Failure&)`).
class Failure : public std::exception {
public:
    explicit Failure(Value v);
    const char* what() const noexcept override { return text_.c_str(); }
    const Value value;

private:
    std::string text_;
};
[[noreturn]] void raise(Value v);

// A failure from a bound on what script code may use (the steps of one evaluation, the size
// of one string or array). Scripts catch it as any failure; the interpreter it leaves adds
// its source and line to the text, once (then it is `located`).
class LimitFailure : public Failure {
public:
    explicit LimitFailure(std::string text, bool located = false);
    const bool located;
};

// The platform's own failure texts.
inline constexpr const char* kNullObjectReference = "Null Object Reference";
inline constexpr const char* kInvalidField = "Invalid field:";

// --- Conversions -----------------------------------------------------------------------
// Text: null "null", booleans "true"/"false", numbers in decimal (a whole Float without a
// fraction), strings themselves, objects their toString. The text forms inside one
// toString share a budget of maxValueBytes bytes of text: a value that holds another many
// times over (or itself) prints "..." where the budget ran out, rather than taking time and
// memory exponential in its nesting.
std::string toString(const Value& v);
// True inside a toString whose text budget is spent: a container's text form stops there.
bool textSpent();
std::string numberToString(double f);
// Numeric value: a number itself, a boolean 1 or 0, a string the number at the start of
// its text as atof reads it, anything else 0.
double toNumber(const Value& v);
// Integer value: an Int itself, a Float truncated toward zero (wrapping to 32 bits), a
// boolean 1 or 0, a string as atoi reads it, anything else 0.
int toInt(const Value& v);
// Float to Int truncating toward zero, wrapping like a 32-bit machine cast would.
int truncToInt(double f) noexcept;

// --- Classes ---------------------------------------------------------------------------
const Class* findClass(std::string_view fullName);
const Enum* findEnum(std::string_view fullName);
// The class of a value: the registered class of an object or string; null for null,
// booleans, numbers and anonymous records.
const Class* classOf(const Value& v);
// The full dotted name of the class of a value, or "" when it has none.
std::string className(const Value& v);
Ref<Object> createInstance(const Class& c, Args args);
Ref<Object> createEmptyInstance(const Class& c);
// Exact class, subclass, or interface.
bool isOfType(const Value& v, const Class& c);

// --- Fields ----------------------------------------------------------------------------
// A record's field names in insertion order; a class instance's declared instance data
// fields and its properties (names with get_/set_ accessors), in member order.
std::vector<std::string> fieldNames(const Value& v);
bool hasField(const Value& v, std::string_view name);
// Raw read: storage only. A missing field reads as null; a method as a bound function.
// Class and enumeration values read their statics and constructors.
Value getField(const Value& v, std::string_view name);
// Raw write: a record gains a field it lacked; an instance without such a field raises
// "Invalid field:" + name. Writing to null raises "Null Object Reference".
void setField(const Value& v, std::string_view name, const Value& value);
// Property read: get_<name> when the class has it, otherwise the raw field.
Value getProperty(const Value& v, std::string_view name);
// Property write: set_<name> when the class has it, otherwise the raw field.
void setProperty(const Value& v, std::string_view name, const Value& value);
bool deleteField(const Value& v, std::string_view name);

// --- Calls -----------------------------------------------------------------------------
// Calls a function value. The receiver of a bound method is bound into the value; the
// receiver argument is accepted for the callers that pass one. Calling null raises
// "Null Object Reference".
Value callFunction(const Value& receiver, const Value& fn, Args args);
// A function value that takes any number of arguments and hands them to `fn` as one array.
Ref<Function> makeVarArgs(std::function<Value(const Ref<Array>&)> fn);
// Two function values are the same function (bindings of one method to one object are).
bool sameFunction(const Value& a, const Value& b);
// A hash agreeing with sameFunction: values that are the same function hash alike.
std::size_t functionHash(const Value& v) noexcept;

}  // namespace runtime
