// The class and enumeration registry: what scripts, definitions, saves, tweens and by-name
// access can reach. Every class is registered explicitly (one registerXxxClasses() per
// subsystem, called at start-up).
//
// A class lists its members in order, inherited members first. A member is a data field
// (raw read and write) or a method (a call; read raw it is a bound function value).
// Properties follow the usual accessor convention: a property x has methods get_x and/or
// set_x, and may or may not have storage of its own under x. Raw access touches storage
// only; property access goes through get_x/set_x when the class has them (they are virtual
// in C++, so a subclass override runs) and falls back to the raw field.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Value.h"
#include "runtime/fwd.h"

namespace runtime {

using Args = std::span<const Value>;

// Held values of instances, for the cycle collector (runtime/Cycles.h).
using ValueVisitor = void (*)(Value& held, void* context);
using HeldValues = void (*)(Object& instance, ValueVisitor visit, void* context);

// The argument at `i`, or null past the end: a call may pass fewer arguments than declared.
inline const Value& argAt(Args a, std::size_t i) {
    static const Value null;
    return i < a.size() ? a[i] : null;
}

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringTable = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

struct Member {
    enum class Kind : std::uint8_t { Field, Method };
    std::string name;
    Kind kind = Kind::Field;
    // Field: read and write the storage. write may be empty for a read-only field.
    std::function<Value(Object&)> read;
    std::function<void(Object&, const Value&)> write;
    // Method: call on a receiver.
    std::function<Value(Object&, Args)> call;
    // Field whose storage holds a value (a `Value` or `Ref` member): visits it for the cycle
    // collector (runtime/Cycles.h). Empty for the others.
    std::function<void(Object&, ValueVisitor, void*)> hold;
};

// A static member: a field (read/write) or a function (call).
struct StaticMember {
    std::string name;
    std::function<Value()> read;
    std::function<void(const Value&)> write;
    std::function<Value(Args)> call;
};

class Class {
public:
    using Constructor = std::function<Ref<Object>(Args)>;
    using EmptyConstructor = std::function<Ref<Object>()>;

    Class(std::string fullName, const Class* base);

    const std::string& name() const noexcept { return name_; }
    // The text after the last "." of the full name, or the whole name.
    std::string_view shortName() const noexcept;
    const Class* base() const noexcept { return base_; }
    bool isInterface() const noexcept { return interface_; }

    // The members in order, inherited first, each name once (an override keeps the place
    // of the member it overrides).
    const std::vector<const Member*>& members() const;
    const Member* findMember(std::string_view name) const;
    const StaticMember* findStatic(std::string_view name) const;
    const std::vector<StaticMember>& statics() const noexcept { return statics_; }
    // The members this class itself declares, in registration order (overrides included).
    const std::vector<std::unique_ptr<Member>>& ownMembers() const noexcept { return own_; }
    const std::vector<const Class*>& interfaces() const noexcept { return interfaces_; }
    bool canCreateEmpty() const noexcept { return static_cast<bool>(empty_); }

    // For property access: the member to call for get_<name>/set_<name>, or the field.
    // Results are cached per name.
    struct PropertySlot {
        const Member* getter = nullptr;  // a method get_<name>
        const Member* setter = nullptr;  // a method set_<name>
        const Member* field = nullptr;   // storage under <name>
    };
    const PropertySlot& property(std::string_view name) const;

    bool isSubclassOf(const Class& other) const noexcept;  // itself counts
    bool implements(const Class& iface) const noexcept;

    bool canConstruct() const noexcept { return static_cast<bool>(ctor_); }
    Ref<Object> construct(Args args) const;
    // An instance whose own constructor body did not run (fields at their defaults).
    Ref<Object> createEmpty() const;

