// Cycle collection: reference cycles among values that nothing outside holds.
//
// Values are reference counted, and cycles are easy to make: a local function that calls
// itself holds the record that holds it; a top-level function lives in the globals of the
// interpreter it holds; an object can hold a closure that captured the object; an array
// can hold itself; a component can hold a bound method of its own, or a signal whose
// listener captured the component. This is trial deletion over the graph the collector
// can see:
//
// 1. From the roots (one interpreter with its live functions and every tracked object made
//    while it lived, or everything: every tracked object of the value model, every
//    interpreter and its live functions), walk the edges the collector knows
//    (globals, captured records, record values, the items of arrays, maps, lists and
//    tagged values, bound methods' receivers, the held values of instances: their value
//    fields, declared storage and the function listeners of the signals inside them) and
//    count each node's incoming edges.
// 2. A node whose reference count exceeds its counted edges is held from outside (an
//    engine object, a C++ Ref, a running frame); it and all it reaches stay.
// 3. Everything else is garbage held only by itself: its edges are cut and the counts
//    free it.
// Every counted edge is one reference the holder really owns; what the walk can't see
// into (native functions, instances of classes that declare nothing) only counts as
// holding from outside. So the collection is conservative: it may leave a cycle, never
// frees a live value.
//
// A level holds hundreds of thousands of nodes, so the walk keeps its bookkeeping flat: the
// nodes in one vector in the order met, found by address through an open-addressing index,
// each classified once (what it is, where its signals are) when the walk first meets it.
// The counting walk follows each node's edges once and keeps them (as ranges of one vector of
// node indices); marking what is held from outside then follows the kept edges, without
// reading the objects or looking their addresses up again.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "runtime/Cycles.h"
#include "script/Interp.h"
#include "script/InterpCore.h"

namespace script {
namespace {

using runtime::Kind;
using runtime::Object;
using runtime::Value;

// A node is an object (tag 0) or a variable record (tag 1).
using NodeId = std::uintptr_t;
NodeId idOf(const Object* o) { return reinterpret_cast<NodeId>(o); }
NodeId idOf(Cell* c) { return reinterpret_cast<NodeId>(c) | 1u; }
Cell* cellOf(NodeId n) { return reinterpret_cast<Cell*>(n & ~NodeId{1}); }
Object* objectOf(NodeId n) { return reinterpret_cast<Object*>(n); }

// What a node is, found once when the walk first meets it, so following its edges takes no
// virtual call or type test. `Leaf`: an object whose outgoing references the walk doesn't
// know (a text, a native function, an instance of a class that declares nothing); it is
// remembered so it is classified once, and never counted or cut.
enum class NodeShape : std::uint8_t {
    Leaf,
    Cell,
    Array,
    StringMap,
    IntMap,
    ObjectMap,
    List,
    Record,
    EnumValue,
    ScriptFunction,
    BoundMethod,
    Core,
    Instance,
};

class Collector {
public:
    // `core`: collect one interpreter's graph, whose handle the caller gave up (the caller
    // holds it once more); null: collect everything.
    explicit Collector(InterpCore* core)
        : core_(core),
          nodes_(std::move(scratch().nodes)),
          slots_(std::move(scratch().slots)),
          stack_(std::move(scratch().stack)),
          edges_(std::move(scratch().edges)) {
        for (runtime::HeldStorage* h = runtime::HeldStorage::first(); h; h = h->next())
            storages_.push_back({static_cast<const std::byte*>(h->anchor()), h});
        std::sort(storages_.begin(), storages_.end(), [](const Anchored& a, const Anchored& b) { return a.at < b.at; });
    }

