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
#include <algorithm>
#include <typeinfo>
#include <unordered_map>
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
bool isCell(NodeId n) { return (n & 1u) != 0; }
Cell* cellOf(NodeId n) { return reinterpret_cast<Cell*>(n & ~NodeId{1}); }
Object* objectOf(NodeId n) { return reinterpret_cast<Object*>(n); }

class Collector {
public:
    // `core`: collect one interpreter's graph, whose handle the caller gave up (the caller
    // holds it once more); null: collect everything.
    explicit Collector(InterpCore* core) : core_(core) {
        for (runtime::HeldStorage* h = runtime::HeldStorage::first(); h; h = h->next())
            storages_.push_back({static_cast<const std::byte*>(h->anchor()), h});
        std::sort(storages_.begin(), storages_.end(), [](const Anchored& a, const Anchored& b) { return a.at < b.at; });
    }

    void run() {
        if (core_) {
            countFrom(idOf(core_));
            for (ScriptFunction* f = core_->live; f; f = f->nextLive) countFrom(idOf(f));
            // What the core's scripts made and let go of is no longer reached from it: a
            // record tied to itself whose variable was a capture of a function since replaced.
            // The tracked list is newest first, so what stands before the core's own link was
            // made while the core lived.
            std::vector<NodeId> younger;
            for (runtime::TrackedLink* l = runtime::TrackedLink::first(); l && l != &core_->tracked; l = l->next())
                younger.push_back(idOf(l->object()));
            for (NodeId id : younger) countFrom(id);
        } else {
            for (InterpCore* c : liveCores()) {
                countFrom(idOf(c));
                for (ScriptFunction* f = c->live; f; f = f->nextLive) countFrom(idOf(f));
            }
            std::vector<NodeId> tracked;
            runtime::forEachTracked([&](Object& o) { tracked.push_back(idOf(&o)); });
            for (NodeId id : tracked) countFrom(id);
        }
        std::vector<NodeId> held;
        for (auto& [id, node] : nodes_)
            if (refCount(id) > node.incoming || runningCore(id)) held.push_back(id);
        for (NodeId id : held) markLive(id);
        breakGarbage();
    }

private:
    struct Node {
        int incoming = 0;
        bool visited = false;
        bool live = false;
    };
    struct Anchored {
        const std::byte* at;
        runtime::HeldStorage* storage;
    };

    // The held storage (signals) inside an instance's own C++ object, by address.
    std::span<const Anchored> storagesIn(const Object& o) const {
        const std::span<const std::byte> bytes = o.getClass()->storageOf(o);
        if (bytes.empty()) return {};
        auto at = [](const Anchored& a, const std::byte* p) { return a.at < p; };
        auto from = std::lower_bound(storages_.begin(), storages_.end(), bytes.data(), at);
        auto to = std::lower_bound(from, storages_.end(), bytes.data() + bytes.size(), at);
        return {from, to};
    }

    // Visits every value an instance holds: its held fields and declared storage, and the
    // signals inside it.
    void visitHeld(Object& o, runtime::ValueVisitor visit, void* context) const {
        o.getClass()->visitHeldValues(o, visit, context);
        for (const Anchored& a : storagesIn(o)) a.storage->visitHeldValues(visit, context);
    }

    InterpCore* asCore(Object* o) const { return typeid(*o) == typeid(InterpCore) ? static_cast<InterpCore*>(o) : nullptr; }
    bool runningCore(NodeId id) const {
        if (isCell(id)) return false;
        InterpCore* c = asCore(objectOf(id));
        return c && c->running > 0;
    }

    int refCount(NodeId id) const {
        if (isCell(id)) return cellOf(id)->refs;
        // The caller of collectCycles(core) holds the core once more.
        return objectOf(id)->refCount() - (objectOf(id) == core_ ? 1 : 0);
    }

