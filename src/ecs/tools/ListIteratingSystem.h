// The base of the common kind of system: one that works through the node list of one node
// class, visiting every node each frame or, after `setUpdateFrequency(n)`, each node once
// every n frames with the load spread evenly over the frames.
//
// Concrete systems usually derive from ListIteratingSystemOf<MyNode> and override the typed
// `updateNode`, `nodeAdded` and `nodeRemoved`:
//
//   class HealthSystem : public ecs::tools::ListIteratingSystemOf<HealthNode> {
//       QUENDREL_CLASS(HealthSystem)
//   public:
//       int getSystemPriority() override { return 6; }
//       void updateNode(HealthNode* node, double time) override { ... }
//   };
//
// The three node functions are the system's bindings of those hooks; setting one to an
// empty delegate switches that part off (an empty `nodeUpdateFunction` makes `update` do
// nothing).
//
// The hot loop: while `nodeUpdateFunction` is still the system's own binding, `update` walks
// the list and calls the typed `updateNode` itself, without the delegate. A system that
// names itself as the second argument, and is `final`, gets that call direct and inlined:
//
//   class MoveSystem final : public ecs::tools::ListIteratingSystemOf<MoveNode, MoveSystem> { ... };
//
// A node function replaced by a script or other code takes the general path.
#pragma once

#include <memory>
#include <type_traits>

#include "ecs/core/NodeList.h"
#include "ecs/core/System.h"

namespace ecs::tools {

class ListIteratingSystem : public core::System {
    QUENDREL_CLASS(ListIteratingSystem)
public:
    explicit ListIteratingSystem(const core::NodeClass& nodeClass);

    // Takes the engine's node list of the node class, calls `nodeAddedFunction` for every
    // node already in it (before the system's `init`) and subscribes the node functions.
    void addToEngine(core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    // Unsubscribes; neither releases the node list nor reports the nodes still in it.
    void removeFromEngine(core::Engine& engine) override;
    void update(double time) override;

    // Each node is updated once every n frames (n is 1 or more).
    virtual void setUpdateFrequency(int n);
    virtual void updateNode(core::Node* node, double time);
    virtual void nodeAdded(core::Node* node);
    virtual void nodeRemoved(core::Node* node);

    int updateEveryNth = 1;
    int skipCounter = 0;
    int skipCounterWas = 0;
    std::shared_ptr<core::NodeList> nodeList;  // while the system is in an engine
    const core::NodeClass& nodeClass;
    signals::Delegate<core::Node*, double> nodeUpdateFunction;
    signals::Delegate<core::Node*> nodeAddedFunction;
    signals::Delegate<core::Node*> nodeRemovedFunction;
};

// A list-iterating system over nodes of class N (N provides `static const NodeClass&
// nodeClass()`), with hooks typed by N. Self, when given, is the concrete (final) system.
template <class N, class Self>
class ListIteratingSystemOf : public ListIteratingSystem {
public:
    ListIteratingSystemOf() : ListIteratingSystem(N::nodeClass()) {
        nodeUpdateFunction = ownUpdateBinding();
        nodeAddedFunction =
            signals::Delegate<core::Node*>::method<&ListIteratingSystemOf::callNodeAdded>(this);
        nodeRemovedFunction =
            signals::Delegate<core::Node*>::method<&ListIteratingSystemOf::callNodeRemoved>(this);
    }

    virtual void updateNode(N* node, double time) { (void)node, (void)time; }
    virtual void nodeAdded(N* node) { (void)node; }
    virtual void nodeRemoved(N* node) { (void)node; }

    // The nodes, typed: `for (N* n : nodes()) ...` (empty outside an engine).
    core::NodesOf<N> nodes() const { return core::NodesOf<N>(nodeList ? *nodeList : emptyList()); }

    void update(double time) override {
        if (!nodeList || updateEveryNth != 1 || !nodeUpdateFunction.sameAs(ownUpdateBinding())) {
            ListIteratingSystem::update(time);
            return;
        }
        // The next node is read after the call: the call may remove the node it is given.
        for (N* node = static_cast<N*>(nodeList->head); node;) {
            if constexpr (std::is_void_v<Self>) {
                updateNode(node, time);
            } else {
                static_assert(std::is_final_v<Self>, "a system naming itself is final, so its updateNode call is direct");
                static_cast<Self*>(this)->updateNode(node, time);
            }
            node = following(node);
        }
    }

private:
    // node->next. Nodes made one after another sit one after another in their pool's blocks,
    // so the next node is usually the neighbour in memory: comparing against that guess (a
    // branch, not a data dependency) lets the processor go on with the next node before the
    // link has been read. The result is always node->next.
    static N* following(N* node) noexcept {
        N* next = static_cast<N*>(node->next);
        N* guess = node + 1;
        if (next == guess) {
            asm("" : "+r"(guess));  // keeps the guess from being replaced by the link it equals
            return guess;
        }
        return next;
    }

    signals::Delegate<core::Node*, double> ownUpdateBinding() {
        return signals::Delegate<core::Node*, double>::method<&ListIteratingSystemOf::callUpdateNode>(this);
    }

    // The untyped hooks lead to the typed ones.
    void updateNode(core::Node* node, double time) final { updateNode(static_cast<N*>(node), time); }
    void nodeAdded(core::Node* node) final { nodeAdded(static_cast<N*>(node)); }
    void nodeRemoved(core::Node* node) final { nodeRemoved(static_cast<N*>(node)); }

    void callUpdateNode(core::Node* node, double time) { updateNode(static_cast<N*>(node), time); }
    void callNodeAdded(core::Node* node) { nodeAdded(static_cast<N*>(node)); }
    void callNodeRemoved(core::Node* node) { nodeRemoved(static_cast<N*>(node)); }

    static const core::NodeList& emptyList() {
        static const core::NodeList list;
        return list;
    }
};

}  // namespace ecs::tools
