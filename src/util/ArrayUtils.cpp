/*
 * Implements the untyped half of the array helpers, plus the random pick and the text ordering
 * that the header's templates and inline wrappers build on. Map overloads share one template, and
 * random picks go through a single index function.
 */
#include "util/ArrayUtils.h"

#include <algorithm>

#include "runtime/Random.h"

namespace tarnwick::util {

namespace {
unsigned char lower(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

template <class Map>
runtime::Ref<runtime::Array> valuesOf(const Map& map) {
    auto values = runtime::newArray();
    values->items.reserve(map.map.size());
    // Values are copied in the order of entries(), so the result follows the map's own iteration
    // order.
    for (const auto& entry : map.map.entries()) values->items.push_back(entry.second);
    return values;
}
}  // namespace

int ArrayUtils::pickRandomIndex(int length, int limit) noexcept {
    if (length < 2) return 0;
    if (limit < 0) limit = length;
    // The cast truncates: limit 5 with a draw of 0.5 gives 2. A limit of 0 gives 0.
    return static_cast<int>(runtime::random() * limit);
}

runtime::Value ArrayUtils::pickAtRandom(const runtime::Array& array, int limit) {
    if (array.length() == 0) return {};
    return array.get(pickRandomIndex(array, limit));
}

bool ArrayUtils::inArray(const runtime::Value& item, const runtime::Array& array, int count) {
    return inArray(item, array.items, count);
}

int ArrayUtils::alphabeticalSort(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Comparing unsigned bytes puts non-ASCII bytes after ASCII ones, whatever the signedness
        // of char.
        const unsigned char ca = lower(a[i]);
        const unsigned char cb = lower(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With an equal common prefix the shorter text sorts first: "Ab" against "abc" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool ArrayUtils::listContains_String(const runtime::List& list, std::string_view item) {
    for (const runtime::Value& element : list.items)
        if (element.isString() && element.asString() == item) return true;
    return false;
}

runtime::Ref<runtime::Array> ArrayUtils::getMapValuesArray(const runtime::StringMap& map) {
    return valuesOf(map);
}
runtime::Ref<runtime::Array> ArrayUtils::getMapValuesArray(const runtime::IntMap& map) {
    return valuesOf(map);
}
runtime::Ref<runtime::Array> ArrayUtils::getMapValuesArray(const runtime::ObjectMap& map) {
    return valuesOf(map);
}

}  // namespace tarnwick::util
