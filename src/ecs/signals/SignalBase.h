// The listener list and all subscription logic shared by the typed signals.
//
// Listeners are called in the order in which they subscribed; subscribing a listener that is
// already subscribed does nothing (it keeps its place and its one-shot flag). Listeners may
// subscribe and unsubscribe during a dispatch, also from inside a listener of this very
// signal: a listener subscribed during a dispatch is queued and first called by the next
// dispatch; a listener removed during a dispatch is not called again, and its node is parked
// so that a walk standing on it goes on with its former successor.
//
// Dispatches nest: a listener may dispatch the same signal again. The signal counts the depth
// and keeps queued additions queued and parked nodes parked until the outermost dispatch ends,
// so an inner dispatch never cuts the outer walk short. A listener that throws ends its
// dispatch; the signal's state is restored on the way out and the failure propagates.
//
// Finding a listener (to refuse a duplicate, or to remove it) walks the list while the signal
// is small; once it has held more than kIndexedFrom listeners it keeps an index by identity
// hash, so subscribing and removing stay O(1) when thousands listen (the characters of a long
// text all listen to their parent entity). The index only finds nodes: order, queueing and
// parking are the list's, the same with or without it.
//
// The function values of function-value listeners are held values of the instance the
// signal is a member of, for the cycle collector (runtime/Cycles.h): a component whose
// signal holds a closure that captured the component is freed with its cycle.
#pragma once

#include <cstdint>
#include <memory>

#include "ecs/signals/Listener.h"
#include "ecs/signals/ListenerNodePool.h"
#include "runtime/Cycles.h"

namespace ecs::signals {

struct ListenerIndex;

class SignalBase : public runtime::HeldStorage {
public:
    // The number of listeners past which a signal finds its listeners through an index.
    static constexpr int kIndexedFrom = 32;

    SignalBase();
    virtual ~SignalBase();

    // The node holding the listener: the list is searched first, then the queue.
    ListenerNode* getNode(const Listener& listener) const;
    bool nodeExists(const Listener& listener) const { return getNode(listener) != nullptr; }
    // Appends a filled node to the list, or to the queue while dispatching, and counts it.
    void addNode(ListenerNode* node);
    void removeAll();
    // Visits the function value of every function-value listener, queued ones included.
    void visitHeldValues(runtime::ValueVisitor visit, void* context) override {
        for (ListenerNode* list : {head, toAddHead})
            for (ListenerNode* n = list; n; n = n->next)
                if (n->listener.kind() == Listener::Kind::Value) visit(n->listener.functionValue(), context);
    }

    bool dispatching() const noexcept { return dispatchDepth_ > 0; }
    int dispatchDepth() const noexcept { return dispatchDepth_; }
    bool indexed() const noexcept { return index_ != nullptr; }

    ListenerNode* head = nullptr;
    ListenerNode* tail = nullptr;
    int numListeners = 0;  // queued listeners included
    ListenerNodePool listenerNodePool;
    ListenerNode* toAddHead = nullptr;
    ListenerNode* toAddTail = nullptr;

protected:
    void subscribe(const Listener& listener, bool once);
    void unsubscribe(const Listener& listener);
    // Takes a node out of the list or the queue and parks or frees it.
    void removeNode(ListenerNode* node);

    void startDispatch() noexcept { ++dispatchDepth_; }
    void endDispatch() noexcept;

    // Opens a dispatch for its lifetime; closes it on every way out, exceptions included.
    class DispatchScope {
    public:
        explicit DispatchScope(SignalBase& s) noexcept : signal_(s) { signal_.startDispatch(); }
        ~DispatchScope() { signal_.endDispatch(); }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        SignalBase& signal_;
    };

private:
    void buildIndex();
    // getNode with the listener's identity hash given.
    ListenerNode* findNode(const Listener& listener, std::uint32_t hash) const;

    int dispatchDepth_ = 0;
    std::unique_ptr<ListenerIndex> index_;  // made once the signal outgrows a walk
};

}  // namespace ecs::signals