    // Whether an object is a node: something whose outgoing references the walk knows.
    bool isNode(Object* o) const {
        switch (o->kind()) {
            case Kind::Array:
            case Kind::StringMap:
            case Kind::IntMap:
            case Kind::ObjectMap:
            case Kind::List:
            case Kind::Record:
            case Kind::EnumValue:
                return true;
            case Kind::Function:
                return typeid(*o) == typeid(ScriptFunction) || typeid(*o) == typeid(runtime::BoundMethod);
            case Kind::Instance:
                if (asCore(o)) return true;
                return o->getClass() && (holdsValues(o->getClass()) || !storagesIn(*o).empty());
            default:
                return false;
        }
    }

    bool holdsValues(const runtime::Class* c) const {
        if (!c) return false;
        auto it = classHolds_.find(c);
        if (it != classHolds_.end()) return it->second;
        const bool holds = c->declaresHeldValues();
        classHolds_.emplace(c, holds);
        return holds;
    }

    template <class F>
    void forEachEdge(NodeId id, F&& f) {
        auto value = [&](const Value& v) {
            Object* o = v.asObject();
            if (o && isNode(o)) f(idOf(o));
        };
        if (isCell(id)) {
            value(cellOf(id)->v);
            return;
        }
        Object* o = objectOf(id);
        switch (o->kind()) {
            case Kind::Array:
                for (const Value& v : static_cast<runtime::Array*>(o)->items) value(v);
                break;
            case Kind::StringMap:
                for (const auto& e : static_cast<runtime::StringMap*>(o)->map.entries()) value(e.second);
                break;
            case Kind::IntMap:
                for (const auto& e : static_cast<runtime::IntMap*>(o)->map.entries()) value(e.second);
                break;
            case Kind::ObjectMap:
                for (const auto& e : static_cast<runtime::ObjectMap*>(o)->map.entries()) {
                    if (e.first && isNode(e.first.get())) f(idOf(e.first.get()));
                    value(e.second);
                }
                break;
            case Kind::List:
                for (const Value& v : static_cast<runtime::List*>(o)->items) value(v);
                break;
            case Kind::Record:
                for (const auto& e : static_cast<runtime::Record*>(o)->fields.entries()) value(e.second);
                break;
            case Kind::EnumValue:
                for (const Value& v : static_cast<runtime::EnumValue*>(o)->args) value(v);
                break;
            case Kind::Function:
                if (typeid(*o) == typeid(ScriptFunction)) {
                    auto* fn = static_cast<ScriptFunction*>(o);
                    f(idOf(fn->core.get()));
                    for (const Capture& c : fn->captured)
                        if (c.cell) f(idOf(c.cell));
                } else {
                    const auto& target = static_cast<runtime::BoundMethod*>(o)->target;
                    if (target && isNode(target.get())) f(idOf(target.get()));
                }
                break;
            case Kind::Instance:
                if (InterpCore* core = asCore(o)) {
                    for (const auto& g : core->globals) value(g.v);
                    value(core->retVal);
                } else {
                    visitHeld(*o, [](Value& v, void* each) { (*static_cast<decltype(value)*>(each))(v); }, &value);
                }
                break;
            default:
                break;
        }
    }

    // Depth-first with an explicit stack: script data can nest deeply.
    void countFrom(NodeId root) {
        if (nodes_[root].visited) return;
        std::vector<NodeId> stack{root};
        nodes_[root].visited = true;
        while (!stack.empty()) {
            NodeId id = stack.back();
            stack.pop_back();
            forEachEdge(id, [&](NodeId child) {
                Node& n = nodes_[child];
                ++n.incoming;
                if (!n.visited) {
                    n.visited = true;
                    stack.push_back(child);
                }
            });
        }
    }

    void markLive(NodeId root) {
        if (nodes_[root].live) return;
        std::vector<NodeId> stack{root};
        nodes_[root].live = true;
        while (!stack.empty()) {
            NodeId id = stack.back();
            stack.pop_back();
            forEachEdge(id, [&](NodeId child) {
                Node& n = nodes_[child];
                if (!n.live) {
                    n.live = true;
                    stack.push_back(child);
                }
            });
        }
    }

