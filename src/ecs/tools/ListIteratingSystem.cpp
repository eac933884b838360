/*
 * Walks a node list fetched from the engine and passes its nodes to three replaceable delegates.
 * addToEngine has to come before update has any effect, and removeFromEngine drops the list again.
 * With an update interval above 1, a counter carried from node to node picks every nth node, and
 * its start shifts by one per frame so that the turns rotate.
 */
#include "ecs/tools/ListIteratingSystem.h"

#include "ecs/core/Engine.h"
#include "ecs/tools/Package.h"

namespace ecs::tools {

using core::Node;

QUENDREL_DEFINE_CLASS(ListIteratingSystem, &core::System::staticClass(),
                      [](runtime::ClassBuilder<ListIteratingSystem>& b) {
                          QUENDREL_FIELDS(b, updateEveryNth, skipCounter, skipCounterWas);
                          QUENDREL_METHOD(b, setUpdateFrequency);
                      })

ListIteratingSystem::ListIteratingSystem(const core::NodeClass& nc)
    : nodeClass(nc),
      nodeUpdateFunction(signals::Delegate<Node*, double>::method<&ListIteratingSystem::updateNode>(this)),
      nodeAddedFunction(signals::Delegate<Node*>::method<&ListIteratingSystem::nodeAdded>(this)),
      nodeRemovedFunction(signals::Delegate<Node*>::method<&ListIteratingSystem::nodeRemoved>(this)) {}

void ListIteratingSystem::addToEngine(core::Engine& e, tarnwick::engine::GameServices* g,
                                      platform::DisplayObjectContainer* c) {
    System::addToEngine(e, g, c);
    nodeList = e.getNodeList(nodeClass);
    if (nodeAddedFunction) {
        for (Node* node = nodeList->head; node; node = node->next) nodeAddedFunction(node);
        nodeList->nodeAdded.add(nodeAddedFunction);
    }
    if (nodeRemovedFunction) nodeList->nodeRemoved.add(nodeRemovedFunction);
}

void ListIteratingSystem::removeFromEngine(core::Engine&) {
    if (!nodeList) return;  // never added
    if (nodeAddedFunction) nodeList->nodeAdded.remove(nodeAddedFunction);
    if (nodeRemovedFunction) nodeList->nodeRemoved.remove(nodeRemovedFunction);
    nodeList = nullptr;
}

void ListIteratingSystem::update(double time) {
    if (!nodeUpdateFunction || !nodeList) return;
    if (updateEveryNth == 1) {
        for (Node* node = nodeList->head; node; node = node->next) nodeUpdateFunction(node, time);
        return;
    }
    // With n = 3 and a start of 2, nodes 0, 3, 6 are updated; the next start is 0, giving nodes 2,
    // 5, and then 1, giving nodes 1, 4. The start has to be saved because the walk leaves
    // skipCounter at a value that depends on the list's length.
    skipCounterWas = skipCounter;
    for (Node* node = nodeList->head; node; node = node->next) {
        if (++skipCounter == updateEveryNth) {
            skipCounter = 0;
            nodeUpdateFunction(node, time);
        }
    }
    skipCounter = skipCounterWas + 1 == updateEveryNth ? 0 : skipCounterWas + 1;
}

void ListIteratingSystem::setUpdateFrequency(int n) {
    updateEveryNth = n;
    // Starting at n - 1 makes the first node of the list due in the next update.
    skipCounter = n - 1;
}

void ListIteratingSystem::updateNode(Node*, double) {}
void ListIteratingSystem::nodeAdded(Node*) {}
void ListIteratingSystem::nodeRemoved(Node*) {}

}  // namespace ecs::tools
