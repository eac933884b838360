/*
 * Converts untyped values to text and numbers and reaches their members by name. getField and
 * setField look a name up on records, class values and instances, and getField on enumeration
 * types too; getProperty and setProperty try an accessor first and fall back on fields. Errors are
 * thrown as Failure, mostly through raise. The text forms share two per-thread counters, textDepth
 * and textBudget, which toString maintains and the objects' own toString methods consult through
 * textSpent.
 */
#include "runtime/Reflect.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace runtime {

// The text is taken from the stored value, because the parameter has been moved from by then.
Failure::Failure(Value v) : value(std::move(v)), text_(toString(value)) {}

void raise(Value v) { throw Failure(std::move(v)); }

LimitFailure::LimitFailure(std::string text, bool isLocated) : Failure(Value(std::move(text))), located(isLocated) {}

void raiseSizeLimit(const char* what, std::size_t size, const char* unit) {
    throw LimitFailure(std::string("Size limit exceeded: ") + what + " " + std::to_string(size) + " " + unit +
                       " is past the limit of " + std::to_string(maxValueBytes) + " bytes");
}

// Whole numbers below 1e15 are printed as integers, so 100000.0 gives "100000", where the shortest
// form would be "1e+05".
std::string numberToString(double f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    if (f == std::trunc(f) && std::fabs(f) < 1e15) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(f));
        std::string s(buf, r.ptr);
        // The cast to an integer loses the sign of negative zero, so it is put back here.
        if (f == 0 && std::signbit(f)) s = "-0";
        return s;
    }
    char buf[32];
    // Without a format, to_chars writes the shortest text that reads back as the same double, so
    // 0.1 stays "0.1"; 32 bytes are enough for any double.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

namespace {
// Nesting depth of toString calls on this thread: a value that contains itself prints "..."
// where it recurs past the limit instead of recursing forever.
thread_local int textDepth = 0;
constexpr int kMaxTextDepth = 64;
// The bytes of text the forms inside the outermost toString may still add.
thread_local std::size_t textBudget = 0;
// Counts one object form for as long as it is being built. The outermost one refills the budget,
// so each top-level text starts with maxValueBytes; the destructor restores the depth when an
// exception passes too.
struct TextDepth {
    TextDepth() {
        if (textDepth++ == 0) textBudget = maxValueBytes;
    }
    ~TextDepth() { --textDepth; }
};

std::string plainText(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null: return "null";
        case Value::Type::Bool: return v.asBool() ? "true" : "false";
        case Value::Type::Int: return std::to_string(v.asInt());
        case Value::Type::Float: return numberToString(v.asFloat());
        case Value::Type::String: return v.asString();
        case Value::Type::Object: {
            // Tested before the count goes up, so 64 objects may nest and the next one prints
            // "...".
            if (textDepth >= kMaxTextDepth) return "...";
            TextDepth depth;
            return v.asObject()->toString();
        }
    }
    return "null";
}
}  // namespace

// The depth test matters because a spent budget stays at 0 after the outermost form ends, and the
// next top-level text must not be cut by it.
bool textSpent() { return textDepth > 0 && textBudget == 0; }

// Inside an object form, every text is charged to the budget once. For the element [c], c pays 1
// byte; the form is 3 bytes long and 1 is already paid, so it pays 2. The outermost text is not
// charged, since the depth is back at 0 by then. Both uses of min keep the unsigned subtractions
// from wrapping.
std::string toString(const Value& v) {
    if (textSpent()) return "...";
    const std::size_t before = textBudget;
    std::string text = plainText(v);
    if (textDepth > 0) {
        // Each text form pays for the bytes it adds to what the forms inside it paid for.
        const std::size_t own = text.size() - std::min(text.size(), before - textBudget);
        textBudget -= std::min(own, textBudget);
    }
    return text;
}

// A string counts by its leading number, "12px" giving 12 and "abc" 0. Null and objects give 0.
double toNumber(const Value& v) {
    switch (v.type()) {
        case Value::Type::Int: return v.asInt();
        case Value::Type::Float: return v.asFloat();
        case Value::Type::Bool: return v.asBool() ? 1 : 0;
        case Value::Type::String: return std::atof(v.asString().c_str());
        default: return 0;
    }
}

