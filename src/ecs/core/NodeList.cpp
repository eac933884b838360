#include "ecs/core/NodeList.h"

namespace ecs::core {

void NodeList::add(Node* node) {
    node->next = nullptr;
    node->previous = tail;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    nodeAdded.dispatch(node);
}

void NodeList::remove(Node* node) {
    if (head == node) head = node->next;
    if (tail == node) tail = node->previous;
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    nodeRemoved.dispatch(node);
}

void NodeList::removeAll() {
    while (head) {
        Node* node = head;
        head = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        nodeRemoved.dispatch(node);
    }
    tail = nullptr;
}

void NodeList::swap(Node* node1, Node* node2) {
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
    if (node1->previous) node1->previous->next = node1;
    if (node2->previous) node2->previous->next = node2;
    if (node1->next) node1->next->previous = node1;
    if (node2->next) node2->next->previous = node2;
}

}  // namespace ecs::core
