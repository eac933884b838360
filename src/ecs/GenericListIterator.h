// Walks an intrusive list through its elements' `next` links: the system list, node lists
// and the engine's entity list hand one out. It keeps no reference to the list, only to the
// element it returned last, so an element unlinked while it is the current one still leads
// the walk on through its own (untouched) `next`.
#pragma once

namespace ecs {

template <class T>
class GenericListIterator {
public:
    explicit GenericListIterator(T* head) noexcept : head_(head) {}

    bool hasNext() const noexcept { return started_ ? previous_->next != nullptr : head_ != nullptr; }
    T* next() noexcept {
        previous_ = started_ ? previous_->next : head_;
        started_ = true;
        return previous_;
    }

private:
    T* head_;
    T* previous_ = nullptr;
    bool started_ = false;
};

}  // namespace ecs