    void run() {
        reserve(core_ ? 1024 : std::max<std::size_t>(scratch().lastNodes, 1024));
        if (core_) {
            countFrom(nodeOf(core_));
            for (ScriptFunction* f = core_->live; f; f = f->nextLive) countFrom(nodeOf(f));
            // What the core's scripts made and let go of is no longer reached from it: a
            // record tied to itself whose variable was a capture of a function since replaced.
            // The tracked list is newest first, so what stands before the core's own link was
            // made while the core lived.
            for (runtime::TrackedLink* l = runtime::TrackedLink::first(); l && l != &core_->tracked; l = l->next())
                countFromRoot(l->object());
        } else {
            for (InterpCore* c : liveCores()) {
                countFrom(nodeOf(c));
                for (ScriptFunction* f = c->live; f; f = f->nextLive) countFrom(nodeOf(f));
            }
            runtime::forEachTracked([&](Object& o) { countFromRoot(&o); });
        }
        const std::size_t found = nodes_.size();
        for (std::uint32_t i = 0; i < found; ++i) {
            // The counts are read in the order the walk met the nodes, far apart in memory:
            // the one a few steps on is asked for while this one is read.
            if (i + kReadAhead < found) __builtin_prefetch(objectOf(nodes_[i + kReadAhead].id & ~NodeId{1}));
            const Node& n = nodes_[i];
            if (n.shape != NodeShape::Leaf && !n.live && (refCount(n) > n.incoming || runningCore(n)))
                markLive(i);
        }
        walked_ = nodes_.size();
        breakGarbage();
    }

    std::size_t walked() const { return walked_; }
    std::size_t freed() const { return freed_; }

private:
    struct Node {
        NodeId id;
        int incoming = 0;
        NodeShape shape;
        bool live = false;
        bool counted = false;  // its edges are counted
        // An instance's held storages (signals), as a range of `storages_`.
        std::uint32_t storageFrom = 0, storageTo = 0;
        // Its edges to nodes that are not leaves, as a range of `edges_`; set once counted.
        std::uint32_t edgeFrom = 0, edgeTo = 0;
    };
    struct Anchored {
        const std::byte* at;
        runtime::HeldStorage* storage;
    };
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
    static constexpr std::uint32_t kReadAhead = 8;

    // The walk's buffers, kept from one collection to the next while they are small (a
    // level's collections would otherwise fault fresh pages in at every one). A collection
    // that starts while another runs (a destructor of what the other frees) finds none
    // and makes its own.
    struct Scratch {
        std::vector<Node> nodes;
        std::vector<std::uint32_t> slots;
        std::vector<std::uint32_t> stack;
        std::vector<std::uint32_t> edges;
        std::size_t lastNodes = 0;  // how many the last collection of everything met
    };
    static constexpr std::size_t kKeptBytes = std::size_t{2} << 20;
    static Scratch& scratch() {
        static auto* s = new Scratch();  // never destroyed: collections run at exit
        return *s;
    }
    void giveBack() {
        Scratch& s = scratch();
        if (!core_) s.lastNodes = nodes_.size();
        const std::size_t bytes = nodes_.capacity() * sizeof(Node) +
                                  (slots_.capacity() + stack_.capacity() + edges_.capacity()) * sizeof(std::uint32_t);
        nodes_.clear();
        slots_.clear();
        stack_.clear();
        edges_.clear();
        if (bytes <= kKeptBytes && s.nodes.capacity() == 0) {
            s.nodes = std::move(nodes_);
            s.slots = std::move(slots_);
            s.stack = std::move(stack_);
            s.edges = std::move(edges_);
        }
        nodes_ = {};
        slots_ = {};
        stack_ = {};
        edges_ = {};
        bits_ = 0;
    }

    // --- The node table: open addressing over the nodes' indices, keyed by their ids. ---

