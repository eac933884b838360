/*
 * Changes the list's links and reports arrivals and departures through the two signals. Adding,
 * removing and clearing go through the shared intrusive-list helpers, whereas exchanging two
 * places rewires the links by hand and stays silent.
 */
#include "ecs/core/NodeList.h"

#include "ecs/IntrusiveList.h"

namespace ecs::core {

void NodeList::add(Node* node) {
    linkBack(head, tail, node);
    nodeAdded.dispatch(node);
}

void NodeList::remove(Node* node) {
    unlink(head, tail, node);
    nodeRemoved.dispatch(node);
}

void NodeList::removeAll() {
    unlinkAll(head, tail, [this](Node* node) { nodeRemoved.dispatch(node); });
}

void NodeList::swap(Node* node1, Node* node2) {
    // Adjacent nodes need their own cases, since a plain exchange of links would leave each
    // pointing at itself. In A B C D, swapping B and C makes C's links A and B, and B's links C
    // and D.
    if (node1->previous == node2) {
        node1->previous = node2->previous;
        node2->previous = node1;
        node2->next = node1->next;
        node1->next = node2;
    } else if (node2->previous == node1) {
        node2->previous = node1->previous;
        node1->previous = node2;
        node1->next = node2->next;
        node2->next = node1;
    } else {
        std::swap(node1->previous, node2->previous);
        std::swap(node1->next, node2->next);
    }
    if (head == node1)
        head = node2;
    else if (head == node2)
        head = node1;
    if (tail == node1)
        tail = node2;
    else if (tail == node2)
        tail = node1;
    // Both nodes' own links are final by now, so their neighbours can be pointed back at them.
    if (node1->previous) node1->previous->next = node1;
    if (node2->previous) node2->previous->next = node2;
    if (node1->next) node1->next->previous = node1;
    if (node2->next) node2->next->previous = node2;
}

}  // namespace ecs::core
