// Array, list and map helpers used all over the engine and the game: random choices for AI
// and spawning, membership tests, case-insensitive name sorting, a map's values as an array.
//
// Each operation comes for typed containers (std::vector, std::list, standard maps) and for
// the untyped runtime containers. Reading an index at or past the end of an array gives
// "null": a null Value, a null pointer or reference, or a default value for element types
// that have no null. Random numbers come from the game's one random source.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/Objects.h"

namespace tarnwick::util {

namespace detail {
// Element types whose default value is a null.
template <class T>
inline constexpr bool kNullable = std::is_pointer_v<T>;
template <>
inline constexpr bool kNullable<runtime::Value> = true;
template <class T>
inline constexpr bool kNullable<runtime::Ref<T>> = true;
}  // namespace detail

class ArrayUtils {
public:
    // The core of the random picks: 0 for fewer than 2 elements (without drawing a number);
    // otherwise ⌊r · limit⌋, r uniform in [0, 1), limit the length when negative. A limit
    // above the length can give an index past the end.
    static int pickRandomIndex(int length, int limit) noexcept;

    template <class C>
    requires requires(const C& c) { c.size(); }
    static int pickRandomIndex(const C& array, int limit = -1) {
        return pickRandomIndex(static_cast<int>(array.size()), limit);
    }
    static int pickRandomIndex(const runtime::Array& array, int limit = -1) {
        return pickRandomIndex(array.length(), limit);
    }

    // A random element among the first `limit` (default: all); null for a null or empty
    // array, and for a drawn index past the end.
    template <class T>
    static T pickAtRandom(const std::vector<T>& array, int limit = -1);
    template <class T>
    static T pickAtRandom(const std::vector<T>* array, int limit = -1) {
        return array ? pickAtRandom(*array, limit) : T{};
    }
    static runtime::Value pickAtRandom(const runtime::Array& array, int limit = -1);
    static runtime::Value pickAtRandom(const runtime::Array* array, int limit = -1) {
        return array ? pickAtRandom(*array, limit) : runtime::Value();
    }

    // Whether item is among the first `count` elements (default: all). Past the end an
    // element reads as null, so a null item is found when count exceeds the length.
    template <class T, class U>
    static bool inArray(const U& item, const std::vector<T>& array, int count = -1);
    // Untyped: the same object, equal numbers or equal text, or both null.
    static bool inArray(const runtime::Value& item, const runtime::Array& array, int count = -1);

    // Compares the lower-case forms (ASCII letters lowered) by character codes: −1, 0 or 1.
    static int alphabeticalSort(std::string_view a, std::string_view b) noexcept;
    // alphabeticalSort(a, b) < 0, for std::sort.
    static bool alphabeticalLess(std::string_view a, std::string_view b) noexcept {
        return alphabeticalSort(a, b) < 0;
    }

    // Whether a list holds item: strings by text, objects by identity (pointers, Refs).
    template <class List, class T>
    static bool listContains(const List& list, const T& item);
    static bool listContains_String(const std::list<std::string>& list, std::string_view item) {
        return listContains(list, item);
    }
    static bool listContains_String(const runtime::List& list, std::string_view item);
    template <class List, class Entity>
    static bool listContains_ecs_core_Entity(const List& list, const Entity& entity) {
        return listContains(list, entity);
    }
    template <class List, class Hotspot>
    static bool listContains_tarnwick_engine_navigation_HotspotComponent(const List& list,
                                                                         const Hotspot& hotspot) {
        return listContains(list, hotspot);
    }

    // A new array of the map's values in its iteration order (keys dropped, duplicates kept).
    template <class Map>
    requires requires { typename Map::mapped_type; }
    static std::vector<typename Map::mapped_type> getMapValuesArray(const Map& map);
    static runtime::Ref<runtime::Array> getMapValuesArray(const runtime::StringMap& map);
    static runtime::Ref<runtime::Array> getMapValuesArray(const runtime::IntMap& map);
    static runtime::Ref<runtime::Array> getMapValuesArray(const runtime::ObjectMap& map);
};

// --- Templates ---------------------------------------------------------------------------

template <class T>
T ArrayUtils::pickAtRandom(const std::vector<T>& array, int limit) {
    if (array.empty()) return T{};
    const int i = pickRandomIndex(array, limit);
    return i >= 0 && static_cast<std::size_t>(i) < array.size() ? array[static_cast<std::size_t>(i)] : T{};
}

template <class T, class U>
bool ArrayUtils::inArray(const U& item, const std::vector<T>& array, int count) {
    const auto length = static_cast<long long>(array.size());
    const long long n = count < 0 ? length : count;
    if (n < 1) return false;
    for (long long i = 0; i < n && i < length; ++i)
        if (array[static_cast<std::size_t>(i)] == item) return true;
    if constexpr (detail::kNullable<T>)
        return n > length && item == T{};
    else
        return false;
}

template <class List, class T>
bool ArrayUtils::listContains(const List& list, const T& item) {
    for (const auto& element : list)
        if (element == item) return true;
    return false;
}

template <class Map>
requires requires { typename Map::mapped_type; }
std::vector<typename Map::mapped_type> ArrayUtils::getMapValuesArray(const Map& map) {
    std::vector<typename Map::mapped_type> values;
    values.reserve(map.size());
    for (const auto& entry : map) values.push_back(entry.second);
    return values;
}

}  // namespace tarnwick::util
