// The framework's entity: a bag of components, at most one per component class, with an id,
// an optional name and tag, an optional parent and a list of children.
//
// Ownership: an entity owns its components and its children; the parent link is a back-link.
// Entities live behind runtime::Ref (construct them with `construct` or `create`, never on
// the stack); the engine, a parent or a pool holds them.
//
// Components are found by class: the components map is keyed by class, in the order in which
// the classes were added. The same component object may sit in several entities (the shared
// removal marker does), and a component is not told which entity holds it.
//
// Sections: construction; components; parent and children; definitions and pooling (the half
// that turns entity definitions into entities).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ecs/ClassMap.h"
#include "ecs/Component.h"
#include "ecs/fwd.h"
#include "ecs/signals/Signal.h"
#include "runtime/Cycles.h"

namespace ecs::core {

class Entity : public runtime::Object {
    QUENDREL_CLASS(Entity)
    QUENDREL_POOLED_ALLOCATION(shared)
public:
    using Component = tarnwick::engine::Component;
    using Name = std::optional<std::string>;

    // An empty entity with the next id. Prefer `construct`.
    Entity();
    ~Entity() override;

    // --- Construction ---------------------------------------------------------------------
    // A new entity: the parent is set first, then the name and tag are settled, the
    // definition's components are added, its children built, and `poolable` and the
    // definition stored (both only with a definition).
    static runtime::Ref<Entity> construct(const runtime::Value& definition = {}, Entity* parent = nullptr,
                                          bool poolable = false, Name name = std::nullopt,
                                          Name tag = std::nullopt);
    // The usual way to build an entity: `construct`, or with pooling an entity of this very
    // definition taken back from its pool (after `reuse` on each of its components; it keeps
    // its id, name, tag, components and children, and the arguments here are not applied).
    // The entity is not yet in an engine.
    static runtime::Ref<Entity> create(const runtime::Value& definition, Entity* parent = nullptr,
                                       bool poolable = false, Name name = std::nullopt,
                                       Name tag = std::nullopt);

    // --- Components ---------------------------------------------------------------------
    // Stores the component under `cls` (its own class when null), replacing (with
    // `componentRemoved`) a component of that class; the class goes to the end of the order.
    Entity& add(Component* component, const runtime::Class* cls = nullptr);
    template <class T>
    Entity& add(const runtime::Ref<T>& component, const runtime::Class* cls = nullptr) {
        return add(static_cast<Component*>(component.get()), cls);
    }
    // Stores without looking for an earlier component and without deriving the class.
    void unsafeAdd(Component* component, const runtime::Class& cls);
    // The removed component, or null when the entity had none of the class.
    runtime::Ref<Component> remove(const runtime::Class& cls);
    Component* get(const runtime::Class& cls) const;
    bool has(const runtime::Class& cls) const { return components.exists(&cls); }
    std::vector<Component*> getAll() const;
    const ClassMap<runtime::Ref<Component>>::KeyList& getAllComponentTypes() const { return components.getKeys(); }

    template <class T>
    T* get() const {
        return static_cast<T*>(get(T::staticClass()));
    }
    template <class T>
    bool has() const {
        return has(T::staticClass());
    }
    template <class T>
    runtime::Ref<Component> remove() {
        return remove(T::staticClass());
    }
    // The first component, in the order of addition, that implements the C++ interface I: a
    // seam through which a lower layer reaches a component of a layer above it.
    template <class I>
    I* find() const {
        for (const runtime::Ref<Component>& c : components.values())
            if (auto* found = dynamic_cast<I*>(c.get())) return found;
        return nullptr;
    }

    // Enabling only sets the components' `enabled` through their setters, on this entity and
    // its whole subtree; nothing else reacts.
    void enableComponent(const runtime::Class& cls);
    void disableComponent(const runtime::Class& cls);
    void enableAllComponents();
    void disableAllComponents();

    // --- Parent and children ------------------------------------------------------------
    Entity* parent() const noexcept { return _parent; }
    Entity* set_parent(Entity* newParent);
    Entity* getRootEntity();
    const std::vector<runtime::Ref<Entity>>& children() const noexcept { return _children; }
    // The components and children, for the cycle collector.
    void visitHeldValues(runtime::ValueVisitor visit, void* context);
    bool hasChildren() const noexcept { return !_children.empty(); }
    bool _addChild(Entity* child);
    bool _removeChild(Entity* child);
    // Always re-attaches, also a child of this entity (which moves to the end).
    bool addChild(Entity* child);
    bool removeChild(Entity* child);
    // Every descendant with the tag, depth-first pre-order; no tag matches untagged ones.
    std::vector<Entity*> getChildEntitiesByTag(const Name& tag) const;
    void _parentChanged(Entity* newParent, Entity* oldParent);