    static std::size_t hashOf(NodeId id, int bits) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }
    void reserve(std::size_t nodes) {
        const int bits = std::max(10, static_cast<int>(std::bit_width(nodes * 2)));
        if (bits <= bits_) return;
        bits_ = bits;
        slots_.assign(std::size_t{1} << bits_, kEmpty);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
            std::size_t at = hashOf(nodes_[i].id, bits_);
            while (slots_[at] != kEmpty) at = (at + 1) & mask;
            slots_[at] = i;
        }
        nodes_.reserve(nodes);
    }
    // The node of an id, made (with `shape()`) when the walk meets it first.
    template <class ShapeOf>
    std::uint32_t find(NodeId id, ShapeOf&& shape) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hashOf(id, bits_);
        for (;; at = (at + 1) & mask) {
            const std::uint32_t i = slots_[at];
            if (i == kEmpty) break;
            if (nodes_[i].id == id) return i;
        }
        const auto i = static_cast<std::uint32_t>(nodes_.size());
        slots_[at] = i;
        nodes_.push_back(Node{id, 0, NodeShape::Leaf});
        shape(nodes_.back());
        if (nodes_.size() * 2 > slots_.size()) reserve(nodes_.size() * 2);
        return i;
    }
    std::uint32_t nodeOf(Object* o) {
        return find(idOf(o), [&](Node& n) { classify(o, n); });
    }
    std::uint32_t nodeOf(Cell* c) {
        return find(idOf(c), [](Node& n) { n.shape = NodeShape::Cell; });
    }

    // --- What a node is ---

    void classify(Object* o, Node& n) {
        switch (o->kind()) {
            case Kind::Array: n.shape = NodeShape::Array; break;
            case Kind::StringMap: n.shape = NodeShape::StringMap; break;
            case Kind::IntMap: n.shape = NodeShape::IntMap; break;
            case Kind::ObjectMap: n.shape = NodeShape::ObjectMap; break;
            case Kind::List: n.shape = NodeShape::List; break;
            case Kind::Record: n.shape = NodeShape::Record; break;
            case Kind::EnumValue: n.shape = NodeShape::EnumValue; break;
            case Kind::Function:
                if (typeid(*o) == typeid(ScriptFunction))
                    n.shape = NodeShape::ScriptFunction;
                else if (typeid(*o) == typeid(runtime::BoundMethod))
                    n.shape = NodeShape::BoundMethod;
                break;
            case Kind::Instance: {
                if (typeid(*o) == typeid(InterpCore)) {
                    n.shape = NodeShape::Core;
                    break;
                }
                const runtime::Class* cls = o->getClass();
                // Held where the walk doesn't look: it and all it reaches stay, unwalked.
                if (!cls || cls->isHeldOutside(*o)) break;
                const auto [from, to] = storagesIn(*o, *cls);
                if (from == to && !cls->declaresHeldValues()) break;
                n.shape = NodeShape::Instance;
                n.storageFrom = from;
                n.storageTo = to;
                break;
            }
            default:
                break;
        }
    }

    // The held storage (signals) inside an instance's own C++ object, by address.
    std::pair<std::uint32_t, std::uint32_t> storagesIn(const Object& o, const runtime::Class& cls) const {
        const std::span<const std::byte> bytes = cls.storageOf(o);
        if (bytes.empty()) return {0, 0};
        auto at = [](const Anchored& a, const std::byte* p) { return a.at < p; };
        auto from = std::lower_bound(storages_.begin(), storages_.end(), bytes.data(), at);
        auto to = std::lower_bound(from, storages_.end(), bytes.data() + bytes.size(), at);
        return {static_cast<std::uint32_t>(from - storages_.begin()), static_cast<std::uint32_t>(to - storages_.begin())};
    }

    bool runningCore(const Node& n) const {
        return n.shape == NodeShape::Core && static_cast<InterpCore*>(objectOf(n.id))->running > 0;
    }

    int refCount(const Node& n) const {
        if (n.shape == NodeShape::Cell) return cellOf(n.id)->refs;
        // The caller of collectCycles(core) holds the core once more.
        return objectOf(n.id)->refCount() - (objectOf(n.id) == core_ ? 1 : 0);
    }

    // Visits every value an instance holds: its held fields and declared storage, and the
    // signals inside it.
    void visitHeld(const Node& n, runtime::ValueVisitor visit, void* context) const {
        Object& o = *objectOf(n.id);
        o.getClass()->visitHeldValues(o, visit, context);
        for (std::uint32_t i = n.storageFrom; i < n.storageTo; ++i) storages_[i].storage->visitHeldValues(visit, context);
    }

    // Calls f(child index) on every edge of a node to a node.
    template <class F>
    void forEachEdge(std::uint32_t index, F&& f) {
        const Node node = nodes_[index];  // a copy: meeting new nodes grows the table
        auto object = [&](Object* o) {
            const std::uint32_t child = nodeOf(o);
            if (nodes_[child].shape != NodeShape::Leaf) f(child);
        };
        auto value = [&](const Value& v) {
            if (Object* o = v.asObject()) object(o);
        };
        auto values = [&](const auto& items) {
            for (const Value& v : items) value(v);
        };
        auto entries = [&](const auto& map) {
            for (const auto& e : map.entries()) value(e.second);
        };
        switch (node.shape) {
            case NodeShape::Leaf:
                break;
            case NodeShape::Cell:
                value(cellOf(node.id)->v);
                break;
            case NodeShape::Array:
                values(static_cast<runtime::Array*>(objectOf(node.id))->items);
                break;
            case NodeShape::StringMap:
                entries(static_cast<runtime::StringMap*>(objectOf(node.id))->map);
                break;
            case NodeShape::IntMap:
                entries(static_cast<runtime::IntMap*>(objectOf(node.id))->map);
                break;
            case NodeShape::ObjectMap:
                for (const auto& e : static_cast<runtime::ObjectMap*>(objectOf(node.id))->map.entries()) {
                    if (e.first) object(e.first.get());
                    value(e.second);
                }
                break;
            case NodeShape::List:
                values(static_cast<runtime::List*>(objectOf(node.id))->items);
                break;
            case NodeShape::Record:
                entries(static_cast<runtime::Record*>(objectOf(node.id))->fields);
                break;
            case NodeShape::EnumValue:
                values(static_cast<runtime::EnumValue*>(objectOf(node.id))->args);
                break;
            case NodeShape::ScriptFunction: {
                auto* fn = static_cast<ScriptFunction*>(objectOf(node.id));
                object(fn->core.get());
                for (const Capture& c : fn->captured)
                    if (c.cell) f(nodeOf(c.cell));
                break;
            }
            case NodeShape::BoundMethod:
                if (const auto& target = static_cast<runtime::BoundMethod*>(objectOf(node.id))->target)
                    object(target.get());
                break;
            case NodeShape::Core: {
                auto* core = static_cast<InterpCore*>(objectOf(node.id));
                for (const auto& g : core->globals) value(g.v);
                value(core->retVal);
                break;
            }
            case NodeShape::Instance:
                visitHeld(node, [](Value& v, void* each) { (*static_cast<decltype(value)*>(each))(v); }, &value);
                break;
        }
    }

    // A tracked object held where the walk doesn't look (an entity in an engine) is left out
    // of the table: it would be a leaf, and what it holds is held from outside.
    void countFromRoot(Object* o) {
        if (o->kind() == Kind::Instance)
            if (const runtime::Class* cls = o->getClass(); cls && cls->isHeldOutside(*o)) return;
        countFrom(nodeOf(o));
    }

    // Depth-first with an explicit stack: script data can nest deeply. Counts the edges
    // into every node met, and keeps each counted node's edges for markLive. A node is
    // counted (its edges followed) once, however many edges lead to it.
    void countFrom(std::uint32_t root) {
        Node& r = nodes_[root];
        if (r.shape == NodeShape::Leaf || r.counted) return;
        r.counted = true;
        stack_.push_back(root);
        while (!stack_.empty()) {
            const std::uint32_t index = stack_.back();
            stack_.pop_back();
            const auto from = static_cast<std::uint32_t>(edges_.size());
            forEachEdge(index, [&](std::uint32_t child) {
                edges_.push_back(child);
                Node& n = nodes_[child];
                ++n.incoming;
                if (n.counted) return;
                n.counted = true;
                // Followed soon: the stack is last in, first out.
                __builtin_prefetch(reinterpret_cast<const void*>(n.id & ~NodeId{1}));
                stack_.push_back(child);
            });
            nodes_[index].edgeFrom = from;
            nodes_[index].edgeTo = static_cast<std::uint32_t>(edges_.size());
        }
    }

    // Marks live what a node held from outside reaches, along the edges the count kept
    // (every node met is counted, so each has its edges).
    void markLive(std::uint32_t root) {
        nodes_[root].live = true;
        stack_.push_back(root);
        while (!stack_.empty()) {
            const Node& n = nodes_[stack_.back()];
            stack_.pop_back();
            for (std::uint32_t e = n.edgeFrom; e < n.edgeTo; ++e) {
                Node& child = nodes_[edges_[e]];
                if (child.live) continue;
                child.live = true;
                stack_.push_back(edges_[e]);
            }
        }
    }

    // Holds every garbage node while cutting, so none is freed under the cutting loop;
    // dropping the holds then frees them all.
    void breakGarbage() {
        std::vector<Node> garbage;
        for (const Node& n : nodes_)
            if (n.shape != NodeShape::Leaf && !n.live) garbage.push_back(n);
        freed_ = garbage.size();
        giveBack();
        std::vector<runtime::Ref<Object>> objects;
        std::vector<Cell*> cells;
        objects.reserve(garbage.size());
        for (const Node& n : garbage) {
            if (n.shape == NodeShape::Cell)
                cells.push_back(retainCell(cellOf(n.id)));
            else
                objects.emplace_back(objectOf(n.id));
        }
        std::vector<Value> dropped;  // released after every cut, outside the containers
        for (Cell* c : cells) dropped.push_back(std::move(c->v));
        for (const Node& n : garbage)
            if (n.shape != NodeShape::Cell) cut(n, dropped);
        dropped.clear();
        for (Cell* c : cells) releaseCell(c);
        for (Cell* c : cutCells_) releaseCell(c);
        objects.clear();
    }

    // Moves a container's values out into dropped and empties it.
    template <class Items>
    static void dropItems(Items& items, std::vector<Value>& dropped) {
        for (auto& v : items) dropped.push_back(std::move(v));
        items.clear();
    }
    template <class Map>
    static void dropValues(Map& map, std::vector<Value>& dropped) {
        for (const auto& e : map.entries()) dropped.push_back(e.second);
        map.clear();
    }

    void cut(const Node& n, std::vector<Value>& dropped) {
        Object& o = *objectOf(n.id);
        switch (n.shape) {
            case NodeShape::Array:
                dropItems(static_cast<runtime::Array&>(o).items, dropped);
                break;
            case NodeShape::StringMap:
                dropValues(static_cast<runtime::StringMap&>(o).map, dropped);
                break;
            case NodeShape::IntMap:
                dropValues(static_cast<runtime::IntMap&>(o).map, dropped);
                break;
            case NodeShape::ObjectMap:
                for (const auto& e : static_cast<runtime::ObjectMap&>(o).map.entries()) {
                    dropped.emplace_back(e.first);
                    dropped.push_back(e.second);
                }
                static_cast<runtime::ObjectMap&>(o).map.clear();
                break;
            case NodeShape::List:
                dropItems(static_cast<runtime::List&>(o).items, dropped);
                break;
            case NodeShape::Record:
                dropValues(static_cast<runtime::Record&>(o).fields, dropped);
                break;
            case NodeShape::EnumValue:
                break;  // immutable; every cycle through one also runs through a cut node
            case NodeShape::ScriptFunction:
                for (Capture& c : static_cast<ScriptFunction&>(o).captured) {
                    if (c.cell) cutCells_.push_back(c.cell);
                    c.cell = nullptr;
                }
                break;
            case NodeShape::BoundMethod: {
                auto& target = static_cast<runtime::BoundMethod&>(o).target;
                dropped.emplace_back(target);
                target = nullptr;
                break;
            }
            case NodeShape::Core: {
                auto& core = static_cast<InterpCore&>(o);
                for (auto& g : core.globals) dropped.push_back(std::move(g.v));
                core.globals.clear();
                dropped.push_back(std::move(core.retVal));
                break;
            }
            case NodeShape::Instance:
                visitHeld(n, [](Value& v, void* d) { static_cast<std::vector<Value>*>(d)->push_back(std::move(v)); },
                          &dropped);
                break;
            case NodeShape::Leaf:
            case NodeShape::Cell:
                break;
        }
    }

    InterpCore* core_;
    std::size_t walked_ = 0, freed_ = 0;
    std::vector<Node> nodes_;            // in the order the walk met them
    std::vector<std::uint32_t> slots_;   // indices of nodes_ by id (kEmpty: a free slot)
    int bits_ = 0;                       // slots_ has 2^bits_ entries
    std::vector<std::uint32_t> stack_;   // the walks' work list
    std::vector<std::uint32_t> edges_;   // every counted node's edges, node by node (Node::edgeFrom)
    std::vector<Anchored> storages_;  // every tracked held storage, by anchor address
    std::vector<Cell*> cutCells_;  // captured records taken from cut functions
};

}  // namespace

void collectCycles(const runtime::Ref<InterpCore>& core) {
    Collector c(core.get());
    c.run();
}

namespace {
CollectionTally tally;
}  // namespace

void collectCycles() {
    const auto start = std::chrono::steady_clock::now();
    Collector c(nullptr);
    c.run();
    ++tally.collections;
    tally.nodes += c.walked();
    tally.freed += c.freed();
    tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const CollectionTally& collectionTally() { return tally; }

}  // namespace script
