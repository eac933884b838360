/*
 * Checks a doubly linked node list: swapping, both sorts, the removal signal and removal under a
 * running walk. Tests build Fixtures from labels and change the list; order() then reads the
 * labels from head to tail and checks the back links and the tail on the way. The comparator
 * counts its runs in a counter shared by the tests, so a test sets it to zero just before the
 * sorts it measures.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestComponents.h"

using ecs::core::Node;
using ecs::core::NodeList;

namespace {

struct ValueNode : Node {
    int value = 0;
    std::string label;
};

// A list of labelled nodes; a label's first character is its value ("3a" sorts as 3).
struct Fixture {
    NodeList list;
    // Owns the nodes, while the list links them by raw pointer. The index is the order of
    // construction, whatever happens to the list: f[2] is still the third label after a swap or a
    // removal.
    std::vector<std::unique_ptr<ValueNode>> nodes;
    explicit Fixture(std::initializer_list<const char*> labels) {
        for (const char* l : labels) {
            auto n = std::make_unique<ValueNode>();
            n->value = l[0] - '0';
            n->label = l;
            list.add(n.get());
            nodes.push_back(std::move(n));
        }
    }
    ValueNode* operator[](std::size_t i) { return nodes[i].get(); }
    // The labels from head to tail, after checking every link.
    std::string order() const {
        std::string out;
        const Node* previous = nullptr;
        for (const Node* n = list.head; n; n = n->next) {
            EXPECT_EQ(n->previous, previous) << "broken previous link";
            out += (out.empty() ? "" : " ") + static_cast<const ValueNode*>(n)->label;
            previous = n;
        }
        EXPECT_EQ(list.tail, previous) << "tail is not the last node";
        return out;
    }
};

int calls = 0;
// Zero for a tie: "3a" and "3b" give 3 - 3, so the sort alone decides which of them comes first.
int ascending(Node* a, Node* b) {
    ++calls;
    return static_cast<ValueNode*>(a)->value - static_cast<ValueNode*>(b)->value;
}

TEST(NodeList, SwapKeepsEveryLinkConsistent) {
    struct Case {
        std::size_t first, second;
        const char* expected;
    };
    const Case cases[] = {
        {1, 2, "0 2 1 3 4"},  // adjacent
        {2, 1, "0 2 1 3 4"},  // adjacent, the other way round
        {0, 4, "4 1 2 3 0"},  // head and tail
        {1, 3, "0 3 2 1 4"},  // inner, not adjacent
        {0, 1, "1 0 2 3 4"},  // head and its successor
        {3, 4, "0 1 2 4 3"},  // tail and its predecessor
    };
    for (const Case& c : cases) {
        Fixture f{"0", "1", "2", "3", "4"};
        f.list.swap(f[c.first], f[c.second]);
        EXPECT_EQ(f.order(), c.expected) << c.first << " <-> " << c.second;
    }
}

TEST(NodeList, InsertionSortIsStable) {
    Fixture f{"3a", "1", "3b", "2", "3c", "0"};
    f.list.insertionSort(ascending);
    EXPECT_EQ(f.order(), "0 1 2 3a 3b 3c");
}

TEST(NodeList, MergeSortMergesRunsFromTheFrontAndLosesStability) {
    Fixture f{"3a", "1", "3b", "2", "3c"};
    // The runs are 3a, 1 3b and 2 3c. The first two merge into 1 3a 3b, which goes behind 2 3c; in
    // the last merge 2 3c is therefore the first run and wins the tie, which puts 3c before 3a.
    f.list.mergeSort(ascending);
    EXPECT_EQ(f.order(), "1 2 3c 3a 3b");
    Fixture sorted{"1", "2", "3"};
    calls = 0;
    sorted.list.mergeSort(ascending);
    EXPECT_EQ(calls, 2);  // one run: no merging
    EXPECT_EQ(sorted.order(), "1 2 3");
}

TEST(NodeList, SortingShortListsCallsNoComparator) {
    for (bool merge : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "merge " << (merge ? "true" : "false"));
        Fixture empty{};
        Fixture one{"1"};
        calls = 0;
        for (Fixture* f : {&empty, &one})
            merge ? f->list.mergeSort(ascending) : f->list.insertionSort(ascending);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(one.order(), "1");
        EXPECT_EQ(empty.order(), "");
    }
}

struct RemovalWatch {
    NodeList* list;
    std::vector<std::string> seen;
    void removed(Node* n) {
        EXPECT_EQ(n->previous, nullptr);
        EXPECT_EQ(n->next, nullptr);
        EXPECT_NE(list->head, n);
        seen.push_back(static_cast<ValueNode*>(n)->label);
    }
};

TEST(NodeList, RemoveAllReportsEveryNodeInOrderAlreadyUnlinked) {
    Fixture f{"a", "b", "c"};
    RemovalWatch watch{&f.list, {}};
    f.list.nodeRemoved.add<&RemovalWatch::removed>(&watch);
    f.list.removeAll();
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(f.list.empty());
    EXPECT_EQ(f.list.tail, nullptr);
}

TEST(NodeList, AWalkGoesOnFromANodeRemovedUnderIt) {
    Fixture f{"a", "b", "c", "d"};
    std::string visited;
    for (Node* n = f.list.head; n; n = n->next) {
        auto* v = static_cast<ValueNode*>(n);
        visited += v->label;
        // The loop reads n->next after this removal, so remove() has to leave the removed node's
        // next link in place. removeAll() differs: it clears both links before it reports a node.
        if (v->label == "b") f.list.remove(n);
        if (v->label == "a") f.list.remove(f[2]);  // a later node: skipped
    }
    EXPECT_EQ(visited, "abd");
    EXPECT_EQ(f.order(), "a d");
}

}  // namespace
