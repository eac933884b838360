// The built-in heap objects: arrays, maps, linked lists, anonymous records, class and
// enumeration values, tagged (enumeration) values, function values, integer ranges and
// iterators.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Cycles.h"
#include "runtime/Value.h"

namespace runtime {

// The most bytes one string, or one array's elements, may take (a process-wide setting): a
// script that doubles a text or an array in a loop meets a LimitFailure (Reflect.h) here
// instead of exhausting memory.
inline std::size_t maxValueBytes = std::size_t{256} << 20;
// Raises "Size limit exceeded: <what> <size> <unit> is past the limit of <n> bytes".
[[noreturn]] void raiseSizeLimit(const char* what, std::size_t size, const char* unit);
inline void checkStringSize(std::size_t bytes) {
    if (bytes > maxValueBytes) [[unlikely]]
        raiseSizeLimit("a string of", bytes, "bytes");
}
inline void checkArrayLength(std::size_t length) {
    if (length > maxValueBytes / sizeof(Value)) [[unlikely]]
        raiseSizeLimit("an array of", length, "elements");
}

class Array final : public Object {
public:
    Array() = default;
    explicit Array(std::vector<Value> v) : items(std::move(v)) {}
    Kind kind() const noexcept override { return Kind::Array; }
    const Class* getClass() const noexcept override;
    std::string toString() const override;

    int length() const noexcept { return static_cast<int>(items.size()); }
    // Null outside the array.
    Value get(int i) const { return i >= 0 && i < length() ? items[i] : Value(); }
    // Writing past the end grows the array with nulls; a negative index does nothing.
    // Growing past maxValueBytes raises a LimitFailure.
    void set(int i, Value v);
    void push(Value v) {
        checkArrayLength(items.size() + 1);
        items.push_back(std::move(v));
    }

    std::vector<Value> items;
    TrackedLink tracked{this};
};

// Insertion-ordered map with hashed look-up. Removing keeps the order of the rest. A map of a
// few keys (most records: a component's parameters, a map object's fields) is searched along
// its entries and keeps no hash index; the index is made as the map grows past them.
template <class Key, class Hash = std::hash<Key>, class Eq = std::equal_to<>>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    // Up to this many keys a look-up walks the entries.
    static constexpr std::size_t kUnindexed = 8;

