// Cycle collection for script values, run when an Interp is dropped.
//
// Values are reference counted, and scripts easily make cycles the counts never free: a
// local function that calls itself holds the record that holds it; a top-level function
// lives in the globals of the interpreter it holds; an object can hold a closure that
// captured the object. This is trial deletion over the graph the interpreter can see:
//
// 1. From the interpreter's globals and every live script function, walk the edges the
//    interpreter knows (globals, captured records, record values, and the items of
//    records, arrays, maps and lists) and count each node's incoming edges.
// 2. A node whose reference count exceeds its counted edges is held from outside (an
//    engine object, a C++ Ref, a definition table); it and all it reaches stay.
// 3. Everything else is garbage held only by itself: its edges are cut and the counts
//    free it.
// Objects the walk can't see into (class instances) only count as outside holders, so the
// collection is conservative: it may leave a cycle through them, never frees a live value.
#include <unordered_map>
#include <vector>

#include "script/InterpCore.h"

namespace script {
namespace {

using runtime::Kind;
using runtime::Object;
using runtime::Value;

// A node is an object (tag 0) or a variable record (tag 1).
using NodeId = std::uintptr_t;
NodeId idOf(Object* o) { return reinterpret_cast<NodeId>(o); }
NodeId idOf(Cell* c) { return reinterpret_cast<NodeId>(c) | 1u; }
bool isCell(NodeId n) { return (n & 1u) != 0; }
Cell* cellOf(NodeId n) { return reinterpret_cast<Cell*>(n & ~NodeId{1}); }
Object* objectOf(NodeId n) { return reinterpret_cast<Object*>(n); }

bool isContainer(const Object* o) {
    switch (o->kind()) {
        case Kind::Array:
        case Kind::StringMap:
        case Kind::IntMap:
        case Kind::List:
        case Kind::Record:
            return true;
        case Kind::Function:
            return dynamic_cast<const ScriptFunction*>(o) != nullptr;
        default:
            return false;
    }
}

class Collector {
public:
    explicit Collector(InterpCore& core) : core_(core) {}

    void run() {
        countFrom(idOf(&core_));
        for (ScriptFunction* f = core_.live; f; f = f->nextLive) countFrom(idOf(f));
        std::vector<NodeId> held;
        for (auto& [id, node] : nodes_)
            if (refCount(id) > node.incoming) held.push_back(id);
        for (NodeId id : held) markLive(id);
        breakGarbage();
    }

private:
    struct Node {
        int incoming = 0;
        bool visited = false;
        bool live = false;
    };

    int refCount(NodeId id) const {
        if (isCell(id)) return cellOf(id)->refs;
        // The caller of collectCycles holds the core once more.
        return objectOf(id)->refCount() - (objectOf(id) == &core_ ? 1 : 0);
    }

    template <class F>
    void forEachEdge(NodeId id, F&& f) {
        auto value = [&](const Value& v) {
            Object* o = v.asObject();
            if (o && isContainer(o)) f(idOf(o));
        };
        if (isCell(id)) {
            value(cellOf(id)->v);
            return;
        }
        Object* o = objectOf(id);
        if (o == &core_) {
            for (const auto& g : core_.globals) value(g.v);
            value(core_.retVal);
            return;
        }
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
            case Kind::List:
                for (const Value& v : static_cast<runtime::List*>(o)->items) value(v);
                break;
            case Kind::Record:
                for (const auto& e : static_cast<runtime::Record*>(o)->fields.entries()) value(e.second);
                break;
            case Kind::Function: {
                auto* fn = static_cast<ScriptFunction*>(o);
                if (fn->core.get() == &core_) f(idOf(&core_));
                for (const Capture& c : fn->captured)
                    if (c.cell) f(idOf(c.cell));
                break;
            }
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
        std::vector<Value> dropped;  // released after every cut, outside the containers
        for (Cell* c : cells) dropped.push_back(std::move(c->v));
        for (auto& o : objects) cut(*o, dropped);
        dropped.clear();
        for (Cell* c : cells) releaseCell(c);
        for (Cell* c : cutCells_) releaseCell(c);
        objects.clear();
    }

    void cut(Object& o, std::vector<Value>& dropped) {
        if (&o == &core_) {
            for (auto& g : core_.globals) dropped.push_back(std::move(g.v));
            core_.globals.clear();
            return;
        }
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
            case Kind::Function: {
                auto& fn = static_cast<ScriptFunction&>(o);
                for (Capture& c : fn.captured) {
                    if (c.cell) cutCells_.push_back(c.cell);
                    c.cell = nullptr;
                }
                break;
            }
            default:
                break;
        }
    }

    InterpCore& core_;
    std::unordered_map<NodeId, Node> nodes_;
    std::vector<Cell*> cutCells_;  // captured records taken from cut functions
};

}  // namespace

void collectCycles(const runtime::Ref<InterpCore>& core) {
    Collector c(*core);
    c.run();
}

}  // namespace script
