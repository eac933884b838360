// The framework's lists link their elements through the elements' own `previous` and
// `next`. These are the list operations they share; the lists themselves add ordering and
// signals on top.
#pragma once

namespace ecs {

// Appends `e` after `last` (the list being empty when `first` is null).
template <class T>
void linkBack(T*& first, T*& last, T* e) {
    e->next = nullptr;
    e->previous = last;
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
}

// Takes `e` out of the list. `e` keeps its own links, so a walk standing on it goes on with
// its former `next`.
template <class T>
void unlink(T*& first, T*& last, T* e) {
    if (first == e) first = e->next;
    if (last == e) last = e->previous;
    if (e->previous) e->previous->next = e->next;
    if (e->next) e->next->previous = e->previous;
}

// Empties the list from the head, clearing each element's links, then calls each(e).
template <class T, class F>
void unlinkAll(T*& first, T*& last, F each) {
    while (first) {
        T* e = first;
        first = e->next;
        e->previous = nullptr;
        e->next = nullptr;
        each(e);
    }
    last = nullptr;
}

}  // namespace ecs