    template <class K>
    const Value* find(const K& k) const {
        const std::size_t i = indexOf(k);
        return i == npos ? nullptr : &entries_[i].second;
    }
    template <class K>
    Value* find(const K& k) {
        const std::size_t i = indexOf(k);
        return i == npos ? nullptr : &entries_[i].second;
    }
    template <class K>
    bool contains(const K& k) const { return indexOf(k) != npos; }
    void set(Key k, Value v) {
        const std::size_t i = indexOf(k);
        if (i != npos) {
            entries_[i].second = std::move(v);
            return;
        }
        if (indexed()) index_.emplace(k, entries_.size());
        entries_.emplace_back(std::move(k), std::move(v));
        if (!indexed() && entries_.size() > kUnindexed)
            for (std::size_t at = 0; at < entries_.size(); ++at) index_.emplace(entries_[at].first, at);
    }
    template <class K>
    bool remove(const K& k) {
        const std::size_t at = indexOf(k);
        if (at == npos) return false;
        if (indexed()) {
            index_.erase(index_.find(k));
            for (auto& [key, pos] : index_)
                if (pos > at) --pos;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    std::size_t size() const noexcept { return entries_.size(); }
    const std::vector<Entry>& entries() const noexcept { return entries_; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The index holds every key once the map has grown past kUnindexed keys, none before.
    bool indexed() const noexcept { return !index_.empty(); }
    template <class K>
    std::size_t indexOf(const K& k) const {
        if (indexed()) {
            auto it = index_.find(k);
            return it == index_.end() ? npos : it->second;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (Eq{}(entries_[i].first, k)) return i;
        return npos;
    }

    std::vector<Entry> entries_;
    std::unordered_map<Key, std::size_t, Hash, Eq> index_;
};

struct ObjectKeyHash {
    std::size_t operator()(const Ref<Object>& o) const noexcept { return std::hash<Object*>{}(o.get()); }
};

class StringMap final : public Object {
public:
    Kind kind() const noexcept override { return Kind::StringMap; }
    const Class* getClass() const noexcept override;
    std::string toString() const override;
    OrderedMap<std::string, StringHash> map;
    TrackedLink tracked{this};
};

class IntMap final : public Object {
public:
    Kind kind() const noexcept override { return Kind::IntMap; }
    const Class* getClass() const noexcept override;
    std::string toString() const override;
    OrderedMap<int> map;
    TrackedLink tracked{this};
};

// Keyed by object identity (enumeration values and class values included).
class ObjectMap final : public Object {
public:
    Kind kind() const noexcept override { return Kind::ObjectMap; }
    const Class* getClass() const noexcept override;
    std::string toString() const override;
    OrderedMap<Ref<Object>, ObjectKeyHash, std::equal_to<Ref<Object>>> map;
    TrackedLink tracked{this};
};

// A linked list of values (add at the end, push at the front).
class List final : public Object {
public:
    Kind kind() const noexcept override { return Kind::List; }
    const Class* getClass() const noexcept override;
    std::string toString() const override;
    std::list<Value> items;
    TrackedLink tracked{this};
};

// An anonymous object: named fields in insertion order.
class Record final : public Object {
public:
    Kind kind() const noexcept override { return Kind::Record; }
    const Class* getClass() const noexcept override { return nullptr; }
    std::string toString() const override;

    const Value* find(std::string_view name) const { return fields.find(name); }
    Value get(std::string_view name) const {
        const Value* v = fields.find(name);
        return v ? *v : Value();
    }
    bool has(std::string_view name) const { return fields.contains(name); }
    void set(std::string_view name, Value v) { fields.set(std::string(name), std::move(v)); }
    bool remove(std::string_view name) { return fields.remove(name); }
    std::size_t size() const noexcept { return fields.size(); }

    OrderedMap<std::string, StringHash> fields;
    TrackedLink tracked{this};
};

// A class as a value (what `Type.resolveClass` or an import gives).
class ClassValue final : public Object {
public:
    explicit ClassValue(const Class& c) : cls(c) {}
    static Ref<ClassValue> of(const Class& c);  // one shared value per class
    Kind kind() const noexcept override { return Kind::ClassValue; }
    const Class* getClass() const noexcept override;
    std::string toString() const override { return cls.name(); }
    const Class& cls;
};

// An enumeration type as a value.
class EnumTypeValue final : public Object {
public:
    explicit EnumTypeValue(const Enum& e) : type(e) {}
    static Ref<EnumTypeValue> of(const Enum& e);
    Kind kind() const noexcept override { return Kind::EnumType; }
    const Class* getClass() const noexcept override;
    std::string toString() const override { return type.name(); }
    const Enum& type;
};

// A tagged value: a constructor of an enumeration with its arguments. Immutable.
class EnumValue final : public Object {
public:
    EnumValue(const Enum& t, int i, std::vector<Value> a) : type(t), index(i), args(std::move(a)) {}
    Kind kind() const noexcept override { return Kind::EnumValue; }
    const Class* getClass() const noexcept override;
    // The type's text prefix and the constructor name, then "(" and the arguments' texts
    // joined by "," and ")" when it has arguments.
    std::string toString() const override;
    const std::string& ctorName() const { return type.constructors()[index].name; }
    const Enum& type;
    const int index;
    const std::vector<Value> args;
    TrackedLink tracked{this};
};

// A function value. Calls take the argument list; the receiver, where there is one, is
// bound into the function value.
class Function : public Object {
public:
    Kind kind() const noexcept override { return Kind::Function; }
    const Class* getClass() const noexcept override;
    std::string toString() const override { return "<function>"; }
    virtual Value call(Args args) = 0;
    // Sameness of function values: two bindings of one method to one object are the same.
    virtual bool sameAs(const Function& other) const noexcept { return this == &other; }
    // A hash of the identity sameAs compares: function values that are the same hash alike.
    virtual std::size_t identityHash() const noexcept { return std::hash<const void*>{}(this); }
};

class NativeFunction final : public Function {
public:
    using Fn = std::function<Value(Args)>;
    explicit NativeFunction(Fn f) : fn(std::move(f)) {}
    Value call(Args args) override { return fn(args); }
    Fn fn;
};

// A method of a class instance bound to that instance (holds it strongly).
class BoundMethod final : public Function {
public:
    BoundMethod(Ref<Object> t, const Member& m) : target(std::move(t)), method(m) {}
    Value call(Args args) override { return method.call(*target, args); }
    bool sameAs(const Function& other) const noexcept override {
        auto* o = dynamic_cast<const BoundMethod*>(&other);
        return o && o->target == target && &o->method == &method;
    }
    std::size_t identityHash() const noexcept override {
        return std::hash<const void*>{}(target.get()) * 31 + std::hash<const void*>{}(&method);
    }
    Ref<Object> target;
    const Member& method;
    TrackedLink tracked{this};
};

// Integer range [min, max): the value of the script's "..." operator.
class Range final : public Object {
public:
    Range(int lo, int hi) : min(lo), max(hi) {}
    Kind kind() const noexcept override { return Kind::Range; }
    const Class* getClass() const noexcept override;
    int min, max;
};

// An iterator offering hasNext and next, by name too.
class Iterator final : public Object {
public:
    Iterator(std::function<bool()> h, std::function<Value()> n) : hasNext(std::move(h)), next(std::move(n)) {}
    Kind kind() const noexcept override { return Kind::Iterator; }
    const Class* getClass() const noexcept override;
    std::function<bool()> hasNext;
    std::function<Value()> next;
};

// Shorthands.
inline Ref<Array> newArray(std::vector<Value> v = {}) { return make<Array>(std::move(v)); }
inline Ref<Record> newRecord() { return make<Record>(); }
Ref<Function> newFunction(NativeFunction::Fn fn);

}  // namespace runtime
