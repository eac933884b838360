// The entity and component lists of the reaction components are runtime arrays, so scripts
// and definitions read and write them by name as they are. A list written null by name reads
// as empty and is made again when something is added.
#pragma once

#include <algorithm>

#include "runtime/Objects.h"

namespace vesker::game::lists {

inline bool has(const runtime::Array* list, const runtime::Object* item) {
    return list && std::any_of(list->items.begin(), list->items.end(),
                               [item](const runtime::Value& v) { return v.heap() == item; });
}

inline bool empty(const runtime::Array* list) { return !list || list->items.empty(); }
inline int size(const runtime::Array* list) { return list ? list->length() : 0; }

inline runtime::Array& made(runtime::Ref<runtime::Array>& list) {
    if (!list) list = runtime::newArray();
    return *list;
}

inline void pushBack(runtime::Ref<runtime::Array>& list, runtime::Value v) { made(list).push(std::move(v)); }

inline void pushFront(runtime::Ref<runtime::Array>& list, runtime::Value v) {
    runtime::Array& a = made(list);
    a.push(runtime::Value());  // the length check
    std::move_backward(a.items.begin(), a.items.end() - 1, a.items.end());
    a.items.front() = std::move(v);
}

// Removes the first occurrence; false when there is none.
inline bool removeFirst(runtime::Array* list, const runtime::Object* item) {
    if (!list) return false;
    const auto it = std::find_if(list->items.begin(), list->items.end(),
                                 [item](const runtime::Value& v) { return v.heap() == item; });
    if (it == list->items.end()) return false;
    list->items.erase(it);
    return true;
}

}  // namespace vesker::game::lists