// Drops the fraction, then keeps the low 32 bits: -2.7 gives -2 and 4294967297.0 gives 1. NaN,
// infinities and magnitudes from 9.2e18 up give 0, as casting a value beyond int64 would be
// undefined.
int truncToInt(double f) noexcept {
    if (!std::isfinite(f)) return 0;
    double t = std::trunc(f);
    // Wrap into 32 bits the way integer hardware does for values in range of int64.
    if (std::fabs(t) < 9.2e18) return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(t)));
    return 0;
}

int toInt(const Value& v) {
    switch (v.type()) {
        case Value::Type::Int: return v.asInt();
        case Value::Type::Float: return truncToInt(v.asFloat());
        case Value::Type::Bool: return v.asBool() ? 1 : 0;
        case Value::Type::String: {
            // atoi's reading, without its undefined behaviour out of range: the digits wrap
            // into 32 bits.
            errno = 0;
            // "4294967298" gives 2. Digits beyond int64 are first clamped by strtoll, so a huge
            // positive number ends as -1.
            long long n = std::strtoll(v.asString().c_str(), nullptr, 10);
            return static_cast<int>(static_cast<std::uint32_t>(n));
        }
        default: return 0;
    }
}

const Class* findClass(std::string_view fullName) { return Registry::instance().findClass(fullName); }
const Enum* findEnum(std::string_view fullName) { return Registry::instance().findEnum(fullName); }

// Null for a value without a heap object and also for a record, which has no class; callers must
// test for it.
const Class* classOf(const Value& v) {
    Object* o = v.heap();
    return o ? o->getClass() : nullptr;
}

std::string className(const Value& v) {
    const Class* c = classOf(v);
    return c ? c->name() : std::string();
}

Ref<Object> createInstance(const Class& c, Args args) { return c.construct(args); }
Ref<Object> createEmptyInstance(const Class& c) { return c.createEmpty(); }

bool isOfType(const Value& v, const Class& c) {
    const Class* own = classOf(v);
    return own && (own->isSubclassOf(c) || own->implements(c));
}

// Lists a record's keys in insertion order. For an instance, accessors count as fields under their
// bare name, so get_width and set_width together give "width" once. Other values give an empty
// list.
std::vector<std::string> fieldNames(const Value& v) {
    std::vector<std::string> out;
    if (auto* r = v.as<Record>()) {
        for (const auto& e : r->fields.entries()) out.push_back(e.first);
        return out;
    }
    Object* o = v.asObject();
    if (!o || o->kind() != Kind::Instance) return out;
    auto add = [&out](std::string_view n) {
        for (const auto& have : out)
            if (have == n) return;
        out.emplace_back(n);
    };
    for (const Member* m : o->getClass()->members()) {
        if (m->kind == Member::Kind::Field)
            add(m->name);
        else if (m->name.starts_with("get_") || m->name.starts_with("set_"))
            add(std::string_view(m->name).substr(4));
    }
    return out;
}

// On an instance this is true for methods as well as data fields.
bool hasField(const Value& v, std::string_view name) {
    if (auto* r = v.as<Record>()) return r->has(name);
    const Class* c = classOf(v);
    return c && c->findMember(name);
}

namespace {
Value readStatic(const Class& c, std::string_view name) {
    const StaticMember* s = c.findStatic(name);
    if (!s) return Value();
    // A static with a reader gives its current value; any other is wrapped as a function holding
    // its own copy of the callable.
    if (s->read) return s->read();
    auto call = s->call;
    return Value(newFunction([call](Args a) { return call(a); }));
}

// An enumeration is a closed set: a name that is none of its constructors is a failure.
Value readEnumConstructor(const Enum& e, std::string_view name) {
    int i = e.indexOf(name);
    if (i < 0) raise(Value("No such constructor " + e.name() + "." + std::string(name)));
    // A constructor without arguments is a finished value; one with arguments is read as a
    // function that builds the value when called.
    if (e.constructors()[i].arity == 0) return Value(e.create(i));
    // Capturing a pointer avoids copying the enumeration, which must therefore outlive the
    // function value.
    const Enum* ep = &e;
    return Value(newFunction([ep, i](Args a) { return Value(ep->create(i, std::vector<Value>(a.begin(), a.end()))); }));
}

// Every read of a method makes a new BoundMethod, so two reads are different objects and have to
// be compared with sameFunction.
Value readMember(Object& o, const Member& m) {
    if (m.kind == Member::Kind::Field) return m.read(o);
    return Value(make<BoundMethod>(Ref<Object>(&o), m));
}

// Raises for an unknown name, for a method and for a field without a writer.
void writeMember(Object& o, const Member* m, std::string_view name, const Value& value) {
    if (!m || m->kind != Member::Kind::Field || !m->write) raise(Value(std::string(kInvalidField) + std::string(name)));
    m->write(o, value);
}
}  // namespace

