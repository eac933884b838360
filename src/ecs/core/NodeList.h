// The node list of one node class: one node for every entity in the engine that carries all
// the node class's components, kept up to date by the class's family.
//
// The list is intrusive (the links live in the nodes) and stays walkable while nodes leave
// it: `remove` leaves the removed node's own links as they were, so a walk standing on it goes
// on with its former `next`. `nodeAdded` and `nodeRemoved` are dispatched after the list has
// changed. The list checks nothing: nodes passed in must belong to it (to no container, for
// `add`).
//
// Sorting takes a comparator (a, b) -> int: zero or less lets a stay before b, positive puts
// a after b. `insertionSort` is stable; `mergeSort` is not in general (see `merge`).
#pragma once

#include <deque>

#include "ecs/GenericListIterator.h"
#include "ecs/core/Node.h"
#include "ecs/signals/Signal.h"

namespace ecs::core {

class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    void add(Node* node);
    void remove(Node* node);
    // Unlinks the nodes from the head one by one, clearing their links, dispatching
    // `nodeRemoved` for each in list order.
    void removeAll();
    bool empty() const noexcept { return head == nullptr; }
    GenericListIterator<Node> iterator() const noexcept { return GenericListIterator<Node>(head); }
    // Exchanges the places of two nodes of this list. No signal.
    void swap(Node* node1, Node* node2);

    template <class Compare>
    void insertionSort(Compare&& sortFunction);
    template <class Compare>
    void mergeSort(Compare&& sortFunction);
    // Merges two null-terminated chains; ties go to the first chain.
    template <class Compare>
    Node* merge(Node* head1, Node* head2, Compare&& sortFunction);

    Node* head = nullptr;
    Node* tail = nullptr;
    signals::Signal1<Node*> nodeAdded;
    signals::Signal1<Node*> nodeRemoved;
};

// Range-for over a node list as nodes of class N. The next node is read after the body ran,
// so the body may remove the node it stands on.
template <class N>
class NodesOf {
public:
    explicit NodesOf(const NodeList& list) : head_(list.head) {}
    class iterator {
    public:
        explicit iterator(Node* n) : node_(n) {}
        N* operator*() const { return static_cast<N*>(node_); }
        iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const iterator& o) const { return node_ != o.node_; }

    private:
        Node* node_;
    };
    iterator begin() const { return iterator(head_); }
    iterator end() const { return iterator(nullptr); }

private:
    Node* head_;
};

template <class Compare>
void NodeList::insertionSort(Compare&& sortFunction) {
    if (head == tail) return;
    Node* remains = head->next;
    for (Node* node = remains; node; node = remains) {
        remains = node->next;
        Node* other = node->previous;
        while (other && sortFunction(node, other) < 0) other = other->previous;
        if (other == node->previous) continue;  // already in place
        // Unlink.
        if (node == tail) tail = node->previous;
        node->previous->next = node->next;
        if (node->next) node->next->previous = node->previous;
        if (other) {
            node->next = other->next;
            node->previous = other;
            other->next->previous = node;  // other is not the tail: node came after it
            other->next = node;
        } else {
            node->next = head;
            head->previous = node;
            node->previous = nullptr;
            head = node;
        }
    }
}

template <class Compare>
void NodeList::mergeSort(Compare&& sortFunction) {
    if (head == tail) return;
    std::deque<Node*> runs;
    Node* start = head;
    while (start) {
        Node* end = start;
        while (end->next && sortFunction(end, end->next) <= 0) end = end->next;
        Node* after = end->next;
        start->previous = nullptr;
        end->next = nullptr;
        runs.push_back(start);
        start = after;
    }
    while (runs.size() > 1) {
        Node* a = runs.front();
        runs.pop_front();
        Node* b = runs.front();
        runs.pop_front();
        runs.push_back(merge(a, b, sortFunction));
    }
    head = runs.front();
    Node* last = head;
    while (last->next) last = last->next;
    tail = last;
}

template <class Compare>
Node* NodeList::merge(Node* head1, Node* head2, Compare&& sortFunction) {
    Node* first;
    if (sortFunction(head1, head2) > 0) {
        first = head2;
        head2 = head2->next;
    } else {
        first = head1;
        head1 = head1->next;
    }
    Node* last = first;
    while (head1 && head2) {
        Node* take;
        if (sortFunction(head1, head2) > 0) {
            take = head2;
            head2 = head2->next;
        } else {
            take = head1;
            head1 = head1->next;
        }
        last->next = take;
        take->previous = last;
        last = take;
    }
    Node* rest = head1 ? head1 : head2;
    last->next = rest;
    if (rest) rest->previous = last;
    first->previous = nullptr;
    return first;
}

}  // namespace ecs::core