    // Holds every garbage node while cutting, so none is freed under the cutting loop;
    // dropping the holds then frees them all.
    void breakGarbage() {
        std::vector<runtime::Ref<Object>> objects;
        std::vector<Cell*> cells;
        for (auto& [id, node] : nodes_) {
            if (node.live) continue;
            if (isCell(id))
                cells.push_back(retainCell(cellOf(id)));
            else
                objects.emplace_back(objectOf(id));
        }
        nodes_.clear();
        std::vector<Value> dropped;  // released after every cut, outside the containers
        for (Cell* c : cells) dropped.push_back(std::move(c->v));
        for (auto& o : objects) cut(*o, dropped);
        dropped.clear();
        for (Cell* c : cells) releaseCell(c);
        for (Cell* c : cutCells_) releaseCell(c);
        objects.clear();
    }

    void cut(Object& o, std::vector<Value>& dropped) {
        switch (o.kind()) {
            case Kind::Array: {
                auto& items = static_cast<runtime::Array&>(o).items;
                for (auto& v : items) dropped.push_back(std::move(v));
                items.clear();
                break;
            }
            case Kind::StringMap:
                for (const auto& e : static_cast<runtime::StringMap&>(o).map.entries())
                    dropped.push_back(e.second);
                static_cast<runtime::StringMap&>(o).map.clear();
                break;
            case Kind::IntMap:
                for (const auto& e : static_cast<runtime::IntMap&>(o).map.entries())
                    dropped.push_back(e.second);
                static_cast<runtime::IntMap&>(o).map.clear();
                break;
            case Kind::ObjectMap:
                for (const auto& e : static_cast<runtime::ObjectMap&>(o).map.entries()) {
                    dropped.emplace_back(e.first);
                    dropped.push_back(e.second);
                }
                static_cast<runtime::ObjectMap&>(o).map.clear();
                break;
            case Kind::List: {
                auto& items = static_cast<runtime::List&>(o).items;
                for (auto& v : items) dropped.push_back(std::move(v));
                items.clear();
                break;
            }
            case Kind::Record:
                for (const auto& e : static_cast<runtime::Record&>(o).fields.entries())
                    dropped.push_back(e.second);
                static_cast<runtime::Record&>(o).fields.clear();
                break;
            case Kind::EnumValue:
                break;  // immutable; every cycle through one also runs through a cut node
            case Kind::Function:
                if (typeid(o) == typeid(ScriptFunction)) {
                    auto& fn = static_cast<ScriptFunction&>(o);
                    for (Capture& c : fn.captured) {
                        if (c.cell) cutCells_.push_back(c.cell);
                        c.cell = nullptr;
                    }
                } else {
                    auto& target = static_cast<runtime::BoundMethod&>(o).target;
                    dropped.emplace_back(target);
                    target = nullptr;
                }
                break;
            case Kind::Instance:
                if (InterpCore* core = asCore(&o)) {
                    for (auto& g : core->globals) dropped.push_back(std::move(g.v));
                    core->globals.clear();
                    dropped.push_back(std::move(core->retVal));
                } else {
                    visitHeld(o, [](Value& v, void* d) { static_cast<std::vector<Value>*>(d)->push_back(std::move(v)); },
                              &dropped);
                }
                break;
            default:
                break;
        }
    }

    InterpCore* core_;
    std::unordered_map<NodeId, Node> nodes_;
    mutable std::unordered_map<const runtime::Class*, bool> classHolds_;
    std::vector<Anchored> storages_;  // every tracked held storage, by anchor address
    std::vector<Cell*> cutCells_;  // captured records taken from cut functions
};

}  // namespace

void collectCycles(const runtime::Ref<InterpCore>& core) {
    Collector c(core.get());
    c.run();
}

void collectCycles() {
    Collector c(nullptr);
    c.run();
}

}  // namespace script
