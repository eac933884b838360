// The planner's directed graph of AINodes (one per level).
//
// Nodes are owned by the graph and hold their AINode (`val`) strongly; AINode::node points
// back while the node is in the graph and is cleared when it leaves, so the graph never holds
// a removed node and a removed node holds no graph state. New nodes go to the head of the node
// list; a node's arcs are walked most recent first. Each node also records the nodes whose
// arcs lead to it, so removing a node removes every arc into it, one-way arcs included, and a
// search can never walk into a removed waypoint.
//
// Every node also has a dense index (0 .. size-1; a removed node's index goes to the node last
// in the index), and every arc the index of the node it leads to, so that a search keeps its
// per-node state in arrays indexed by them. The graph keeps a copy of every node's arcs for
// the searches in one block of memory, by index.
#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

struct GraphNode;
class DecisionGraph;

struct GraphArc {
    GraphNode* node;  // the node the arc leads to
    double cost;      // cost factor
    int to;           // its dense index
    // The straight-line length the search took for the arc (AINode::distanceTo of its ends,
    // which never changes once taken), NaN until a search needed it.
    double length = std::numeric_limits<double>::quiet_NaN();
};

// What a search reads of a node when it first reaches it, copied from its AINode when the
// node joins the graph and again whenever the AINode's cost, cost function or entity is set,
// side by side with the other nodes' by dense index.
struct SearchNode {
    double cost;
    int id;        // the AINode's id
    bool dynamic;  // has a cost function
    bool entity;   // has an entity
};

// An arc as the searches read it: side by side with the other arcs of its node, in one block
// for the whole graph. `arc` is its place in the node's `arcs`.
struct SearchArc {
    double cost;
    double length;  // GraphArc::length
    int to;
    int arc;
};

struct GraphNode {
    runtime::Ref<AINode> val;
    // Outgoing arcs in order of creation; walked from the back (most recent first).
    std::vector<GraphArc> arcs;
    // Nodes with an arc to this one (one entry per arc).
    std::vector<GraphNode*> inbound;
    int index = -1;             // dense, see above
    int planSlot = -1;          // in the graph's plan steps, -1 when not one
    DecisionGraph* graph = nullptr;  // the graph holding the node
    GraphNode* next = nullptr;  // the graph's node list
    GraphNode* previous = nullptr;

    GraphArc* arcTo(const GraphNode* target);
};

class DecisionGraph {
public:
    DecisionGraph() = default;
    ~DecisionGraph();
    DecisionGraph(const DecisionGraph&) = delete;
    DecisionGraph& operator=(const DecisionGraph&) = delete;

    // A new node holding `val`, at the head of the node list; sets val->node.
    GraphNode* addNode(runtime::Ref<AINode> val);
    // Room for `more` nodes beyond those held.
    void reserve(std::size_t more);
    // Takes the node out with every arc from and to it, clears val->node and frees the node.
    void removeNode(GraphNode* node);
    void addSingleArc(GraphNode* from, GraphNode* to, double cost);
    void addMutualArc(GraphNode* a, GraphNode* b, double cost);
    // Takes out the arc from `from` to `to`, if there is one; the other direction stays.
    void removeArc(GraphNode* from, GraphNode* to);
    void clear();

    // Plan steps: nodes a plan hung into the graph for its own steps (AISystem::solveState).
    void addPlanStep(GraphNode* node);
    const std::vector<GraphNode*>& planSteps() const { return planSteps_; }

    GraphNode* head() const { return head_; }
    int size() const { return static_cast<int>(nodes_.size()); }
    // The node of a dense index, its AINode and its arcs (valid until its arcs change).
    GraphNode* at(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    AINode* valAt(int index) const { return vals_[static_cast<std::size_t>(index)]; }
    const SearchNode& searchNodeAt(int index) const { return searchNodes_[static_cast<std::size_t>(index)]; }
    // Copies the node's AINode into its SearchNode again (the AINode calls it on a change).
    void nodeChanged(const GraphNode& node);
    // The node's arcs as the searches read them, in the order of its `arcs` (valid until an
    // arc of the graph changes). A search that takes an arc's length writes it with keepLength.
    std::span<SearchArc> arcsAt(int index) {
        const Slab& slab = slabs_[static_cast<std::size_t>(index)];
        return {pool_.data() + slab.first, static_cast<std::size_t>(slab.count)};
    }
    // Lays the arcs out side by side, without room between the nodes' ones, when that room
    // has grown past a quarter of them (a search does it before it starts: a graph is read
    // far more often than its arcs change, and a node given an arc later moves its own).
    void packArcs();
    void keepLength(int index, SearchArc& arc, double length) {
        arc.length = length;
        nodes_[static_cast<std::size_t>(index)]->arcs[static_cast<std::size_t>(arc.arc)].length = length;
    }

    // The removals since forgetRemovals, in order: the index freed and the index of the node
    // that took it (the same when the removed node was the last). The searches follow the
    // nodes they wrote through them. Past kMaxRemovals no more are kept, and
    // removalsOverflowed says so.
    struct Removal {
        int index;
        int movedFrom;
    };
    const std::vector<Removal>& removals() const { return removals_; }
    bool removalsOverflowed() const { return removalsOverflowed_; }
    void forgetRemovals() {
        removals_.clear();
        removalsOverflowed_ = false;
    }
    static constexpr std::size_t kMaxRemovals = 1 << 16;
    // The pool's places `reserve` sets aside for each node to come.
    static constexpr std::size_t kSlabPlacesPerNode = 14;

private:
    void moveLastInto(int index);
    // Copies the node's arcs into its slab of the pool, moving the slab to the pool's end when
    // they outgrow it.
    void arcsChanged(GraphNode* node);
    // Lays the slabs out again in index order, without the space of the ones left behind;
    // `tight`, also without the room left in each for more arcs.
    void compactPool(bool tight);

    GraphNode* head_ = nullptr;
    std::vector<GraphNode*> nodes_;  // by dense index
    std::vector<AINode*> vals_;      // nodes_[i]->val, read by the searches without the hop
    std::vector<SearchNode> searchNodes_;  // by dense index
    // nodes_[i]->arcs as SearchArcs: slabs in one pool, so a search reads arcs from one block.
    struct Slab {
        int first = 0;
        int count = 0;
        int capacity = 0;
    };
    std::vector<Slab> slabs_;
    std::vector<SearchArc> pool_;
    std::size_t poolInUse_ = 0;  // the capacity of the slabs in use
    std::size_t arcsInPool_ = 0;  // the arcs in them
    std::vector<GraphNode*> planSteps_;
    std::vector<Removal> removals_;
    bool removalsOverflowed_ = false;
};

}  // namespace tarnwick::engine::ai