    // Building; used by ClassBuilder and the built-in classes.
    Member& addMember(Member m);
    void addStatic(StaticMember m);
    void setConstructor(Constructor c) { ctor_ = std::move(c); }
    void setEmptyConstructor(EmptyConstructor c) { empty_ = std::move(c); }
    void addInterface(const Class* iface) { interfaces_.push_back(iface); }
    // Declares storage of instances that holds values besides the fields (see
    // runtime/Cycles.h).
    void addHeldValues(HeldValues visit) { held_.push_back(visit); }
    // Whether instances hold values in fields or declared storage of this class or a base.
    bool declaresHeldValues() const;
    // Declares when an instance is held, for the moment, by a holder the collector does not see
    // (an entity by the engine it is in): the collector then takes it and all it reaches as
    // held from outside without walking them. A subclass inherits its base's test.
    using HeldOutside = bool (*)(const Object& instance);
    void setHeldOutside(HeldOutside test) { heldOutside_ = test; }
    bool isHeldOutside(const Object& instance) const {
        for (const Class* c = this; c; c = c->base_)
            if (c->heldOutside_) return c->heldOutside_(instance);
        return false;
    }
    // Visits the held values of the fields (each registered name once, as members() lists
    // them) and the declared storage of this class and its bases.
    void visitHeldValues(Object& instance, ValueVisitor visit, void* context) const;
    // The bytes of an instance's own C++ object (what holds its members), for the
    // collector's look-up of the signals inside it; empty for classes without one.
    using Storage = std::span<const std::byte> (*)(const Object& instance);
    void setStorage(Storage s) { storage_ = s; }
    std::span<const std::byte> storageOf(const Object& instance) const {
        return storage_ ? storage_(instance) : std::span<const std::byte>();
    }
    void markInterface() { interface_ = true; }

private:
    std::string name_;
    const Class* base_;
    bool interface_ = false;
    std::vector<std::unique_ptr<Member>> own_;
    std::vector<StaticMember> statics_;
    std::vector<const Class*> interfaces_;
    Constructor ctor_;
    EmptyConstructor empty_;
    std::vector<HeldValues> held_;
    Storage storage_ = nullptr;
    HeldOutside heldOutside_ = nullptr;
    mutable bool resolved_ = false;
    mutable std::vector<const Member*> all_;
    mutable std::vector<const Member*> holding_;  // the members of all_ whose storage holds a value
    mutable StringTable<const Member*> byName_;
    mutable StringTable<PropertySlot> slots_;
    void resolve() const;
};

// A registered enumeration: constructors by name and index, each with a number of
// arguments. Values of a constructor without arguments are shared.
class Enum {
public:
    struct Ctor {
        std::string name;
        int arity = 0;
    };
    Enum(std::string fullName, std::vector<Ctor> ctors);
    const std::string& name() const noexcept { return name_; }
    const std::vector<Ctor>& constructors() const noexcept { return ctors_; }
    int indexOf(std::string_view ctorName) const noexcept;  // -1 when absent
    // Builds the value of constructor `index` with `args`; the shared value when it has none.
    Ref<EnumValue> create(int index, std::vector<Value> args = {}) const;
    // What a value's text form starts with before its constructor name (empty by default;
    // "Axis." makes "Axis.x").
    const std::string& textPrefix() const noexcept { return textPrefix_; }
    void setTextPrefix(std::string prefix) { textPrefix_ = std::move(prefix); }

private:
    std::string name_;
    std::vector<Ctor> ctors_;
    std::vector<Ref<EnumValue>> shared_;
    std::string textPrefix_;
};

// The registry of classes and enumerations by full dotted name. A name is registered once:
// registering a second class or enumeration under a taken name stops the program in every
// build (caches and instances point at the first). Entries live until the program ends.
namespace detail {
// "pkg.Name" from a package and a C++ class name (qualified or not), for QUENDREL_DEFINE_CLASS.
std::string packagedName(std::string_view package, std::string_view cppName);
}  // namespace detail

class Registry {
public:
    static Registry& instance();
    Class& addClass(std::string fullName, const Class* base = nullptr);
    Enum& addEnum(std::string fullName, std::vector<Enum::Ctor> ctors);
    const Class* findClass(std::string_view fullName) const;
    const Enum* findEnum(std::string_view fullName) const;
    // Every registered class and enumeration, sorted by full name.
    std::vector<const Class*> allClasses() const;
    std::vector<const Enum*> allEnums() const;

private:
    StringTable<std::unique_ptr<Class>> classes_;
    StringTable<std::unique_ptr<Enum>> enums_;
};

}  // namespace runtime
