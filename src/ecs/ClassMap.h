// A map keyed by class, keeping its key classes in order of first insertion.
//
// It holds an entity's components, the merged component table of an entity definition and
// the component table of every node class. Classes are unique per full dotted name in the
// registry, so a key class stands for its full name: two components of one class always meet
// under one key. The maps hold a handful of keys, so look-ups walk the key list.
//
// The map owns its values as V owns them (Ref values hold their objects), never its keys.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ecs/SizeClassPool.h"
#include "runtime/Class.h"

namespace ecs {

template <class V>
class ClassMap {
public:
    using Key = const runtime::Class*;
    // Pooled storage: maps made and dropped with entities allocate nothing after warm-up.
    using KeyList = std::vector<Key, PoolAllocator<Key>>;
    using ValueList = std::vector<V, PoolAllocator<V>>;

    // The value under the class, or null.
    V* find(Key key) noexcept {
        std::size_t i = indexOf(key);
        return i == npos ? nullptr : &values_[i];
    }
    const V* find(Key key) const noexcept {
        std::size_t i = indexOf(key);
        return i == npos ? nullptr : &values_[i];
    }
    // The value under the class, or an empty V.
    V get(Key key) const {
        const V* v = find(key);
        return v ? *v : V();
    }
    // A new class goes to the end of the order; a present one keeps its place.
    void set(Key key, V value) {
        std::size_t i = indexOf(key);
        if (i != npos) {
            values_[i] = std::move(value);
            return;
        }
        if (keyList_.empty()) {
            // Most maps hold a handful of classes: one block each for the first four.
            keyList_.reserve(4);
            values_.reserve(4);
        }
        keyList_.push_back(key);
        values_.push_back(std::move(value));
    }
    bool exists(Key key) const noexcept { return indexOf(key) != npos; }
    // True when the class had an entry.
    bool remove(Key key) {
        std::size_t i = indexOf(key);
        if (i == npos) return false;
        keyList_.erase(keyList_.begin() + static_cast<std::ptrdiff_t>(i));
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    void clear() noexcept {
        keyList_.clear();
        values_.clear();
    }

    // The live key list, in order of first insertion.
    const KeyList& getKeys() const noexcept { return keyList_; }
    // The values in key order.
    const ValueList& values() const noexcept { return values_; }
    // For the cycle collector, which may take (null) a value in place.
    ValueList& valuesInPlace() noexcept { return values_; }
    std::size_t size() const noexcept { return keyList_.size(); }
    bool empty() const noexcept { return keyList_.empty(); }

    // Iterators over the keys and over the values, in key order. Each step reads the map as
    // it is at that moment.
    class KeyIterator {
    public:
        explicit KeyIterator(const ClassMap& m) : map_(m) {}
        bool hasNext() const noexcept { return at_ < map_.keyList_.size(); }
        Key next() noexcept { return map_.keyList_[at_++]; }

    private:
        const ClassMap& map_;
        std::size_t at_ = 0;
    };
    class ValueIterator {
    public:
        explicit ValueIterator(const ClassMap& m) : map_(m) {}
        bool hasNext() const noexcept { return at_ < map_.keyList_.size(); }
        V next() { return map_.get(map_.keyList_[at_++]); }

    private:
        const ClassMap& map_;
        std::size_t at_ = 0;
    };
    KeyIterator keys() const { return KeyIterator(*this); }
    ValueIterator iterator() const { return ValueIterator(*this); }

    // "{" then "full.class.Name => value text" entries joined by ", ", then "}".
    template <class ValueText>
    std::string toString(ValueText valueText) const {
        std::string out = "{";
        for (std::size_t i = 0; i < keyList_.size(); ++i) {
            if (i) out += ", ";
            out += keyList_[i] ? keyList_[i]->name() : std::string("null");
            out += " => ";
            out += valueText(values_[i]);
        }
        return out + "}";
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t indexOf(Key key) const noexcept {
        for (std::size_t i = 0; i < keyList_.size(); ++i)
            if (keyList_[i] == key) return i;
        return npos;
    }

    KeyList keyList_;
    ValueList values_;  // parallel to keyList_
};

}  // namespace ecs
