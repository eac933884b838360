#include "ecs/signals/SignalBase.h"

#include "ecs/IntrusiveList.h"

namespace ecs::signals {

namespace {
void deleteForward(ListenerNode* node) {
    while (node) {
        ListenerNode* next = node->next;
        delete node;
        node = next;
    }
}
}  // namespace

SignalBase::~SignalBase() {
    deleteForward(head);
    deleteForward(toAddHead);
}

ListenerNode* SignalBase::getNode(const Listener& listener) const {
    for (ListenerNode* n = head; n; n = n->next)
        if (n->listener.sameAs(listener)) return n;
    for (ListenerNode* n = toAddHead; n; n = n->next)
        if (n->listener.sameAs(listener)) return n;
    return nullptr;
}

void SignalBase::addNode(ListenerNode* node) {
    if (node->listener.kind() == Listener::Kind::Value) track();
    if (dispatching())
        linkBack(toAddHead, toAddTail, node);
    else
        linkBack(head, tail, node);
    ++numListeners;
}

void SignalBase::subscribe(const Listener& listener, bool once) {
    if (listener.empty() || nodeExists(listener)) return;
    ListenerNode* node = listenerNodePool.get();
    node->listener = listener;
    node->once = once;
    addNode(node);
}

void SignalBase::unsubscribe(const Listener& listener) {
    if (ListenerNode* node = getNode(listener)) removeNode(node);
}

void SignalBase::removeNode(ListenerNode* node) {
    if (node == head) head = node->next;
    if (node == tail) tail = node->previous;
    if (node == toAddHead) toAddHead = node->next;
    if (node == toAddTail) toAddTail = node->previous;
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    // The node keeps its own `next`: a dispatch standing on it steps on from there.
    if (dispatching())
        listenerNodePool.cache(node);
    else
        listenerNodePool.dispose(node);
    --numListeners;
}

void SignalBase::removeAll() {
    while (head) {
        ListenerNode* node = head;
        head = node->next;
        if (dispatching()) {
            // A dispatch standing on this node stops here (no successor), and the node is not
            // handed out again before the dispatch has ended.
            node->next = nullptr;
            listenerNodePool.cache(node);
        } else {
            listenerNodePool.dispose(node);
        }
    }
    while (toAddHead) {
        ListenerNode* node = toAddHead;
        toAddHead = node->next;
        listenerNodePool.dispose(node);
    }
    tail = nullptr;
    toAddTail = nullptr;
    numListeners = 0;
}

void SignalBase::endDispatch() noexcept {
    if (--dispatchDepth_ > 0) return;
    if (toAddHead) {
        if (tail) {
            tail->next = toAddHead;
            toAddHead->previous = tail;
        } else {
            head = toAddHead;
        }
        tail = toAddTail;
        toAddHead = nullptr;
        toAddTail = nullptr;
    }
    listenerNodePool.releaseCache();
}

}  // namespace ecs::signals
