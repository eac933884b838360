// A small insertion-ordered map from names to values, for the handful of flags, timed flags
// and cooldowns an AI entity carries: a flat vector searched linearly, so reading and counting
// down allocates nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::engine::ai {

template <class V>
class NamedValues {
public:
    using Entry = std::pair<std::string, V>;

    V* find(std::string_view name) {
        for (auto& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    const V* find(std::string_view name) const {
        for (const auto& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    void set(std::string_view name, V value) {
        if (V* v = find(name)) {
            *v = std::move(value);
            return;
        }
        entries_.emplace_back(std::string(name), std::move(value));
    }
    bool remove(std::string_view name) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == name) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::vector<Entry>& entries() { return entries_; }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace tarnwick::engine::ai
