/*
 * Keeps a signal's listeners in two doubly linked lists: the main one, which a dispatch walks, and
 * a queue for those added meanwhile. Subscribing hashes the listener once, looks for it in both
 * lists and then links a pooled node; removal finds the node the same way and hands it back to the
 * pool. The dispatch depth decides between list and queue and between parking a node and disposing
 * of it, so startDispatch and endDispatch have to be paired. The last endDispatch joins the queue
 * to the list and then releases the parked nodes.
 */
#include "ecs/signals/SignalBase.h"

#include <unordered_map>

#include "ecs/IntrusiveList.h"

namespace ecs::signals {

// The nodes of the list and the queue by the identity hash of their listeners.
struct ListenerIndex {
    std::unordered_multimap<std::uint32_t, ListenerNode*> nodes;

    void insert(ListenerNode* node) { nodes.emplace(node->hash, node); }
    ListenerNode* find(const Listener& listener, std::uint32_t hash) const {
        for (auto [it, end] = nodes.equal_range(hash); it != end; ++it)
            if (it->second->listener.sameAs(listener)) return it->second;
        return nullptr;
    }
    // Matches by address, not by sameAs, and looks under node->hash, so a node's hash must not
    // change while it is indexed.
    void erase(const ListenerNode* node) {
        for (auto [it, end] = nodes.equal_range(node->hash); it != end; ++it)
            if (it->second == node) {
                nodes.erase(it);
                return;
            }
    }
};

namespace {
// Folds the upper 32 bits into the lower so that both halves count: 0x0000000100000002 becomes 3.
std::uint32_t hashOf(const Listener& listener) {
    const std::size_t h = listener.identityHash();
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void deleteForward(ListenerNode* node) {
    while (node) {
        ListenerNode* next = node->next;
        delete node;
        node = next;
    }
}
}  // namespace

// Defaulted here because the unique_ptr member needs the complete ListenerIndex, which the header
// just declares.
SignalBase::SignalBase() = default;

SignalBase::~SignalBase() {
    deleteForward(head);
    deleteForward(toAddHead);
}

ListenerNode* SignalBase::getNode(const Listener& listener) const { return findNode(listener, hashOf(listener)); }

// Along the list the nodes' hashes are compared first: most nodes differ in them, and
// telling two function values apart takes more.
ListenerNode* SignalBase::findNode(const Listener& listener, std::uint32_t hash) const {
    if (index_) return index_->find(listener, hash);
    for (ListenerNode* n = head; n; n = n->next)
        if (n->hash == hash && n->listener.sameAs(listener)) return n;
    for (ListenerNode* n = toAddHead; n; n = n->next)
        if (n->hash == hash && n->listener.sameAs(listener)) return n;
    return nullptr;
}

void SignalBase::addNode(ListenerNode* node) {
    if (node->listener.kind() == Listener::Kind::Value) track();
    if (dispatching())
        linkBack(toAddHead, toAddTail, node);
    else
        linkBack(head, tail, node);
    ++numListeners;
    // The count already includes the new node: the 33rd listener triggers buildIndex, which finds
    // it linked and indexes it with the others. Inserting it here as well would index it twice.
    if (index_)
        index_->insert(node);
    else if (numListeners > kIndexedFrom)
        buildIndex();
}

void SignalBase::buildIndex() {
    index_ = std::make_unique<ListenerIndex>();
    index_->nodes.reserve(static_cast<std::size_t>(numListeners) * 2);
    for (ListenerNode* list : {head, toAddHead})
        for (ListenerNode* n = list; n; n = n->next) index_->insert(n);
}

void SignalBase::subscribe(const Listener& listener, bool once) {
    if (listener.empty()) return;
    const std::uint32_t hash = hashOf(listener);
    if (findNode(listener, hash)) return;
    ListenerNode* node = listenerNodePool.get();
    node->listener = listener;
    node->once = once;
    node->hash = hash;
    addNode(node);
}

void SignalBase::unsubscribe(const Listener& listener) {
    if (ListenerNode* node = getNode(listener)) removeNode(node);
}

void SignalBase::removeNode(ListenerNode* node) {
    // Comes before the node goes to the pool, while its hash still leads to its index entry.
    if (index_) index_->erase(node);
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
    if (index_) index_->nodes.clear();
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
    // Queued nodes are disposed of even during a dispatch: they join the walked list only when the
    // outermost one ends, so no walk stands on them.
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
        // numListeners stays as it is, since addNode counted the queued nodes on arrival.
        tail = toAddTail;
        toAddHead = nullptr;
        toAddTail = nullptr;
    }
    listenerNodePool.releaseCache();
}

}  // namespace ecs::signals