    // "Entity ( <definitionVarName> ): {...}" or "Entity: {...}".
    std::string toString() const override;

    // --- Definitions and pooling --------------------------------------------------------
    const runtime::Value& definition() const noexcept { return _definition; }

    // Merges the component parameters of a definition and its "extend" chain into `map`.
    static ClassMap<runtime::Value>& extendComponentDefinition(const runtime::Value& definition,
                                                               ClassMap<runtime::Value>& map);
    // Appends the child definitions of the definition and its ancestors, ancestors first.
    static std::vector<runtime::Value>& extendChildDefinition(const runtime::Value& definition,
                                                              std::vector<runtime::Value>& list);
    static runtime::Value deepCopy(const runtime::Value& v);
    // An inherited parameter value combined with a derived one.
    static runtime::Value merge(const runtime::Value& inherited, const runtime::Value& derived);

    void addComponentsFromDefinition(const runtime::Value& definition);
    void addComponentsFromMap(const ClassMap<runtime::Value>* map, bool copyValues = true,
                              bool storeDirectly = false);
    void addComponentFromDefinition(const runtime::Class* cls, const runtime::Value& record,
                                    bool copyValues = true, bool storeDirectly = false);
    void returnToPool();
    void checkIfPoolingNeedsToBeRemoved(const runtime::Class& cls);

    // The removal marker's class, which does not end poolability: installed by the
    // registerXxxClasses() of the layer above that defines the marker.
    static void setRemovalMarkerClass(const runtime::Class* cls) noexcept { removalMarkerClass_ = cls; }
    static const runtime::Class* removalMarkerClass() noexcept { return removalMarkerClass_; }
    // The entities waiting in the pool of a definition, next to be reused first.
    static const std::deque<runtime::Ref<Entity>>* entityPool(const runtime::Value& definition);
    // Empties every pool (teardown).
    static void clearEntityPools();

    static int idCount;

    // --- State ----------------------------------------------------------------------------
    bool alive = false;  // set and cleared by the engine
    int id;
    Name name;
    Name tag;
    signals::Signal2<Entity*, const runtime::Class*> componentAdded;
    signals::Signal2<Entity*, const runtime::Class*> componentRemoved;
    Entity* previous = nullptr;  // links of the engine's entity list
    Entity* next = nullptr;
    ClassMap<runtime::Ref<Component>> components;
    bool poolable = false;

    // --- Family nodes -----------------------------------------------------------------------
    // The entity's node in each family that holds one, in the families' order of creation
    // (by serial). Kept by the families as they add and drop the entity's nodes, so that a
    // family finds the entity's node, and the engine the families that hold one, without
    // looking beyond the entity.
    struct FamilyNode {
        IFamily* family;
        Node* node;
    };
    using FamilyNodes = std::vector<FamilyNode, PoolAllocator<FamilyNode>>;
    const FamilyNodes& familyNodes() const noexcept { return familyNodes_; }
    // The entity's node in the family, or null.
    Node* nodeIn(const IFamily* family) const noexcept {
        for (const FamilyNode& f : familyNodes_)
            if (f.family == family) return f.node;
        return nullptr;
    }
    // Records the node of a family that holds none of the entity's yet.
    void addFamilyNode(IFamily* family, Node* node);
    void removeFamilyNode(const IFamily* family) noexcept;

private:
    void build(const runtime::Value& definition, Entity* parent, bool poolable, Name name, Name tag);
    void storeDirectly(const runtime::Class& cls, runtime::Ref<Component> component);

    runtime::Value _definition;
    FamilyNodes familyNodes_;
    Entity* _parent = nullptr;
    std::vector<runtime::Ref<Entity>> _children;

    // Tracked for the cycle collector, which walks only from tracked objects: an entity
    // whose component names the entity itself (a self-equipped item) is a cycle of plain
    // instances that it would never reach otherwise.
    runtime::TrackedLink tracked_{this};

    static inline const runtime::Class* removalMarkerClass_ = nullptr;
};

void registerEntityClass();

}  // namespace ecs::core