// An unknown name reads as null, except on an enumeration type, where it raises. No getter is run
// here; that is left to getProperty.
Value getField(const Value& v, std::string_view name) {
    Object* o = v.heap();
    if (!o) return Value();
    switch (o->kind()) {
        case Kind::Record: return static_cast<Record*>(o)->get(name);
        case Kind::ClassValue: return readStatic(static_cast<ClassValue*>(o)->cls, name);
        case Kind::EnumType: return readEnumConstructor(static_cast<EnumTypeValue*>(o)->type, name);
        default: break;
    }
    const Class* c = o->getClass();
    const Member* m = c ? c->findMember(name) : nullptr;
    return m ? readMember(*o, *m) : Value();
}

// Unlike reading, writing to a value without a heap object raises. A record gains a field it
// lacks, while classes and instances accept only names they declare as writable.
void setField(const Value& v, std::string_view name, const Value& value) {
    Object* o = v.heap();
    if (!o) raise(Value(kNullObjectReference));
    if (o->kind() == Kind::Record) {
        static_cast<Record*>(o)->set(name, value);
        return;
    }
    if (o->kind() == Kind::ClassValue) {
        const StaticMember* s = static_cast<ClassValue*>(o)->cls.findStatic(name);
        if (!s || !s->write) raise(Value(std::string(kInvalidField) + std::string(name)));
        s->write(value);
        return;
    }
    const Class* c = o->getClass();
    writeMember(*o, c ? c->findMember(name) : nullptr, name, value);
}

// Records and other objects without a class have no accessors and go straight to getField.
Value getProperty(const Value& v, std::string_view name) {
    Object* o = v.heap();
    if (!o || o->kind() == Kind::Record || !o->getClass()) return getField(v, name);
    const Class::PropertySlot& slot = o->getClass()->property(name);
    if (slot.getter) return slot.getter->call(*o, {});
    return getField(v, name);
}

void setProperty(const Value& v, std::string_view name, const Value& value) {
    Object* o = v.heap();
    if (!o || o->kind() == Kind::Record || !o->getClass()) return setField(v, name, value);
    const Class::PropertySlot& slot = o->getClass()->property(name);
    if (slot.setter) {
        // The span covers the caller's value without copying it and is valid only during the call.
        slot.setter->call(*o, std::span(&value, 1));
        return;
    }
    // With no setter, a property lacking a writable field raises here, so one that has only a
    // getter cannot be assigned.
    writeMember(*o, slot.field, name, value);
}

// False when the value is no record or lacks the name; instances cannot lose fields.
bool deleteField(const Value& v, std::string_view name) {
    auto* r = v.as<Record>();
    return r && r->remove(name);
}

// The first argument is ignored, because a function value already carries its receiver.
Value callFunction(const Value&, const Value& fn, Args args) {
    auto* f = fn.as<Function>();
    if (!f) raise(Value(kNullObjectReference));
    Ref<Function> keep(f);  // the call may drop the last other reference
    return f->call(args);
}

// Each call packs its arguments into a new array, so fn may keep or change it without affecting
// the caller's list.
Ref<Function> makeVarArgs(std::function<Value(const Ref<Array>&)> fn) {
    return newFunction([fn = std::move(fn)](Args a) { return fn(newArray(std::vector<Value>(a.begin(), a.end()))); });
}

// Two bindings of one method to one object are the same here although they are separate objects.
// If either side is no function, plain equality decides.
bool sameFunction(const Value& a, const Value& b) {
    auto* fa = a.as<Function>();
    auto* fb = b.as<Function>();
    if (!fa || !fb) return a == b;
    return fa->sameAs(*fb);
}

// Has to agree with sameFunction: values it calls the same must hash alike. Sharing 0 among the
// non-objects costs collisions but keeps that rule.
std::size_t functionHash(const Value& v) noexcept {
    if (auto* f = v.as<Function>()) return f->identityHash();
    // Other values are the same by ==: objects by identity; the rest share one hash.
    return v.isObject() ? std::hash<const void*>{}(v.asObject()) : 0;
}

}  // namespace runtime
